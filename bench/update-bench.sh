#!/usr/bin/env bash
# Update benchmark, both ratios in one run:
#  1. nothing changed, the corpus of 12 photographs: CPU of galerie-cli --update against the
#     CPU of the full run that made the gallery (target: at most 1%);
#  2. a gallery of 1000 photographs (links to the corpus), one new photograph added at the
#     front: CPU of the update against the CPU of converting that photograph alone (target:
#     at most 2 such conversions plus 0.2 s; the other 1000 are renamed).
# The full run of 1000 photographs that the second one starts from takes minutes.
#
#   bench/update-bench.sh [ROUNDS]     (default 3 rounds of each update; needs the build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
corpus=${CORPUS:-/tmp/perfcorpus}
cli=${GALERIE_CLI:-build/cli/galerie-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"  # the source hash cache starts empty
export HOME="$work/home"  # and the user's own is neither read nor written
mkdir "$HOME"

scripts/install-deps.sh bench
[ "$(ls "$corpus"/*.jpg 2>/dev/null | wc -l)" -ge 12 ] || OUT="$corpus" sh bench/make-corpus.sh >/dev/null
[ -x "$cli" ] || { echo "build galerie-cli first (cmake --build build)"; exit 1; }
photos=("$corpus"/*.jpg)

# CPU seconds (user + system) of a command.
cpu() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" >"$work/out" 2>"$work/err" || { cat "$work/err"; exit 1; }
  awk '{printf "%.3f\n", $1 + $2}' "$work/time"
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

# 1. Nothing changed.
full12=$(cpu "$cli" -q -o "$work/g12/" "${photos[@]}")
update12=$(for r in $(seq "$rounds"); do cpu "$cli" -q -u -o "$work/g12/" "${photos[@]}"; done | median)
grep -q . "$work/out" && { echo "the update printed output in quiet mode"; exit 1; }

# 2. 1000 photographs, one added at the front.
mkdir "$work/links"
for i in $(seq 1000); do
  p=${photos[$(( (i - 1) % ${#photos[@]} ))]}
  ln -s "$p" "$work/links/$(printf 'p%04d.jpg' "$i")"
done
ls "$work"/links/*.jpg >"$work/list1000"
full1000=$(cpu "$cli" -q -o "$work/g1000/" --list "$work/list1000")
# A new photograph: the largest of the corpus with one byte after its end (decoders ignore it).
largest=$(ls -S "${photos[@]}" | head -1)
cp "$largest" "$work/new.jpg"
printf 'x' >>"$work/new.jpg"
one=$(for r in $(seq "$rounds"); do cpu "$cli" -q --jobs 1 -o "$work/one-$r/" "$work/new.jpg"; done | median)
{ echo "$work/new.jpg"; cat "$work/list1000"; } >"$work/list1001"
update1000=$(cpu "$cli" -u -o "$work/g1000/" --list "$work/list1001")
summary=$(grep 'Převedeno' "$work/out")
# The other rounds repeat the same update from the same starting point.
for r in $(seq 2 "$rounds"); do
  cpu "$cli" -q -u -o "$work/g1000/" --list "$work/list1000" >/dev/null  # back to the 1000
  update1000="$update1000
$(cpu "$cli" -q -u -o "$work/g1000/" --list "$work/list1001")"
done
update1000=$(echo "$update1000" | median)

printf 'full run, 12 photographs           cpu %8.3f s\n' "$full12"
printf 'update, nothing changed            cpu %8.3f s\n' "$update12"
printf 'full run, 1000 photographs         cpu %8.3f s\n' "$full1000"
printf 'one photograph converted alone     cpu %8.3f s\n' "$one"
printf 'update, one added in front of 1000 cpu %8.3f s   (%s)\n' "$update1000" "$summary"
awk -v f="$full12" -v u="$update12" -v one="$one" -v u1000="$update1000" 'BEGIN {
  printf "1. cpu --update nothing changed / full run (12 photographs) : %.2f%%  (target <= 1%%)  %s\n", 100 * u / f, (u <= 0.01 * f ? "MET" : "MISSED");
  printf "2. cpu --update one added to 1000 / one conversion          : %.2fx, limit 2 conversions + 0.2 s = %.2fx  %s\n", u1000 / one, (2 * one + 0.2) / one, (u1000 <= 2 * one + 0.2 ? "MET" : "MISSED");
}'
