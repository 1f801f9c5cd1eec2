/*
 * Wraps std::filesystem and C stdio for tests: setup that cannot go on aborts the process, while
 * cleanup and queries ignore their errors.
 */
#include "support/temp_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace tavlorn_test {

namespace fs = std::filesystem;

std::string makeTempDir() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) base = ".";
  std::random_device seed;
  std::mt19937_64 pick(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path dir =
        base / ("tavlorn-test-" + std::to_string(pick() % 1000000000));
    // False when the name is already taken, so another run's folder is not shared; the next
    // attempt draws a new number.
    if (fs::create_directory(dir, error)) return dir.generic_string();
  }
  std::abort();
}

void removeTree(const std::string& path) {
  std::error_code error;
  fs::remove_all(path, error);
}

void writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string readFile(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened reads as empty; fileExists tells the two apart.
  if (!f) return bytes;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.append(buffer, got);
  std::fclose(f);
  return bytes;
}

bool fileExists(const std::string& path) {
  std::error_code error;
  // Looks at the link itself, so a dangling symbolic link still exists.
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace tavlorn_test
