#!/usr/bin/env python3
"""Writes OLD and NEW for the alignment's figures.

  align_pair.py edited SOURCE SIZE EDITS SEED OLD NEW
      OLD is SOURCE repeated or cut to SIZE bytes; NEW is OLD with EDITS
      edits at random places (a third each insertions, deletions and
      replacements of 1 to 64 bytes), from SEED.
  align_pair.py unrelated SIZE SEED OLD NEW    two random files
  align_pair.py repeated SIZE OLD NEW          one byte repeated, and NEW
                                               with one byte changed
"""
import random
import sys


def fill(source, size):
    with open(source, "rb") as f:
        data = f.read()
    out = bytearray()
    while len(out) < size:
        out += data[: size - len(out)]
    return bytes(out)


def edited(old, edits, seed):
    rnd = random.Random(seed)
    places = sorted(rnd.randrange(len(old)) for _ in range(edits))
    parts, at = [], 0
    for i, p in enumerate(places):
        if p < at:
            p = at
        parts.append(old[at:p])
        count = rnd.randint(1, 64)
        kind = i % 3
        if kind == 0:
            parts.append(rnd.randbytes(count))
            at = p
        elif kind == 1:
            at = min(len(old), p + count)
        else:
            parts.append(rnd.randbytes(count))
            at = min(len(old), p + count)
    parts.append(old[at:])
    return b"".join(parts)


def main():
    kind = sys.argv[1]
    if kind == "edited":
        source, size, edits, seed, old_path, new_path = sys.argv[2:8]
        old = fill(source, int(size))
        new = edited(old, int(edits), int(seed))
    elif kind == "unrelated":
        size, seed, old_path, new_path = sys.argv[2:6]
        rnd = random.Random(int(seed))
        old = rnd.randbytes(int(size))
        new = rnd.randbytes(int(size))
    else:
        size, old_path, new_path = sys.argv[2:5]
        old = b"\0" * int(size)
        new = bytearray(old)
        new[len(new) // 2] = 1
    with open(old_path, "wb") as f:
        f.write(old)
    with open(new_path, "wb") as f:
        f.write(new)


main()
