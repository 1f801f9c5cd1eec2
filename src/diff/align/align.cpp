#include "diff/align/align.h"

#include <cstdlib>
#include <new>

#include "diff/align/align_compare.h"
#include "diff/align/align_jump.h"
#include "diff/align/align_race.h"
#include "diff/align/align_work.h"

namespace tavlorn {

namespace {

using namespace alignment;
using Work = Aligner::Work;

void leaveStretch(Aligner& aligner) {
  Work& work = *aligner.work;
  work.inStretch = false;
  work.oldLimit = aligner.oldFile->size;
  work.newLimit = aligner.newFile->size;
}

// The rest up to the limits as one hunk.
void takeRest(Aligner& aligner, Hunk& hunk) {
  Work& work = *aligner.work;
  hunk = {aligner.oldAt, work.oldLimit - aligner.oldAt, aligner.newAt,
          work.newLimit - aligner.newAt};
  aligner.oldAt = work.oldLimit;
  aligner.newAt = work.newLimit;
  if (work.inStretch) leaveStretch(aligner);
}

// The next hunk as found, before touching hunks are joined.
bool findHunk(Aligner& aligner, Hunk& hunk) {
  Work& work = *aligner.work;
  for (;;) {
    follow(aligner);
    if (!ok(aligner.status)) return false;
    bool oldEnd = aligner.oldAt == work.oldLimit;
    bool newEnd = aligner.newAt == work.newLimit;
    if (oldEnd && newEnd) {
      if (!work.inStretch) return false;
      leaveStretch(aligner);
      continue;
    }
    if (oldEnd || newEnd) {
      takeRest(aligner, hunk);
      return true;
    }
    std::uint64_t inPlace = 0;
    if (alignHere(aligner, hunk, inPlace)) return true;
    if (!ok(aligner.status)) return false;
    if (work.inStretch) {
      // Too different to align exactly: the stretch is one hunk.
      takeRest(aligner, hunk);
      return true;
    }
    Jump jump = jumpAhead(aligner, hunk, inPlace);
    if (jump == Jump::hunk) return true;
    if (jump == Jump::none) return false;
  }
}

}  // namespace

void markNoMemory(Aligner& aligner) {
  aligner.status = failure(Fault::noMemory, nullptr,
                           "not enough memory to follow the content of the "
                           "files");
}

void resetAligner(Aligner& aligner) {
  stopAligner(aligner);
  aligner.oldFile = aligner.newFile = nullptr;
  aligner.oldAt = aligner.newAt = 0;
  aligner.status = Status{};
}

void startAligner(Aligner& aligner, const DiffFile& oldFile,
                  const DiffFile& newFile) {
  resetAligner(aligner);
  aligner.oldFile = &oldFile;
  aligner.newFile = &newFile;
  void* room = std::malloc(sizeof(Work));
  if (room == nullptr) {
    markNoMemory(aligner);
    return;
  }
  // Placement: the C library's memory, so that the program needs no more.
  Work* work = ::new (room) Work;
  aligner.work = work;
  FileWindow* windows[4] = {&work->oldFollow, &work->newFollow, &work->oldProbe,
                            &work->newProbe};
  for (int i = 0; i < 4; ++i) {
    windows[i]->file = i % 2 == 0 ? &oldFile : &newFile;
    // On a page boundary: the system copies a read into it several times
    // faster than into memory that starts inside a page.
    work->windowRoom[i] = std::malloc(windowBytes + windowAlignment);
    if (work->windowRoom[i] == nullptr) {
      markNoMemory(aligner);
      return;
    }
    std::uintptr_t at = reinterpret_cast<std::uintptr_t>(work->windowRoom[i]);
    at = (at + windowAlignment - 1) / windowAlignment * windowAlignment;
    windows[i]->bytes = reinterpret_cast<unsigned char*>(at);
    windows[i]->capacity = windowBytes;
    // The probes read little more than what they compare: the next check
    // is often a little further on.
    windows[i]->leastRead = i < 2 ? windowBytes : probeBytes;
    if (i >= 2) windows[i]->shares = windows[i - 2];
  }
  work->oldLimit = oldFile.size;
  work->newLimit = newFile.size;
}

bool nextHunk(Aligner& aligner, Hunk& hunk) {
  if (!ok(aligner.status)) return false;
  Work& work = *aligner.work;
  Hunk next;
  while (!work.done) {
    if (!findHunk(aligner, next)) {
      work.done = true;
      break;
    }
    if (!work.holding) {
      work.held = next;
      work.holding = true;
      continue;
    }
    Hunk& held = work.held;
    if (held.oldStart + held.oldLength == next.oldStart &&
        held.newStart + held.newLength == next.newStart) {
      // No equal byte between: one hunk.
      held.oldLength += next.oldLength;
      held.newLength += next.newLength;
      continue;
    }
    hunk = held;
    held = next;
    return true;
  }
  if (!ok(aligner.status) || !work.holding) return false;
  hunk = work.held;
  work.holding = false;
  return true;
}

void stopAligner(Aligner& aligner) {
  Work* work = aligner.work;
  if (work == nullptr) return;
  for (void*& room : work->windowRoom) {
    std::free(room);
    room = nullptr;
  }
  freeChunkIndex(work->index);
  work->~Work();
  std::free(work);
  aligner.work = nullptr;
}

}  // namespace tavlorn
