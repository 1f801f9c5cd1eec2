// tavlorn: shows a byte range of a file as a hexadecimal dump.
#include "cli/channels.h"
#include "cli/platform.h"
#include "cli/run_sequence.h"

int main(int argc, char** argv) {
  tavlorn::platform::prepareProcess();
  tavlorn::initChannels();
  tavlorn::runTavlorn(argc, argv);
}
