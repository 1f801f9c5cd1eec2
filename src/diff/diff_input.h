// Opens OLD or NEW of tavlorn-diff so that it can be read at any offset: a
// regular file as it is; anything else that reads (a pipe, a device such as
// /dev/null, standard input for "-", a file that says it is empty, as those
// of /proc do) is first copied whole into a scratch file. What fails is said
// on the channel given, with the file's name and the system's text for the
// cause:
//
//   PROG: NAME: CAUSE                               the file cannot be read
//   PROG: NAME: no scratch file in FOLDER: CAUSE    the copy cannot be made
//   PROG: NAME: copying it to FOLDER failed: CAUSE  or written whole
#pragma once

#include <cstddef>

#include "diff/diff_scan.h"
#include "io/channels.h"

namespace tavlorn {

// Opens path into file, copying through `room` bytes at buffer where it
// must be copied; false, after the message, when it cannot be read.
bool openDiffInput(DiffFile& file, const char* path, unsigned char* buffer,
                   std::size_t room, Channel& to);

// Closes the file (or its scratch copy) if it is open.
void closeDiffInput(DiffFile& file);

// Says why reading the files failed, after scan.failed was set.
void reportReadFailure(const DiffScan& scan, Channel& to);

}  // namespace tavlorn
