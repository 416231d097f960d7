#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own:
# plugin -> ui -> processor -> dsp; varrin sees JUCE only; dsp sees neither processor nor ui.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
status=0
check() {
    local folder=$1 pattern=$2
    local hits
    hits=$(grep -rnE "#include[[:space:]]+[\"<]($pattern)/" "$folder" --include='*.h' --include='*.cpp' 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "$folder must not include $pattern:"
        echo "$hits"
        status=1
    fi
}
check varrin "processor|dsp|ui|plugin"
check dsp "processor|ui|varrin|plugin"
check processor "ui|varrin|plugin"
check ui "plugin"
[ $status -eq 0 ] && echo "layers respected"
exit $status
