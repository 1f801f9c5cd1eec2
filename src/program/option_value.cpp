/*
 * Turns option text into typed values, returning null for success or a fixed message for refusal;
 * the width reader goes through the number reader, the other two through the word readers.
 */
#include "program/option_value.h"

#include <cstring>

#include "dump/decimal.h"
#include "dump/settings.h"
#include "program/color.h"

namespace tavlorn {

const char* readNumberValue(const char* text, std::uint64_t least,
                            std::uint64_t most, const char* problem,
                            std::uint64_t& value) {
  std::uint64_t v;
  // The number lands in v first, so a refused text leaves the caller's value alone; with least 1,
  // a text of 0 is read and then refused here.
  if (!readDecimal(text, std::strlen(text), most, v) || v < least)
    return problem;
  value = v;
  return nullptr;
}

const char* readWidthValue(const char* text, std::uint32_t& width) {
  std::uint64_t value = 0;
  const char* problem = readNumberValue(
      text, 1, maxLineWidth, "the width is a number from 1 to 100", value);
  if (!problem) width = static_cast<std::uint32_t>(value);
  return problem;
}

const char* readProgressValue(const char* text, When& when) {
  return readWhen(text, when) ? nullptr
                              : "--progress takes auto, always or never";
}

const char* readColorValue(const char* text, When& when) {
  return readColorWhen(text, when) ? nullptr
                                   : "--color takes auto, always or never";
}

}  // namespace tavlorn
