// The three output channels and the output file behind `out`. Nothing here
// ends the process: a failed write is kept as the channel's status, and the
// program's top decides what it means.
//
//   out  standard output, or the output file after redirectOut; buffered
//   err  standard error, unbuffered; flushes out before each write
//   log  standard error through a buffer of its own; flushes out first too
//
// Because err and log flush out before they write, everything written to out
// earlier is on its way before a later banner or message, also when both
// streams share one console.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace tavlorn {

using SinkFn = platform::WriteStatus (*)(platform::Handle, const char*,
                                         std::size_t);

struct Channel {
  platform::Handle handle;
  // Where the bytes go; the platform writer, or a capture in tests.
  SinkFn sink;
  char* buffer;  // null for an unbuffered channel
  std::size_t capacity;
  std::size_t used;
  Channel* flushFirst;  // flushed before every write to this channel
  // ok until a write fails, then why it failed. A channel that is not ok
  // drops everything from then on; what that means for the run is for the
  // caller to decide, so the channel never ends the process itself.
  platform::WriteStatus status;
  // The system's code for the failed write, taken where it failed (a later
  // call would overwrite it), for a message that names the cause; 0 while
  // the channel is ok.
  int error;
};

extern Channel out;
extern Channel err;
extern Channel log;

// The output file of -o. Opened at most once per run.
struct OutputFile {
  platform::Handle handle;
  bool open;
};
extern OutputFile outputFile;

// Points the channels at the standard streams. Runs once at start-up.
void initChannels();

void writeBytes(Channel& channel, const char* data, std::size_t n);
void writeText(Channel& channel, const char* text);
void writeChar(Channel& channel, char c);
void writeDecimal(Channel& channel, std::uint64_t value);
// Decimal with a comma between each three digits from the right (6,733),
// for counts a person reads.
void writeGroupedDecimal(Channel& channel, std::uint64_t value);
// Room for n bytes at the end of a buffered channel's pending bytes, for
// laying out text in place; commitBytes then counts the `used` bytes of it
// as written. n is at most the channel's capacity.
char* reserveBytes(Channel& channel, std::size_t n);
void commitBytes(Channel& channel, std::size_t used);
// Hands everything pending to the destination.
void flushChannel(Channel& channel);

// Opens the output file at path and makes it the destination of out. Fails,
// leaving out as it was, when the file cannot be created or an output file is
// already open.
bool redirectOut(const char* path);

// True once the reader of out's pipe has gone away: nothing more can be shown.
bool outputGone();

// True once a write on out failed for any other reason (a full disk, an I/O
// error, a stream closed at start): output was lost.
bool outputFailed();

}  // namespace tavlorn
