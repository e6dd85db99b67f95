#!/usr/bin/env bash
# Installs what is missing, builds the window program and opens it. Without a display
# (a headless machine) the window opens on a virtual X display instead.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DGALERIE_BUILD_GUI=ON
cmake --build build --target galerie

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; galerie runs on a virtual X display (xvfb-run)" >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/app/galerie
fi
exec build/app/galerie
