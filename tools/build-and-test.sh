#!/usr/bin/env bash
# Configures, builds everything and runs the whole test suite (the README's test command), then the
# core and engine tests again under AddressSanitizer with UndefinedBehaviorSanitizer and the
# threaded ones under ThreadSanitizer (tools/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VESKAND_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
# two test processes a core: the window tests spend half their time waiting on their X servers,
# and one a core left the cores idle for half of the run
ctest --test-dir "$build" --output-on-failure -j "$(( 2 * $(nproc) ))"
./tools/sanitize.sh address
./tools/sanitize.sh thread
