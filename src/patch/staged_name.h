// The names of the files tavlorn-patch keeps beside FILE, in the same
// folder: "NAME.tavlorn-patch-N", a new FILE until it is complete (the first
// N from 0 whose name is free), and "NAME.tavlorn-journal", the journal of
// an in-place patch. A long NAME is cut so that the whole name stays within
// the name limit of file systems (255 bytes), at a character boundary, and
// given "~" and a hash of the whole name, so that these names exist for any
// FILE that can and two FILEs never share one.
#pragma once

#include <string>

namespace tavlorn {

constexpr unsigned maxNameBytes = 255;

// FILE's folder and name, with the name cut so that name + suffix fits.
std::string siblingName(const char* file, const std::string& suffix);

std::string stagedName(const char* file, unsigned attempt);

}  // namespace tavlorn
