#!/usr/bin/env bash
# Builds the instrument's core and engine test programs with a sanitizer and runs them:
#   tools/sanitize.sh address   AddressSanitizer and UndefinedBehaviorSanitizer over every core and
#                               engine test, and over the editor's readers of files from outside
#                               (the Hostile* suites of ui_tests: user presets, settings, themes)
#   tools/sanitize.sh thread    ThreadSanitizer over the tests that run threads against each other
# Each kind builds in its own folder (build-address, build-thread). A report fails the test that
# caused it; tests/sanitizers/ holds the suppressions, each one explained.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-}
case "$kind" in
  # the fast-maths library's exhaustive comparisons are arithmetic on a few values: the plain
  # build runs them, and under the sanitizer they would take a fifth of its run
  address) tests=(processor_tests audio_path_tests dsp_tests ui_tests); suites=
           select=(-E '^(LibrarySine|LibraryExp2)\.') ;;
  # the tests in which an audio thread and a host or editor thread meet; the build compiles only
  # the test files of these suites
  thread)  tests=(processor_tests audio_path_tests); suites='ConcurrentHostAccess|UiEventQueue'
           select=(-R 'ConcurrentHostAccess\.|UiEventQueue\.HandsWholeEventsAcrossThreads') ;;
  *) echo "usage: $0 address|thread" >&2; exit 2 ;;
esac
plain=${VESKAND_BUILD_DIR:-build}
build=$plain-$kind
# the plain build (the README's) lends the JUCE objects both builds leave uninstrumented
plain=$(realpath -m "$plain")
jobs=${VESKAND_JOBS:-$(nproc)}

# -O1 with line tables only: the reports keep their file and line, the build stays short.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DVESKAND_SANITIZE="$kind" -DVESKAND_SANITIZE_SUITES="$suites" -DVESKAND_PLAIN_BUILD_DIR="$plain" \
      -DVESKAND_BUILD_BENCHMARKS=OFF -DVESKAND_BUILD_TOOLS=OFF
cmake --build "$build" -j "$jobs" --target "${tests[@]}"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "${select[@]}"
