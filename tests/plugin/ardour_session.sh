#!/usr/bin/env bash
# Ardour, a real DAW, loads the built Veskand.vst3 headless: makes a session that plays it and
# saves a chosen program with an edit, then reopens that session in a fresh process.
# Arguments: the bundle, the Lua session script, the factory preset manifest.
set -u
bundle=$1 script=$2 manifest=$3
if ! command -v ardour7-lua >/dev/null 2>&1; then
    echo "ardour7-lua is not installed (tools/setup.sh installs it): skipped"
    exit 77
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# Ardour keeps its configuration and its plug-in cache in HOME, and finds VST3 bundles in ~/.vst3
export HOME=$home
# headless: JUCE inside the plug-in would otherwise fall back to the display :0, which may be
# somebody else's X server
export DISPLAY=:65535
mkdir -p "$home/.vst3"
cp -r "$bundle" "$home/.vst3/Veskand.vst3"
# Ardour trusts its scan only when the scan is newer than the module, to the second
touch -d "1 minute ago" "$home/.vst3/Veskand.vst3/Contents/x86_64-linux/Veskand.so"
if ! LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -v "$home/.vst3/Veskand.vst3" >"$home/scan.log" 2>&1; then
    cat "$home/scan.log"
    echo "Ardour's scanner rejected the bundle"
    exit 1
fi

# the first factory program that is not an init sound
program=$(grep -o '<preset xml="[^"]*" displayName="[^"]*"' "$manifest" | grep -v 'xml="init_' | head -n 1 | sed 's/.*displayName="\([^"]*\)"/\1/')
export VESKAND_SESSION_DIR=$home/session VESKAND_PROGRAM=$program

status=0
for phase in create reopen; do
    echo "== $phase"
    VESKAND_PHASE=$phase timeout 300 ardour7-lua "$script" 2>&1 | tee "$home/$phase.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    grep -q "^all checks passed" "$home/$phase.log" || status=1
done
exit $status
