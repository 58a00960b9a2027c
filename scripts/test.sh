#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Usage: scripts/test.sh [PRESET]  (default, sanitize or tsan)
# tsan builds only the executables whose tests run threads (their labels, "threads" and "jack", pick the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/setup.sh
if [ "$preset" = tsan ]; then
  bash scripts/build.sh tsan platform_thread_tests platform_jack_tests sound_thread_tests keyboard_jack_tests zemtrio-cli
else
  bash scripts/build.sh "$preset"
fi
ctest --preset "$preset"
