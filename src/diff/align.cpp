#include "diff/align.h"

// A stand-in until the content alignment lands: the common start and end of
// the two files, and one hunk between them.

namespace tavlorn {

struct Aligner::Work {
  bool done = false;
};

namespace {

bool byteAt(Aligner& a, const DiffFile& f, std::uint64_t at, unsigned char& b) {
  long got = platform::readAt(f.handle, &b, 1, at);
  if (got == 1) return true;
  a.failed = true;
  a.failedFile = &f;
  a.error = got < 0 ? platform::lastError() : 0;
  return false;
}

}  // namespace

void startAligner(Aligner& aligner, const DiffFile& before,
                  const DiffFile& after) {
  stopAligner(aligner);
  aligner = Aligner{};
  aligner.before = &before;
  aligner.after = &after;
  aligner.work = new Aligner::Work;
}

bool nextHunk(Aligner& a, Hunk& hunk) {
  if (a.work->done) return false;
  a.work->done = true;
  std::uint64_t os = a.before->size, ns = a.after->size;
  std::uint64_t p = 0;
  unsigned char x, y;
  while (p < os && p < ns) {
    if (!byteAt(a, *a.before, p, x) || !byteAt(a, *a.after, p, y)) return false;
    if (x != y) break;
    ++p;
  }
  std::uint64_t s = 0;
  while (s < os - p && s < ns - p) {
    if (!byteAt(a, *a.before, os - 1 - s, x) ||
        !byteAt(a, *a.after, ns - 1 - s, y))
      return false;
    if (x != y) break;
    ++s;
  }
  if (p == os && p == ns) return false;
  hunk = Hunk{p, os - p - s, p, ns - p - s};
  return true;
}

void stopAligner(Aligner& aligner) {
  delete aligner.work;
  aligner.work = nullptr;
}

}  // namespace tavlorn
