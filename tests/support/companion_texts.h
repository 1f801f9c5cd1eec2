// What the companions answer to command lines, as the tests of their
// argument lists expect it, in process and end to end alike.
#pragma once

#include <string>
#include <vector>

namespace tavlorn_test {

// One argument list and what its run gives.
struct ArgumentList {
  const char* name;
  std::vector<std::string> args;
  int code;
  std::string out, err;
  // err ends with the system's text for a cause, which Windows words in its
  // own way: there only the start up to it is compared.
  bool systemCause = false;
};

// "PROG (PRODUCT) VERSION", the version line of `program`.
std::string versionLine(const std::string& program);

// A usage error of `program`: its problem and the line that points to
// --help.
std::string usageError(const std::string& program, const std::string& problem);
std::string patchUsage(const std::string& problem);
std::string diffUsage(const std::string& problem);
std::string findUsage(const std::string& problem);

// What tavlorn-diff shows for OLD holding "A" and new.bin "B", at `width`
// bytes a line, plain or coloured.
std::string diffOfAB(const std::string& oldName, int width,
                     bool coloured = false);

}  // namespace tavlorn_test
