/*
 * Maps an option's word to a When by exact, case-sensitive comparison; any other word leaves
 * `when` as it was.
 */
#include "program/when_word.h"

#include <cstring>

namespace tavlorn {

bool readWhen(const char* word, When& when) {
  if (std::strcmp(word, "auto") == 0) {
    when = When::automatic;
  } else if (std::strcmp(word, "always") == 0) {
    when = When::always;
  } else if (std::strcmp(word, "never") == 0) {
    when = When::never;
  } else {
    return false;
  }
  return true;
}

}  // namespace tavlorn
