// File names as the companions write them into their lines (tavlorn-diff's
// header, tavlorn-find's comments), so that no name can break a line or be
// taken for two: an empty name, or one with a control byte, a backslash, a
// double quote or a blank, goes in double quotes, with \n \r \t \\ \" and
// \xHH for what cannot stand as it is. Any other name, UTF-8 included, is
// written as it is.
#pragma once

#include "io/channels.h"

namespace tavlorn {

// True when the name needs the quotes.
bool nameNeedsQuotes(const char* name);

void writeFileName(Channel& channel, const char* name);

}  // namespace tavlorn
