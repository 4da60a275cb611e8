#!/usr/bin/env bash
# valgrind memcheck over a full start-up of the demo scene: every model and
# texture of data/ is loaded, a few frames are drawn under a private Xvfb,
# and Escape ends the program. Fails on any invalid read or write, any use of
# an uninitialised value that is not inside the GL driver or the X libraries
# (scripts/valgrind-mesa.supp says what is left out and why), or an exit
# other than the quit key's status 1.
# Usage: scripts/valgrind-startup.sh [program [data folder]]
#        (default: build/dolmira and the data folder beside it)
# Needs valgrind, Xvfb, xdotool and ImageMagick. Prints the valgrind log's summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:-$root/build/dolmira}")
data=$(realpath "${2:-$(dirname "$exe")/data}")
frames_seconds=${VALGRIND_FRAMES_SECONDS:-15}
wait_seconds=900  # loading under valgrind is slow, and the machine may be busy

source "$root/tests/support/xvfb.bash"
work=$(mktemp -d /tmp/dolmira-valgrind-XXXXXX)
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    xvfb_stop
    [ -z "${DOLMIRA_KEEP_VALGRIND:-}" ] && rm -rf "$work" || echo "kept $work"
}
trap cleanup EXIT

[ -x "$exe" ] || { echo "no program at $exe: build it first"; exit 2; }
[ -d "$data" ] || { echo "no demo scene at $data: build it first"; exit 2; }
cp -r "$data" "$work/data"
models=$(ls "$work/data" | grep -ci '\.3ds$' || true)

# A private X server, which sets DISPLAY.
xvfb_start 1024x768x24 || exit 2

# Mesa's plain software rasteriser: the JIT-compiling one runs generated
# code that valgrind cannot follow, and reports noise in it.
cd "$work"
LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=softpipe \
    valgrind --tool=memcheck --error-exitcode=99 --track-origins=yes --leak-check=no \
    --suppressions="$root/scripts/valgrind-mesa.supp" --log-file="$work/valgrind.log" \
    "$exe" >"$work/stdout.txt" 2>"$work/stderr.txt" &
app_pid=$!

# Start-up is over when every model has its stored line and the window shows.
deadline=$((SECONDS + wait_seconds))
until [ "$(grep -c "^\[3DS\] Model '.*' stored$" "$work/stdout.txt" || true)" -ge "$models" ] &&
      window=$(xdotool search --onlyvisible --name '^Dolmira$' 2>/dev/null | head -n 1) && [ -n "$window" ]; do
    if ! kill -0 "$app_pid" 2>/dev/null; then echo "dolmira ended during start-up"; cat "$work/valgrind.log"; exit 1; fi
    [ $SECONDS -lt $deadline ] || { echo "start-up did not finish within $wait_seconds s"; exit 1; }
    sleep 1
done
echo "start-up done after ${SECONDS} s; $models models stored"
# Frames under valgrind are slow: wait until one really shows the scene, far
# more colours than the clear colour, then let it draw on for a while.
colours=0
until [ "$colours" -gt 16 ]; do
    if ! kill -0 "$app_pid" 2>/dev/null; then echo "dolmira ended before drawing the scene"; cat "$work/valgrind.log"; exit 1; fi
    [ $SECONDS -lt $deadline ] || { echo "the window did not show the scene within $wait_seconds s"; exit 1; }
    import -window "$window" "$work/frame.png"
    colours=$(convert "$work/frame.png" -format %k info:)
    [ "$colours" -gt 16 ] || sleep 1
done
echo "a frame shows $colours colours after ${SECONDS} s; drawing for $frames_seconds s more"
sleep "$frames_seconds"
xdotool windowfocus --sync "$window" key Escape

status=
for _ in $(seq 1 120); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        set +e; wait "$app_pid"; status=$?; set -e
        break
    fi
    sleep 1
done
app_pid=
[ -n "$status" ] || { echo "dolmira did not end after Escape"; exit 1; }

cat "$work/stdout.txt"
grep -E "ERROR SUMMARY|suppressed:" "$work/valgrind.log" || true
if [ "$status" -eq 99 ]; then
    echo "valgrind found errors:"
    cat "$work/valgrind.log"
    exit 1
fi
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; cat "$work/valgrind.log"; exit 1; }
echo "valgrind: clean start-up"
