#!/usr/bin/env python3
"""Keeps a fuzz run's findings in fuzz/corpus/<target>/, minimised and without photograph
content.

    fuzz/save_corpus.py build-fuzz-clang/jpeg_fuzz build-fuzz-clang/corpus-jpeg jpeg

The fuzzer merges the saved corpus and the run's corpus into a fresh folder (only inputs
that add coverage stay). An input that shares a run of 48 bytes or more with one of the
test photographs is left out, unless that run also occurs in the crafted seeds (standard
Huffman and quantisation tables are in both) or is one byte value repeated; so is any
input over the size cap. The
crafted seeds (seed-*) always stay.
"""
import hashlib
import os
import subprocess
import sys
import tempfile

WINDOW = 32  # any common run of WINDOW + STRIDE bytes holds an aligned window
STRIDE = 16
MAX_BYTES = 16384

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TESTDATA = os.path.join(os.path.dirname(ROOT), "shared", "testdata")


def files_in(folder):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and name != "README.md":
            yield path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def windows(data, stride):
    return {data[i:i + WINDOW] for i in range(0, len(data) - WINDOW + 1, stride)}


def plain(window):
    """A run of one byte value (padding, blanks) says nothing about where it came from."""
    return window.count(window[:1]) == len(window)


def photograph_windows(seeds):
    found = set()
    for folder, _, names in os.walk(TESTDATA):
        for name in names:
            if name.lower().endswith((".jpg", ".jpeg")):
                found |= windows(read(os.path.join(folder, name)), STRIDE)
    crafted = set()
    for seed in seeds:
        crafted |= windows(read(seed), 1)
    return {w for w in found - crafted if not plain(w)}


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    fuzzer, run_corpus, target = sys.argv[1:]
    saved = os.path.join(ROOT, "fuzz", "corpus", target)
    seeds = [p for p in files_in(saved) if os.path.basename(p).startswith("seed-")]
    with tempfile.TemporaryDirectory() as merged:
        subprocess.run([os.path.abspath(fuzzer), "-merge=1", merged, saved, run_corpus],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        photo = photograph_windows(seeds)
        kept, left_out = [], 0
        for path in files_in(merged):
            data = read(path)
            if len(data) > MAX_BYTES or windows(data, 1) & photo:
                left_out += 1
            else:
                kept.append(data)
        for path in files_in(saved):
            if not os.path.basename(path).startswith("seed-"):
                os.remove(path)
        seed_bytes = {read(p) for p in seeds}
        for data in kept:
            if data not in seed_bytes:
                with open(os.path.join(saved, hashlib.sha1(data).hexdigest()), "wb") as f:
                    f.write(data)
    print(f"{target}: {len(kept)} inputs kept, {left_out} left out (photograph content or too large)")


if __name__ == "__main__":
    main()
