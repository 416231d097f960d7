#!/usr/bin/env bash
# Runs the host program's editor cases and fails on a failed case, a crash, or any JUCE assertion
# or leak report of the plug-in's, up to the program's end. The host's own JUCE marks its lines
# with "host: " (its VST3 hosting notes, for one, that JUCE's plug-in wrapper on Linux calls back
# from a message thread of its own); those are shown, not counted.
set -u
program=$1
filter=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work"

"$program" --gtest_filter="$filter" >"$work/log" 2>&1
status=$?
cat "$work/log"
if [ "$status" -ne 0 ]; then
    echo "exit status $status"
    exit 1
fi
if ! grep -q "PASSED" "$work/log"; then
    echo "no test ran"
    exit 1
fi
if grep -q -e "^JUCE Assertion" -e "^\*\*\* Leaked objects" "$work/log"; then
    echo "assertion or leak reported"
    exit 1
fi
echo "editor sessions ended cleanly"
