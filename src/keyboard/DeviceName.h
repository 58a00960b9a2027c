#pragma once

#include <string>
#include <string_view>

namespace zemtrio {

// Device names compared as people read them: without regard to case, letters of every script included.
namespace DeviceName {

// Every letter in lower case (Unicode's mapping, through the C library's C.UTF-8 locale; ASCII alone where
// that locale is missing). Bytes that are not UTF-8 stay as they are.
std::string folded(std::string_view name);

bool equalIgnoringCase(std::string_view a, std::string_view b);
bool containsIgnoringCase(std::string_view name, std::string_view part);
// Display order: by the folded names.
bool lessIgnoringCase(std::string_view a, std::string_view b);

} // namespace DeviceName

} // namespace zemtrio
