#!/bin/sh
# Builds the benchmark corpus: 12 photographs of 12-24 megapixels under $OUT (default
# /tmp/perfcorpus). Uses the shared recipe when its wallpapers exist; Debian 12's current
# ukui-wallpapers no longer ships them, so otherwise the same recipe is applied to the
# photographs that mate-backgrounds and ukui-wallpapers do ship: one real 18 MP photograph
# as is, the others upscaled with ImageMagick Lanczos to 12-24 MP with light Gaussian
# grain (camera-like entropy), 4:2:0, quality 92; one saved progressive.
set -eu
OUT=${OUT:-/tmp/perfcorpus}
"$(dirname "$0")/../scripts/install-deps.sh" bench
B=/usr/share/backgrounds
# The shared recipe, where its wallpapers are installed (it copies four of them as they are).
shared="$(dirname "$0")/../../shared/bench/make-corpus.sh"
if [ -f "$B/Kleiber_by_Lukas_Baubkus.jpg" ] && [ -f "$shared" ] && OUT="$OUT" sh "$shared" >/dev/null 2>&1; then
  exit 0
fi
mkdir -p "$OUT"
find_bg() { find "$B" -iname "$1" | head -n 1; }

[ -f "$OUT/r01-elephants.jpg" ] || cp "$(find_bg Elephants_5640x3172.jpg)" "$OUT/r01-elephants.jpg"   # 5640x3172 17.9 MP, real
up() { # src dst WxH [extra]
  [ -f "$OUT/$2" ] && return 0
  convert "$(find_bg "$1")" -filter Lanczos -resize "$3!" -attenuate 0.3 +noise Gaussian \
    -sampling-factor 2x2 -quality 92 -strip ${4:-} "$OUT/$2"
}
up rhythm.jpg          s02-rhythm.jpg     5184x3240
up the-mouse.jpg       s03-mouse.jpg      4608x2880
up string.jpg          s04-string.jpg     4368x2880
up Wood.jpg            s05-wood.jpg       4896x3672
up TwoWings.jpg        s06-wings.jpg      3264x4896   # portrait
up Storm.jpg           s07-storm.jpg      6000x4000
up RainDrops.jpg       s08-raindrops.jpg  5184x3240 "-interlace JPEG"
up Garden.jpg          s09-garden.jpg     4000x6000   # portrait
up LadyBird.jpg        s10-ladybird.jpg   4928x3080
up Elephants_3840x2160.jpg s11-elephants.jpg 6000x3375
up firstgeneration.jpg s12-first.jpg      4608x3038
identify -format '%f %wx%h %[fx:w*h] %b %[jpeg:sampling-factor] q%Q %[interlace]\n' "$OUT"/*.jpg
