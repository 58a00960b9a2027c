#pragma once

#include <string>
#include <string_view>

namespace zemtrio {

// Text from outside (file, loop and layer names) as people's output shows it: a name cannot move the cursor,
// retitle or clear the terminal. JSON output needs none of this: its encoder escapes control characters itself.
namespace TerminalText {

// The text with every control character (C0, DEL and C1) written as an escape: \n, \r, \t, \e, else \xNN for a
// byte and \u0080-\u009F for a C1 character; a byte that is not well-formed UTF-8 becomes \xNN; a backslash
// becomes \\ so that an escape in the output always means a character in the name.
std::string escaped(std::string_view text);

} // namespace TerminalText

} // namespace zemtrio
