// A channel whose writes a test reads back: everything written to it, in
// one string. One capture at a time, as the sink has nowhere else to keep
// it.
#pragma once

#include <string>

#include "io/channels.h"
#include "platform/platform.h"

namespace tavlorn_test {

// What the capture's channels took since the last clear.
extern std::string captured;

// The sink itself, for a channel a test sets up its own way.
tavlorn::platform::WriteStatus captureWrite(tavlorn::platform::Handle,
                                            const char* data, std::size_t n);

// An unbuffered channel into the capture, which it clears.
tavlorn::Channel capturingChannel();

}  // namespace tavlorn_test
