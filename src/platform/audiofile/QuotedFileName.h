#pragma once

#include <filesystem>
#include <string>

namespace zemtrio {

// A file's name as the audio file messages quote it: “MIDI-60.m4a”.
inline std::string quotedFileName(const std::filesystem::path& file) { return "“" + file.filename().string() + "”"; }

} // namespace zemtrio
