/*
 * Builds the exact texts that tests compare with a companion's output, so a change in the
 * programs' wording, spacing or colours has to be made here too. The three usage helpers only fill
 * in the program's name.
 */
#include "support/companion_texts.h"

#include "version.h"

namespace tavlorn_test {

std::string versionLine(const std::string& program) {
  return program + " (" TAVLORN_PRODUCT_NAME ") " TAVLORN_VERSION_TEXT "\n";
}

std::string usageError(const std::string& program, const std::string& problem) {
  return program + ": " + problem + "\nTry '" + program +
         " --help' for more information.\n";
}

std::string patchUsage(const std::string& problem) {
  return usageError("tavlorn-patch", problem);
}

std::string diffUsage(const std::string& problem) {
  return usageError("tavlorn-diff", problem);
}

std::string findUsage(const std::string& problem) {
  return usageError("tavlorn-find", problem);
}

std::string diffOfAB(const std::string& oldName, int width, bool coloured) {
  // Each byte missing from the line leaves three columns blank, and one more space comes before
  // the text: width 16 gives 3 * 15 + 1 = 46 spaces, width 1 gives one. width must be at least 1,
  // or the count goes negative.
  const std::string pad(3 * (width - 1) + 1, ' ');
  const std::string summary = "# 1 line changed: 1 byte replaced\n";
  if (!coloured)
    return "# tavlorn-diff " + oldName + " new.bin\n" + "-00000000h: 41" + pad +
           "A\n" + "+00000000h: 42" + pad + "B\n" + summary;
  // Red marks the old line and green the new; 7 and 27 switch reverse video on and off around the
  // changed byte alone, so the padding keeps only the line's colour.
  return "# tavlorn-diff " + oldName + " new.bin\n" +
         "\x1b[31m-00000000h: \x1b[7m41\x1b[27m" + pad +
         "\x1b[7mA\x1b[27m\x1b[0m\n" + "\x1b[32m+00000000h: \x1b[7m42\x1b[27m" +
         pad + "\x1b[7mB\x1b[27m\x1b[0m\n" + summary;
}

}  // namespace tavlorn_test
