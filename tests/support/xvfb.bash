# A private Xvfb for a bash script: sourced, not run. The one place where
# tests/support/with_xvfb.sh, scripts/wine-tests.sh,
# scripts/valgrind-startup.sh, scripts/run.sh and bench/run_all.sh start an
# X server and end it
# (tests/e2e/harness.py starts its own, in Python).
#
#   xvfb_start WxHxD  starts Xvfb with one screen of that size on a display it
#                     picks itself (-displayfd: the first free one), waits up
#                     to 30 s for it to say which, and exports DISPLAY. When it
#                     does not start, prints "Xvfb did not start" and what Xvfb
#                     printed, cleans up as xvfb_stop does and returns 1; the
#                     caller chooses its exit status.
#   xvfb_stop         ends that Xvfb (SIGTERM, SIGKILL after 5 s), waits for
#                     it and removes its temporary folder; does nothing when
#                     there is none, so it can be called more than once.
#
# Call xvfb_stop from the script's EXIT trap, set before xvfb_start: bash runs
# that trap on every way out, an error under set -e, exit, and a SIGTERM,
# SIGHUP or SIGINT that ends the script. (SIGKILL, as from a ctest timeout,
# runs nothing; ctest then kills the Xvfb itself with the script's other
# children.)

xvfb_pid=
xvfb_folder=

xvfb_start() {
    local screen=${1:?xvfb_start needs a screen size, e.g. 1280x1024x24}
    local display tries alive
    xvfb_folder=$(mktemp -d "${TMPDIR:-/tmp}/dolmira-xvfb.XXXXXX") || return 1
    : >"$xvfb_folder/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$xvfb_folder/display" >"$xvfb_folder/log" 2>&1 &
    xvfb_pid=$!
    for ((tries = 0; tries < 300; tries++)); do
        alive=yes
        kill -0 "$xvfb_pid" 2>/dev/null || alive=
        # The display number is ready once its whole line is written.
        if IFS= read -r display <"$xvfb_folder/display" && [[ $display =~ ^[0-9]+$ ]]; then
            export DISPLAY=":$display"
            return 0
        fi
        [ -n "$alive" ] || break  # it ended without a display: no use waiting
        sleep 0.1
    done
    echo "Xvfb did not start"
    sed 's/^/  Xvfb: /' "$xvfb_folder/log" 2>/dev/null || true
    xvfb_stop
    return 1
}

xvfb_stop() {
    local tries
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        for ((tries = 0; tries < 50; tries++)); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$xvfb_pid" 2>/dev/null; then kill -KILL "$xvfb_pid" 2>/dev/null || true; fi
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
    if [ -n "${xvfb_folder:-}" ]; then
        rm -rf "$xvfb_folder"
        xvfb_folder=
    fi
}
