#!/usr/bin/env bash
# Builds the Debian package from a finished build folder and checks it as a user's
# system would meet it: lintian, the desktop entry and the AppStream data, then
# `apt-get install` of the package, the installed galerie-cli on a real photograph, the
# installed window on a virtual X display, its manual page, bash completion, and finally
# the purge, after which nothing of the package may be left.
# Usage: scripts/package-test.sh [BUILD_FOLDER]   (default: build). Needs root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
fail() { echo "package-test: $*" >&2; exit 1; }
# Waits for a package manager that holds the dpkg lock (a background update) instead of failing.
apt_wait=(-o DPkg::Lock::Timeout=600)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same photograph folder as the test programs use (tests/common/testdata.h).
testdata=${GALERIE_TESTDATA:-$(realpath -m ../shared/testdata)}
[ -d "$testdata" ] || testdata=/work/shared/testdata
photo="$testdata/camera-le/olympus_c960.jpg"
[ -f "$photo" ] || fail "no test photograph at $photo"

# --- the package ---
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
version=$("$build/cli/galerie-cli" --version | cut -d' ' -f2)
deb="$build/package/galerie_${version}_amd64.deb"
[ -f "$deb" ] || fail "cpack made no $deb"
echo "package-test: $(basename "$deb"), Depends: $(dpkg-deb -f "$deb" Depends)"

# Only errors and warnings fail; lintian's informational tags are advice.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2> >(grep -v "running with root privileges" >&2)

dpkg-deb -x "$deb" "$work/contents"
desktop-file-validate "$work"/contents/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/contents/usr/share/metainfo/*.metainfo.xml >/dev/null

# The copyright file is machine-readable (DEP-5): parsed strictly, it names the licence of
# every file, the themes and the icon included, and carries the licence's text.
/usr/bin/python3 - "$work/contents/usr/share/doc/galerie/copyright" <<'PY' || fail "the copyright file is no valid DEP-5"
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as f:
    c = Copyright(f, strict=True)
texts = {p.license.synopsis: p.license.text for p in c.all_license_paragraphs()}
for path in ("cli/main.cpp", "themes/modern/header.htm", "packaging/icon/galerie.svg"):
    p = c.find_files_paragraph(path)
    assert p is not None, path
    assert p.license.synopsis == "Expat" and "Permission is hereby granted" in texts["Expat"], path
PY
# A home page only when the build was given one.
homepage=$(dpkg-deb -f "$deb" Homepage)
if [ -z "$homepage" ]; then
  ! grep -q "homepage" "$work"/contents/usr/share/metainfo/*.metainfo.xml || fail "the AppStream data names a home page"
fi
# The Czech manual pages in the cs section, an English summary in the default one.
for page in galerie galerie-cli; do
  for folder in man/cs/man1 man/man1; do
    [ -f "$work/contents/usr/share/$folder/$page.1.gz" ] || fail "no $folder/$page.1.gz in the package"
  done
done

# --- installed ---
packages_before=$(dpkg-query -W -f='${Package}\n' | sort)
$SUDO apt-get "${apt_wait[@]}" install -y --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }
new_packages=$(comm -13 <(echo "$packages_before") <(dpkg-query -W -f='${Package}\n' | sort))
purge() { $SUDO apt-get "${apt_wait[@]}" purge -y $new_packages >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; false; }; }
trap 'purge || true; rm -rf "$work"' EXIT
# The installed programs keep out of the user's home and cache.
export HOME="$work/home" XDG_CACHE_HOME="$work/cache"
mkdir "$HOME"

[ "$(command -v galerie-cli)" = /usr/bin/galerie-cli ] || fail "galerie-cli is not /usr/bin/galerie-cli"
[ "$(galerie-cli --version)" = "galerie-cli $version" ] || fail "galerie-cli --version: $(galerie-cli --version)"
dpkg-query -W -f='${Version}' galerie | grep -qx "$version" || fail "installed version is not $version"

(cd "$work" && galerie-cli -q -o gallery "$photo")
[ -s "$work/gallery/index.htm" ] && [ -s "$work/gallery/obr/001.jpg" ] && [ -s "$work/gallery/obr/001_nahled.jpg" ] ||
  fail "the installed galerie-cli wrote no gallery"
# Every page theme the package installs is found by the installed program.
for folder in /usr/share/galerie/themes/*/; do
  [ -d "$folder" ] || continue
  theme=$(basename "$folder")
  (cd "$work" && galerie-cli -q --theme "$theme" -o "$theme" "$photo") || fail "galerie-cli --theme $theme failed"
  [ -s "$work/$theme/index.htm" ] || fail "galerie-cli --theme $theme wrote no page"
done

# The window, given the photograph as a file manager gives it, shows itself and stays.
mkdir -m 700 "$work/runtime"
env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  galerie "$1" 2>"$2" & pid=$!
  for i in $(seq 50); do
    xwininfo -root -tree | grep -q "\"Galerie " && break
    sleep 0.2
  done
  xwininfo -root -tree | grep -q "\"Galerie " || { echo "no window" >&2; cat "$2" >&2; kill $pid; exit 1; }
  kill -0 $pid || { cat "$2" >&2; exit 1; }
  kill $pid; wait $pid 2>/dev/null || true' sh "$photo" "$work/galerie.log" || fail "the installed galerie did not show its window"

page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -L cs --warnings galerie-cli 2>"$work/man-warnings") ||
  fail "man -L cs galerie-cli: $(cat "$work/man-warnings")"
[ ! -s "$work/man-warnings" ] || fail "man -L cs galerie-cli: $(cat "$work/man-warnings")"
grep -q -- "--output" <<<"$page" || fail "man -L cs galerie-cli shows no options"
grep -q -- "Delete" <<<"$(LC_ALL=C.UTF-8 MANWIDTH=80 man -L cs galerie)" || fail "man -L cs galerie names no Delete key"
for program in galerie galerie-cli; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings "$program" >"$work/man-page" 2>"$work/man-warnings" ||
    fail "man $program: $(cat "$work/man-warnings")"
  [ ! -s "$work/man-warnings" ] || fail "man $program: $(cat "$work/man-warnings")"
  grep -q "SYNOPSIS" "$work/man-page" || fail "man $program shows no English page"
done

bash -c 'source /usr/share/bash-completion/bash_completion
  _completion_loader galerie-cli; complete -p galerie-cli' >/dev/null || fail "no bash completion for galerie-cli"

# --- purged: nothing of it is left ---
files=$(dpkg-query -L galerie)
purge
trap 'rm -rf "$work"' EXIT
dpkg-query -W galerie >/dev/null 2>&1 && fail "galerie is still known to dpkg"
[ "$(dpkg-query -W -f='${Package}\n' | sort)" = "$packages_before" ] || fail "the purge left other packages than before"
left=""
while IFS= read -r path; do
  # Folders shared with other packages stay; anything of ours must be gone.
  if [ -e "$path" ] && ! [ -d "$path" ]; then left+=" $path"; fi
  if [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
  if [ -d "$path" ]; then left+=" $path"; fi
done <<<"$files"
[ -z "$left" ] || fail "left after the purge:$left"
# The menu's MIME cache, rebuilt by a trigger, no longer offers the window.
! grep -rqs "galerie" /usr/share/applications/mimeinfo.cache || fail "the MIME cache still names galerie"
echo "package-test: $(basename "$deb") built, checked, installed, run and purged"
