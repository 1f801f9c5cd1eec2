#include "patch/relocation.h"

#include <algorithm>
#include <cstring>

#include "io/number_text.h"
#include "patch/patch_line.h"
#include "patch/unit_walk.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

// The longest run of a unit's anchor, as its pieces come, and its first
// bytes.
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
  bool alike = true;  // every byte of the anchor so far is unit.fill

  void start(const Unit& u) {
    unit = Sought{};
    unit.unit = u.number;
    unit.line = u.line;
    unit.hunk = u.hunk;
    unit.at = u.at;
    run = RunTaker{};
    inPlace = true;
    alike = true;
  }
  void anchor(std::uint64_t offset, const unsigned char* bytes, std::size_t n) {
    if (inPlace && !fileHoldsAt(file, offset, bytes, n)) inPlace = false;
    if (unit.anchorBytes == 0 && n > 0) unit.fill = bytes[0];
    for (std::size_t i = 0; alike && i < n; ++i) alike = bytes[i] == unit.fill;
    unit.anchorBytes += n;
    takeRun(run, unit, offset, bytes, n);
  }
  void finish(const Unit& u) {
    keepBest(run, unit);
    unit.hi = u.hi;
    unit.weak = inPlace && alike && unit.anchorBytes > 0;
    if (unit.anchorBytes > 0) ++r.anchored;
    r.units = u.number;
    r.last = unit;
    r.lastInPlace = inPlace;
    r.lastSought = false;
    if (inPlace && !unit.weak) return;
    if (r.sought.size() == mostSought) {
      r.overflow = true;
      return;
    }
    r.sought.push_back(unit);
    r.lastSought = true;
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
  if (r.lastInPlace && sizeBy == 0) {
    // At FILE's end already: where the diff says. A unit of fill there
    // needs no neighbours to say so.
    if (r.lastSought) r.sought.pop_back();
    return;
  }
  if (!r.lastSought) {
    if (r.sought.size() == mostSought) {
      r.overflow = true;
      return;
    }
    r.sought.push_back(last);
  }
  // Its place is FILE's end, whatever its anchor is.
  r.sought.back().pinned = true;
  r.sought.back().weak = false;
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

std::string nameOf(bool hunk, std::uint64_t unit) {
  return (hunk ? "hunk " : "change ") + countText(unit);
}

std::string unitName(const Sought& s) { return nameOf(s.hunk, s.unit); }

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
  // The unit before: how far it moved; the furthest end of the units
  // before, and whose it is.
  std::uint64_t lastBy = 0, lastUnit = 0, lastEnd = 0, endUnit = 0;
  bool moving = false;             // the shift in force moves lines
  std::vector<Sought*> waiting{};  // units of fill since the last placed

  void start(const Unit& u) {
    s = nullptr;
    triedCount = 0;
    near = false;
    if (next == r.sought.size() || r.sought[next].unit != u.number) return;
    s = &r.sought[next++];
    if (s->weak) return;  // settled once the units beside it are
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
    if (!s || s->weak) return;
    for (unsigned i = 0; i < triedCount; ++i)
      if (holds[i] && !fileHoldsAt(file, offset + tried[i], bytes, n))
        holds[i] = false;
  }
  // Rule 3: a unit that belongs at FILE's end goes there or nowhere.
  bool settleAtEnd(std::uint64_t& by) {
    by = tried[0];
    std::string belongs = unitName(*s) + " changes the size of " + file.name +
                          ", so it belongs at its end";
    // Bytes put at the end, with nothing of OLD shown beside them: where
    // OLD ends in FILE is not known, and they could land anywhere.
    if (s->headLength < anchorWindowLeast) {
      refuse(r, s->line,
             belongs +
                 ", and shows too few of the bytes before it to find that "
                 "end (8 or more); tavlorn-diff -C N, with N lines of "
                 "context, makes it relocatable");
      return false;
    }
    if (holds[0]) return true;
    std::uint64_t there = s->runAt + by;
    refuse(r, s->line,
           belongs + ", and is not there: looked for " + lookedFor(*s) +
               (there > file.size ? ", and " + std::string(file.name) +
                                        " is too short to end with it"
                                  : " at " + hexText(there)));
    return false;
  }
  // Rule 2: where the unit before it went, else its one place in FILE.
  bool settleFound(std::uint64_t& by) {
    const std::string name = unitName(*s);
    if (near && holds[0]) {
      by = tried[0];
      return true;
    }
    unsigned found = 0;
    std::string places;
    for (unsigned i = near ? 1 : 0; i < triedCount; ++i) {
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
  // Where the unit goes; false when it is refused.
  bool settle(std::uint64_t& by) {
    if (s->pinned) return settleAtEnd(by);
    if (searchable(*s)) return settleFound(by);
    refuse(r, s->line,
           unitName(*s) + " is not where the diff says, and its " +
               countText(s->runLength) +
               " bytes are too few to look for elsewhere (8 or more); "
               "tavlorn-diff -C N, with N lines of context, makes it "
               "relocatable");
    return false;
  }
  void finish(const Unit& u) {
    if (s && s->weak) {
      // Written down now, to be moved once it is settled; the unit after
      // it says where it is again.
      s->before = lastUnit != 0;
      s->beforeBy = lastBy;
      s->shift = shifts.moves.size();
      shifts.moves.push_back(LineShift{u.line, 0, u.number, u.at, u.hunk});
      waiting.push_back(s);
      moving = true;
      return;
    }
    std::uint64_t by = 0;
    if (s && !settle(by)) return;
    for (Sought* w : waiting) {
      w->after = true;
      w->afterBy = by;
    }
    waiting.clear();
    // Rule 4: a unit that moves otherwise than the one before it starts
    // where the units before it end, or after.
    if (lastUnit && by != lastBy && u.lo + by < lastEnd) {
      refuse(r, u.line,
             nameOf(u.hunk, u.number) + " is at " + hexText(u.at + by) + " (" +
                 byText(by) + ") in " + file.name + ", before " +
                 nameOf(u.hunk, endUnit) + " ends (" + hexText(lastEnd) +
                 "): they keep their order");
      return;
    }
    if (by != 0 || moving)
      shifts.moves.push_back(
          LineShift{u.line, by, u.number, u.at + by, u.hunk});
    moving = by != 0;
    lastBy = by;
    if (!lastUnit || u.hi + by > lastEnd) {
      lastEnd = u.hi + by;
      endUnit = u.number;
    }
    lastUnit = u.number;
  }
  void size(const PatchLine&) {}
};

// Rule 6: where a unit of fill goes, from the units beside it; false when
// they moved apart.
bool fillMove(const Sought& s, std::uint64_t& by) {
  by = s.before ? s.beforeBy : s.after ? s.afterBy : 0;
  return !s.before || !s.after || s.beforeBy == s.afterBy;
}

std::string fillText(const Sought& s) {
  return unitName(s) + " holds only " + pairsText(&s.fill, 1) +
         " bytes, which are in many places, so it goes where the units "
         "beside it go";
}

// The third walk: whether FILE holds each unit of fill that moves where it
// goes.
struct CheckFill {
  Relocation& r;
  const PatchFile& file;
  std::size_t next = 0;
  Sought* s = nullptr;
  std::uint64_t by = 0;

  void start(const Unit& u) {
    s = nullptr;
    while (next < r.sought.size() && r.sought[next].unit < u.number) ++next;
    if (next == r.sought.size() || r.sought[next].unit != u.number) return;
    Sought& w = r.sought[next];
    if (!w.weak || !fillMove(w, by) || by == 0) return;
    s = &w;
    s->fillHeld = true;
  }
  void anchor(std::uint64_t offset, const unsigned char* bytes, std::size_t n) {
    if (s && s->fillHeld && !fileHoldsAt(file, offset + by, bytes, n))
      s->fillHeld = false;
  }
  void finish(const Unit&) {}
  void size(const PatchLine&) {}
};

// Rule 6 for every unit of fill, once the units beside it are settled: its
// move written into its place in the moves, or a refusal. False when the
// dump could not be read again.
bool settleFill(Relocation& r, DumpLines& lines, const PatchFile& file,
                bool holdsTo) {
  bool check = false;
  for (Sought& w : r.sought) {
    std::uint64_t by = 0;
    w.fillHeld = true;
    if (w.weak && fillMove(w, by) && by != 0) check = true;
  }
  if (check) {
    CheckFill walk{r, file};
    if (!walkUnits(lines, holdsTo, walk)) return false;
  }
  for (Sought& w : r.sought) {
    if (!w.weak) continue;
    std::uint64_t by = 0;
    if (!fillMove(w, by)) {
      refuse(r, w.line,
             fillText(w) + ", and they moved apart (" + byText(w.beforeBy) +
                 ", " + byText(w.afterBy) + ")");
    } else if (!w.fillHeld) {
      refuse(r, w.line,
             fillText(w) + " (" + byText(by) + "), and is not there");
    } else {
      lines.shifts.moves[w.shift].by = by;
      lines.shifts.moves[w.shift].at = w.at + by;
    }
  }
  return true;
}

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
  r.anchored = 0;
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
    if (!searchUnits(r.search, r.sought, file)) {
      r.status = r.search.status;
      return Relocated::failed;
    }
    Settle settle{r, file, shifts, holdsTo};
    if (!walkUnits(lines, holdsTo, settle)) return walkFailed(r, lines);
    if (!settleFill(r, lines, file, holdsTo)) return walkFailed(r, lines);
  }
  if (!r.refusals.empty() || r.refusedMore) {
    clearShifts(shifts);
    return Relocated::refused;
  }
  shifts.active = true;
  return Relocated::placed;
}

void reportRefusals(const Relocation& r, PatchReport& report) {
  // In order of line: the units of fill are settled after the rest.
  std::vector<Refusal> refusals = r.refusals;
  std::stable_sort(
      refusals.begin(), refusals.end(),
      [](const Refusal& a, const Refusal& b) { return a.line < b.line; });
  for (const Refusal& refusal : refusals) {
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
    std::string text = nameOf(move.hunk, move.unit) + " " + verb + " " +
                       hexText(move.at) + " (" + byText(move.by) + ")";
    reportNote(report, move.line, text.c_str());
  }
}

}  // namespace tavlorn
