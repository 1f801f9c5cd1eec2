#include "tavlorn/product_texts.h"

#include "io/channels.h"
#include "version.h"

namespace tavlorn {

const char productName[] = TAVLORN_PRODUCT_NAME;
const char commandName[] = "tavlorn";
const char usageLine[] = "Usage: tavlorn [options] file";
const char legalNotice[] =
    "Copyright (c) 2026 The Tavlorn developers. MIT License.";

// The date this version was released, not the compile date: the version
// screen names it for this version, and a fixed text keeps builds
// reproducible.
const char buildDate[] = "Feb 13 2003";

#if defined(_WIN32)
const char platformWord[] = "Win32";
#elif defined(__APPLE__)
const char platformWord[] = "macOS";
#elif defined(__linux__)
const char platformWord[] = "Linux";
#else
const char platformWord[] = "POSIX";
#endif

const char websiteAddress[] = "https://tavlorn.example.org/";
const char documentationAddress[] =
    "https://tavlorn.example.org/docs/" TAVLORN_VERSION_TEXT "/";
const char contactAddress[] = "tavlorn@example.org";

void writeVersionNumber(Channel& channel) {
  writeDecimal(channel, versionMajor);
  writeChar(channel, '.');
  writeDecimal(channel, versionMinor);
  writeChar(channel, '.');
  writeDecimal(channel, versionPatch);
}

}  // namespace tavlorn
