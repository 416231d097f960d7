#!/usr/bin/env bash
# Installs the built instrument the three ways the README gives (for one user, system-wide, staged
# into a package root), checks each file lands where Linux hosts and shells look, then uninstalls
# and checks exactly those files went: another plug-in beside ours in ~/.vst3 stays.
# The installs use their own manifest name so a real install's manifest in the build folder is
# never overwritten by a test run.
set -eu
build=$1
uninstall_script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

# cmake writes the manifest under one name in the build folder, which two runs of this test on
# the same build share: each install and the copy of its manifest happen under a lock
manifest="$work/install_manifest.txt"
install_into() {   # prefix, then optional DESTDIR
    ( flock 9
      DESTDIR=${2:-} cmake --install "$build" --component Unspecified --prefix "$1" >"$work/install.log" 2>&1 \
          && cp "$build/install_manifest_Unspecified.txt" "$manifest"
    ) 9>"$build/install_manifest.lock" || { cat "$work/install.log"; fail "cmake --install --prefix $1"; }
}
uninstall() {
    DESTDIR=${1:-} cmake -DMANIFEST="$manifest" -P "$uninstall_script" \
        >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "uninstall"; }
}
expect_installed() {   # bin folder, vst3 folder
    [ -x "$1/veskand" ] || fail "no runnable veskand in $1"
    [ -f "$2/Veskand.vst3/Contents/x86_64-linux/Veskand.so" ] || fail "no VST3 bundle in $2"
}
expect_removed() {
    [ ! -e "$1/veskand" ] || fail "$1/veskand left behind"
    [ ! -e "$2/Veskand.vst3" ] || fail "$2/Veskand.vst3 left behind"
}

export HOME="$work/home"
mkdir -p "$HOME/.vst3/Other.vst3/Contents"
echo keep >"$HOME/.vst3/Other.vst3/Contents/file"

# one user: a prefix in the home puts the bundle in ~/.vst3
install_into "$HOME/.local"
expect_installed "$HOME/.local/bin" "$HOME/.vst3"
uninstall
expect_removed "$HOME/.local/bin" "$HOME/.vst3"
[ -f "$HOME/.vst3/Other.vst3/Contents/file" ] || fail "another plug-in in ~/.vst3 was removed"

# system-wide: any other prefix puts it in <prefix>/lib/vst3
install_into "$work/usr/local"
expect_installed "$work/usr/local/bin" "$work/usr/local/lib/vst3"
[ ! -e "$HOME/.vst3/Veskand.vst3" ] || fail "a system-wide install wrote into the home"
uninstall
expect_removed "$work/usr/local/bin" "$work/usr/local/lib/vst3"

# staged, as a package build does: everything under DESTDIR, nothing in the real /usr
install_into /usr "$work/stage"
expect_installed "$work/stage/usr/bin" "$work/stage/usr/lib/vst3"
uninstall "$work/stage"
expect_removed "$work/stage/usr/bin" "$work/stage/usr/lib/vst3"
echo "install and uninstall: ok"
