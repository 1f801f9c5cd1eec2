// What the fuzz targets that run the programs in process share: the runs'
// output and messages kept here instead of going to the streams, and the
// whole of a scratch file written and read. Each target defines fail(),
// which says what broke, with the messages kept, and aborts.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "io/channels.h"
#include "platform/platform.h"

[[noreturn]] void fail(const char* what);

namespace fuzz_runs {

// What the last run wrote.
inline std::string capturedOut, capturedErr;

inline tavlorn::platform::WriteStatus toOut(tavlorn::platform::Handle,
                                            const char* data, std::size_t n) {
  capturedOut.append(data, n);
  return tavlorn::platform::WriteStatus::ok;
}

inline tavlorn::platform::WriteStatus toErr(tavlorn::platform::Handle,
                                            const char* data, std::size_t n) {
  capturedErr.append(data, n);
  return tavlorn::platform::WriteStatus::ok;
}

inline void writeWhole(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) fail("cannot write a temporary file");
  if (!bytes.empty() &&
      std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    fail("cannot write a temporary file");
  std::fclose(f);
}

inline std::string readWhole(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) fail("cannot read a temporary file");
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// Makes the run, its output into `output` when given and its messages kept
// for fail; returns its exit code.
template <typename Run>
int captured(Run run, std::string* output) {
  using namespace tavlorn;
  initChannels();
  out.sink = toOut;
  err.sink = toErr;
  capturedOut.clear();
  capturedErr.clear();
  int code = run();
  // out is buffered: what is pending is given back now, and a failed write
  // there would be a lost diff.
  flushChannel(out);
  if (out.status != platform::WriteStatus::ok) code = 102;
  if (output != nullptr) *output = capturedOut;
  return code;
}

}  // namespace fuzz_runs
