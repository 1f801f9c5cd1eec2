// Texts and values that identify the product. Each is defined once here and
// shared by the banner, the usage hint, the help and the version screen.
#pragma once

#include "version.h"

namespace tavlorn {

struct Channel;

extern const char productName[];   // "Tavlorn", as shown in texts
extern const char commandName[];   // "tavlorn", the command to type
extern const char usageLine[];     // first line of the usage hint and help
extern const char legalNotice[];   // second line of the banner
extern const char buildDate[];     // release date of this version
extern const char platformWord[];  // the platform this build is for
extern const char websiteAddress[];
extern const char documentationAddress[];
extern const char contactAddress[];

constexpr unsigned versionMajor = TAVLORN_VERSION_MAJOR;
constexpr unsigned versionMinor = TAVLORN_VERSION_MINOR;
constexpr unsigned versionPatch = TAVLORN_VERSION_PATCH;

// Writes the version number as it is shown everywhere: major, minor and
// patch level with dots between.
void writeVersionNumber(Channel& channel);

}  // namespace tavlorn
