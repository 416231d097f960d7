#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own:
# plugin -> ui -> processor -> dsp; varrin sees JUCE only; dsp sees neither processor nor ui. The
# processor reads typed numbers with the widget library's reader of them (varrin/text), which needs
# nothing of JUCE's beyond its core: that folder and nothing else of varrin.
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
check processor "ui|plugin"
hits=$(grep -rnE '#include[[:space:]]+["<]varrin/' processor --include='*.h' --include='*.cpp' | grep -vE '["<]varrin/text/')
if [ -n "$hits" ]; then
    echo "processor must not include varrin outside varrin/text:"
    echo "$hits"
    status=1
fi
hits=$(grep -rnE '#include[[:space:]]+[<"]juce_' varrin/text | grep -v 'juce_core/')
if [ -n "$hits" ]; then
    echo "varrin/text must need nothing of JUCE beyond juce_core:"
    echo "$hits"
    status=1
fi
check ui "plugin"
[ $status -eq 0 ] && echo "layers respected"
exit $status
