// tavlorn-patch --relocate, against what it promises. The input is OLD, an
// edit script that makes NEW of it (as for fuzz_align), and a second one
// that makes OLD2: OLD moved about, as another build of the same file
// would be (or OLD itself). tavlorn-diff's run writes the diff of OLD and
// NEW; then:
//
//   - on a copy of OLD nothing moves: --relocate gives NEW, --check on NEW
//     holds, and -R gives OLD back;
//   - on OLD2 the run ends 0 or 1, never worse; refused, OLD2 is as it was;
//     applied, FILE is OLD2 with every hunk's bytes written where the run
//     says it moved it, and as long as OLD2 and the diff's change of size;
//     --dry-run ends as the run does, with the same moves;
//   - on what that made, -R refuses and leaves it, or undoes the diff:
//     OLD2 comes back where it finds each hunk where the run wrote it;
//     --check answers as -R does, and finds the hunks where -R does (both
//     look for the same bytes); where nothing moved, both must hold.
//
// A run refused that says FILE holds what the diff writes already (ends 1,
// writes nothing): --check must then find it.
//
// Every run is made here, in this process, with one context for all of
// them: a run starts its context afresh, so it finds nothing of the one
// before.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diff/diff_options.h"
#include "diff/diff_run.h"
#include "dump/hunk_header.h"
#include "dump/line_parse.h"
#include "edit_script.h"
#include "fuzz_runs.h"
#include "io/channels.h"
#include "patch/line_shifts.h"
#include "patch/patch_options.h"
#include "patch/patch_run.h"
#include "platform/platform.h"

using namespace tavlorn;
using namespace fuzz_runs;

namespace {

struct Paths {
  std::string old, young, diff, target, journal;
};

// Paths of this process's files, made once.
const Paths& paths() {
  static Paths p = [] {
    std::string base =
        std::string("/tmp/fuzz_relocate_") + std::to_string(getpid()) + "_";
    return Paths{base + "old", base + "new", base + "diff", base + "target",
                 base + "target.tavlorn-journal"};
  }();
  return p;
}

void removeFiles() {
  const Paths& p = paths();
  for (const std::string* path :
       {&p.old, &p.young, &p.diff, &p.target, &p.journal})
    std::remove(path->c_str());
}

// libFuzzer ends the process on most paths without running what atexit
// holds: each input's files go as soon as it is done with them.
struct RemovedAfter {
  ~RemovedAfter() { removeFiles(); }
};

}  // namespace

// The abort skips atexit: the files go first (the input makes them again).
void fail(const char* what) {
  std::fprintf(stderr, "fuzz_relocate: %s\n", what);
  std::fwrite(capturedErr.data(), 1, capturedErr.size(), stderr);
  removeFiles();
  std::abort();
}

namespace {

// A line of the diff that names bytes: a hunk header, or a dump line with
// its mark.
struct DiffLine {
  std::uint64_t number = 0;  // from 1, comments and size lines counted
  char mark = 0;             // '@', '-', '+' or ' '
  HunkHeader hunk;
  std::uint64_t offset = 0;
  std::string bytes;
};

struct Diff {
  std::vector<DiffLine> lines;
  bool hunks = false;
  bool sizes = false;  // it has its size lines
};

// The diff as this target reads it; tavlorn-diff's run made it, and
// fuzz_diff_apply holds it to the format, so a line that does not read is
// a failure here too.
Diff readDiff(const std::string& text) {
  Diff diff;
  std::uint64_t number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) fail("the diff does not end a line");
    std::string line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (line.empty() || line[0] == '#') continue;
    if (line.compare(0, 6, "-size ") == 0 ||
        line.compare(0, 6, "+size ") == 0) {
      diff.sizes = true;
      continue;
    }
    DiffLine d;
    d.number = number;
    if (looksLikeHunkHeader(line.data(), line.size())) {
      if (!parseHunkHeader(line.data(), line.size(), d.hunk))
        fail("a hunk header that does not read");
      d.mark = '@';
      diff.hunks = true;
      diff.lines.push_back(d);
      continue;
    }
    if (line[0] != '-' && line[0] != '+' && line[0] != ' ')
      fail("a line that is none of the diff's");
    ParsedLine parsed;
    char dot = '.';
    parseDumpLine(line.data() + 1, line.size() - 1, true, &dot, parsed);
    if (!parsed.withText.valid) fail("a dump line that does not read");
    d.mark = line[0];
    d.offset = parsed.offset;
    d.bytes.assign(reinterpret_cast<const char*>(parsed.bytes),
                   parsed.withText.count);
    diff.lines.push_back(d);
  }
  return diff;
}

// The one context of every patch run.
PatchRun& patchRun() {
  static PatchRun run;
  return run;
}

// What one run of tavlorn-patch did.
struct Outcome {
  int code = 0;
  std::string file;  // FILE after it
  LineShifts shifts;
  bool already = false;  // it said FILE holds what the diff writes
};

struct Ask {
  bool reverse = false, check = false, dryRun = false;
};

// Runs tavlorn-patch --relocate on a FILE of these bytes, with the diff.
Outcome relocateOnto(const std::string& bytes, Ask ask) {
  const Paths& p = paths();
  writeWhole(p.target, bytes);
  Outcome o;
  o.code = captured(
      [ask] {
        PatchOptions options;
        options.relocate = true;
        options.reverse = ask.reverse;
        options.check = ask.check;
        options.dryRun = ask.dryRun;
        options.progress = ProgressWhen::never;
        options.file = paths().target.c_str();
        options.dump = paths().diff.c_str();
        return exitCodeOf(runPatch(options, patchRun(), out, err));
      },
      nullptr);
  // The moves stay in the context until the next run starts it again.
  o.shifts = patchRun().lines.shifts;
  o.file = readWhole(p.target);
  o.already = capturedErr.find("already holds what") != std::string::npos;
  // A run that ends leaves no journal: one left would be played back onto
  // the next run's FILE.
  if (access(p.journal.c_str(), F_OK) == 0) fail("a run left its journal");
  return o;
}

// How far the run moved line `number`: the last move at or before it.
std::uint64_t movedBy(const LineShifts& shifts, std::uint64_t number) {
  std::uint64_t by = 0;
  if (!shifts.active) return 0;
  for (const LineShift& move : shifts.moves)
    if (move.line <= number) by = move.by;
  return by;
}

bool movesAny(const LineShifts& shifts) {
  for (const LineShift& move : shifts.moves)
    if (move.by != 0) return true;
  return false;
}

bool sameMoves(const LineShifts& a, const LineShifts& b) {
  if (a.moves.size() != b.moves.size()) return false;
  for (std::size_t i = 0; i < a.moves.size(); ++i)
    if (a.moves[i].line != b.moves[i].line || a.moves[i].by != b.moves[i].by)
      return false;
  return true;
}

// FILE as it must be after the diff was applied (from `before`, OLD's side
// to NEW's; with reverse, the other way) with each hunk or line moved as
// the run says it moved them: whatever the search chose, the writing must
// follow it.
std::string placed(const std::string& before, const Diff& diff, bool reverse,
                   const LineShifts& shifts, const std::string& oldBytes,
                   const std::string& newBytes) {
  const std::string& source = reverse ? oldBytes : newBytes;
  if (diff.hunks) {
    std::string result;
    std::uint64_t at = 0;
    for (const DiffLine& d : diff.lines) {
      if (d.mark != '@') continue;
      const HunkSpan& in = reverse ? d.hunk.newSpan : d.hunk.oldSpan;
      const HunkSpan& from = reverse ? d.hunk.oldSpan : d.hunk.newSpan;
      std::uint64_t start = in.start + movedBy(shifts, d.number);
      if (start < at || start > before.size() ||
          in.length > before.size() - start)
        fail("a hunk moved out of order, or out of FILE");
      result.append(before, at, start - at);
      result.append(source, from.start, from.length);
      at = start + in.length;
    }
    result.append(before, at, std::string::npos);
    return result;
  }
  std::string result = before;
  if (diff.sizes) {
    // FILE's size moves by as much as FILE differs from the side it holds.
    std::uint64_t held = reverse ? newBytes.size() : oldBytes.size();
    std::uint64_t size = source.size() + (before.size() - held);
    if (size > before.size() + source.size())
      fail("a size past what FILE and the diff can make");
    result.resize(size);
  }
  char writes = reverse ? '-' : '+';
  for (const DiffLine& d : diff.lines) {
    if (d.mark != writes) continue;
    std::uint64_t at = d.offset + movedBy(shifts, d.number);
    if (at > result.size() || d.bytes.size() > result.size() - at)
      fail("a line written past FILE's end");
    result.replace(at, d.bytes.size(), d.bytes);
  }
  return result;
}

// Where a gap edit may go: the bytes of OLD that no line or hunk of the
// diff names, a line's width away from any that does.
std::vector<bool> untouched(const Diff& diff, std::size_t size,
                            std::uint32_t width) {
  std::vector<bool> free(size, true);
  auto mark = [&](std::uint64_t from, std::uint64_t to) {
    from = from > width ? from - width : 0;
    to += width;
    for (std::uint64_t i = from; i < to && i < size; ++i) free[i] = false;
  };
  for (const DiffLine& d : diff.lines) {
    if (d.mark == '@') {
      mark(d.hunk.oldSpan.start, d.hunk.oldSpan.start + d.hunk.oldSpan.length);
    } else if (!diff.hunks || d.mark != '+') {
      // A hunk's "+" lines are at NEW's offsets; at equal offsets every
      // line is at OLD's too.
      mark(d.offset, d.offset + width);
    }
  }
  return free;
}

// OLD with edits only where the diff names nothing: per edit a byte of kind
// (insert or delete), two of place, one of count, then the bytes to put in.
std::string gapEdited(const std::string& before, const Diff& diff,
                      std::uint32_t width, const std::uint8_t* script,
                      std::size_t left) {
  struct Edit {
    std::size_t place;
    std::size_t count;  // deleted
    std::string bytes;  // inserted
  };
  std::vector<bool> free = untouched(diff, before.size(), width);
  std::vector<Edit> edits;
  while (left >= 4) {
    bool insert = script[0] % 2 == 0;
    std::size_t place =
        (std::size_t{script[1]} << 8 | script[2]) % (before.size() + 1);
    std::size_t count = script[3] % 64;
    script += 4;
    left -= 4;
    Edit e{place, 0, std::string()};
    if (insert) {
      std::size_t take = count < left ? count : left;
      e.bytes.assign(reinterpret_cast<const char*>(script), take);
      script += take;
      left -= take;
      bool freeBefore = place == 0 || free[place - 1];
      bool freeAfter = place == before.size() || free[place];
      if (!freeBefore || !freeAfter) continue;
    } else {
      if (count > before.size() - place) count = before.size() - place;
      bool all = true;
      for (std::size_t i = place; i < place + count; ++i) all = all && free[i];
      if (!all) continue;
      e.count = count;
    }
    edits.push_back(e);
  }
  // From the end back, so that each place is still OLD's.
  std::stable_sort(
      edits.begin(), edits.end(),
      [](const Edit& a, const Edit& b) { return a.place > b.place; });
  std::string result = before;
  for (const Edit& e : edits) {
    std::size_t count = std::min(e.count, result.size() - e.place);
    result.replace(e.place, count, e.bytes);
  }
  return result;
}

// Bytes unlike OLD's (a xorshift sequence), so that no anchor is found in
// them by chance.
std::string filler(std::size_t length, std::uint32_t seed) {
  std::string bytes(length, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < length; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<char>(x >> 24);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::prepareProcess();
  initChannels();
  std::atexit(removeFiles);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Byte 0: OLD's length (a share of the rest); byte 1: how often OLD is
  // repeated (low two bits) and the share of the scripts NEW's takes; byte
  // 2: the width; byte 3: the context; byte 4: how OLD2 is made (low two
  // bits: OLD itself, OLD between bytes before and after it, OLD edited
  // anyhow, OLD edited where the diff names nothing), and with its high four
  // bits all set, a long stretch put before it; byte 5: how many of the
  // bytes go before OLD, or how long the stretch is. Then OLD, NEW's script
  // and OLD2's.
  if (size < 6) return 0;
  RemovedAfter removed;
  std::size_t rest = size - 6;
  std::size_t oldLength = rest == 0 ? 0 : data[0] % (rest + 1);
  std::size_t repeat = 1 + data[1] % 4;
  std::size_t scripts = rest - oldLength;
  std::size_t firstScript = scripts * (data[1] >> 2) / 63;
  std::uint32_t width = 1 + data[2] % 100;
  std::uint64_t context = data[3] % 4;
  unsigned mode = data[4] % 4;
  bool stretch = (data[4] & 0xF0) == 0xF0;
  std::uint8_t param = data[5];
  const std::uint8_t* at = data + 6;
  std::string part(reinterpret_cast<const char*>(at), oldLength);
  std::string before;
  for (std::size_t i = 0; i < repeat; ++i) before += part;
  const std::uint8_t* script1 = at + oldLength;
  const std::uint8_t* script2 = script1 + firstScript;
  std::size_t left2 = scripts - firstScript;
  std::string after = editedCopy(before, script1, firstScript, 129);
  if (before == after) return 0;

  const Paths& p = paths();
  writeWhole(p.old, before);
  writeWhole(p.young, after);
  std::string diffText;
  int code = captured(
      [width, context] {
        DiffOptions options;
        options.width = width;
        options.context = context;
        options.color = ColorWhen::never;
        options.progress = ProgressWhen::never;
        options.oldPath = paths().old.c_str();
        options.newPath = paths().young.c_str();
        static DiffRun run;
        return static_cast<int>(runDiff(options, run, out, err));
      },
      &diffText);
  if (code != static_cast<int>(DiffExit::differ))
    fail("different files not said to differ");
  writeWhole(p.diff, diffText);
  Diff diff = readDiff(diffText);

  // On OLD itself every hunk is where the diff says: nothing moves.
  Outcome onOld = relocateOnto(before, Ask{});
  if (onOld.code != 0) fail("--relocate did not apply the diff to OLD");
  if (onOld.file != after) fail("--relocate on OLD did not give NEW");
  if (onOld.already || movesAny(onOld.shifts))
    fail("--relocate on OLD moved something");
  if (relocateOnto(after, Ask{false, true, false}).code != 0)
    fail("--check --relocate does not find the diff in NEW");
  Outcome undone = relocateOnto(after, Ask{true, false, false});
  if (undone.code != 0 || undone.file != before)
    fail("-R --relocate on NEW did not give OLD");

  std::string old2;
  if (mode == 0) {
    old2 = before;
  } else if (mode == 1) {
    std::size_t head = std::min<std::size_t>(param % 80, left2);
    const char* bytes = reinterpret_cast<const char*>(script2);
    old2 = std::string(bytes, head) + before +
           std::string(bytes + head, left2 - head);
  } else if (mode == 2) {
    old2 = editedCopy(before, script2, left2, 129);
  } else {
    old2 = gapEdited(before, diff, width, script2, left2);
  }
  // The search reads FILE in blocks of 256 KiB: OLD2's bytes land from
  // 8 KiB before the end of the first to 8 KiB after it.
  if (stretch) old2 = filler((248u << 10) + param * 64u, param) + old2;

  Outcome applied = relocateOnto(old2, Ask{});
  if (applied.code != 0 && applied.code != 1)
    fail("--relocate on OLD2 ended neither 0 nor 1");
  Outcome dry = relocateOnto(old2, Ask{false, false, true});
  if (dry.code != applied.code)
    fail("--dry-run --relocate ends otherwise than the run");
  if (dry.file != old2) fail("--dry-run --relocate changed FILE");
  if (applied.code == 1) {
    if (applied.file != old2) fail("a refused --relocate changed FILE");
    // Patched before, it says: --check must find the diff in it.
    if (applied.already &&
        relocateOnto(old2, Ask{false, true, false}).code != 0)
      fail("--check --relocate disagrees that FILE holds the diff");
    return 0;
  }
  if (applied.already) fail("--relocate applied the diff, and says it was");
  if (!sameMoves(dry.shifts, applied.shifts))
    fail("--dry-run --relocate moves otherwise than the run");
  const std::string& result = applied.file;
  if (result.size() != old2.size() + after.size() - before.size())
    fail("--relocate on OLD2 gave a FILE of another size");
  if (result != placed(old2, diff, false, applied.shifts, before, after))
    fail("--relocate did not write where it moved the hunks");

  // -R looks for the bytes --check looks for, and finds them where they
  // were written: back to OLD2, or refused with FILE as it was.
  Outcome checked = relocateOnto(result, Ask{false, true, false});
  if (checked.file != result) fail("--check --relocate changed FILE");
  Outcome back = relocateOnto(result, Ask{true, false, false});
  if (back.code != 0 && back.code != 1)
    fail("-R --relocate ended neither 0 nor 1");
  if (!movesAny(applied.shifts) && (checked.code != 0 || back.code != 0))
    fail("nothing moved, yet --check or -R --relocate does not find it");
  if (back.code == 1) {
    if (back.file != result) fail("a refused -R --relocate changed FILE");
    if (back.already && relocateOnto(result, Ask{true, true, false}).code != 0)
      fail("-R --check --relocate disagrees that FILE is undone");
  } else if (back.already) {
    fail("-R --relocate undid the diff, and says it was");
  }
  if (checked.code != back.code)
    fail("--check --relocate answers otherwise than -R --relocate");
  if (back.code == 0) {
    if (!sameMoves(checked.shifts, back.shifts))
      fail("--check and -R --relocate find the hunks in other places");
    if (back.file != placed(result, diff, true, back.shifts, before, after))
      fail("-R --relocate did not write where it moved the hunks");
    if (back.file != old2) {
      // A hunk that -R finds where the run wrote it goes back there. Three
      // rules take a place without asking whether it is the only one: a
      // hunk FILE holds where the diff says stays there, one is first
      // looked for where the one before it went, and one whose bytes are
      // fill goes where the ones beside it went. Only they may undo a hunk
      // elsewhere (bytes that repeat allow it): unmoved, or moved as a
      // hunk that went back where it was written. Any other move is wrong.
      std::vector<std::uint64_t> undoneBy, writtenBy, homes{0};
      for (const DiffLine& d : diff.lines) {
        undoneBy.push_back(movedBy(back.shifts, d.number));
        writtenBy.push_back(movedBy(applied.shifts, d.number));
        if (undoneBy.back() == writtenBy.back())
          homes.push_back(undoneBy.back());
      }
      bool elsewhere = false;
      for (std::size_t i = 0; i < undoneBy.size(); ++i) {
        if (undoneBy[i] == writtenBy[i]) continue;
        elsewhere = true;
        if (std::find(homes.begin(), homes.end(), undoneBy[i]) == homes.end())
          fail(
              "-R --relocate undid a hunk where it found it once, and "
              "not where it was written");
      }
      if (!elsewhere) fail("-R --relocate did not give OLD2 back");
    }
  }
  return 0;
}
