#!/usr/bin/env bash
# Runs a program inside a private X server of its own, so window tests can run in parallel.
set -u
displayFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$displayFile" >/dev/null 2>&1 &
serverPid=$!
for _ in $(seq 200); do
    [ -s "$displayFile" ] && break
    sleep 0.05
done
if [ ! -s "$displayFile" ]; then
    echo "with-xvfb: the X server did not start" >&2
    kill "$serverPid" 2>/dev/null
    exit 1
fi
export DISPLAY=":$(head -n 1 "$displayFile")"
rm -f "$displayFile"
"$@"
status=$?
kill "$serverPid" 2>/dev/null
wait "$serverPid" 2>/dev/null
exit $status
