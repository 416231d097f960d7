#!/usr/bin/env bash
# Runs the host program's editor cases and fails on a failed case, a crash, or any JUCE assertion
# or leak report, up to the program's end. The host's own JUCE marks its lines with "host: "; its
# assertions count too, since they say the plug-in broke a rule of the host's (such as calling it
# back from a thread that is not the host's message thread).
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
if grep -q -e "^JUCE Assertion" -e "^host: JUCE Assertion" -e "^\*\*\* Leaked objects" "$work/log"; then
    echo "assertion or leak reported"
    exit 1
fi
echo "editor sessions ended cleanly"
