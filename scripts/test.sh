#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything, runs the whole
# suite headless, builds and checks the Debian package, then builds the test programs
# again with AddressSanitizer and UndefinedBehaviorSanitizer and runs them too (the browser tests aside).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# Every C++ file laid out as .clang-format says (scripts/check-format.sh --fix applies it).
scripts/check-format.sh || { echo "test.sh: the files above differ from .clang-format" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# A compiler cache, where the machine has one, makes a second build of unchanged files quick.
cache=()
command -v ccache >/dev/null 2>&1 && cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Paths relative to the checkout, so that a fresh clone in another folder finds what an
# earlier one compiled (the debugging information then names the folder of the first).
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGALERIE_BUILD_GUI=ON -DGALERIE_BUILD_BENCH=ON "${cache[@]}"
cmake --build build -j "$jobs"
# The suite runs as a user whose source hash cache, in its real place, is large, damaged or
# hostile: one of them per run, changing with the day (GALERIE_POLLUTED_CACHE chooses). No
# test may read it (it would change what a run allocates) or write it.
variants=(large damaged hostile)
variant=${GALERIE_POLLUTED_CACHE:-${variants[$((10#$(date +%j) % ${#variants[@]}))]}}
polluted=$(mktemp -d)
trap 'rm -rf "$polluted"' EXIT
scripts/polluted-home.sh "$polluted" "$variant"
user_cache="$polluted/.cache/galerie/source-hashes.json"
before=$(sha256sum <"$user_cache")
echo "test.sh: the suite runs with a $variant cache in $user_cache"
# npm keeps the real user's settings and package cache for the browser tests' setup.
env -u XDG_CACHE_HOME HOME="$polluted" NPM_CONFIG_USERCONFIG="$HOME/.npmrc" npm_config_cache="$HOME/.npm" \
  ctest --test-dir build --output-on-failure -j "$jobs"
[ "$(sha256sum <"$user_cache")" = "$before" ] && [ -z "$(ls -A "$polluted/.cache/galerie" | grep -vx source-hashes.json)" ] ||
  { echo "test.sh: a test changed the user's cache folder $polluted/.cache/galerie" >&2; exit 1; }
# The Debian package of that build: made, checked, installed, run and purged.
scripts/package-test.sh build

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGALERIE_SANITIZE=ON \
  -DGALERIE_BUILD_GUI=OFF -DGALERIE_BUILD_BENCH=OFF "${cache[@]}"
cmake --build build-sanitize -j "$jobs"
# LeakSanitizer passes over leaks inside Debian's libraries (fuzz/lsan-suppressions.txt).
# The browser tests are left to the first build: in them galerie-cli only makes the
# galleries (its runs are the command line tests' own), and a browser takes the time.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan-suppressions.txt" \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE browser
