/*
 * Gives a run made in process three channels whose sinks append to strings held here.
 * captureChannels has to come before the run, as it sets the channels up and empties the strings;
 * endCapture comes after it, flushes what is still buffered and copies the strings out. Messages
 * and log share one string.
 */
#include "support/captured_run.h"

#include <gtest/gtest.h>

namespace tavlorn_test {

using tavlorn::Channel;
namespace platform = tavlorn::platform;

namespace {

std::string capturedOut, capturedErr, stray;

platform::WriteStatus captureOut(platform::Handle, const char* data,
                                 std::size_t n) {
  capturedOut.append(data, n);
  return platform::WriteStatus::ok;
}

platform::WriteStatus captureErr(platform::Handle, const char* data,
                                 std::size_t n) {
  capturedErr.append(data, n);
  return platform::WriteStatus::ok;
}

platform::WriteStatus captureStray(platform::Handle, const char* data,
                                   std::size_t n) {
  stray.append(data, n);
  return platform::WriteStatus::ok;
}

char runOutBuffer[64 * 1024], runLogBuffer[4 * 1024];

Channel captureChannel(tavlorn::SinkFn sink, char* buffer, std::size_t capacity,
                       Channel* flushFirst) {
  return Channel{
      platform::noHandle,        sink, buffer, capacity, 0, flushFirst,
      platform::WriteStatus::ok, 0};
}

}  // namespace

Channel runOut, runErr, runLog;

// A text of 300 bytes comes back whole; one of 301 is cut to its first 300 and gets the dots.
std::string shown(const std::string& text) {
  return text.size() <= 300 ? text : text.substr(0, 300) + "...";
}

std::ostream& operator<<(std::ostream& os, const RunOutcome& r) {
  return os << "exit " << r.exit << ", out \"" << shown(r.out) << "\", err \""
            << shown(r.err) << "\", file \"" << shown(r.file) << "\"";
}

// The pointers lead into the strings of words itself, so changing words afterwards may leave them
// dangling. The closing null is the end mark an argv must have.
std::vector<char*> argvOf(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  return argv;
}

void captureChannels() {
  tavlorn::initChannels();
  // One string serves all three, so endCapture finds a stray write on any of them with a single
  // comparison.
  tavlorn::out.sink = tavlorn::err.sink = tavlorn::log.sink = captureStray;
  runOut =
      captureChannel(captureOut, runOutBuffer, sizeof runOutBuffer, nullptr);
  runErr = captureChannel(captureErr, nullptr, 0, &runOut);
  runLog =
      captureChannel(captureErr, runLogBuffer, sizeof runLogBuffer, &runOut);
  capturedOut.clear();
  capturedErr.clear();
  stray.clear();
}

RunOutcome endCapture(int exit) {
  RunOutcome outcome;
  outcome.exit = exit;
  // The flushes come before the strings are read: without them the tail of a run's output, or a
  // stray write still in a buffer, would be missed. runErr has no buffer to empty.
  tavlorn::flushChannel(runOut);
  tavlorn::flushChannel(runLog);
  tavlorn::flushChannel(tavlorn::out);
  tavlorn::flushChannel(tavlorn::log);
  EXPECT_EQ(stray, "") << "a run wrote to the process's own channels";
  outcome.out = capturedOut;
  outcome.err = capturedErr;
  // Trouble is always said: a run never ends in it silently.
  if (outcome.exit == 2) {
    EXPECT_NE(outcome.err, "") << "exit 2, no message";
  }
  return outcome;
}

}  // namespace tavlorn_test
