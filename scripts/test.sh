#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Usage: scripts/test.sh [PRESET]  (default, sanitize or tsan)
# tsan builds only the executables whose tests run threads (their labels, "threads" and "jack", pick the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/setup.sh
# A JACK server or client that crashed leaves JACK's shared state behind (a full registry of servers, a half-made
# metadata database) and then no test server starts, or every client crashes: cleared while no jackd runs.
if ! pgrep -x jackd >/dev/null; then
  uid=$(id -u)
  rm -rf /dev/shm/jack-shm-registry /dev/shm/jack-"$uid"-* /dev/shm/jack_sem."$uid"_* /dev/shm/jack_db-"$uid"
fi
if [ "$preset" = tsan ]; then
  bash scripts/build.sh tsan platform_thread_tests platform_jack_tests sampler_thread_tests keyboard_jack_tests \
    playback_tests playback_jack_tests looper_jack_tests zemtrio-cli
else
  bash scripts/build.sh "$preset"
fi
ctest --preset "$preset"
