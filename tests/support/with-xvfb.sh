#!/usr/bin/env bash
# Runs a program inside a private X server of its own, so window tests can run in parallel.
#
# The server picks a free display number itself (-displayfd), so two servers started at the same
# moment never share one, and it writes that number only once it accepts connections: the program
# starts after that, never before. A loaded machine may take long to get there, so the wait ends
# only when the server has died or after a generous limit. The root is plain black (-br): nothing
# on the screen but what the program itself draws. VESKAND_XVFB_SCREEN sets the screen's size and
# depth for a program whose windows need more room (1920x1200x24 otherwise).
set -u
work=$(mktemp -d)
displayFile=$work/display
Xvfb -displayfd 3 -screen 0 "${VESKAND_XVFB_SCREEN:-1920x1200x24}" -br -nolisten tcp 3>"$displayFile" >"$work/server.log" 2>&1 &
serverPid=$!

stopServer() {
    kill "$serverPid" 2>/dev/null
    wait "$serverPid" 2>/dev/null
    rm -rf "$work"
}
# a test that times out is ended with a signal: its server must not outlive it
trap 'stopServer; exit 143' TERM INT HUP

# the number ends with a newline; until then it may be incomplete
isWritten() { [ -s "$displayFile" ] && [ -z "$(tail -c 1 "$displayFile")" ]; }
deadline=$((SECONDS + 300))
until isWritten; do
    if ! kill -0 "$serverPid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
        echo "with-xvfb: the X server did not start" >&2
        cat "$work/server.log" >&2
        stopServer
        exit 1
    fi
    sleep 0.05
done
export DISPLAY=":$(head -n 1 "$displayFile")"

"$@" &
programPid=$!
# while the program runs, a signal to this script goes on to it before the server stops
trap 'kill "$programPid" 2>/dev/null; wait "$programPid" 2>/dev/null; stopServer; exit 143' TERM INT HUP
wait "$programPid"
status=$?
trap - TERM INT HUP
stopServer
exit $status
