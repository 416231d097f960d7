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

# Where the standalone is stuck, for a run that fails.
showThreads() {
    if command -v gdb >/dev/null 2>&1; then
        gdb -p "$pid" -batch -ex "thread apply all bt" 2>/dev/null | grep -e "^Thread" -e "^#"
    fi
}

# A loaded machine may take long to start or quit the application; the limits only end a run that
# is stuck (ctest's own timeout is longer than both together).
if ! "$closer" Veskand 240; then
    showThreads
    kill -9 "$pid" 2>/dev/null
    cat "$work/log"
    exit 1
fi

deadline=$((SECONDS + 240))
while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the standalone did not quit after its window was closed"
    showThreads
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
