#!/usr/bin/env bash
# Starts the standalone instrument with no audio device, waits for its window, closes it as a
# user would and checks that it quit cleanly: exit status 0, no JUCE assertion, no leak report.
set -u
app=$1
closer=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work"

"$app" >"$work/log" 2>&1 &
pid=$!

if ! "$closer" Veskand 60; then
    kill -9 "$pid" 2>/dev/null
    cat "$work/log"
    exit 1
fi

for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the standalone did not quit after its window was closed"
    kill -9 "$pid"
    cat "$work/log"
    exit 1
fi
wait "$pid"
status=$?
cat "$work/log"
if [ "$status" -ne 0 ]; then
    echo "exit status $status"
    exit 1
fi
if grep -q -e "JUCE Assertion" -e "Leaked objects" "$work/log"; then
    echo "assertion or leak reported"
    exit 1
fi
echo "standalone started and quit cleanly"
