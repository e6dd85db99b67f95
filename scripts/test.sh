#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything, runs the whole
# suite headless, builds and checks the Debian package, then builds the test programs
# again with AddressSanitizer and UndefinedBehaviorSanitizer and runs them too.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# Every C++ file laid out as .clang-format says (scripts/check-format.sh --fix applies it).
scripts/check-format.sh || { echo "test.sh: the files above differ from .clang-format" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGALERIE_BUILD_GUI=ON -DGALERIE_BUILD_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The Debian package of that build: made, checked, installed, run and purged.
scripts/package-test.sh build

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGALERIE_SANITIZE=ON \
  -DGALERIE_BUILD_GUI=OFF -DGALERIE_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
