/*
 * Appends each write on a test's channel to one shared string and reports success; making a new
 * capturing channel empties that string for earlier ones too.
 */
#include "support/captured_channel.h"

namespace tavlorn_test {

std::string captured;

tavlorn::platform::WriteStatus captureWrite(tavlorn::platform::Handle,
                                            const char* data, std::size_t n) {
  captured.append(data, n);
  return tavlorn::platform::WriteStatus::ok;
}

tavlorn::Channel capturingChannel() {
  tavlorn::Channel to{};
  to.sink = captureWrite;
  to.status = tavlorn::platform::WriteStatus::ok;
  captured.clear();
  return to;
}

}  // namespace tavlorn_test
