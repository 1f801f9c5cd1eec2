// The whole way from two files to a patched one: the input is OLD and an
// edit script (as for fuzz_align); NEW is made from them. tavlorn-diff's run
// writes the diff; every line of it must be one the format allows, each
// dump line must show its file's bytes, and the hunk headers must rebuild
// NEW from OLD. Then tavlorn-patch's run makes NEW of a copy of OLD, and
// with -R OLD of a copy of NEW, byte for byte.
//
// Both runs are made here, in this process, with one context each for
// every input: a run starts its context afresh, so an input finds nothing
// of the one before.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diff/diff_options.h"
#include "diff/diff_run.h"
#include "dump/hunk_header.h"
#include "dump/line_parse.h"
#include "edit_script.h"
#include "fuzz_runs.h"
#include "io/channels.h"
#include "patch/patch_options.h"
#include "patch/patch_run.h"
#include "platform/platform.h"

using namespace tavlorn;
using namespace fuzz_runs;

namespace {

struct Paths {
  std::string old, young, diff, target;
};

// Paths of this process's files, made once.
const Paths& paths() {
  static Paths p = [] {
    std::string base =
        std::string("/tmp/fuzz_diff_apply_") + std::to_string(getpid()) + "_";
    return Paths{base + "old", base + "new", base + "diff", base + "target"};
  }();
  return p;
}

}  // namespace

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_diff_apply: %s\n", what);
  std::fwrite(capturedErr.data(), 1, capturedErr.size(), stderr);
  std::abort();
}

namespace {

bool startsWith(const std::string& line, const char* text) {
  return line.compare(0, std::strlen(text), text) == 0;
}

bool decimalIs(const std::string& text, std::uint64_t value) {
  return !text.empty() &&
         text.find_first_not_of("0123456789") == std::string::npos &&
         text == std::to_string(value);
}

// A dump line of the diff shows `file`'s bytes at its offset, on the grid.
void checkLineBytes(const std::string& text, const std::string& file,
                    std::uint32_t width, const char* what) {
  ParsedLine parsed;
  char dot = '.';
  parseDumpLine(text.data(), text.size(), true, &dot, parsed);
  if (!parsed.withText.valid) fail(what);
  std::size_t count = parsed.withText.count;
  if (count == 0 || count > width || parsed.offset % width != 0 ||
      parsed.offset >= file.size() ||
      count != (file.size() - parsed.offset < width
                    ? file.size() - parsed.offset
                    : width) ||
      std::memcmp(parsed.bytes, file.data() + parsed.offset, count) != 0)
    fail(what);
}

// The diff as the format says, read against the two files.
void checkDiff(const std::string& diff, const std::string& before,
               const std::string& after, std::uint32_t width) {
  if (diff.empty() || diff.back() != '\n') fail("the diff does not end a line");
  bool hunks = false, sawOldSize = false, sawNewSize = false, sawLine = false;
  std::string rebuilt;
  std::uint64_t oldAt = 0, newAt = 0;
  bool firstHunk = true;
  for (std::size_t at = 0; at < diff.size();) {
    std::size_t end = diff.find('\n', at);
    std::string line = diff.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (startsWith(line, "-size ") || startsWith(line, "+size ")) {
      bool isOld = line[0] == '-';
      bool& saw = isOld ? sawOldSize : sawNewSize;
      if (saw || sawLine || hunks) fail("a size line out of place");
      saw = true;
      if (!decimalIs(line.substr(6), (isOld ? before : after).size()))
        fail("a size line with another size");
      continue;
    }
    if (looksLikeHunkHeader(line.data(), line.size())) {
      HunkHeader h;
      if (!parseHunkHeader(line.data(), line.size(), h))
        fail("a hunk header that does not read");
      if (sawLine && !hunks) fail("a hunk after plain diff lines");
      if (!sawOldSize || !sawNewSize) fail("hunks without both size lines");
      hunks = true;
      // The stretch before the hunk is the same in both files, and hunks
      // neither overlap nor touch.
      if (h.oldSpan.start < oldAt || h.newSpan.start < newAt ||
          h.oldSpan.start - oldAt != h.newSpan.start - newAt ||
          (!firstHunk && h.oldSpan.start == oldAt) ||
          h.oldSpan.length + h.newSpan.length == 0 ||
          h.oldSpan.start + h.oldSpan.length > before.size() ||
          h.newSpan.start + h.newSpan.length > after.size())
        fail("a hunk out of place");
      std::size_t gap = static_cast<std::size_t>(h.oldSpan.start - oldAt);
      if (before.compare(oldAt, gap, after, newAt, gap) != 0)
        fail("bytes between hunks differ");
      rebuilt += before.substr(oldAt, gap);
      rebuilt += after.substr(h.newSpan.start, h.newSpan.length);
      oldAt = h.oldSpan.start + h.oldSpan.length;
      newAt = h.newSpan.start + h.newSpan.length;
      firstHunk = false;
      continue;
    }
    if (line[0] != '-' && line[0] != '+' && line[0] != ' ')
      fail("a line that is none of the diff's");
    sawLine = true;
    std::string text = line.substr(1);
    if (line[0] == '+') {
      checkLineBytes(text, after, width, "a + line that is not NEW's");
    } else if (line[0] == '-') {
      checkLineBytes(text, before, width, "a - line that is not OLD's");
    } else {
      checkLineBytes(text, before, width, "a context line that is not OLD's");
      if (!hunks) checkLineBytes(text, after, width, "context not in NEW");
    }
  }
  if (!sawLine) fail("a diff without lines");
  if (hunks) {
    if (before.size() - oldAt != after.size() - newAt ||
        before.compare(oldAt, std::string::npos, after, newAt,
                       std::string::npos) != 0)
      fail("the files differ after the last hunk");
    rebuilt += before.substr(oldAt);
    if (rebuilt != after) fail("the hunk headers do not rebuild NEW");
  }
}

// Patches a copy of `from` with the diff (-R when `reverse`); it must come
// out as `to`.
void checkPatch(const std::string& from, const std::string& to, bool reverse) {
  writeWhole(paths().target, from);
  int code = captured(
      [reverse] {
        PatchOptions options;
        options.reverse = reverse;
        options.file = paths().target.c_str();
        options.dump = paths().diff.c_str();
        static PatchRun run;
        return exitCodeOf(runPatch(options, run, out, err));
      },
      nullptr);
  if (code != static_cast<int>(PatchExit::done))
    fail(reverse ? "tavlorn-patch -R did not apply the diff"
                 : "tavlorn-patch did not apply the diff");
  if (readWhole(paths().target) != to)
    fail(reverse ? "tavlorn-patch -R did not give OLD"
                 : "tavlorn-patch did not give NEW");
}

void removeFiles() {
  const Paths& p = paths();
  for (const std::string* path : {&p.old, &p.young, &p.diff, &p.target})
    std::remove(path->c_str());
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
  // repeated, and whether 70000 equal bytes follow; byte 2: the width;
  // byte 3: the context. Then the script: a byte of kind, a byte of place,
  // a byte of count, and the bytes to put in.
  if (size < 4) return 0;
  std::size_t rest = size - 4;
  std::size_t oldLength = rest == 0 ? 0 : data[0] % (rest + 1);
  std::size_t repeat = 1 + data[1] % 8;
  bool big = data[1] & 0x80;
  std::uint32_t width = 1 + data[2] % 100;
  std::uint64_t context = data[3] % 4;
  const std::uint8_t* at = data + 4;
  std::string part(reinterpret_cast<const char*>(at), oldLength);
  std::string before;
  for (std::size_t i = 0; i < repeat; ++i) before += part;
  if (big) before += std::string(70000, static_cast<char>(data[3]));
  std::string after = editedCopy(before, at + oldLength, rest - oldLength, 129);

  const Paths& p = paths();
  writeWhole(p.old, before);
  writeWhole(p.young, after);
  std::string diff;
  int code = captured(
      [width, context] {
        DiffOptions options;
        options.width = width;
        options.context = context;
        options.color = ColorWhen::never;
        options.oldPath = paths().old.c_str();
        options.newPath = paths().young.c_str();
        static DiffRun run;
        return static_cast<int>(runDiff(options, run, out, err));
      },
      &diff);
  writeWhole(p.diff, diff);
  if (before == after) {
    if (code != static_cast<int>(DiffExit::same) || !diff.empty())
      fail("equal files said to differ");
    return 0;
  }
  if (code != static_cast<int>(DiffExit::differ))
    fail("different files not said to differ");
  checkDiff(diff, before, after, width);
  checkPatch(before, after, false);
  checkPatch(after, before, true);
  return 0;
}
