#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the configuration database
# that the build placed in the program folder (build/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display found, starting under Xvfb" >&2
  exec xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/filora "$@"
fi
exec build/bin/filora "$@"
