#include "patch/staged_name.h"

#include <cstdint>
#include <cstdio>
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

// FNV-1a: enough to tell apart names that a cut makes the same.
unsigned nameHash(const char* name, std::size_t n) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) {
    hash ^= static_cast<unsigned char>(name[i]);
    hash *= 16777619u;
  }
  return hash;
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
  if (keep + suffix.size() <= maxNameBytes)
    return std::string(file, length) + suffix;
  // Cut, with a hash of the whole name, so that two long names that share
  // their start still get names of their own.
  char mark[10];
  std::snprintf(mark, sizeof mark, "~%08x", nameHash(file + base, keep));
  keep = maxNameBytes - suffix.size() - (sizeof mark - 1);
  // Not inside a UTF-8 sequence: its continuation bytes are 10xxxxxx.
  while (keep > 0 &&
         (static_cast<unsigned char>(file[base + keep]) & 0xC0) == 0x80)
    --keep;
  return std::string(file, base + keep) + mark + suffix;
}

}  // namespace tavlorn
