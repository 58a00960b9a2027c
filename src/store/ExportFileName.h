#pragma once

#include <string>

namespace zemtrio {

// The name of an exported loop's MIDI file.
namespace ExportFileName {

inline constexpr const char* fallback = "Zemtrio-Loop";

// The loop's name split at every character that is not a letter or digit (Unicode letters count), the
// pieces joined with "-", then ".mid"; "Zemtrio-Loop.mid" when no piece is left. The stem is cut at a
// character boundary to 100 characters and at most 200 bytes, so that a long loop name reads well in a file
// list and the file and its temporary twin always fit a file name.
std::string forLoopName(const std::string& loopName);

} // namespace ExportFileName

} // namespace zemtrio
