#!/usr/bin/env bash
# Decodes the 88 generated piano samples with the ffmpeg command, one process per file and as many at once as
# there are cores, to float PCM that is thrown away: the same work as decodePianoBank in platform_benchmarks,
# for comparison. Usage: bench/piano-bank-ffmpeg.sh [SAMPLES_DIR]   (default: build/default/Samples)
set -euo pipefail
samples=${1:-build/default/Samples}
files=("$samples"/Piano88/MIDI-*.m4a)
[ ${#files[@]} -eq 88 ] || { echo "expected 88 piano samples in $samples/Piano88" >&2; exit 1; }
start=$(date +%s%N)
printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -I{} ffmpeg -v error -nostdin -i {} -f f32le -y /dev/null
end=$(date +%s%N)
echo "ffmpeg, $(nproc) at a time: 88 files in $(( (end - start) / 1000000 )) ms"
