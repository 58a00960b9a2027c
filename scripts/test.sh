#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Usage: scripts/test.sh [PRESET]  (default or sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/setup.sh
bash scripts/build.sh "$preset"
ctest --preset "$preset"
