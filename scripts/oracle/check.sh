#!/usr/bin/env bash
# Runs check-tonal.mjs on a zemtrio-cli: the strict theory against the tonal library pinned in package-lock.json.
# Exits 77 (skipped) when Node.js or the installed tonal is missing: scripts/setup.sh installs tonal where npm is.
# usage: scripts/oracle/check.sh PATH/TO/zemtrio-cli
set -euo pipefail
case "${BASH_SOURCE[0]}" in
  */*) here="$(cd "${BASH_SOURCE[0]%/*}" && pwd)" ;;
  *) here="$PWD" ;;
esac
if ! command -v node >/dev/null; then
  echo "skipped: Node.js is not installed, so the theory is not checked against tonal"
  exit 77
fi
if [ ! -f "$here/node_modules/tonal/package.json" ]; then
  echo "skipped: tonal is not installed in $here (bash scripts/setup.sh installs it with npm)"
  exit 77
fi
exec node "$here/check-tonal.mjs" "$@"
