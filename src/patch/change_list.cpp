/*
 * Compares the bytes a dump would write with those FILE holds and prints the differences as runs.
 * listChanges reads the old bytes a line at a time and hands each pair to takeByte, which extends
 * the run in Listing or closes it through endRun. Only the latest run is kept, so neighbours join
 * just when they come in order of offset, and the last run needs the closing endRun.
 */
#include "patch/change_list.h"

#include <cstdint>

#include "dump/settings.h"
#include "io/channels.h"
#include "io/number_text.h"
#include "patch/patch_report.h"
#include "platform/platform.h"
#include "program/companion.h"

namespace tavlorn {

namespace {

// Pairs shown of each side of a run; a longer run ends its list in "...".
constexpr std::size_t shownPairs = 16;

// end is one past the last byte. A run longer than shownPairs keeps counting there, while the
// arrays hold its first bytes alone.
struct Run {
  bool open = false;
  bool adding = false;  // past FILE's end: nothing old to show
  std::uint64_t start = 0, end = 0;
  unsigned char oldBytes[shownPairs], newBytes[shownPairs];
};

struct Listing {
  Channel* to = nullptr;
  Run run;
  std::uint64_t listed = 0, more = 0;
};

void writePairs(Channel& to, const unsigned char* bytes, std::uint64_t count) {
  std::size_t shown =
      count < shownPairs ? static_cast<std::size_t>(count) : shownPairs;
  writeText(to, pairsText(bytes, shown).c_str());
  if (count > shownPairs) writeText(to, " ...");
}

void endRun(Listing& l) {
  Run& r = l.run;
  if (!r.open) return;
  r.open = false;
  // Runs past the limit are still followed to their end, so that more counts runs and not bytes.
  if (l.listed == maxListedChanges) {
    ++l.more;
    return;
  }
  ++l.listed;
  Channel& to = *l.to;
  char a[numberTextSize], b[numberTextSize], n[numberTextSize];
  std::uint64_t count = r.end - r.start;
  writeText(to, r.adding ? "add " : "change ");
  writeText(to, numberText(a, r.start, true));
  writeText(to, " to ");
  writeText(to, numberText(b, r.end, true));
  writeText(to, " (");
  writeText(to, numberText(n, count, false));
  writeText(to, " bytes): ");
  if (!r.adding) {
    writePairs(to, r.oldBytes, count);
    writeText(to, " -> ");
  }
  writePairs(to, r.newBytes, count);
  writeChar(to, '\n');
}

// One byte a line writes at `at`: a change when FILE lacks it or holds
// another; it joins the run under way when it follows it and is alike.
void takeByte(Listing& l, std::uint64_t at, bool past, unsigned char was,
              unsigned char now) {
  Run& r = l.run;
  // An unchanged byte splits a run: 31 32 33 written over as 39 32 38 gives two runs of one byte.
  if (!past && was == now) {
    endRun(l);
    return;
  }
  // Crossing FILE's end splits a run too: with a size of 0x20, four new bytes at 0x1E give a
  // change to 0x20 and an add from there to 0x22.
  if (r.open && (r.end != at || r.adding != past)) endRun(l);
  if (!r.open) {
    r = Run{};
    r.open = true;
    r.adding = past;
    r.start = r.end = at;
  }
  std::uint64_t i = r.end - r.start;
  if (i < shownPairs) {
    r.oldBytes[i] = was;
    r.newBytes[i] = now;
  }
  ++r.end;
}

}  // namespace

void listChanges(DumpLines& lines, const PatchFile& file, Channel& to) {
  Listing l;
  l.to = &to;
  std::uint64_t size = file.exists ? file.size : 0;
  visitWrites(lines, 0, [&](const LineBytes& b, std::uint64_t) {
    unsigned char held[maxLineWidth];
    std::size_t have = 0;
    // Without this test, the subtraction would wrap for a line past FILE's end.
    if (b.offset < size) {
      std::uint64_t left = size - b.offset;
      std::size_t want =
          left < b.count ? static_cast<std::size_t>(left) : b.count;
      long got = platform::readAt(file.handle, held, want, b.offset);
      have = got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    for (std::size_t i = 0; i < b.count; ++i)
      takeByte(l, b.offset + i, i >= have, i < have ? held[i] : 0, b.bytes[i]);
    return !channelStopped(to);
  });
  endRun(l);
  if (l.more > 0 && !channelStopped(to)) {
    char n[numberTextSize];
    writeText(to, "and ");
    writeText(to, numberText(n, l.more, false));
    writeText(to, " more runs\n");
  }
}

}  // namespace tavlorn
