#!/usr/bin/env bash
# Whole-run benchmark: galerie-cli against decoding every photograph once (djpeg -dct float,
# the floor) and against ImageMagick producing the same two images, all in one run, on the
# corpus of 12 photographs of 12-24 megapixels. Prints medians and the five target ratios.
#
#   bench/run-bench.sh [ROUNDS]        (default 3 rounds; needs the build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
corpus=${CORPUS:-/tmp/perfcorpus}
cli=${GALERIE_CLI:-build/cli/galerie-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

scripts/install-deps.sh bench
[ "$(ls "$corpus"/*.jpg 2>/dev/null | wc -l)" -ge 12 ] || OUT="$corpus" sh bench/make-corpus.sh >/dev/null
[ -x "$cli" ] || { echo "build galerie-cli first (cmake --build build)"; exit 1; }

photos=("$corpus"/*.jpg)

# Runs a command under /usr/bin/time; prints "cpu wall maxrss_kb".
measure() {
  /usr/bin/time -f '%U %S %e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
  awk '{printf "%.3f %.3f %d\n", $1 + $2, $3, $4}' "$work/time"
}

decode_all() { for p in "${photos[@]}"; do djpeg -dct float -outfile /dev/null "$p"; done; }
magick_all() {
  local i=0
  for p in "${photos[@]}"; do
    i=$((i + 1))
    convert "$p" -filter Lanczos -resize 800x800 -quality 90 "$work/m$i.jpg"
    convert "$p" -filter Lanczos -resize 120x120 -quality 90 "$work/m${i}_n.jpg"
  done
}
export -f decode_all magick_all
export work

declare -A cpu wall rss
for name in djpeg galerie1 galerie2 galerie magick; do cpu[$name]=""; wall[$name]=""; rss[$name]=""; done
for r in $(seq "$rounds"); do
  while read -r c w m; do cpu[djpeg]+="$c "; wall[djpeg]+="$w "; rss[djpeg]+="$m "; done \
    < <(measure bash -c "photos=(${photos[*]}); $(declare -f decode_all); decode_all")
  while read -r c w m; do cpu[galerie]+="$c "; wall[galerie]+="$w "; rss[galerie]+="$m "; done \
    < <(measure "$cli" -q -o "$work/g/" "${photos[@]}")
  while read -r c w m; do cpu[galerie1]+="$c "; wall[galerie1]+="$w "; rss[galerie1]+="$m "; done \
    < <(measure "$cli" -q --jobs 1 -o "$work/g1/" "${photos[@]}")
  while read -r c w m; do cpu[galerie2]+="$c "; wall[galerie2]+="$w "; rss[galerie2]+="$m "; done \
    < <(measure "$cli" -q --jobs 2 -o "$work/g2/" "${photos[@]}")
  if [ "$r" -eq 1 ]; then  # ImageMagick is slow; one round is enough for a 5x margin
    while read -r c w m; do cpu[magick]+="$c "; wall[magick]+="$w "; rss[magick]+="$m "; done \
      < <(measure bash -c "photos=(${photos[*]}); work=$work; $(declare -f magick_all); magick_all")
  fi
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
for name in djpeg galerie galerie1 galerie2 magick; do
  printf '%-9s cpu %7.2f s  wall %7.2f s  peak rss %7.1f MB\n' "$name" \
    "$(echo "${cpu[$name]}" | median)" "$(echo "${wall[$name]}" | median)" \
    "$(echo "${rss[$name]}" | median | awk '{print $1/1024}')"
done

largest=$(for p in "${photos[@]}"; do identify -format '%[fx:w*h*3]\n' "$p" 2>/dev/null || true; done | sort -g | tail -1)
c_dj=$(echo "${cpu[djpeg]}" | median); c_g=$(echo "${cpu[galerie]}" | median)
c_g1=$(echo "${cpu[galerie1]}" | median); c_m=$(echo "${cpu[magick]}" | median)
w1=$(echo "${wall[galerie1]}" | median); w2=$(echo "${wall[galerie2]}" | median)
rss2=$(echo "${rss[galerie2]}" | median)
byte_identical=yes
for f in "$work"/g1/obr/*.jpg "$work"/g1/index.htm; do
  cmp -s "$f" "$work/g2/${f#$work/g1/}" || byte_identical=no
done
awk -v dj="$c_dj" -v g="$c_g" -v g1="$c_g1" -v m="$c_m" -v w1="$w1" -v w2="$w2" -v rss="$rss2" \
    -v big="$largest" -v same="$byte_identical" 'BEGIN {
  limit = (2 * big * 2 + 64 * 1048576) / 1024;
  printf "1. cpu galerie-cli (all cores) / djpeg decode once : %.2fx  (target <= 1.5)  %s\n", g / dj, (g / dj <= 1.5 ? "MET" : "MISSED");
  printf "   cpu galerie-cli --jobs 1 / djpeg decode once    : %.2fx\n", g1 / dj;
  printf "2. cpu ImageMagick / galerie-cli                   : %.2fx  (target >= 5)    %s\n", m / g, (m / g >= 5 ? "MET" : "MISSED");
  printf "3. wall --jobs 2 / --jobs 1                        : %.2fx  (target <= 0.6)  %s\n", w2 / w1, (w2 / w1 <= 0.6 ? "MET" : "MISSED");
  printf "4. peak rss --jobs 2: %.0f MB, limit 2 x 2 x largest decoded + 64 MB = %.0f MB  %s\n", rss / 1024, limit / 1024, (rss <= limit ? "MET" : "MISSED");
  printf "5. files of --jobs 1 and --jobs 2 byte-identical   : %s\n", same;
}'
