#!/usr/bin/env python3
"""Writes a pair of files OLD and NEW for bench/diff_compare.sh.

OLD is SIZE bytes of one of three contents:
  libs    the system's shared libraries concatenated (regular files only,
          sorted by name), repeated until SIZE and cut there: real binary
          content, with the repeats and near-repeats real files have;
  random  random bytes from SEED;
  byte    one byte repeated (--byte, default 0).

NEW is OLD with EDITS edits at random places (from SEED): with --kinds mixed
a third insertions, a third deletions, a third replacements; with
--kinds replace only replacements, so NEW keeps OLD's size and every byte its
offset. Each edit is 1 to 64 bytes; replaced bytes always differ from the old
ones. --first-byte inserts one byte at the start instead. --unrelated SEED2
makes NEW from SEED2 alone (random content), sharing nothing with OLD.

Both files are written in chunks, so 1 GiB needs little memory. The last
line on standard output says what changed: edits, bytes inserted, deleted,
replaced, and their sum.

  make_pair.py --content libs --size 67108864 --seed 1 --edits 1000 OLD NEW
"""

import argparse
import glob
import os
import random
import sys

CHUNK = 1 << 20
LIBS = "/usr/lib/x86_64-linux-gnu/*.so*"


def library_names():
    names = [n for n in sorted(glob.glob(LIBS))
             if os.path.isfile(n) and not os.path.islink(n)]
    if not names:
        sys.exit("make_pair.py: no shared libraries match " + LIBS)
    return names


def write_libs(out, size):
    names = library_names()
    left = size
    while left > 0:
        wrote_any = False
        for name in names:
            with open(name, "rb") as f:
                while left > 0:
                    block = f.read(min(CHUNK, left))
                    if not block:
                        break
                    out.write(block)
                    left -= len(block)
                    wrote_any = True
            if left == 0:
                break
        if not wrote_any:
            sys.exit("make_pair.py: the shared libraries are all empty")


def write_random(out, size, seed):
    rng = random.Random(seed)
    left = size
    while left > 0:
        n = min(CHUNK, left)
        out.write(rng.randbytes(n))
        left -= n


def write_byte(out, size, value):
    block = bytes([value]) * CHUNK
    left = size
    while left > 0:
        n = min(CHUNK, left)
        out.write(block[:n])
        left -= n


def write_content(path, args, seed):
    with open(path, "wb") as out:
        if args.content == "libs":
            write_libs(out, args.size)
        elif args.content == "random":
            write_random(out, args.size, seed)
        else:
            write_byte(out, args.size, args.byte)


def plan_edits(args):
    """Sorted (offset, kind, length) with no two touching the same bytes."""
    rng = random.Random(args.seed * 7919 + 1)
    if args.first_byte:
        return [(0, "insert", 1)], rng
    count = min(args.edits, args.size)
    offsets = sorted(rng.sample(range(args.size), count))
    if args.kinds == "mixed":
        # A third of each, in an order of their own so that no kind keeps a
        # fixed phase along the file.
        kinds = (["insert", "delete", "replace"] * (count // 3 + 1))[:count]
        rng.shuffle(kinds)
    else:
        kinds = ["replace"] * count
    edits = []
    for i, (offset, kind) in enumerate(zip(offsets, kinds)):
        length = rng.randint(1, 64)
        if kind != "insert":
            end = offsets[i + 1] if i + 1 < count else args.size
            length = min(length, end - offset)
        edits.append((offset, kind, length))
    return edits, rng


def copy(src, dst, n):
    while n > 0:
        block = src.read(min(CHUNK, n))
        if not block:
            sys.exit("make_pair.py: OLD ended early")
        dst.write(block)
        n -= len(block)


def write_edited(old_path, new_path, args):
    edits, rng = plan_edits(args)
    inserted = deleted = replaced = 0
    at = 0
    with open(old_path, "rb") as src, open(new_path, "wb") as dst:
        for offset, kind, length in edits:
            copy(src, dst, offset - at)
            at = offset
            if kind == "insert":
                dst.write(rng.randbytes(length))
                inserted += length
            elif kind == "delete":
                src.seek(length, os.SEEK_CUR)
                at += length
                deleted += length
            else:
                old = src.read(length)
                dst.write(bytes(b ^ rng.randint(1, 255) for b in old))
                at += length
                replaced += length
        copy(src, dst, args.size - at)
    return len(edits), inserted, deleted, replaced


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--content", choices=["libs", "random", "byte"],
                   required=True)
    p.add_argument("--size", type=int, required=True)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--byte", type=int, default=0)
    p.add_argument("--edits", type=int, default=0)
    p.add_argument("--kinds", choices=["mixed", "replace"], default="mixed")
    p.add_argument("--first-byte", action="store_true")
    p.add_argument("--unrelated", type=int, metavar="SEED2")
    p.add_argument("old")
    p.add_argument("new")
    args = p.parse_args()

    write_content(args.old, args, args.seed)
    if args.unrelated is not None:
        if args.content != "random":
            sys.exit("make_pair.py: --unrelated needs --content random")
        write_content(args.new, args, args.unrelated)
        print("unrelated: NEW from seed %d, %d bytes" %
              (args.unrelated, args.size))
        return
    edits, inserted, deleted, replaced = write_edited(args.old, args.new,
                                                      args)
    print("edits %d: %d bytes inserted, %d deleted, %d replaced, %d changed" %
          (edits, inserted, deleted, replaced, inserted + deleted + replaced))


if __name__ == "__main__":
    main()
