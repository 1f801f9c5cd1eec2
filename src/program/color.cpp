#include "program/color.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace tavlorn {

bool readColorWhen(const char* value, ColorWhen& when) {
  if (!value || std::strcmp(value, "always") == 0) {
    when = ColorWhen::always;
  } else if (std::strcmp(value, "never") == 0) {
    when = ColorWhen::never;
  } else if (std::strcmp(value, "auto") == 0) {
    when = ColorWhen::automatic;
  } else {
    return false;
  }
  return true;
}

bool wantColor(ColorWhen when) {
  platform::Handle screen = platform::standardOutput();
  if (when == ColorWhen::never) return false;
  if (when == ColorWhen::always) {
    if (platform::isTerminal(screen)) platform::enableColor(screen);
    return true;
  }
  const char* noColor = std::getenv("NO_COLOR");
  if (noColor && *noColor) return false;
  return platform::isTerminal(screen) && platform::enableColor(screen);
}

}  // namespace tavlorn
