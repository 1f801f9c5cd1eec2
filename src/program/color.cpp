/*
 * Turns the value of --color into a setting, and the setting into a yes or no for standard output,
 * switching a terminal's colour on along the way.
 */
#include "program/color.h"

#include <cstdlib>

#include "platform/platform.h"

namespace tavlorn {

bool readColorWhen(const char* value, ColorWhen& when) {
  if (!value) {
    when = ColorWhen::always;
    return true;
  }
  return readWhen(value, when);
}

bool wantColor(ColorWhen when) {
  platform::Handle screen = platform::standardOutput();
  if (when == ColorWhen::never) return false;
  if (when == ColorWhen::always) {
    // The answer stays true whatever enableColor returns, so forced colour also reaches pipes and
    // files.
    if (platform::isTerminal(screen)) platform::enableColor(screen);
    return true;
  }
  const char* noColor = std::getenv("NO_COLOR");
  if (noColor && *noColor) return false;
  return platform::isTerminal(screen) && platform::enableColor(screen);
}

}  // namespace tavlorn
