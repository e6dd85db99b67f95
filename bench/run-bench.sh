#!/usr/bin/env bash
# Whole-run benchmark: galerie-cli against decoding every photograph once (djpeg -dct float,
# the floor) and against ImageMagick producing the same two images, all in one run, on the
# corpus of 12 photographs of 12-24 megapixels. Prints medians and the target ratios.
# The cost of --colour srgb is measured on the same photographs with an Adobe RGB
# (1998)-compatible profile attached to each (bench/attach-profile.py, pixels untouched),
# against --colour ignore on those files. With HEIF=1, a --jobs 1 run over HEIC twins of
# the photographs is measured against libheif decoding each of them once (heif-convert to
# a Y4M file: the cheapest output Debian 12's tool writes, no RGB conversion and no
# compression, so the floor is libheif's own decode and little more).
#
#   bench/run-bench.sh [ROUNDS]        (default 6 rounds; needs the build in build/; 6 or 12
#                                      rounds balance the order fully, 14 with BASELINE_CLI,
#                                      8 or 16 with HEIF=1, 18 with both)
#
#   GALERIE_CLI=path    the build to measure (default build/cli/galerie-cli)
#   BASELINE_CLI=path   an earlier build: its files for the corpus must be byte for byte
#                       those of GALERIE_CLI, and its CPU time is measured beside it
#   CORPUS=folder       the photographs (default /tmp/perfcorpus, made when missing)
#   HEIF=1              measure the HEIC twins too
#   HEIF_CORPUS=folder  the twins (default /tmp/perfcorpus-heic, made once when missing with
#                       heif-enc -q 90 and x265's preset fast: its default, slow, takes minutes
#                       a photograph, and a phone's hardware encoder is no slow search either)
#   COLOUR_ONLY=1       only the colour row: --colour ignore and srgb, nothing else (any even
#                       number of rounds balances their order); with BASELINE_CLI, its
#                       --colour srgb files are compared with this build's, untimed
#
# The rounds interleave the programs, so that a machine busy with other work slows them
# alike, and rotate their order (see below); the CPU time ratios hold steadier than wall
# times on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-6}
corpus=${CORPUS:-/tmp/perfcorpus}
cli=${GALERIE_CLI:-build/cli/galerie-cli}
baseline=${BASELINE_CLI:-}
heif=${HEIF:-}
heif_corpus=${HEIF_CORPUS:-/tmp/perfcorpus-heic}
colour_only=${COLOUR_ONLY:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every run of galerie-cli meets an empty source hash cache of its own, never the user's.
export HOME="$work/home" XDG_CACHE_HOME="$work/cache"
mkdir "$HOME"

scripts/install-deps.sh bench
[ "$(ls "$corpus"/*.jpg 2>/dev/null | wc -l)" -ge 12 ] || OUT="$corpus" sh bench/make-corpus.sh >/dev/null
[ -x "$cli" ] || { echo "build galerie-cli first (cmake --build build)"; exit 1; }
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "BASELINE_CLI $baseline is not a program"; exit 1; }

photos=("$corpus"/*.jpg)
# Ghostscript's Adobe RGB (1998)-compatible profile, from libgs-common (a dependency).
wide_profile=/usr/share/color/icc/ghostscript/a98.icc
mkdir "$work/tagged"
for p in "${photos[@]}"; do python3 bench/attach-profile.py "$wide_profile" "$p" "$work/tagged/${p##*/}"; done
heics=()
if [ -n "$heif" ]; then
  mkdir -p "$heif_corpus"
  for p in "${photos[@]}"; do
    twin="$heif_corpus/$(basename "${p%.jpg}").heic"
    # Written under another name first: a run stopped while encoding leaves no half twin.
    [ -f "$twin" ] || { heif-enc -q 90 -p preset=fast "$p" -o "$twin.part.heic" >/dev/null && mv "$twin.part.heic" "$twin"; }
    heics+=("$twin")
  done
fi
tagged=("$work/tagged"/*.jpg)

# Runs a command under /usr/bin/time; prints "user system wall maxrss_kb".
measure() {
  /usr/bin/time -f '%U %S %e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
  cat "$work/time"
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
heif_decode_all() { for p in "${heics[@]}"; do heif-convert "$p" "$work/decoded.y4m" >/dev/null; done; }
export -f decode_all magick_all
export work

declare -A user sys wall rss
names=(djpeg galerie galerie1 galerie2 colour_ignore colour_srgb magick)
[ -z "$baseline" ] || names+=(baseline1)
[ -z "$heif" ] || names+=(heif_decode galerie_heif)
[ -z "$colour_only" ] || names=(colour_ignore colour_srgb)
for name in "${names[@]}"; do user[$name]=""; sys[$name]=""; wall[$name]=""; rss[$name]=""; done
record() {  # name, then the command
  local name=$1 u s w m
  shift
  read -r u s w m < <(measure "$@")
  user[$name]+="$u "; sys[$name]+="$s "; wall[$name]+="$w "; rss[$name]+="$m "
}
# One measured run of a program by its name.
run_one() {
  case $1 in
    djpeg) record djpeg bash -c "photos=(${photos[*]}); $(declare -f decode_all); decode_all" ;;
    galerie) record galerie "$cli" -q -o "$work/g/" "${photos[@]}" ;;
    galerie1) record galerie1 "$cli" -q --jobs 1 -o "$work/g1/" "${photos[@]}" ;;
    galerie2) record galerie2 "$cli" -q --jobs 2 -o "$work/g2/" "${photos[@]}" ;;
    baseline1) record baseline1 "$baseline" -q --jobs 1 -o "$work/b1/" "${photos[@]}" ;;
    colour_ignore) record colour_ignore "$cli" -q --jobs 1 --colour ignore -o "$work/ci/" "${tagged[@]}" ;;
    heif_decode) record heif_decode bash -c "heics=(${heics[*]}); work=$work; $(declare -f heif_decode_all); heif_decode_all" ;;
    galerie_heif) record galerie_heif "$cli" -q --jobs 1 -o "$work/gh/" "${heics[@]}" ;;
    colour_srgb) record colour_srgb "$cli" -q --jobs 1 --colour srgb -o "$work/cs/" "${tagged[@]}" ;;
  esac
}
# The order of the programs changes from round to round so that each program follows each
# other one equally often: on a virtual machine a run that starts right after another
# program's exit gets that program's freed pages cold from the host, and a fixed (or merely
# rotated) order would charge this to whichever program always comes next. The orders are
# the rows of a Williams design: n rounds for an even count of programs, 2n for an odd one.
order=(djpeg galerie galerie1 galerie2 colour_ignore colour_srgb)
[ -z "$baseline" ] || order+=(baseline1)
[ -z "$heif" ] || order+=(heif_decode galerie_heif)
[ -z "$colour_only" ] || order=(colour_ignore colour_srgb)
n=${#order[@]}
first=(0)
lo=1 hi=$((n - 1))
while [ ${#first[@]} -lt "$n" ]; do
  first+=("$lo"); lo=$((lo + 1))
  [ ${#first[@]} -ge "$n" ] || { first+=("$hi"); hi=$((hi - 1)); }
done
round_order() {  # round number from 0: the programs' names in that round's order
  local k=$(($1 % (n % 2 ? 2 * n : n))) i names=()
  for i in "${first[@]}"; do names+=("${order[$(((i + k) % n))]}"); done
  if [ $((n % 2)) -eq 1 ] && [ "$k" -ge "$n" ]; then
    for ((i = n - 1; i >= 0; i--)); do echo "${names[$i]}"; done
  else
    printf '%s\n' "${names[@]}"
  fi
}
for r in $(seq "$rounds"); do
  for name in $(round_order $((r - 1))); do run_one "$name"; done
  if [ "$r" -eq 1 ] && [ -z "$colour_only" ]; then  # ImageMagick is slow; one round is enough for a 5x margin
    record magick bash -c "photos=(${photos[*]}); work=$work; $(declare -f magick_all); magick_all"
  fi
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
# The median of user + system time over the rounds.
cpu_of() {
  paste -d' ' <(echo "${user[$1]}" | tr ' ' '\n' | grep -v '^$') <(echo "${sys[$1]}" | tr ' ' '\n' | grep -v '^$') |
    awk '{print $1 + $2}' | tr '\n' ' ' | median
}
for name in "${names[@]}"; do
  printf '%-9s cpu %6.2f s (user %6.2f, system %5.2f)  wall %7.2f s  peak rss %7.1f MB\n' "$name" \
    "$(cpu_of "$name")" "$(echo "${user[$name]}" | median)" "$(echo "${sys[$name]}" | median)" \
    "$(echo "${wall[$name]}" | median)" "$(echo "${rss[$name]}" | median | awk '{print $1/1024}')"
done

colour_row() {  # cpu of --colour ignore, of srgb
  awk -v ci="$1" -v cs="$2" 'BEGIN {
    printf "8. cpu --colour srgb / ignore, a profile on each      : %.2fx  (target <= 1.10)  %s\n", cs / ci, cs / ci <= 1.10 ? "MET" : "MISSED" }'
}

same_files() {  # folder, folder: yes when every image and the page are byte for byte equal
  local f
  for f in "$1"/obr/*.jpg "$1"/index.htm; do cmp -s "$f" "$2/${f#"$1"/}" || { echo no; return; }; done
  [ "$(ls "$1"/obr | wc -l)" -eq "$(ls "$2"/obr | wc -l)" ] && echo yes || echo no
}
if [ -n "$colour_only" ]; then
  colour_row "$(cpu_of colour_ignore)" "$(cpu_of colour_srgb)"
  if [ -n "$baseline" ]; then  # untimed: the converted files must not change
    "$baseline" -q --jobs 1 --colour srgb -o "$work/bs/" "${tagged[@]}" >/dev/null
    echo "   --colour srgb files of BASELINE_CLI and this build byte-identical: $(same_files "$work/bs" "$work/cs")"
  fi
  exit 0
fi

largest=$(for p in "${photos[@]}"; do identify -format '%[fx:w*h*3]\n' "$p" 2>/dev/null || true; done | sort -g | tail -1)
c_dj=$(cpu_of djpeg); c_g=$(cpu_of galerie); c_g1=$(cpu_of galerie1); c_m=$(cpu_of magick)
c_ci=$(cpu_of colour_ignore); c_cs=$(cpu_of colour_srgb)
s_g1=$(echo "${sys[galerie1]}" | median)
w1=$(echo "${wall[galerie1]}" | median); w2=$(echo "${wall[galerie2]}" | median)
rss1=$(echo "${rss[galerie1]}" | median); rss2=$(echo "${rss[galerie2]}" | median)
same12=$(same_files "$work/g1" "$work/g2")
if [ -n "$baseline" ]; then same_b=$(same_files "$work/b1" "$work/g1"); c_b1=$(cpu_of baseline1); else same_b=-; c_b1=0; fi
awk -v dj="$c_dj" -v g="$c_g" -v g1="$c_g1" -v s1="$s_g1" -v m="$c_m" -v w1="$w1" -v w2="$w2" \
    -v rss1="$rss1" -v rss2="$rss2" -v big="$largest" -v same12="$same12" -v sameb="$same_b" -v b1="$c_b1" '
function verdict(met) { return met ? "MET" : "MISSED" }
BEGIN {
  limit1 = (1.5 * big + 64 * 1048576) / 1024;
  limit2 = (2 * big * 2 + 64 * 1048576) / 1024;
  printf "1. cpu galerie-cli --jobs 1 / djpeg decode once      : %.2fx  (target <= 1.25)  %s\n", g1 / dj, verdict(g1 / dj <= 1.25);
  printf "   cpu galerie-cli (all cores) / djpeg decode once   : %.2fx  (target <= 1.35)  %s\n", g / dj, verdict(g / dj <= 1.35);
  printf "2. system time / cpu time of --jobs 1                : %.1f%%  (target <= 3%%)    %s\n", 100 * s1 / g1, verdict(s1 / g1 <= 0.03);
  printf "3. peak rss --jobs 1: %.0f MB, limit 1.5 x largest decoded + 64 MB = %.0f MB  %s\n", rss1 / 1024, limit1 / 1024, verdict(rss1 <= limit1);
  printf "4. files of --jobs 1 and --jobs 2 byte-identical      : %s\n", same12;
  if (sameb != "-") {
    printf "   files of BASELINE_CLI and this build byte-identical: %s\n", sameb;
    printf "   cpu --jobs 1, this build / BASELINE_CLI            : %.2fx\n", g1 / b1;
  }
  printf "5. cpu ImageMagick / galerie-cli                     : %.2fx  (target >= 5)     %s\n", m / g, verdict(m / g >= 5);
  printf "6. wall --jobs 2 / --jobs 1                          : %.2fx  (target <= 0.6)   %s\n", w2 / w1, verdict(w2 / w1 <= 0.6);
  printf "7. peak rss --jobs 2: %.0f MB, limit 2 x 2 x largest decoded + 64 MB = %.0f MB  %s\n", rss2 / 1024, limit2 / 1024, verdict(rss2 <= limit2);
}'
colour_row "$c_ci" "$c_cs"
if [ -n "$heif" ]; then
  awk -v hd="$(cpu_of heif_decode)" -v gh="$(cpu_of galerie_heif)" 'BEGIN {
    printf "9. cpu galerie-cli --jobs 1 / libheif decode once, HEIC: %.2fx  (target <= 1.25)  %s\n", gh / hd, gh / hd <= 1.25 ? "MET" : "MISSED" }'
fi
