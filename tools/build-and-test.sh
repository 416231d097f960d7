#!/usr/bin/env bash
# Configures, builds everything and runs the whole test suite (the README's test command), then the
# core and engine tests again under AddressSanitizer with UndefinedBehaviorSanitizer and the
# threaded ones under ThreadSanitizer (tools/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VESKAND_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
./tools/sanitize.sh address
./tools/sanitize.sh thread
