#!/usr/bin/env python3
"""The file version in a Windows program's version record.
  pe-version.py FILE                  prints it (x.y.z.w)
  pe-version.py FILE X.Y.Z COPY       writes a copy of FILE whose record says X.Y.Z.0
The copy differs only in the record's numbers and its "FileVersion" and "ProductVersion" texts
(when they keep their length), so that a package of an older version can carry programs that
tell themselves apart."""
import struct
import sys

SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def fixed_info(data):
    at = data.find(SIGNATURE)
    if at < 0:
        sys.exit("pe-version: no version record in the file")
    return at


def version_of(data):
    at = fixed_info(data)
    ms, ls = struct.unpack_from("<II", data, at + 8)
    return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def with_version(data, text):
    major, minor, patch = (int(part) for part in text.split("."))
    data = bytearray(data)
    at = fixed_info(data)
    old = version_of(data)
    numbers = struct.pack("<II", major << 16 | minor, patch << 16)
    data[at + 8:at + 16] = numbers  # the file's version
    data[at + 16:at + 24] = numbers  # the product's
    old_text = old.encode("utf-16-le")
    new_text = (text + ".0").encode("utf-16-le")
    if len(old_text) == len(new_text):
        data = data.replace(old_text + b"\0\0", new_text + b"\0\0")
    return bytes(data)


if len(sys.argv) == 2:
    print(version_of(open(sys.argv[1], "rb").read()))
elif len(sys.argv) == 4:
    open(sys.argv[3], "wb").write(with_version(open(sys.argv[1], "rb").read(), sys.argv[2]))
else:
    sys.exit(__doc__)
