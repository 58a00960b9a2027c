#!/usr/bin/env bash
# The standard 10-minute work (300 bars at 120 bpm of C G Am F, block arpeggio, advanced melody) rendered to a float
# WAV at 44.1 and 48 kHz, then encoded by bounce_coders into each kind of file `render` writes (AAC with FFmpeg's
# "twoloop" coder, FLAC, Opus at 48 kHz): time, size and signal to noise. Beside them, the ffmpeg program's AAC
# encoder at 256 kbit/s with its "twoloop" and "fast" coders on the same WAV. Also the whole `render` to each kind.
#
# Usage: bench/bounce-coders.sh [BUILD_DIR]   (default: build/default; build zemtrio-cli, bounce_coders, samples)
set -euo pipefail

build=${1:-build/default}
cli="$build/cli/zemtrio-cli"
coders="$build/bench/bounce_coders"
for program in "$cli" "$coders"; do
  [ -x "$program" ] || { echo "no $program (build the zemtrio-cli, bounce_coders and samples targets)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
work_options=(--bars 300 --bpm 120 --style blockArpeggio --melody --difficulty advanced --seed 0)

render() { # FILE [OPTIONS...]: prints the wall time of one render
  local out=$1
  shift
  local start end
  start=$(date +%s.%N)
  "$cli" render "${work_options[@]}" "$@" --out "$out" C G Am F >/dev/null
  end=$(date +%s.%N)
  printf 'render %-24s %6.2f s\n' "$(basename "$out")" "$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')"
}

seconds_of() { # COMMAND...: runs it and prints its wall time
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}

for rate in 44100 48000; do
  wave="$work/work-$rate.wav"
  render "$wave" --rate "$rate"
  for coder in twoloop fast; do
    printf 'ffmpeg aac %-8s at %s Hz: %6.2f s\n' "$coder" "$rate" \
      "$(seconds_of ffmpeg -y -i "$wave" -c:a aac -aac_coder "$coder" -b:a 256k "$work/ffmpeg-$coder-$rate.m4a")"
  done
  "$coders" "$wave" "$work/ffmpeg-twoloop-$rate.m4a" "$work/ffmpeg-fast-$rate.m4a"
done
render "$work/work.m4a"
render "$work/work.flac"
render "$work/work.opus"
