#include "tavlorn/banner.h"

#include <cstring>

#include "io/channels.h"
#include "tavlorn/product_texts.h"

namespace tavlorn {

bool hasNoLogoOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-' && arg[0] != '/') return false;
    if (std::strcmp(arg + 1, "nl") == 0) return true;
  }
  return false;
}

void printBanner() {
  writeText(log, productName);
  writeText(log, " Version ");
  writeVersionNumber(log);
  writeChar(log, '\n');
  writeText(log, legalNotice);
  writeText(log, "\n\n");
  flushChannel(log);
}

void printShortUsage() {
  writeText(out, usageLine);
  writeText(out, "\nType ");
  writeText(out, commandName);
  writeText(out, " /? for more information\n");
  flushChannel(out);
}

}  // namespace tavlorn
