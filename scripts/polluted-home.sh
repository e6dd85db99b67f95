#!/usr/bin/env bash
# Makes a home folder whose source hash cache (~/.cache/galerie/source-hashes.json) is the
# kind a user's machine may hold: large (years of runs), damaged (a write cut short) or
# hostile (deep nesting, huge numbers, wrong types). scripts/test.sh runs the suite with
# one of them as HOME: no test may read or write the user's cache.
#
#   scripts/polluted-home.sh FOLDER large|damaged|hostile
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 FOLDER large|damaged|hostile" >&2; exit 2; }
home=$1 variant=$2
cache="$home/.cache/galerie"
mkdir -p "$cache"
chmod 0700 "$home/.cache" "$cache"

# Records of files that exist on every Debian machine, so that a run that saves the cache
# keeps them all: about 270 bytes each.
records() {
  local count=$1 n=0
  find /usr/share /usr/lib -type f 2>/dev/null | LC_ALL=C grep -E '^[A-Za-z0-9/._+-]+$' | LC_ALL=C sort |
    awk -v count="$count" 'NR <= count' | while read -r path; do
    n=$((n + 1))
    [ "$n" -eq 1 ] || printf ',\n'
    printf '  "%s": {\n   "ctime": %d,\n   "device": 2049,\n   "hash": "%032x",\n   "inode": %d,\n' \
      "$path" $((1700000000000000000 + n)) "$n" $((1000000 + n))
    printf '   "mtime": %d,\n   "size": %d\n  }' $((1600000000000000000 + n)) $((4096 * n))
  done
}

large() {
  printf '{\n "files": {\n'
  records 10000
  printf '\n },\n "format": 1\n}'
}

case $variant in
  large) large ;;
  damaged)
    # Cut off in the middle of a record, then bytes that are no text at all.
    large >"$home/whole.json"
    head -c 150000 "$home/whole.json"
    rm "$home/whole.json"
    printf '\xff\xfe\x00\x01"}}]\x00'
    ;;
  hostile)
    printf '{\n "files": {\n'
    records 200
    printf ',\n  "/usr/share/huge": {"size": 1e999999, "mtime": -999999999999999999999999999999, '
    printf '"ctime": 18446744073709551616, "inode": 0.5, "device": -0, "hash": "%s"},\n' "$(head -c 70000 /dev/zero | tr '\0' 'f')"
    printf '  "/usr/share/kinds": {"size": "4096", "mtime": [1], "ctime": {"a": null}, "inode": true, "device": null, "hash": 12},\n'
    printf '  "/usr/share/deep": '
    head -c 100000 /dev/zero | tr '\0' '['
    head -c 100000 /dev/zero | tr '\0' ']'
    printf '\n },\n "format": [1, {"format": 1}],\n "files": "again"\n}'
    ;;
  *)
    echo "$0: unknown variant '$variant' (large, damaged or hostile)" >&2
    exit 2
    ;;
esac >"$cache/source-hashes.json"
chmod 0600 "$cache/source-hashes.json"
