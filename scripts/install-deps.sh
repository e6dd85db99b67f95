#!/usr/bin/env bash
# Installs every Debian package that building, testing, fuzzing, benchmarking and
# packaging need.
# Idempotent: packages already present are skipped, and apt-get update runs at most once.
#
#   scripts/install-deps.sh [GROUP...]
#
# Without arguments: what building and the whole test suite need. Optional groups add more:
#   bench   bench/run-bench.sh and bench/make-corpus.sh: ImageMagick (the comparison and the
#           corpus recipe), GNU time (CPU, system time and peak memory of each run), and the
#           wallpaper packages whose photographs the corpus is made from.
set -euo pipefail

declare -A optional_groups=(
  [bench]="imagemagick time ukui-wallpapers mate-backgrounds"
)

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libjpeg62-turbo-dev libjpeg-turbo-progs
  # colour profiles: reading, comparing and converting them to sRGB
  liblcms2-dev
  # HEIC and AVIF photographs; heif-enc makes the tests' HEIF twins of JPEG fixtures
  libheif-dev libheif-examples
  # the CMYK profile a CMYK photograph without one converts through (default_cmyk.icc)
  libgs-common
  nlohmann-json3-dev libxxhash-dev
  qt6-base-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fontconfig xvfb xauth
  clang-14 libclang-rt-14-dev
  # the formatter that scripts/check-format.sh runs (version 14 on Debian 12)
  clang-format
  chromium
  # the package, its icon, and its checks (scripts/package-test.sh)
  librsvg2-bin lintian desktop-file-utils appstream man-db bash-completion x11-utils
  # reads the package's DEP-5 copyright file
  python3-debian
)
# Node.js and npm drive the browser test. A machine that already has them from another
# source keeps its own: Debian's packages would conflict with it.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

for group in "$@"; do
  if [ -z "${optional_groups[$group]+set}" ]; then
    echo "install-deps.sh: unknown group '$group' (known: ${!optional_groups[*]})" >&2
    exit 2
  fi
  read -ra extra <<<"${optional_groups[$group]}"
  packages+=("${extra[@]}")
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Waits for a package manager that holds the dpkg lock (a background update) instead of failing.
apt_wait=(-o DPkg::Lock::Timeout=600)
$SUDO apt-get "${apt_wait[@]}" update
$SUDO apt-get "${apt_wait[@]}" install -y --no-install-recommends "${missing[@]}"
