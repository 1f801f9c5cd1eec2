// tavlorn-edit's core on a file given, without the terminal: the time of
// what a screen asks of it, and the memory held. For bench/edit_compare.sh;
// a benchmark, not a test.
//
//   tavlorn_edit_run open FILE        open, read the first screen
//   tavlorn_edit_run jump FILE        1,000 screens at random offsets
//   tavlorn_edit_run page FILE N      N screens down from the start
//   tavlorn_edit_run edits FILE N     N one-byte edits at random offsets
//   tavlorn_edit_run typed FILE N     N bytes typed, a run of 64 at a time
//   tavlorn_edit_run search FILE HEX  one search from the start
//   tavlorn_edit_run save FILE        one byte changed in the middle, saved
//   tavlorn_edit_run insert FILE      one byte put in at the start, saved
//
// Prints "TASK ms CPU-ms peak-KiB" (peak: the process's resident high
// water mark).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "edit/edit_buffer.h"
#include "edit/edit_save.h"
#include "edit/edit_search.h"

using namespace tavlorn;

namespace {

constexpr std::size_t screenBytes = 30 * 16;

double cpuMs() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
         usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

long peakKiB() {
  FILE* f = std::fopen("/proc/self/status", "r");
  char line[256];
  long kib = 0;
  while (f && std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
  if (f) std::fclose(f);
  return kib;
}

void screenAt(EditBuffer& buffer, std::uint64_t at) {
  unsigned char bytes[screenBytes], marks[screenBytes];
  readContent(buffer, at, bytes, screenBytes, marks);
}

EditBuffer buffer;
ContentSearch search;
SaveSpace space;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tavlorn_edit_run TASK FILE [N|HEX]\n");
    return 2;
  }
  const char* task = argv[1];
  std::uint64_t n = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0;
  auto start = std::chrono::steady_clock::now();
  double cpuStart = cpuMs();
  std::snprintf(space.patchPath, sizeof space.patchPath, "%s",
                TAVLORN_PATCH_TOOL_PATH);
  Status opened = openBuffer(buffer, argv[2]);
  if (!ok(opened)) {
    std::fprintf(stderr, "%s: cannot open\n", argv[2]);
    return 2;
  }
  std::mt19937_64 random(7);
  std::uint64_t size = contentSize(buffer);
  bool fine = true;
  if (!std::strcmp(task, "open")) {
    screenAt(buffer, 0);
  } else if (!std::strcmp(task, "jump")) {
    for (int i = 0; i < 1000; ++i) screenAt(buffer, random() % size);
  } else if (!std::strcmp(task, "page")) {
    for (std::uint64_t i = 0; i < n; ++i) screenAt(buffer, i * screenBytes);
  } else if (!std::strcmp(task, "edits")) {
    for (std::uint64_t i = 0; i < n && fine; ++i) {
      unsigned char byte = static_cast<unsigned char>(i);
      std::uint64_t at = random() % contentSize(buffer);
      switch (i % 3) {
        case 0:
          fine = overwriteBytes(buffer, at, &byte, 1, EditJoin::alone);
          break;
        case 1:
          fine = insertBytes(buffer, at, &byte, 1, EditJoin::alone);
          break;
        default:
          fine = eraseBytes(buffer, at, 1);
      }
    }
    screenAt(buffer, 0);
  } else if (!std::strcmp(task, "typed")) {
    std::uint64_t at = 0;
    for (std::uint64_t i = 0; i < n && fine; ++i) {
      if (i % 64 == 0) at = random() % contentSize(buffer);
      unsigned char byte = static_cast<unsigned char>(i);
      fine = overwriteBytes(buffer, at++, &byte, 1, EditJoin::keystroke);
    }
  } else if (!std::strcmp(task, "search")) {
    fine = !readSearchText(search, argc > 3 ? argv[3] : "");
    std::uint64_t hit;
    fine = fine &&
           searchContent(buffer, search, 0, true, hit) != SearchAnswer::failed;
  } else if (!std::strcmp(task, "save") || !std::strcmp(task, "insert")) {
    unsigned char byte = 0x5A;
    bool insert = task[0] == 'i';
    fine = insert ? insertBytes(buffer, 0, &byte, 1, EditJoin::alone)
                  : overwriteBytes(buffer, size / 2, &byte, 1, EditJoin::alone);
    Status saved = saveEdits(buffer, space);
    if (!ok(saved)) {
      std::fprintf(stderr, "save: %s %s\n", textOf(saved.text), space.note);
      fine = false;
    }
  } else {
    std::fprintf(stderr, "no task %s\n", task);
    return 2;
  }
  double ms = std::chrono::duration<double, std::milli>(
                  std::chrono::steady_clock::now() - start)
                  .count();
  std::printf("%s %.3f %.3f %ld\n", task, ms, cpuMs() - cpuStart, peakKiB());
  closeBuffer(buffer);
  return fine ? 0 : 1;
}
