/*
 * Writes the start-up texts, and scans the leading arguments for the switch that turns the banner
 * off.
 */
#include "tavlorn/banner.h"

#include <cstring>

#include "io/channels.h"
#include "tavlorn/product_texts.h"

namespace tavlorn {

bool hasNoLogoOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Also ends the scan at an empty argument, before arg + 1 is read; in `file -nl` the switch is
    // not seen.
    if (arg[0] != '-' && arg[0] != '/') return false;
    if (std::strcmp(arg + 1, "nl") == 0) return true;
  }
  return false;
}

void printBanner(Channel& to) {
  writeText(to, productName);
  writeText(to, " Version ");
  writeVersionNumber(to);
  writeChar(to, '\n');
  writeText(to, legalNotice);
  writeText(to, "\n\n");
  flushChannel(to);
}

void printShortUsage(Channel& to) {
  writeText(to, usageLine);
  writeText(to, "\nType ");
  writeText(to, commandName);
  writeText(to, " /? for more information\n");
  flushChannel(to);
}

}  // namespace tavlorn
