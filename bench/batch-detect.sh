#!/usr/bin/env bash
# Times `zemtrio-cli batch` answering 100,000 detect requests end to end (goal: under 1 s), and checks that
# every request got exactly one successful answer.
#
#   bench/batch-detect.sh [PATH/TO/zemtrio-cli] [COUNT]
#
# Default binary: build/default/cli/zemtrio-cli beside this script's repository.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cli="${1:-$here/../build/default/cli/zemtrio-cli}"
count="${2:-100000}"
[[ -x "$cli" ]] || { echo "batch-detect: no zemtrio-cli at $cli (build first, or pass its path)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Varied requests: four notes from a rotating set of chords and inversions, keys with and without flats,
# both ignoreBass values, and some note sets that form no chord.
awk -v n="$count" 'BEGIN {
  split("60 64 67 69|57 60 64 67|64 67 69 72|52 55 60|58 62 65|60 63 66 69|62 65 69 72|55 59 62 65|60 61 62|48 60 64 67 71", chords, "|");
  split("C F Bb D Eb G", keys, " ");
  for (i = 0; i < n; i++) {
    c = chords[i % 10 + 1]; gsub(" ", ",", c);
    printf("{\"op\":\"detect\",\"midis\":[%s],\"keyTonic\":\"%s\",\"ignoreBass\":%s}\n", c, keys[i % 6 + 1], (i % 7 == 0) ? "true" : "false");
  }
}' > "$work/requests.jsonl"

start=$(date +%s.%N)
"$cli" batch < "$work/requests.jsonl" > "$work/answers.jsonl"
end=$(date +%s.%N)

answers=$(wc -l < "$work/answers.jsonl")
good=$(grep -c '^{"ok":true,"result":' "$work/answers.jsonl" || true)
awk -v s="$start" -v e="$end" -v n="$count" -v a="$answers" -v g="$good" 'BEGIN {
  printf("batch-detect: %d requests, %d answers (%d ok) in %.3f s (%.2f us per request)\n", n, a, g, e - s, (e - s) * 1e6 / n)
}'
head -n 3 "$work/answers.jsonl"
[[ "$answers" -eq "$count" && "$good" -eq "$count" ]] || { echo "batch-detect: answers missing or failed" >&2; exit 1; }
