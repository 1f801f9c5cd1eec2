// The three output channels of the process, and what writes to a channel.
// Nothing here ends the process: a failed write is kept as the channel's
// status, and the program's top decides what it means.
//
// Only a program's top names the process's channels; everything below it
// writes to the channel it is given, so that a test can hand it a capture.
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

// A file a channel writes to in place of its stream, opened by
// redirectChannel.
struct OutputFile {
  platform::Handle handle = platform::noHandle;
  platform::Handle replaced = platform::noHandle;  // the stream it stands for
  bool open = false;
};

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

// Opens the file at path into `file` and makes it the channel's
// destination, what was pending first handed to the old one. Fails, leaving
// both as they were, when the file cannot be created or `file` is open.
bool redirectChannel(Channel& channel, OutputFile& file, const char* path);

// Closes the file of redirectChannel, once what is pending went to it, and
// points the channel back at the stream it stood for; false when the close
// failed, which may be the first sign of a lost write. Nothing for a file
// that is not open.
bool closeRedirect(Channel& channel, OutputFile& file);

// True once the reader of the channel's pipe has gone away: nothing more can
// be shown.
bool readerGone(const Channel& channel);

// True once a write on the channel failed for any other reason (a full disk,
// an I/O error, a stream closed at start): output was lost.
bool writeFailed(const Channel& channel);

// Either: nothing more written to the channel arrives. A run that writes
// much asks after each piece and stops.
bool channelStopped(const Channel& channel);

}  // namespace tavlorn
