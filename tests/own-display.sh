#!/bin/sh
# Runs one test program on an X display of its own (a fresh Xvfb), so that
# tests running side by side never share focus, windows or the clipboard.
# The server picks a free display number itself (-displayfd), which, unlike
# probing for one, cannot race with servers started at the same moment.
# Without Xvfb the program runs on the display it was given.
# Usage: own-display.sh PROGRAM [ARGUMENT...]
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmar-display.XXXXXX")" || exit 1
mkfifo "$dir/number" || exit 1
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/number" 2>"$dir/log" &
server=$!
stop() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
test=""
end() {
  [ -z "$test" ] || kill "$test" 2>/dev/null
  stop
  exit "$1"
}
trap 'end 143' TERM
trap 'end 130' INT
trap 'end 129' HUP
number=""
read -r number <"$dir/number"
if [ -z "$number" ]; then
  echo "own-display.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  stop
  exit 1
fi
DISPLAY=":$number"
export DISPLAY
unset WAYLAND_DISPLAY
"$@" &
test=$!
wait "$test"
status=$?
stop
exit "$status"
