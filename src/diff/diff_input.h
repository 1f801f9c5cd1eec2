// Opens OLD or NEW of tavlorn-diff so that it can be read at any offset: a
// regular file as it is; anything else that reads (a pipe, a device such as
// /dev/null, standard input for "-", a file that says it is empty, as those
// of /proc do) is first copied whole into a scratch file. What fails comes
// back as a status that names the file and the system's cause:
//
//   NAME: CAUSE                               the file cannot be read
//   NAME: is a folder                         the same, with no cause known
//   NAME: no scratch file in FOLDER: CAUSE    the copy cannot be made
//   NAME: copying it to FOLDER: CAUSE         or written whole
#pragma once

#include <cstddef>

#include "diff/diff_scan.h"
#include "io/status.h"

namespace tavlorn {

// Opens path into file, copying through `room` bytes at buffer where it
// must be copied; not ok when it cannot be read.
Status openDiffInput(DiffFile& file, const char* path, unsigned char* buffer,
                     std::size_t room);

// Closes the file (or its scratch copy) if it is open.
void closeDiffInput(DiffFile& file);

}  // namespace tavlorn
