/*
 * Asks Linux's /proc which path a descriptor is open on and compares its last part.
 */
#include "support/shims/shim_file_name.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

bool descriptorNames(int fd, const char* name) {
  char link[64];
  char target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  // readlink writes no terminator, hence the byte held back.
  target[n] = '\0';
  const char* base = std::strrchr(target, '/');
  return base && std::strcmp(base + 1, name) == 0;
}
