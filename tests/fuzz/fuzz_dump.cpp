// Fuzzes range planning and the line formatter on arbitrary file contents
// and settings, and checks every byte of the dump against a small reference
// written as plainly as possible.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "dump/dump_range.h"
#include "dump/range_plan.h"
#include "io/channels.h"
#include "io/input_file.h"

using namespace tavlorn;

namespace {

// Grows across writes, so it must be cleared before each input's dump.
std::string captured;

platform::WriteStatus capture(platform::Handle, const char* data,
                              std::size_t n) {
  captured.append(data, n);
  return platform::WriteStatus::ok;
}

const char* scratchPath() {
  static std::string path;
  // Made once per process; later calls return the same file. The removal is registered after path
  // is constructed, so it runs before path is destroyed at exit.
  if (path.empty()) {
    // A memory-backed folder keeps the per-input rewrite cheap.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    pattern += "/tavlorn-fuzz-XXXXXX";
    int fd = mkstemp(&pattern[0]);
    if (fd < 0) std::abort();
    close(fd);
    path = pattern;
    std::atexit([] { unlink(path.c_str()); });
  }
  return path.c_str();
}

// What the dump must give: one of the two refusals, with text left empty, or the text.
struct Reference {
  bool startBeyondEnd = false;
  bool widthTooSmall = false;
  std::string text;
};

std::string referenceLine(std::uint64_t offset, std::uint32_t offsetWidth,
                          const std::string& bytes, std::size_t pad,
                          char replace, bool noChars) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%llX",
                static_cast<unsigned long long>(offset));
  std::string line = digits;
  // Widths with the top bit set mean no padding; taken as a count they would ask for over two
  // billion zeros. Otherwise offset 1A at width 4 becomes 001A.
  if (offsetWidth < 0x80000000u && line.size() < offsetWidth)
    line = std::string(offsetWidth - line.size(), '0') + line;
  line += "h: ";
  // unsigned char keeps 80 to FF from being widened as negative numbers, which would print as
  // FFFFFF80 and count as below 20.
  for (unsigned char b : bytes) {
    char pair[8];
    std::snprintf(pair, sizeof pair, "%02X ", b);
    line += pair;
  }
  line += std::string(pad, ' ');
  if (!noChars)
    for (unsigned char b : bytes) line += b < 0x20 ? replace : char(b);
  return line + "\n";
}

Reference reference(const std::string& file, DumpSettings s) {
  Reference r;
  std::uint64_t size = file.size();
  if (s.startOffset > size) {
    r.startBeyondEnd = true;
    return r;
  }
  std::uint64_t length = s.dumpLength;
  if (length == 0 || length > size - s.startOffset)
    length = size - s.startOffset;
  // A line is never wider than the file: 10 bytes at width 16 make one full line of 10. An empty
  // file gives width 0, hence the guards on the divisions.
  std::uint64_t width = s.lineWidth < size ? s.lineWidth : size;
  std::uint64_t full = width ? length / width : 0;
  std::uint64_t rest = width ? length % width : 0;
  std::uint32_t ow = s.offsetWidth;
  if (full > 0) {
    char end[32];
    std::snprintf(end, sizeof end, "%llX",
                  static_cast<unsigned long long>(s.startOffset + length));
    // The digits needed come from the end of the range, not from the last line's offset: 100 hex
    // bytes from 0 need 3, though the last line of 16 starts at F0.
    std::uint32_t need = s.startOffset + length == 0 ? 0 : std::strlen(end);
    if (ow == 0 || (!s.offsetWidthGiven && ow < need)) ow = need;
    if (ow < need) {
      r.widthTooSmall = true;
      return r;
    }
  }
  std::uint64_t at = s.startOffset;
  // A range shorter than one line, an empty one included, is a single line without padding, and
  // its offset width is used as given.
  if (full == 0) {
    r.text = referenceLine(at, ow, file.substr(at, length), 0, s.replaceChar,
                           s.noCharData);
    return r;
  }
  for (std::uint64_t i = 0; i < full; ++i, at += width)
    r.text += referenceLine(at, ow, file.substr(at, width), 0, s.replaceChar,
                            s.noCharData);
  // Each missing byte leaves three columns: width 16 with 5 bytes pads 33.
  if (rest)
    r.text += referenceLine(at, ow, file.substr(at, rest), 3 * (width - rest),
                            s.replaceChar, s.noCharData);
  return r;
}

// Offset widths worth trying: none, small, and the wrapped negative ones.
std::uint32_t pickOffsetWidth(std::uint8_t kind, std::uint8_t value) {
  switch (kind % 4) {
    case 0:
      return 0;
    case 1:
      return value % 24;
    case 2:
      return 0x80000000u + value % 16;
    default:
      return 0xFFFFFFFFu - value % 16;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 10) return 0;
  std::string file(reinterpret_cast<const char*>(data) + 10, size - 10);
  DumpSettings s;
  // Reaches two past the end of the file, so starts beyond it are tried too.
  s.startOffset = (data[0] | data[1] << 8) % (file.size() + 3);
  s.dumpLength = (data[2] | data[3] << 8) % (file.size() + 40);
  s.lineWidth = 1 + data[4] % 100;
  s.offsetWidth = pickOffsetWidth(data[5], data[6]);
  // Bit 2 is free: the width's kind uses just the two bits below it.
  s.offsetWidthGiven = data[5] & 4;
  s.replaceChar = static_cast<char>(data[7]);
  s.noCharData = data[8] & 1;
  // data[9] is spare, for the fuzzer to vary the file alone.

  int fd = open(scratchPath(), O_WRONLY | O_TRUNC);
  if (fd < 0 ||
      write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()))
    std::abort();
  close(fd);

  Reference expected = reference(file, s);
  initChannels();
  out.sink = capture;
  captured.clear();
  static std::unique_ptr<InputFile> input(new InputFile);
  if (!openInput(*input, scratchPath())) std::abort();
  DumpPlan plan;
  Status planned = planRange(s, *input, plan);
  bool right = true;
  if (planned.fault == Fault::outOfRange) {
    right = expected.startBeyondEnd;
  } else if (planned.fault == Fault::badValue) {
    right = expected.widthTooSmall;
  } else {
    // The order matters: dumpRange fills captured before it is compared, and does not run when a
    // refusal was expected.
    right = !expected.startBeyondEnd && !expected.widthTooSmall &&
            ok(dumpRange(out, s, *input, plan)) && captured == expected.text;
  }
  closeInput(*input);
  if (!right) std::abort();
  return 0;
}
