// The entry of the "zemtrio-ffmpeg" module: the one symbol it exports.

#include "platform/audiofile/ffmpeg/FFmpegCodecs.h"

extern "C" __attribute__((visibility("default"))) const zemtrio::AudioFileCodecs* zemtrioAudioFileCodecs() {
  static const zemtrio::FFmpegCodecs codecs;
  return &codecs;
}
