#!/usr/bin/env bash
# Makes the README's pictures of the page themes again (doc/theme-*.png) and prints the
# modern page's figures that the README states, from the build in build/: galerie-cli and
# the browser tests' node modules (installed by the browser tests' setup test if missing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cmake --build build --target galerie-cli
browser=build/tests/browser
[ -d "$browser/node_modules/playwright-core" ] || ctest --test-dir build -R browser_gallery_npm_install --output-on-failure

cd "$browser"
# Their own cache folder: the pictures' runs never touch the user's.
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
export NODE_PATH=$PWD/node_modules XDG_CACHE_HOME=$cache
node "$root/tests/browser/readme_screenshots.js" "$root/build/cli/galerie-cli" "$root/doc"
node "$root/tests/browser/readme_figures.js" "$root/build/cli/galerie-cli"
