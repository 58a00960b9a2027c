#pragma once

namespace zemtrio {

// The kinds of audio file the system writes.
enum class AudioFileType {
  caf, // Core Audio Format, 32-bit float PCM: raw captures
  wav, // RIFF WAVE, 32-bit float PCM: the ukulele samples
  m4a,     // MPEG-4 audio, AAC at 256 kbit/s, priming and padding marked by an edit list: stems and piano samples
  flac,    // FLAC, 24-bit: lossless renders
  opus,    // Ogg Opus at 160 kbit/s, 48 kHz only: small renders
};

} // namespace zemtrio
