#!/usr/bin/env bash
# Installs what is missing, builds Zemtrio and starts it.
#   scripts/run.sh             the app (a window; under xvfb-run without a desktop)
#   scripts/run.sh demo        the command-line companion on a short demo
#   scripts/run.sh ARGS...     zemtrio-cli with these arguments (scripts/run.sh chord C4 E4 G4)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The samples are what render and playback sound with.
bash scripts/build.sh default zemtrio zemtrio-cli samples >/dev/null
cli=build/default/cli/zemtrio-cli
if [ $# -eq 0 ]; then
  exec build/default/app/zemtrio
fi
if [ "$1" != demo ]; then
  exec "$cli" "$@"
fi
echo '$ zemtrio-cli chord C4 E4 G4 A4'
"$cli" chord C4 E4 G4 A4
echo '$ zemtrio-cli chord 52 55 60 --json'
"$cli" chord 52 55 60 --json
echo '$ zemtrio-cli suggest --key C --mode major C G Am'
"$cli" suggest --key C --mode major C G Am
