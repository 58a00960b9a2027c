#!/usr/bin/env bash
# Start-up of zemtrio-cli beside a plain C++ program that prints one line, run the same way, side by side.
# Goal: `zemtrio-cli chord 60 64 67` within 3x the plain program. Usage: bench/startup.sh [RUNS (300)]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-300}
cli=build/default/cli/zemtrio-cli
[ -x "$cli" ] || bash scripts/build.sh default zemtrio-cli >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include <iostream>\nint main() { std::cout << "C" << std::endl; }\n' >"$work/plain.cpp"
g++ -O2 -o "$work/plain" "$work/plain.cpp"

# Milliseconds per run of the command, over $runs runs (the loop's own cost is in both figures).
per_run() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.3f", ns / n / 1e6 }'
}

"$cli" chord 60 64 67 >/dev/null # warm the page cache
plain=$(per_run "$work/plain")
chord=$(per_run "$cli" chord 60 64 67)
echo "plain C++ program:        $plain ms per run"
echo "zemtrio-cli chord 60 64 67: $chord ms per run"
echo "ratio: $(awk -v a="$chord" -v b="$plain" 'BEGIN { printf "%.2f", a / b }') (goal: at most 3)"
echo "libraries zemtrio-cli loads at start: $(ldd "$cli" | wc -l)"
