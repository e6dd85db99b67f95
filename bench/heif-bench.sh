#!/usr/bin/env bash
# HEIC benchmark: galerie-cli --jobs 1 over HEIC twins of the bench corpus against libheif
# decoding each of them once (heif-convert to PNG is the nearest Debian 12 tool; its PNG
# writing is part of that floor, so the ratio flatters galerie-cli a little). Prints the
# median CPU times and the ratio; the target is at most 1.25x, as for JPEG.
#
#   bench/heif-bench.sh [ROUNDS]       (default 3; needs the build in build/)
#
#   GALERIE_CLI=path    the build to measure (default build/cli/galerie-cli)
#   CORPUS=folder       the JPEG photographs (default /tmp/perfcorpus, made when missing)
#   HEIF_CORPUS=folder  their HEIC twins (default /tmp/perfcorpus-heic, made once with
#                       heif-enc -q 90 when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
corpus=${CORPUS:-/tmp/perfcorpus}
heifs=${HEIF_CORPUS:-/tmp/perfcorpus-heic}
cli=${GALERIE_CLI:-build/cli/galerie-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every run of galerie-cli meets an empty source hash cache of its own, never the user's.
export HOME="$work/home" XDG_CACHE_HOME="$work/cache"
mkdir "$HOME"

scripts/install-deps.sh bench
[ "$(ls "$corpus"/*.jpg 2>/dev/null | wc -l)" -ge 1 ] || OUT="$corpus" sh bench/make-corpus.sh >/dev/null
[ -x "$cli" ] || { echo "build galerie-cli first (cmake --build build)"; exit 1; }
mkdir -p "$heifs"
for p in "$corpus"/*.jpg; do
  twin="$heifs/$(basename "${p%.jpg}").heic"
  [ -f "$twin" ] || heif-enc -q 90 "$p" -o "$twin" >/dev/null
done
photos=("$heifs"/*.heic)

cpu_of_run() {  # the command; prints its user + system seconds
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
  awk '{print $1 + $2}' "$work/time"
}
decode_all() { for p in "$@"; do heif-convert "$p" "$work/decoded.png" >/dev/null; done; }
export -f decode_all
export work

decode=() galerie=()
for r in $(seq "$rounds"); do
  # Alternating which goes first, so that a machine busy with other work slows both alike.
  if [ $((r % 2)) -eq 1 ]; then
    decode+=("$(cpu_of_run bash -c 'decode_all "$@"' _ "${photos[@]}")")
    galerie+=("$(cpu_of_run "$cli" -q --jobs 1 -o "$work/g/" "${photos[@]}")")
  else
    galerie+=("$(cpu_of_run "$cli" -q --jobs 1 -o "$work/g/" "${photos[@]}")")
    decode+=("$(cpu_of_run bash -c 'decode_all "$@"' _ "${photos[@]}")")
  fi
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
d=$(median "${decode[@]}") g=$(median "${galerie[@]}")
printf 'heif-convert, each once : cpu %7.2f s\n' "$d"
printf 'galerie-cli --jobs 1    : cpu %7.2f s\n' "$g"
awk -v d="$d" -v g="$g" 'BEGIN { printf "cpu galerie-cli --jobs 1 / libheif decode once: %.2fx  (target <= 1.25)  %s\n", g / d, (g / d <= 1.25 ? "MET" : "MISSED") }'
