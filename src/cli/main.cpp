// tavlorn: shows a byte range of a file as a hexadecimal dump.
#include "cli/run.h"
#include "io/channels.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  tavlorn::platform::prepareProcess();
  tavlorn::initChannels();
  tavlorn::run(argc, argv);
}
