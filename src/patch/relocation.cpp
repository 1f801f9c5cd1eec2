#include "patch/relocation.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "io/number_text.h"
#include "patch/hunk_rules.h"
#include "patch/patch_line.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

// A unit as a walk over the dump finds it.
struct Unit {
  std::uint64_t number = 0, line = 0;
  bool hunk = false;
  std::uint64_t at = 0;  // a hunk's span on FILE's side; the lines' start
  std::uint64_t lo = 0, hi = 0;
};

void widen(Unit& u, std::uint64_t start, std::uint64_t end) {
  if (start < u.lo) u.lo = start;
  if (end > u.hi) u.hi = end;
}

// Reads the dump as it is written (nothing moved yet) and tells the visitor
// of each unit: start(unit), anchor(offset, bytes, n) for each piece FILE is
// to hold, finish(unit); and size(line) of the size lines. False when the
// dump could not be read again or a signal stopped it.
template <typename Visitor>
bool walkUnits(DumpLines& lines, bool holdsTo, Visitor& v) {
  HunkTracker tracker;
  startHunkTracker(tracker, lines.reading.reverse, holdsTo);
  DumpPass pass;
  if (!startPass(pass, lines, lines.source.reader, PassWatch::none, &tracker))
    return false;
  Unit u;
  bool open = false;
  std::uint64_t units = 0;
  while (!platform::interruption() && nextPassLine(pass)) {
    const PatchLine& line = pass.line;
    if (pass.reader->tooLong) continue;
    if (line.role == LineRole::expectSize || line.role == LineRole::setSize) {
      v.size(line);
      continue;
    }
    if (line.role == LineRole::hunk) {
      if (!line.hunkValid) continue;
      if (open) v.finish(u);
      takeHunk(tracker, line.hunk);
      const HunkSpan& held = holdsTo ? tracker.to : tracker.from;
      u = Unit{++units,    passLineNumber(pass), true,
               held.start, held.start,           held.start + held.length};
      open = true;
      v.start(u);
      continue;
    }
    if (line.role != LineRole::write && line.role != LineRole::expect) continue;
    LineBytes b = readLineBytes(lines, *pass.reader, line);
    std::uint64_t end = b.offset + b.count;
    if (!b.valid || end < b.offset) continue;
    if (tracker.started) {
      if (!line.diffForm) continue;
      LinePieces pieces = splitLine(tracker, line, b.offset, b.count);
      if (pieces.fault != SplitFault::none) continue;
      for (std::size_t i = 0; i < pieces.count; ++i) {
        const LinePiece& p = pieces.piece[i];
        if (p.use != PieceUse::expect) continue;
        widen(u, p.offset, p.offset + p.count);
        v.anchor(p.offset, b.bytes + p.first, p.count);
      }
      continue;
    }
    // Lines at equal offsets: a line that starts within the unit's bytes,
    // or where they end, belongs to it.
    if (!open || u.hunk || b.offset < u.lo || b.offset > u.hi) {
      if (open) v.finish(u);
      u = Unit{++units, passLineNumber(pass), false, b.offset, b.offset, end};
      open = true;
      v.start(u);
    }
    widen(u, b.offset, end);
    bool anchors =
        holdsTo ? line.role == LineRole::write : line.role == LineRole::expect;
    if (anchors) v.anchor(b.offset, b.bytes, b.count);
  }
  if (open) v.finish(u);
  bool whole = !platform::interruption();
  endPass(pass, false);
  return whole && !pass.failed;
}

// The longest run of a unit's anchor, as its pieces come.
struct RunTaker {
  std::uint64_t at = 0, length = 0;
  unsigned char head[soughtHead];
  std::uint32_t headLength = 0;
  bool open = false;
};

void keepBest(RunTaker& run, Sought& s) {
  if (!run.open || run.length <= s.runLength) return;
  s.runAt = run.at;
  s.runLength = run.length;
  s.headLength = run.headLength;
  std::memcpy(s.head, run.head, run.headLength);
}

void takeRun(RunTaker& run, Sought& s, std::uint64_t offset,
             const unsigned char* bytes, std::size_t n) {
  std::uint64_t runEnd = run.at + run.length;
  if (!run.open || offset < run.at || offset > runEnd) {
    keepBest(run, s);
    run.open = true;
    run.at = offset;
    run.length = 0;
    run.headLength = 0;
    runEnd = offset;
  }
  if (offset + n <= runEnd) return;  // bytes the run has already
  std::size_t from = static_cast<std::size_t>(runEnd - offset);
  for (std::size_t i = from; i < n && run.headLength < soughtHead; ++i)
    run.head[run.headLength++] = bytes[i];
  run.length = offset + n - run.at;
}

// What the sizes of the diff say: the size FILE should have, the other.
struct Sizes {
  bool held = false, other = false;
  std::uint64_t heldSize = 0, otherSize = 0;
};

void takeSize(Sizes& sizes, const PatchLine& line, bool holdsTo) {
  bool heldSide = (line.role == LineRole::setSize) == holdsTo;
  (heldSide ? sizes.held : sizes.other) = true;
  (heldSide ? sizes.heldSize : sizes.otherSize) = line.size;
}

// The first walk: which units FILE holds where the diff says, and what the
// others' anchors are.
struct Gather {
  Relocation& r;
  const PatchFile& file;
  bool holdsTo;
  Sizes sizes;
  Sought unit;
  RunTaker run;
  bool inPlace = true;

  void start(const Unit& u) {
    unit = Sought{};
    unit.unit = u.number;
    unit.line = u.line;
    unit.hunk = u.hunk;
    run = RunTaker{};
    inPlace = true;
  }
  void anchor(std::uint64_t offset, const unsigned char* bytes, std::size_t n) {
    if (inPlace && !fileHoldsAt(file, offset, bytes, n)) inPlace = false;
    unit.anchorBytes += n;
    takeRun(run, unit, offset, bytes, n);
  }
  void finish(const Unit& u) {
    keepBest(run, unit);
    unit.lo = u.lo;
    unit.hi = u.hi;
    r.units = u.number;
    r.last = unit;
    r.lastInPlace = inPlace;
    if (inPlace) return;
    if (r.sought.size() == mostSought) {
      r.overflow = true;
      return;
    }
    r.sought.push_back(unit);
  }
  void size(const PatchLine& line) { takeSize(sizes, line, holdsTo); }
};

// Rule 3: in a diff at equal offsets that changes the size, the unit that
// reaches the end of the shorter side belongs at FILE's end.
void pinLast(Relocation& r, const Sizes& sizes, std::uint64_t sizeBy) {
  const Sought& last = r.last;
  if (r.units == 0 || last.hunk || !sizes.held || !sizes.other ||
      sizes.heldSize == sizes.otherSize)
    return;
  std::uint64_t shorter =
      sizes.heldSize < sizes.otherSize ? sizes.heldSize : sizes.otherSize;
  if (last.hi <= shorter) return;
  if (r.lastInPlace) {
    if (sizeBy == 0) return;
    if (r.sought.size() == mostSought) {
      r.overflow = true;
      return;
    }
    r.sought.push_back(last);
  }
  r.sought.back().pinned = true;
}

bool searchable(const Sought& s) {
  return !s.pinned && s.headLength >= anchorWindowLeast;
}

// Where in its head a unit's key starts: the window with the most byte
// values, which is the least likely to be everywhere.
std::uint32_t keyPlace(const Sought& s, std::size_t window) {
  std::uint32_t best = 0;
  unsigned bestCount = 0;
  for (std::size_t at = 0; at + window <= s.headLength; ++at) {
    bool seen[256] = {};
    unsigned count = 0;
    for (std::size_t i = 0; i < window; ++i) {
      if (!seen[s.head[at + i]]) ++count;
      seen[s.head[at + i]] = true;
    }
    if (count > bestCount) {
      bestCount = count;
      best = static_cast<std::uint32_t>(at);
    }
  }
  return best;
}

// The parts of FILE searched at once, each on a processor of its own; a
// FILE smaller than a part's least is searched whole by one.
constexpr unsigned mostParts = 4;
constexpr std::uint64_t partLeast = std::uint64_t{1} << 20;

// A place where a key's run is, found by one part.
struct KeyPlace {
  std::uint32_t key;
  std::uint64_t start;
};

// One part of the search: the positions [from, to) of FILE, looked at
// through a block of its own, and what it found.
struct SearchPart {
  std::uint64_t from = 0, to = 0;
  std::vector<unsigned char> block;
  std::vector<KeyPlace> found;
  std::vector<std::uint32_t> counts;  // per key, up to mostPlaces + 1
  int error = 0;
  bool cut = false;  // FILE ended before the part did
};

struct Search {
  const AnchorTable* table = nullptr;
  const PatchFile* file = nullptr;
  const Sought* const* owners = nullptr;
  SearchPart parts[mostParts];
};

// A place where a key may be: the run's start there, kept when FILE holds
// the whole head there. A key the part has found more places of than are
// kept is looked at no more.
void notePlace(SearchPart& part, const Sought& s, std::uint32_t key,
               const PatchFile& file, const unsigned char* block,
               std::uint64_t blockAt, std::size_t blockLength,
               std::uint64_t keyStart) {
  if (part.counts[key] > mostPlaces || keyStart < s.keyAt) return;
  std::uint64_t start = keyStart - s.keyAt;
  bool holds;
  if (start >= blockAt && start - blockAt + s.headLength <= blockLength) {
    holds = std::memcmp(block + (start - blockAt), s.head, s.headLength) == 0;
  } else {
    holds = fileHoldsAt(file, start, s.head, s.headLength);
  }
  if (!holds) return;
  ++part.counts[key];
  part.found.push_back(KeyPlace{key, start});
}

// One part's pass, on a thread of its own: it writes its part alone.
void searchPart(void* context, unsigned i) {
  Search& search = *static_cast<Search*>(context);
  SearchPart& part = search.parts[i];
  const PatchFile& file = *search.file;
  const AnchorTable& table = *search.table;
  std::uint64_t stride = table.stride;
  std::uint64_t next = (part.from + stride - 1) / stride * stride;
  unsigned char* block = part.block.data();
  // Read a head past the part's end, and from a head before each block's
  // first position: the runs found near them reach so far.
  std::uint64_t readEnd = file.size - part.to > soughtHead + 3
                              ? part.to + soughtHead + 3
                              : file.size;
  while (next < part.to && !platform::interruption()) {
    std::uint64_t at = next > soughtHead ? next - soughtHead : 0;
    std::uint64_t left = readEnd - at;
    std::size_t n = left < part.block.size() ? static_cast<std::size_t>(left)
                                             : part.block.size();
    long got = platform::readAt(file.handle, block, n, at);
    if (got <= 0) {
      part.error = got < 0 ? platform::lastError() : 0;
      part.cut = got == 0;
      return;
    }
    n = static_cast<std::size_t>(got);
    // A key's place found from a position lies within a key's length of
    // it: positions nearer the block's end wait for the next block, but
    // where FILE's bytes end.
    std::uint64_t until = part.to;
    if (at + n < readEnd && at + n - table.window < until)
      until = at + n - table.window;
    std::uint64_t reached = scanAnchors(
        table, block, n, at, next, until,
        [&](std::size_t key, std::uint64_t start) {
          notePlace(part, *search.owners[key], static_cast<std::uint32_t>(key),
                    file, block, at, n, start);
        });
    if (reached == next) {
      part.cut = next + 4 <= file.size;  // a read cut short
      return;
    }
    next = reached;
  }
}

// How many parts FILE is searched in.
unsigned partsFor(std::uint64_t size) {
  unsigned parts = platform::processorCount();
  if (parts > mostParts) parts = mostParts;
  if (size / partLeast < parts) parts = static_cast<unsigned>(size / partLeast);
  return parts == 0 ? 1 : parts;
}

// What the parts found, into the units' places, in order.
bool gatherParts(Relocation& r, const PatchFile& file, Search& search,
                 unsigned parts, const std::vector<Sought*>& owners) {
  int error = 0;
  bool cut = false;
  for (unsigned i = 0; i < parts; ++i) {
    const SearchPart& part = search.parts[i];
    if (part.error && !error) error = part.error;
    cut = cut || part.cut;
    for (const KeyPlace& place : part.found) {
      Sought& s = *owners[place.key];
      if (s.placeCount == mostPlaces)
        s.tooMany = true;
      else
        s.places[s.placeCount++] = place.start;
    }
  }
  for (Sought* s : owners) std::sort(s->places, s->places + s->placeCount);
  if (platform::interruption()) return false;
  if (!error && !cut) return true;
  r.status =
      cut ? failure(Fault::cannotRead, file.name,
                    "is shorter than when it was opened")
          : failure(Fault::cannotRead, file.name, "cannot be read", error);
  return false;
}

// Rule 2's search anywhere: one pass over FILE for the keys of every unit
// looked for, in parts at once. False when FILE could not be read or a
// signal stopped it.
bool searchFile(Relocation& r, const PatchFile& file) {
  std::vector<Sought*> owners;
  std::size_t window = anchorWindowMost;
  for (Sought& s : r.sought) {
    if (!searchable(s)) continue;
    owners.push_back(&s);
    if (s.headLength < window) window = s.headLength;
  }
  if (owners.empty() || !file.exists) return true;
  while (window > anchorWindowLeast &&
         owners.size() * (window - 3) > mostPieces)
    --window;
  r.keys.clear();
  for (Sought* s : owners) {
    s->keyAt = keyPlace(*s, window);
    r.keys.push_back(s->head + s->keyAt);
  }
  planAnchors(r.table, r.keys.data(), r.keys.size(), window);
  unsigned parts = partsFor(file.size);
  Search* search = new (std::nothrow) Search;
  if (!search) {
    r.status = failure(Fault::cannotRead, file.name,
                       "cannot be searched: no room for it");
    return false;
  }
  search->table = &r.table;
  search->file = &file;
  search->owners = owners.data();
  for (unsigned i = 0; i < parts; ++i) {
    SearchPart& part = search->parts[i];
    part.from = file.size / parts * i;
    part.to = i + 1 == parts ? file.size : file.size / parts * (i + 1);
    part.block.resize(relocateBlock);
    part.counts.assign(owners.size(), 0);
  }
  platform::runAtOnce(parts, searchPart, search);
  bool whole = gatherParts(r, file, *search, parts, owners);
  delete search;
  return whole;
}

std::string hexText(std::uint64_t value) {
  char text[numberTextSize];
  return numberText(text, value, true);
}

std::string countText(std::uint64_t value) {
  char text[numberTextSize];
  return numberText(text, value, false);
}

// "+0x40" or "-0x40".
std::string byText(std::uint64_t by) {
  bool back = by > (~std::uint64_t{0} >> 1);
  return (back ? "-" : "+") + hexText(back ? ~by + 1 : by);
}

std::string unitName(const Sought& s) {
  return (s.hunk ? "hunk " : "change ") + countText(s.unit);
}

// "its 16 bytes at 0x7D0 (73 6E E8 4F 34 34 D9 1A ...)".
std::string lookedFor(const Sought& s) {
  std::size_t shown = s.headLength < 8 ? s.headLength : 8;
  std::string text = "its " + countText(s.runLength) + " bytes at " +
                     hexText(s.runAt) + " (" + pairsText(s.head, shown);
  if (s.runLength > shown) text += " ...";
  return text + ")";
}

void refuse(Relocation& r, std::uint64_t line, const std::string& text) {
  if (r.refusals.size() == maxShownProblems) {
    ++r.refusedMore;
    return;
  }
  r.refusals.push_back(Refusal{line, text});
}

// The second walk: each unit looked for goes where its whole anchor is,
// units keep their order, and the moves are written down.
struct Settle {
  Relocation& r;
  const PatchFile& file;
  LineShifts& shifts;
  bool holdsTo;
  std::size_t next = 0;  // the next unit looked for, in r.sought
  Sought* s = nullptr;   // the unit under way, when it is one of them
  std::uint64_t tried[mostPlaces + 1] = {};
  bool holds[mostPlaces + 1] = {};
  unsigned triedCount = 0;
  bool near = false;  // tried[0] is where the unit before it went
  // The unit before: where it went, and the end of its bytes there.
  std::uint64_t lastBy = 0, lastEnd = 0, lastUnit = 0;
  bool moving = false;  // the shift in force moves lines

  void start(const Unit& u) {
    s = nullptr;
    triedCount = 0;
    near = false;
    if (next == r.sought.size() || r.sought[next].unit != u.number) return;
    s = &r.sought[next++];
    if (s->pinned) {
      tried[triedCount++] = shifts.sizeBy;
    } else {
      if (lastBy != 0) {
        tried[triedCount++] = lastBy;
        near = true;
      }
      for (unsigned i = 0; i < s->placeCount; ++i)
        tried[triedCount++] = s->places[i] - s->runAt;
    }
    for (unsigned i = 0; i < triedCount; ++i) holds[i] = true;
  }
  void anchor(std::uint64_t offset, const unsigned char* bytes, std::size_t n) {
    if (!s) return;
    for (unsigned i = 0; i < triedCount; ++i)
      if (holds[i] && !fileHoldsAt(file, offset + tried[i], bytes, n))
        holds[i] = false;
  }
  // Where the unit goes; false when it is refused.
  bool settle(std::uint64_t& by) {
    const std::string name = unitName(*s);
    if (s->pinned) {
      by = tried[0];
      if (holds[0]) return true;
      refuse(r, s->line,
             name + " changes the size of " + file.name +
                 ", so it belongs at its end, and is not there: looked for " +
                 lookedFor(*s) + " at " + hexText(s->runAt + by));
      return false;
    }
    if (!searchable(*s)) {
      refuse(r, s->line,
             name + " is not where the diff says, and its " +
                 countText(s->runLength) +
                 " bytes are too few to look for elsewhere (8 or more); "
                 "tavlorn-diff -C N, with N lines of context, makes it "
                 "relocatable");
      return false;
    }
    if (near && holds[0]) {
      by = tried[0];
      return true;
    }
    unsigned first = near ? 1 : 0, found = 0;
    std::string places;
    for (unsigned i = first; i < triedCount; ++i) {
      if (!holds[i]) continue;
      if (found == 0) by = tried[i];
      if (found < shownPlaces)
        places += (found ? ", " : "") + hexText(s->runAt + tried[i]);
      ++found;
    }
    if (found == 1 && !s->tooMany) return true;
    if (found == 0 && !s->tooMany) {
      refuse(r, s->line,
             name + " is nowhere in " + file.name + ": looked for " +
                 lookedFor(*s));
      return false;
    }
    std::string many =
        s->tooMany ? "more than " + countText(mostPlaces) : countText(found);
    if (found > shownPlaces) places += " and more";
    refuse(r, s->line,
           name + " is in " + many + " places in " + file.name +
               (places.empty() ? "" : " (" + places + ")") +
               ", and may go in one only: looked for " + lookedFor(*s));
    return false;
  }
  void finish(const Unit& u) {
    std::uint64_t by = 0;
    if (s && !settle(by)) return;
    // Rule 4: a unit that moves otherwise than the one before it starts
    // where that one ends, or after.
    if (lastUnit && by != lastBy && u.lo + by < lastEnd) {
      std::string name = (u.hunk ? "hunk " : "change ") + countText(u.number);
      refuse(r, u.line,
             name + " is at " + hexText(u.at + by) + " (" + byText(by) +
                 ") in " + file.name + ", before " +
                 (u.hunk ? "hunk " : "change ") + countText(lastUnit) +
                 " ends (" + hexText(lastEnd) + "): they keep their order");
      return;
    }
    if (by != 0 || moving)
      shifts.moves.push_back(
          LineShift{u.line, by, u.number, u.at + by, u.hunk});
    moving = by != 0;
    lastBy = by;
    lastEnd = u.hi + by;
    lastUnit = u.number;
  }
  void size(const PatchLine&) {}
};

// A walk that did not read the dump whole: a signal, or a dump that could
// not be read again.
Relocated walkFailed(Relocation& r, const DumpLines& lines) {
  if (!platform::interruption())
    r.status =
        failure(Fault::cannotRead, lines.source.name, "cannot be read again");
  return Relocated::failed;
}

}  // namespace

Relocated relocateUnits(Relocation& r, DumpLines& lines, const PatchFile& file,
                        bool holdsTo) {
  r.sought.clear();
  r.last = Sought{};
  r.lastInPlace = true;
  r.units = 0;
  r.overflow = false;
  r.refusals.clear();
  r.refusedMore = 0;
  r.status = Status{};
  LineShifts& shifts = lines.shifts;
  clearShifts(shifts);
  Gather gather{r, file, holdsTo, Sizes{}, Sought{}, RunTaker{}, true};
  if (!walkUnits(lines, holdsTo, gather)) return walkFailed(r, lines);
  std::uint64_t held = file.exists ? file.size : 0;
  std::uint64_t sizeBy = gather.sizes.held ? held - gather.sizes.heldSize : 0;
  pinLast(r, gather.sizes, sizeBy);
  if (r.overflow) {
    refuse(r, 0,
           std::string("more than ") + countText(mostSought) +
               " hunks (or runs of lines) are not where the diff says; "
               "--relocate looks for " +
               countText(mostSought) + " at most");
    return Relocated::refused;
  }
  shifts.sizeBy = sizeBy;
  if (!r.sought.empty()) {
    if (!searchFile(r, file)) return Relocated::failed;
    Settle settle{r, file, shifts, holdsTo};
    if (!walkUnits(lines, holdsTo, settle)) return walkFailed(r, lines);
  }
  if (!r.refusals.empty() || r.refusedMore) {
    clearShifts(shifts);
    return Relocated::refused;
  }
  shifts.active = true;
  return Relocated::placed;
}

void reportRefusals(const Relocation& r, PatchReport& report) {
  for (const Refusal& refusal : r.refusals) {
    if (refusal.line)
      reportLine(report, refusal.line, 0, refusal.text.c_str(), nullptr);
    else
      reportFile(report, report.dumpName, refusal.text.c_str());
  }
  countHidden(report, r.refusedMore);
}

void reportMoves(const LineShifts& shifts, PatchReport& report,
                 const char* verb) {
  for (const LineShift& move : shifts.moves) {
    if (move.by == 0) continue;
    std::string text = (move.hunk ? "hunk " : "change ") +
                       countText(move.unit) + " " + verb + " " +
                       hexText(move.at) + " (" + byText(move.by) + ")";
    reportNote(report, move.line, text.c_str());
  }
}

}  // namespace tavlorn
