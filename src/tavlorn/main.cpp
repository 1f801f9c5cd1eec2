// tavlorn: shows a byte range of a file as a hexadecimal dump.
#include "io/channels.h"
#include "platform/platform.h"
#include "tavlorn/run.h"
#include "tavlorn/run_end.h"

int main(int argc, char** argv) {
  tavlorn::platform::prepareProcess();
  tavlorn::initChannels();
  tavlorn::endRun(tavlorn::run(argc, argv));
}
