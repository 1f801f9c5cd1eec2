/*
 * Follows the hunks of a diff and cuts each dump line into pieces to be expected in FILE, written
 * or skipped. takeHunk makes a header the current hunk, splitLine then measures that hunk's lines
 * against its two spans, and endHunks judges the hunk taken last, so it has to run before the next
 * takeHunk clears what was shown. The running sums of both sides' lengths give resultSize the size
 * of the result.
 */
#include "patch/hunk_rules.h"

#include "dump/diff_prefix.h"

namespace tavlorn {

namespace {

std::uint64_t endOf(const HunkSpan& s) { return s.start + s.length; }

// Moves a shared byte's offset from one side's terms to the other's: before
// the span by the difference of the starts, after it by that of the ends.
bool mapShared(std::uint64_t at, const HunkSpan& own, const HunkSpan& other,
               std::uint64_t& mapped) {
  // `at` must lie outside `own`, or the subtraction past its end would wrap. With own 100+6 and
  // other 100+4, offset 106 maps to 104.
  if (at < own.start) {
    std::uint64_t back = own.start - at;
    if (back > other.start) return false;
    mapped = other.start - back;
    return true;
  }
  std::uint64_t on = at - endOf(own);
  if (on > ~std::uint64_t{0} - endOf(other)) return false;
  mapped = endOf(other) + on;
  return true;
}

// A line of one side, [offset, end), as it shows that side's span.
void noteShown(SideShown& shown, const HunkSpan& span, std::uint64_t offset,
               std::uint64_t end) {
  // An empty span has no bytes to show, so a line that touches its start, even just by ending
  // there, vouches for it.
  if (offset <= span.start && span.start <= end) shown.anchored = true;
  std::uint64_t a = offset > span.start ? offset : span.start;
  std::uint64_t b = end < endOf(span) ? end : endOf(span);
  if (a >= b) return;
  // shown.bytes counts from the span's start, so overlapping lines are fine, but a skipped stretch
  // stays a gap even if a later line fills it.
  if (a > span.start + shown.bytes) shown.gap = true;
  if (b - span.start > shown.bytes) shown.bytes = b - span.start;
}

bool wholeSide(const SideShown& shown, const HunkSpan& span) {
  if (span.length == 0) return shown.anchored || span.start == 0;
  return !shown.gap && shown.bytes == span.length;
}

void addPiece(LinePieces& pieces, PieceUse use, std::size_t first,
              std::size_t count, std::uint64_t offset) {
  if (count == 0) return;
  LinePiece& p = pieces.piece[pieces.count++];
  p.use = use;
  p.first = first;
  p.count = count;
  p.offset = offset;
}

}  // namespace

void startHunkTracker(HunkTracker& tracker, bool reverse, bool check) {
  tracker = HunkTracker{};
  tracker.reverse = reverse;
  tracker.fileHoldsTo = check;
}

// The tracker moves on to the new header even when a fault is returned.
HunkFault takeHunk(HunkTracker& t, const HunkHeader& header) {
  HunkFault fault = HunkFault::none;
  const HunkSpan& from = t.reverse ? header.newSpan : header.oldSpan;
  const HunkSpan& to = t.reverse ? header.oldSpan : header.newSpan;
  if (fault == HunkFault::none && from.start < t.fromEnd)
    fault = HunkFault::backwards;
  // The unchanged stretch between two hunks must be equally long on both sides: after ends at 16
  // and 20, a hunk from 48 must go to 52.
  if (fault == HunkFault::none &&
      (to.start < t.toEnd || to.start - t.toEnd != from.start - t.fromEnd))
    fault = HunkFault::unequal;
  t.started = true;
  t.from = from;
  t.to = to;
  t.fromEnd = endOf(from);
  t.toEnd = endOf(to);
  t.covered = 0;
  t.fromShown = SideShown{};
  t.toShown = SideShown{};
  ++t.hunks;
  t.keepsLengths = t.keepsLengths && from.length == to.length;
  if (t.fromBytes + from.length < t.fromBytes ||
      t.toBytes + to.length < t.toBytes)
    t.wraps = true;
  t.fromBytes += from.length;
  t.toBytes += to.length;
  return fault;
}

HunkFault endHunks(const HunkTracker& t) {
  if (!t.started) return HunkFault::none;
  // covered only grows where FILE holds the "from" side, so it is not asked for otherwise.
  if (!t.fileHoldsTo && t.covered != t.to.length) return HunkFault::incomplete;
  bool shown = wholeSide(t.fromShown, t.from) && wholeSide(t.toShown, t.to);
  return shown ? HunkFault::none : HunkFault::unshown;
}

// Changes the tracker, so each line is split once, in dump order. With from 100+4 and to 100+6, a
// written line of 16 bytes at 96 gives 4 expected at 96, 6 written at 100 and 6 expected at 104.
LinePieces splitLine(HunkTracker& t, const PatchLine& line,
                     std::uint64_t offset, std::size_t n) {
  LinePieces pieces;
  bool context = line.sign == contextPrefix;
  // Context is OLD's: the "from" side, unless reversed.
  bool onTo = context ? t.reverse : line.role == LineRole::write;
  const HunkSpan& own = onTo ? t.to : t.from;
  const HunkSpan& other = onTo ? t.from : t.to;
  std::uint64_t end = offset + n;
  // An empty span strictly inside the line also counts as met.
  bool meets = offset < endOf(own) && own.start < end;
  if (context && meets) {
    pieces.fault = SplitFault::contextInSpan;
    return pieces;
  }
  noteShown(onTo ? t.toShown : t.fromShown, own, offset, end);
  if (onTo != t.fileHoldsTo) {
    // FILE's side differs from the line's: shared bytes move, the span's
    // bytes are written (or, with --check, were replaced).
    std::size_t before = 0, inside = 0;
    if (offset < own.start)
      before = static_cast<std::size_t>(
          own.start - offset < n ? own.start - offset : n);
    if (meets) {
      std::uint64_t a = offset > own.start ? offset : own.start;
      std::uint64_t b = end < endOf(own) ? end : endOf(own);
      inside = static_cast<std::size_t>(b - a);
    }
    std::size_t after = n - before - inside;
    std::uint64_t mapped = 0;
    if (before && !mapShared(offset, own, other, mapped)) {
      pieces.fault = SplitFault::outside;
      return pieces;
    }
    addPiece(pieces, PieceUse::expect, 0, before, mapped);
    if (inside && onTo) {
      std::uint64_t at = offset + before;
      // New bytes must follow on without gap or repeat; buildFromDump relies on this to append
      // them.
      if (at != own.start + t.covered) {
        pieces.fault = SplitFault::outOfOrder;
        return pieces;
      }
      t.covered += inside;
      addPiece(pieces, PieceUse::write, before, inside, at);
    } else {
      addPiece(pieces, PieceUse::skip, before, inside, offset + before);
    }
    if (after && !mapShared(offset + before + inside, own, other, mapped)) {
      pieces.fault = SplitFault::outside;
      return pieces;
    }
    addPiece(pieces, PieceUse::expect, before + inside, after, mapped);
    return pieces;
  }
  // The line is already in FILE's terms, so all of it is expected where it stands.
  addPiece(pieces, PieceUse::expect, 0, n, offset);
  return pieces;
}

bool resultSize(const HunkTracker& t, std::uint64_t held, std::uint64_t& size) {
  // Checked first, since the subtraction below would wrap; size is left unset on failure.
  if (t.wraps || t.fromBytes > held) return false;
  std::uint64_t kept = held - t.fromBytes;
  if (kept > ~std::uint64_t{0} - t.toBytes) return false;
  size = kept + t.toBytes;
  return true;
}

}  // namespace tavlorn
