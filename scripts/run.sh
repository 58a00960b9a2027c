#!/usr/bin/env bash
# Installs what is missing, builds Zemtrio and starts it. Arguments go to zemtrio-cli; without any, a short demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The samples are what render and playback sound with.
bash scripts/build.sh default zemtrio-cli samples >/dev/null
cli=build/default/cli/zemtrio-cli
if [ $# -gt 0 ]; then
  exec "$cli" "$@"
fi
echo '$ zemtrio-cli chord C4 E4 G4 A4'
"$cli" chord C4 E4 G4 A4
echo '$ zemtrio-cli chord 52 55 60 --json'
"$cli" chord 52 55 60 --json
echo '$ zemtrio-cli suggest --key C --mode major C G Am'
"$cli" suggest --key C --mode major C G Am
