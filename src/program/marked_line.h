// A dump line on a terminal with some of its bytes marked: the pairs and
// the characters of the marked bytes between escape sequences that turn a
// colour on and off, the rest as it is.
#pragma once

#include <cstddef>

#include "io/channels.h"

namespace tavlorn {

struct MarkedColumns {
  std::size_t pairsAt;  // byte i's pair starts at pairsAt + 3i
  std::size_t charsAt;  // and its character at charsAt + i
  bool withChars;       // the line has its character column
  const char* on;       // the escape that starts a mark
  const char* off;      // and the one that ends it
};

// Writes text (length characters) with byte i marked where marks[i].
void writeMarkedLine(Channel& channel, const char* text, std::size_t length,
                     const MarkedColumns& columns, const bool* marks,
                     std::size_t n);

}  // namespace tavlorn
