// tavlorn: shows a byte range of a file as a hexadecimal dump.
#include "io/channels.h"
#include "platform/platform.h"
#include "tavlorn/run.h"
#include "tavlorn/run_end.h"

int main(int argc, char** argv) {
  tavlorn::platform::prepareProcess();
  tavlorn::initChannels();
  // Large: in static storage, owned here.
  static tavlorn::TavlornRun state;
  state.output = &tavlorn::out;
  state.messages = &tavlorn::err;
  state.banner = &tavlorn::log;
  tavlorn::endRun(state, tavlorn::run(state, argc, argv));
}
