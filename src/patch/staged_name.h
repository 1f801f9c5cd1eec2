// The name a new FILE is built under until it is complete: beside FILE, in
// the same folder, "NAME.tavlorn-patch-N" for the first N from 0 whose name
// is free. A long NAME is cut so that the whole name stays within the name
// limit of file systems (255 bytes), at a character boundary, so that the
// staged name of any FILE that can exist can exist too.
#pragma once

#include <string>

namespace tavlorn {

constexpr unsigned maxNameBytes = 255;

std::string stagedName(const char* file, unsigned attempt);

}  // namespace tavlorn
