#!/usr/bin/env bash
# Starts the program from a build folder; on a machine without a display it
# runs under a virtual X server.
set -euo pipefail
build_dir=${1:-build/default}
program="$build_dir/ui/tarvex"
if [[ ! -x "$program" ]]; then
  # Until the window exists, show the command-line front on the example boxes.
  exec "$build_dir/cli/tarvex-calc" --decimal-separator=, examples/boxes.csv
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting under xvfb-run." >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program"
fi
exec "$program"
