#!/usr/bin/env python3
"""Writes a pair of files OLD and NEW for bench/diff_compare.sh.

OLD is SIZE bytes of one of four contents:
  libs    the system's shared libraries concatenated (regular files only,
          sorted by name), repeated until SIZE and cut there: real binary
          content, with the repeats and near-repeats real files have;
  random  random bytes from SEED;
  byte    one byte repeated (--byte, default 0);
  repeat  the bytes --pattern HEX repeated (e.g. deadbeef, 00ff), or with
          --period N, N random bytes from SEED repeated (a record of 4,096
          bytes repeated is --period 4096).

NEW is OLD with EDITS edits at random places (from SEED): with --kinds mixed
a third insertions, a third deletions, a third replacements; with
--kinds replace only replacements, so NEW keeps OLD's size and every byte its
offset. Each edit is 1 to 64 bytes; replaced bytes always differ from the old
ones. --first-byte inserts one byte at the start instead. --unrelated SEED2
makes NEW from SEED2 alone (random content), sharing nothing with OLD.

Instead of --edits, NEW can be made with edits at given places; these can be
combined, and every offset is one in OLD:
  --insert OFFSET:LENGTH     LENGTH random bytes inserted before OLD's byte
                             OFFSET (may be given more than once);
  --replace OFFSET:LENGTH    LENGTH bytes from OFFSET replaced by random bytes
                             that differ from the old ones (more than once);
  --change-every STEP[:FROM] one byte every STEP changed (all its bits
                             flipped), the first STEP/2 past FROM (default 0);
  --insert-every STEP        one random byte inserted every STEP bytes (before
                             OLD's bytes STEP, 2 STEP, ...);
  --every MIN:MAX            an edit after every MIN to MAX unchanged bytes,
                             an insertion, a deletion, a replacement in turn,
                             each --lengths A:B bytes long (default 1:64).
And three that go alone:
  --move FROM:LENGTH:TO      OLD's LENGTH bytes at FROM moved to before OLD's
                             byte TO;
  --copy FROM:LENGTH:TO      the same bytes copied there, OLD's kept as well;
  --reorder COUNT            OLD cut into COUNT blocks of equal size (the
                             first ones a byte longer when SIZE does not
                             divide), NEW the blocks in a shuffled order.
Random bytes and places come from SEED, so a pair is the same on each run.

Both files are written in chunks, so 1 GiB needs little memory. The last
line on standard output says what changed and ends with the sum and what it
counts: edits, bytes inserted, deleted, replaced, and their sum ("changed");
for --move, --copy and --reorder the bytes moved or copied.

  make_pair.py --content libs --size 67108864 --seed 1 --edits 1000 OLD NEW
  make_pair.py --content repeat --pattern deadbeef --size 1048576 \\
      --insert 40000:161 OLD NEW
  make_pair.py --content random --size 536870912 --every 200:480 OLD NEW
"""

import argparse
import glob
import heapq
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
        elif args.content == "byte":
            write_byte(out, args.size, args.byte)
        else:
            write_repeat(out, args.size, repeat_unit(args, seed))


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


def repeat_unit(args, seed):
    """The bytes --content repeat repeats: --pattern, or --period random."""
    if args.pattern is not None:
        return args.pattern
    return random.Random(seed).randbytes(args.period)


def write_repeat(out, size, unit):
    # A block of whole units, so that each block starts at the same phase.
    block = unit * max(1, CHUNK // len(unit))
    left = size
    while left > 0:
        n = min(len(block), left)
        out.write(block[:n])
        left -= n


# The edits at given places are tuples (offset in OLD, order, kind, length,
# source), merged in the order of offset and then order: an insertion or a
# copy at an offset comes before a deletion or replacement there. source is
# OLD's offset for a copy, "flip" for a replacement that flips every bit.
INSERT, CUT = 0, 1


def given_edits(args):
    for offset, length in args.insert:
        yield (offset, INSERT, "insert", length, None)
    for offset, length in args.replace:
        yield (offset, CUT, "replace", length, None)


def change_every(args):
    step, start = args.change_every
    for offset in range(start + step // 2, args.size, step):
        yield (offset, CUT, "replace", 1, "flip")


def insert_every(args):
    for offset in range(args.insert_every, args.size, args.insert_every):
        yield (offset, INSERT, "insert", 1, None)


def every(args, rng):
    """An edit after every MIN to MAX unchanged bytes, kinds in turn."""
    low, high = args.every
    shortest, longest = args.lengths
    kinds = ("insert", "delete", "replace")
    at = 0
    turn = 0
    while True:
        at += rng.randint(low, high)
        if at >= args.size:
            return
        length = rng.randint(shortest, longest)
        kind = kinds[turn % 3]
        turn += 1
        if kind == "insert":
            yield (at, INSERT, kind, length, None)
        else:
            length = min(length, args.size - at)
            yield (at, CUT, kind, length, None)
            at += length


def moved_block(args):
    start, length, to = args.move or args.copy
    if start + length > args.size or to > args.size:
        sys.exit("make_pair.py: the block or its place is past OLD's end")
    if args.move and start < to < start + length:
        sys.exit("make_pair.py: --move to a place inside the block")
    edits = [(to, INSERT, "copy", length, start)]
    if args.move:
        edits.append((start, CUT, "delete", length, None))
    return sorted(edits, key=lambda e: e[:2])


NONZERO = bytes(i % 255 + 1 for i in range(256))


def xor(data, mask):
    n = len(data)
    return (int.from_bytes(data, "little") ^
            int.from_bytes(mask, "little")).to_bytes(n, "little")


def write_random_from(out, n, rng):
    while n > 0:
        m = min(CHUNK, n)
        out.write(rng.randbytes(m))
        n -= m


def write_placed(old_path, new_path, args, edits, rng):
    """NEW from OLD and the edits, sorted by offset; returns the counts."""
    count = inserted = deleted = replaced = copied = 0
    at = 0
    with open(old_path, "rb", buffering=CHUNK) as src, \
            open(new_path, "wb", buffering=CHUNK) as dst:
        for offset, _, kind, length, source in edits:
            if offset < at:
                sys.exit("make_pair.py: two edits touch the same bytes at "
                         "offset %d" % offset)
            if offset + (0 if kind in ("insert", "copy") else length) > \
                    args.size:
                sys.exit("make_pair.py: an edit past OLD's end at offset %d"
                         % offset)
            copy(src, dst, offset - at)
            at = offset
            count += 1
            if kind == "insert":
                write_random_from(dst, length, rng)
                inserted += length
            elif kind == "copy":
                done = 0
                while done < length:
                    block = os.pread(src.fileno(), min(CHUNK, length - done),
                                     source + done)
                    dst.write(block)
                    done += len(block)
                copied += length
            elif kind == "delete":
                src.seek(length, os.SEEK_CUR)
                at += length
                deleted += length
            else:
                left = length
                while left > 0:
                    old = src.read(min(CHUNK, left))
                    if source == "flip":
                        mask = b"\xff" * len(old)
                    else:
                        mask = rng.randbytes(len(old)).translate(NONZERO)
                    dst.write(xor(old, mask))
                    left -= len(old)
                at += length
                replaced += length
        copy(src, dst, args.size - at)
    return count, inserted, deleted, replaced, copied


def write_reordered(old_path, new_path, args, rng):
    """NEW is OLD's COUNT blocks in a shuffled order; returns bytes moved."""
    count = args.reorder
    if not 1 <= count <= args.size:
        sys.exit("make_pair.py: --reorder needs 1 to SIZE blocks")
    base, longer = divmod(args.size, count)

    def start(i):
        return i * base + min(i, longer)

    order = list(range(count))
    rng.shuffle(order)
    moved = 0
    at = 0
    with open(old_path, "rb") as src, \
            open(new_path, "wb", buffering=CHUNK) as dst:
        for i in order:
            length = base + (i < longer)
            src.seek(start(i))
            copy(src, dst, length)
            if start(i) != at:
                moved += length
            at += length
    return base, base + (longer > 0), moved


def span(parts, least, name):
    """An argparse type: LEAST to PARTS numbers apart by colons."""
    def parse(text):
        try:
            numbers = [int(t, 0) for t in text.split(":")]
        except ValueError:
            numbers = []
        if not least <= len(numbers) <= parts or min(numbers) < 0:
            raise argparse.ArgumentTypeError("%s wanted, not %r" % (name, text))
        return numbers
    return parse


def hex_bytes(text):
    try:
        value = bytes.fromhex(text)
    except ValueError:
        value = b""
    if not value:
        raise argparse.ArgumentTypeError("hex digits wanted, not %r" % text)
    return value


def main():
    p = argparse.ArgumentParser(
        description=__doc__.split("\n")[0],
        epilog="\n".join(__doc__.split("\n")[2:]),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--content", choices=["libs", "random", "byte", "repeat"],
                   required=True)
    p.add_argument("--size", type=int, required=True)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--byte", type=int, default=0)
    p.add_argument("--pattern", type=hex_bytes, metavar="HEX",
                   help="--content repeat: these bytes repeated")
    p.add_argument("--period", type=int, metavar="N",
                   help="--content repeat: N random bytes repeated")
    p.add_argument("--edits", type=int, default=0)
    p.add_argument("--kinds", choices=["mixed", "replace"], default="mixed")
    p.add_argument("--first-byte", action="store_true")
    p.add_argument("--unrelated", type=int, metavar="SEED2")
    p.add_argument("--insert", action="append", default=[],
                   type=span(2, 2, "OFFSET:LENGTH"), metavar="OFFSET:LENGTH")
    p.add_argument("--replace", action="append", default=[],
                   type=span(2, 2, "OFFSET:LENGTH"), metavar="OFFSET:LENGTH")
    p.add_argument("--change-every", type=span(2, 1, "STEP[:FROM]"),
                   metavar="STEP[:FROM]")
    p.add_argument("--insert-every", type=int, metavar="STEP")
    p.add_argument("--every", type=span(2, 2, "MIN:MAX"), metavar="MIN:MAX")
    p.add_argument("--lengths", type=span(2, 2, "A:B"), default=[1, 64],
                   metavar="A:B", help="with --every (default 1:64)")
    p.add_argument("--move", type=span(3, 3, "FROM:LENGTH:TO"),
                   metavar="FROM:LENGTH:TO")
    p.add_argument("--copy", type=span(3, 3, "FROM:LENGTH:TO"),
                   metavar="FROM:LENGTH:TO")
    p.add_argument("--reorder", type=int, metavar="COUNT")
    p.add_argument("old")
    p.add_argument("new")
    args = p.parse_args()

    if args.content == "repeat":
        if (args.pattern is None) == (args.period is None):
            p.error("--content repeat needs --pattern or --period")
        if args.period is not None and args.period < 1:
            p.error("--period needs at least 1")
    elif args.pattern is not None or args.period is not None:
        p.error("--pattern and --period go with --content repeat")
    if args.change_every is not None:
        args.change_every = (args.change_every + [0])[:2]
    placed = [name for name in ("insert", "replace", "change_every",
                                "insert_every", "every")
              if getattr(args, name)]
    alone = [name for name in ("move", "copy", "reorder")
             if getattr(args, name) is not None]
    if (placed or alone) and (args.edits or args.first_byte or
                              args.unrelated is not None):
        p.error("--%s does not go with --edits, --first-byte or --unrelated"
                % (placed + alone)[0].replace("_", "-"))
    if alone and (placed or len(alone) > 1):
        p.error("--move, --copy and --reorder go alone")
    for name in ("change_every", "insert_every", "every"):
        value = getattr(args, name)
        step = value if isinstance(value, int) else value and value[0]
        if value is not None and not step:
            p.error("--%s needs a step of at least 1" % name.replace("_", "-"))
    if args.every and args.every[0] > args.every[1] or \
            args.lengths[0] > args.lengths[1] or args.lengths[0] < 1:
        p.error("--every and --lengths need MIN <= MAX, lengths from 1")

    write_content(args.old, args, args.seed)
    if args.unrelated is not None:
        if args.content != "random":
            sys.exit("make_pair.py: --unrelated needs --content random")
        write_content(args.new, args, args.unrelated)
        print("unrelated: NEW from seed %d, %d bytes" %
              (args.unrelated, args.size))
        return
    # Random bytes for NEW, places for --every and the order for --reorder
    # each from a generator of their own, all from SEED.
    data_rng = random.Random(args.seed * 7919 + 2)
    if args.reorder is not None:
        shortest, longest, moved = write_reordered(
            args.old, args.new, args, random.Random(args.seed * 7919 + 4))
        print("blocks reordered: %d of %d to %d bytes, %d moved" %
              (args.reorder, shortest, longest, moved))
        return
    if args.move or args.copy:
        start, length, to = args.move or args.copy
        write_placed(args.old, args.new, args, moved_block(args), data_rng)
        what = "moved" if args.move else "copied"
        print("block %s: %d bytes from %d to %d, %d %s" %
              (what, length, start, to, length, what))
        return
    if placed:
        sources = [sorted(given_edits(args), key=lambda e: e[:2])]
        if args.change_every:
            sources.append(change_every(args))
        if args.insert_every:
            sources.append(insert_every(args))
        if args.every:
            sources.append(every(args, random.Random(args.seed * 7919 + 3)))
        edits, inserted, deleted, replaced, _ = write_placed(
            args.old, args.new, args,
            heapq.merge(*sources, key=lambda e: e[:2]), data_rng)
    else:
        edits, inserted, deleted, replaced = write_edited(args.old, args.new,
                                                          args)
    print("edits %d: %d bytes inserted, %d deleted, %d replaced, %d changed" %
          (edits, inserted, deleted, replaced, inserted + deleted + replaced))


if __name__ == "__main__":
    main()
