#include "cli/channels.h"

#include <cstring>

#include "cli/messages.h"
#include "cli/process_end.h"

namespace tavlorn {

namespace {

// A line of the widest layout is well under 1 KiB, so a whole dump line always
// fits in out's buffer and leaves it in one write.
char outBuffer[64 * 1024];
char logBuffer[4 * 1024];
bool outPeerClosed = false;

// A closed pipe is not an error: the reader has seen what it wanted. Any other
// failed write means output was lost, so the run must not claim success.
void outWriteFailed(platform::WriteStatus status) {
  if (status == platform::WriteStatus::peerClosed) {
    outPeerClosed = true;
    return;
  }
  writeText(err, writingOutputFailedMessage);
  endRun(5);
}

void deliver(Channel& channel, const char* data, std::size_t n) {
  if (channel.silent || n == 0) return;
  platform::WriteStatus status = channel.sink(channel.handle, data, n);
  if (status == platform::WriteStatus::ok) return;
  channel.silent = true;
  if (channel.onFailure) channel.onFailure(status);
}

}  // namespace

Channel out;
Channel err;
Channel log;
OutputFile outputFile = {platform::noHandle, false};

void initChannels() {
  outPeerClosed = false;
  err = Channel{platform::standardError(), platform::writeAll, nullptr, 0, 0,
                &out, false, nullptr};
  out = Channel{platform::standardOutput(), platform::writeAll, outBuffer,
                sizeof outBuffer, 0, nullptr, false, outWriteFailed};
  log = Channel{platform::standardError(), platform::writeAll, logBuffer,
                sizeof logBuffer, 0, &out, false, nullptr};
}

void writeBytes(Channel& channel, const char* data, std::size_t n) {
  if (channel.flushFirst) flushChannel(*channel.flushFirst);
  if (channel.silent) return;
  if (!channel.buffer) {
    deliver(channel, data, n);
    return;
  }
  if (channel.used + n > channel.capacity) flushChannel(channel);
  if (n > channel.capacity) {
    deliver(channel, data, n);
    return;
  }
  std::memcpy(channel.buffer + channel.used, data, n);
  channel.used += n;
}

char* reserveBytes(Channel& channel, std::size_t n) {
  if (channel.flushFirst) flushChannel(*channel.flushFirst);
  if (channel.used + n > channel.capacity) flushChannel(channel);
  return channel.buffer + channel.used;
}

void commitBytes(Channel& channel, std::size_t used) {
  if (!channel.silent) channel.used += used;
}

void writeText(Channel& channel, const char* text) {
  writeBytes(channel, text, std::strlen(text));
}

void writeChar(Channel& channel, char c) { writeBytes(channel, &c, 1); }

void writeDecimal(Channel& channel, std::uint64_t value) {
  char digits[20];
  std::size_t start = sizeof digits;
  do {
    digits[--start] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  writeBytes(channel, digits + start, sizeof digits - start);
}

void flushChannel(Channel& channel) {
  if (!channel.buffer || channel.used == 0) return;
  std::size_t n = channel.used;
  channel.used = 0;
  deliver(channel, channel.buffer, n);
}

bool redirectOut(const char* path) {
  if (outputFile.open) return false;
  platform::Handle handle;
  if (!platform::createForWriting(path, &handle)) return false;
  flushChannel(out);
  outputFile = OutputFile{handle, true};
  out.handle = handle;
  // The new destination starts fresh, whatever became of standard output.
  out.silent = false;
  outPeerClosed = false;
  return true;
}

bool outputGone() { return outPeerClosed; }

}  // namespace tavlorn
