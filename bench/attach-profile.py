#!/usr/bin/env python3
"""Attaches an ICC profile to a JPEG file without touching its compressed image: the
profile's APP2 "ICC_PROFILE" segments go right after the file's APP0 (or after SOI when it
has none), and any the file carried before are dropped.

    bench/attach-profile.py PROFILE IN.jpg OUT.jpg
"""
import struct
import sys

SIGNATURE = b"ICC_PROFILE\0"
CHUNK = 65535 - 2 - len(SIGNATURE) - 2  # a segment's length field counts itself


def segments_of(profile):
    chunks = [profile[i:i + CHUNK] for i in range(0, len(profile), CHUNK)]
    if len(chunks) > 255:
        sys.exit("attach-profile: the profile needs more than 255 segments")
    out = b""
    for number, chunk in enumerate(chunks, 1):
        body = SIGNATURE + bytes([number, len(chunks)]) + chunk
        out += b"\xff\xe2" + struct.pack(">H", len(body) + 2) + body
    return out


def attach(profile, jpeg):
    if jpeg[:2] != b"\xff\xd8":
        sys.exit("attach-profile: not a JPEG file")
    head, pos, inserted = b"\xff\xd8", 2, False
    # The markers before the first scan; the scan and everything after it is copied as is.
    while pos + 4 <= len(jpeg) and jpeg[pos] == 0xFF:
        marker = jpeg[pos + 1]
        if marker == 0xDA:
            break
        length = struct.unpack(">H", jpeg[pos + 2:pos + 4])[0]
        segment = jpeg[pos:pos + 2 + length]
        if not inserted and marker != 0xE0:
            head += segments_of(profile)
            inserted = True
        if not (marker == 0xE2 and segment[4:4 + len(SIGNATURE)] == SIGNATURE):
            head += segment
        pos += 2 + length
    if not inserted:
        head += segments_of(profile)
    return head + jpeg[pos:]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        profile = f.read()
    with open(sys.argv[2], "rb") as f:
        jpeg = f.read()
    with open(sys.argv[3], "wb") as f:
        f.write(attach(profile, jpeg))


if __name__ == "__main__":
    main()
