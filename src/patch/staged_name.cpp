#include "patch/staged_name.h"

#include <cstring>

namespace tavlorn {

namespace {

bool isSeparator(char c) {
#if defined(_WIN32)
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

}  // namespace

std::string stagedName(const char* file, unsigned attempt) {
  return siblingName(file, ".tavlorn-patch-" + std::to_string(attempt));
}

std::string siblingName(const char* file, const std::string& suffix) {
  std::size_t length = std::strlen(file);
  std::size_t base = length;
  while (base > 0 && !isSeparator(file[base - 1])) --base;
  std::size_t keep = length - base;
  if (keep + suffix.size() > maxNameBytes) {
    keep = maxNameBytes - suffix.size();
    // Not inside a UTF-8 sequence: its continuation bytes are 10xxxxxx.
    while (keep > 0 &&
           (static_cast<unsigned char>(file[base + keep]) & 0xC0) == 0x80)
      --keep;
  }
  return std::string(file, base + keep) + suffix;
}

}  // namespace tavlorn
