#!/bin/sh
# Makes doc/colour-ignore-srgb.jpg, the README's before/after picture of --colour: a
# photograph of the shared test data (camera-le/fujifilm_finepix6800zoom.jpg, free to use, see
# ../shared/testdata/LICENSES) saved in Adobe RGB (1998), as a camera set to it saves it (its
# colours converted into that space and the profile embedded), then put through galerie-cli
# with --colour ignore (left) and --colour srgb (right), each display image as a browser
# shows it.
#
#   doc/make-colour-comparison.sh [GALERIE_CLI]    (default build/cli/galerie-cli)
#
# Needs ImageMagick (scripts/install-deps.sh bench) and Ghostscript's profiles (libgs-common).
set -eu
cd "$(dirname "$0")/.."
cli=${1:-build/cli/galerie-cli}
photo=../shared/testdata/camera-le/fujifilm_finepix6800zoom.jpg
icc=/usr/share/color/icc/ghostscript
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CACHE_HOME="$work/cache"

convert "$photo" -profile "$icc/srgb.icc" -profile "$icc/a98.icc" -quality 95 "$work/adobe-rgb.jpg"
"$cli" -q --colour ignore --height 400 --width 400 -o "$work/ignore/" "$work/adobe-rgb.jpg"
"$cli" -q --colour srgb --height 400 --width 400 -o "$work/srgb/" "$work/adobe-rgb.jpg"
label() {  # image, caption, output
  convert "$1" -gravity south -background white -splice 0x28 -font Liberation-Sans -pointsize 18 \
    -annotate +0+4 "$2" "$3"
}
label "$work/ignore/obr/001.jpg" "--colour ignore" "$work/left.png"
label "$work/srgb/obr/001.jpg" "--colour srgb" "$work/right.png"
convert "$work/left.png" "$work/right.png" -bordercolor white -border 4 +append -strip -quality 88 \
  doc/colour-ignore-srgb.jpg
echo doc/colour-ignore-srgb.jpg
