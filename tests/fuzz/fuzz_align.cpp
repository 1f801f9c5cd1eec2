// The alignment on any pair: the input is OLD and an edit script; NEW is
// made from them. The hunks must keep their guarantees and rebuild NEW, and
// each hunk's header must read back to the same hunk.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "diff/align/align.h"
#include "dump/hunk_header.h"
#include "edit_script.h"

using namespace tavlorn;

namespace {

Aligner aligner;  // large

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // The first two bytes: OLD's length (a share of the rest); OLD may be
  // repeated to make it longer than the input. Then the script: a byte of
  // kind, a byte of place, a byte of count, and the bytes to put in.
  if (size < 3) return 0;
  std::size_t rest = size - 3;
  std::size_t oldLength = rest == 0 ? 0 : data[0] % (rest + 1);
  std::size_t repeat = 1 + data[1] % 8;
  bool big = data[2] & 1;
  const std::uint8_t* at = data + 3;
  std::string part(reinterpret_cast<const char*>(at), oldLength);
  std::string before;
  for (std::size_t i = 0; i < repeat; ++i) before += part;
  if (big) before += std::string(70000, static_cast<char>(data[2]));
  std::string after = editedCopy(before, at + oldLength, rest - oldLength, 65);
  // Both files in memory: no file is written or read.
  DiffFile old, young;
  old.path = "old";
  young.path = "new";
  old.held = reinterpret_cast<const unsigned char*>(before.data());
  young.held = reinterpret_cast<const unsigned char*>(after.data());
  old.size = before.size();
  young.size = after.size();
  startAligner(aligner, old, young);
  std::string rebuilt;
  std::uint64_t oldAt = 0, newAt = 0;
  bool first = true;
  Hunk hunk;
  while (nextHunk(aligner, hunk)) {
    if (hunk.oldLength + hunk.newLength == 0) std::abort();
    if (hunk.oldStart < oldAt || hunk.newStart < newAt) std::abort();
    if (hunk.oldStart - oldAt != hunk.newStart - newAt) std::abort();
    if (!first && hunk.oldStart == oldAt) std::abort();  // touching
    if (hunk.oldStart + hunk.oldLength > before.size() ||
        hunk.newStart + hunk.newLength > after.size())
      std::abort();
    std::size_t gap = static_cast<std::size_t>(hunk.oldStart - oldAt);
    if (before.compare(oldAt, gap, after, newAt, gap) != 0) std::abort();
    rebuilt += before.substr(oldAt, gap);
    rebuilt += after.substr(hunk.newStart, hunk.newLength);
    oldAt = hunk.oldStart + hunk.oldLength;
    newAt = hunk.newStart + hunk.newLength;
    first = false;
    HunkHeader header{{hunk.oldStart, hunk.oldLength},
                      {hunk.newStart, hunk.newLength}};
    char text[128];
    std::size_t n = formatHunkHeader(text, header, 8);
    if (n == 0 || text[n - 1] != '\n') std::abort();
    HunkHeader back;
    if (!parseHunkHeader(text, n - 1, back)) std::abort();
    if (back.oldSpan.start != hunk.oldStart ||
        back.oldSpan.length != hunk.oldLength ||
        back.newSpan.start != hunk.newStart ||
        back.newSpan.length != hunk.newLength)
      std::abort();
  }
  if (!ok(aligner.status)) std::abort();
  stopAligner(aligner);
  if (before.size() - oldAt != after.size() - newAt) std::abort();
  rebuilt += before.substr(oldAt);
  if (rebuilt != after) std::abort();
  return 0;
}
