/*
 * Produces digits from the last to the first, then copies them out reversed.
 */
#include "io/number_text.h"

namespace tavlorn {

char* numberText(char* text, std::uint64_t value, bool hex) {
  char digits[numberTextSize];
  unsigned n = 0;
  unsigned base = hex ? 16 : 10;
  // Runs at least once, so that 0 still gets a digit.
  do {
    digits[n++] = "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0);
  char* p = text;
  if (hex) {
    *p++ = '0';
    *p++ = 'x';
  }
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
  return text;
}

}  // namespace tavlorn
