#pragma once

#include <string>

namespace zemtrio {

// The program's own modules: libraries that link what most runs never need (FFmpeg, JACK), loaded only when
// something asks for them, from the program's modules folder (ProgramFiles::modules()).
// A module, once open, stays open.
namespace SharedModule {

// The address of the function `entry` of the module `name` ("zemtrio-ffmpeg" is zemtrio-ffmpeg.so). Throws
// std::runtime_error with the loader's reason (a missing module, or a library it needs) when it cannot be had,
// and when the program's own file cannot be found.
// Any thread.
void* entry(const std::string& name, const char* entry);

} // namespace SharedModule

} // namespace zemtrio
