/*
 * Collects output in fixed buffers and hands it to the platform writer, keeping the first failed
 * write as the channel's status. Writes pass through writeBytes, or are laid out in place with
 * reserveBytes and commitBytes; either way a full buffer is emptied by flushChannel, and bytes
 * leave through deliver. initChannels must run before the first write, as the channels have no
 * sink until then.
 */
#include "io/channels.h"

#include <cstring>

#include "io/number_text.h"

namespace tavlorn {

namespace {

// A line of the widest layout is well under 1 KiB, so a whole dump line always
// fits in out's buffer and leaves it in one write.
char outBuffer[64 * 1024];
char logBuffer[4 * 1024];

bool failed(const Channel& channel) {
  return channel.status != platform::WriteStatus::ok;
}

// The first failure sticks: later calls return before the sink, so status and error keep telling
// of the write that failed.
void deliver(Channel& channel, const char* data, std::size_t n) {
  if (failed(channel) || n == 0) return;
  channel.status = channel.sink(channel.handle, data, n);
  // Only a failed write has a system code worth keeping; a closed peer leaves error at 0.
  if (channel.status == platform::WriteStatus::failed)
    channel.error = platform::lastError();
}

Channel makeChannel(platform::Handle handle, char* buffer, std::size_t capacity,
                    Channel* flushFirst) {
  Channel channel{};
  channel.handle = handle;
  channel.sink = platform::writeAll;
  channel.buffer = buffer;
  channel.capacity = capacity;
  channel.flushFirst = flushFirst;
  channel.status = platform::WriteStatus::ok;
  channel.error = 0;
  return channel;
}

}  // namespace

Channel out;
Channel err;
Channel log;

void initChannels() {
  err = makeChannel(platform::standardError(), nullptr, 0, &out);
  out = makeChannel(platform::standardOutput(), outBuffer, sizeof outBuffer,
                    nullptr);
  log =
      makeChannel(platform::standardError(), logBuffer, sizeof logBuffer, &out);
}

// The flushFirst channel is flushed even when this channel has already failed, so its pending
// bytes still go out.
void writeBytes(Channel& channel, const char* data, std::size_t n) {
  if (channel.flushFirst) flushChannel(*channel.flushFirst);
  if (failed(channel)) return;
  if (!channel.buffer) {
    deliver(channel, data, n);
    return;
  }
  // With 65,000 of 65,536 bytes used, 600 more would not fit, so the 65,000 go out first and the
  // 600 start the buffer anew.
  if (channel.used + n > channel.capacity) flushChannel(channel);
  // A piece larger than the whole buffer goes straight out; the flush above has already sent what
  // came before it, so the order holds.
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

// On a failed channel the laid-out bytes are simply not counted, and used stays 0 after the flush.
void commitBytes(Channel& channel, std::size_t used) {
  if (!failed(channel)) channel.used += used;
}

void writeText(Channel& channel, const char* text) {
  writeBytes(channel, text, std::strlen(text));
}

void writeChar(Channel& channel, char c) { writeBytes(channel, &c, 1); }

void writeDecimal(Channel& channel, std::uint64_t value) {
  char text[numberTextSize];
  writeText(channel, numberText(text, value, false));
}

void writeGroupedDecimal(Channel& channel, std::uint64_t value) {
  char digits[numberTextSize];
  const char* text = numberText(digits, value, false);
  std::size_t n = std::strlen(text);
  for (std::size_t i = 0; i < n; ++i) {
    // A comma goes in wherever the digits left are a multiple of three: for 6733, at i = 1 three
    // are left, giving 6,733.
    if (i > 0 && (n - i) % 3 == 0) writeChar(channel, ',');
    writeChar(channel, text[i]);
  }
}

void flushChannel(Channel& channel) {
  if (!channel.buffer || channel.used == 0) return;
  std::size_t n = channel.used;
  // Emptied before the write, so the buffer has room again even when the write fails and the bytes
  // are dropped.
  channel.used = 0;
  deliver(channel, channel.buffer, n);
}

bool redirectChannel(Channel& channel, OutputFile& file, const char* path) {
  if (file.open) return false;
  platform::Handle handle;
  if (!platform::createForWriting(path, &handle)) return false;
  // Comes after the file is created, so a failure leaves the pending bytes alone, and before the
  // handle changes, so they reach the old destination.
  flushChannel(channel);
  file.handle = handle;
  file.replaced = channel.handle;
  file.open = true;
  channel.handle = handle;
  // The new destination starts fresh, whatever became of the stream.
  channel.status = platform::WriteStatus::ok;
  channel.error = 0;
  return true;
}

bool closeRedirect(Channel& channel, OutputFile& file) {
  if (!file.open) return true;
  // Must run while the handle is still the file's, or the file's last bytes would go to the
  // stream.
  flushChannel(channel);
  file.open = false;
  channel.handle = file.replaced;
  return platform::closeFile(file.handle);
}

bool readerGone(const Channel& channel) {
  return channel.status == platform::WriteStatus::peerClosed;
}

bool writeFailed(const Channel& channel) {
  return channel.status == platform::WriteStatus::failed;
}

bool channelStopped(const Channel& channel) { return failed(channel); }

}  // namespace tavlorn
