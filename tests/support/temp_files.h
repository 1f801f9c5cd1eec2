// Scratch folders and whole-file reads and writes for the tests; portable,
// so the unit tests run on every platform the program is built for.
#pragma once

#include <string>

namespace tavlorn_test {

// A fresh folder under the system's temporary folder, removed with its files
// by removeTree.
std::string makeTempDir();
void removeTree(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

}  // namespace tavlorn_test
