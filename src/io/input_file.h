// The run's input file: opened once, positioned once by range planning, then
// read line by line through a large buffer so that the system is asked for
// data in big blocks, not once per line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace tavlorn {

// Reads up to n bytes from the file; returns the count, 0 at the end, -1 on
// error. The platform's reader, or a stand-in that tests use to make a read
// come up short.
using ReadFn = long (*)(platform::Handle, void*, std::size_t);

constexpr std::size_t inputBufferSize = 64 * 1024;

struct InputFile {
  platform::Handle handle = platform::noHandle;
  bool open = false;
  ReadFn readRaw = platform::readSome;
  std::size_t bufferStart = 0;  // next unread byte in buffer
  std::size_t bufferEnd = 0;    // one past the last valid byte
  bool exhausted = false;       // a read delivered nothing or failed
  bool failed = false;          // it failed: the input did not end there
  unsigned char buffer[inputBufferSize];
};

bool openInput(InputFile& file, const char* path);
// The input's size, when seeking can tell it. False for an input that cannot
// seek (a FIFO, a pipe) and for one that reports no size and yet yields bytes
// (files of /proc and /sys, character devices); the bytes read to find that
// out stay in the buffer for the first read.
bool measureInput(InputFile& file, std::uint64_t& size);
// Positions the next read at offset bytes from the start of the file.
void seekInput(InputFile& file, std::uint64_t offset);
// Copies up to n bytes into destination; fewer only at the end of the file
// or on a read error, after which every later read delivers nothing.
std::size_t readInput(InputFile& file, unsigned char* destination,
                      std::size_t n);
void closeInput(InputFile& file);

}  // namespace tavlorn
