#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while; any crash, hang or sanitizer report fails.
# Usage: fuzz/run.sh [SECONDS_EACH (60)] [BUILD_DIR (build/fuzz)]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build/fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMTRIO_FUZZ=ON \
  -DZEMTRIO_BUILD_BENCHMARKS=OFF -DZEMTRIO_WERROR=ON >/dev/null
cmake --build "$build" --target fuzz_midi_file_reader fuzz_loop_json fuzz_store_loaders fuzz_batch

corpus=$build/corpus
mkdir -p "$corpus/midi" "$corpus/loops" "$corpus/store" "$corpus/batch"
# Seeds: the Groove file of the exporter's tests, and a format-0 file with running status and a tempo change.
printf 'MThd\x00\x00\x00\x06\x00\x01\x00\x02\x01\xe0MTrk\x00\x00\x00\x1e\x00\xff\x03\x06Groove\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x58\x04\x04\x02\x18\x08\x8f\x00\xff\x2f\x00MTrk\x00\x00\x00\x16\x00\xff\x03\x04Base\x00\x90\x3c\x64\x83\x60\x80\x3c\x00\x8b\x20\xff\x2f\x00' \
  >"$corpus/midi/groove.mid"
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x1e\x00\x90\x3c\x64\x60\x40\x64\x00\xf0\x01\xf7\x60\xff\x51\x03\x0f\x42\x40\x00\xb0\x40\x7f\x60\x80\x3c\x00\x00\xff\x2f\x00' \
  >"$corpus/midi/running-status.mid"
cp fuzz/seeds/loops/*.json "$corpus/loops/"
cp fuzz/seeds/loops/*.json fuzz/seeds/store/*.json "$corpus/store/"
cp fuzz/seeds/batch/*.jsonl "$corpus/batch/"
# The batch requests carry loop records, so its dictionary adds the ops and their keys to the records' keys.
cat fuzz/json.dict fuzz/batch.dict >"$build/batch.dict"

"$build/fuzz/fuzz_midi_file_reader" -max_total_time="$seconds" -timeout=10 -dict=fuzz/midi.dict "$corpus/midi"
"$build/fuzz/fuzz_loop_json" -max_total_time="$seconds" -timeout=10 -dict=fuzz/json.dict "$corpus/loops"
"$build/fuzz/fuzz_store_loaders" -max_total_time="$seconds" -timeout=10 -dict=fuzz/json.dict "$corpus/store"
# The largest answer a request may ask for (ten million samples) takes seconds under the sanitizers.
"$build/fuzz/fuzz_batch" -max_total_time="$seconds" -timeout=30 -dict="$build/batch.dict" "$corpus/batch"
