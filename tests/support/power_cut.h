// A power cut, simulated: what a disk would hold if the power went at any
// point of a run, from the log the power-cut shim (shims/power_cut_shim.cpp)
// writes of every call that changes a folder's files or names. What was
// flushed to the disk stays: a file's bytes after its flush, the folder's
// names after the folder's. What was not may be lost or kept; a test tries
// the four ends of that (bytes and names each kept or lost), with the same
// files (inodes) put back in place, so that a journal still knows its FILE.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tavlorn_test {

// A folder's names, each with its file's inode, and each file's bytes.
struct DiskState {
  std::map<std::string, unsigned long> names;
  std::map<unsigned long, std::string> bytes;
};

// What the folder holds now.
DiskState readFolder(const std::string& folder);

// One line of the shim's log.
struct CutCall {
  char kind = 0;     // C W T F D R L U
  std::string a, b;  // the names
  unsigned long inode = 0;
  long long offset = 0;  // W: where; T: the size
  std::string bytes;     // W: what
};

// The log's calls, in order: the Nth is the one TAVLORN_CUT_AT=N cuts.
std::vector<CutCall> readCutLog(const std::string& log);

// The disk after the power went, once the calls were made on `before`.
DiskState afterPowerCut(const DiskState& before,
                        const std::vector<CutCall>& calls, bool keepBytes,
                        bool keepNames);

// Makes the folder hold `state`: each file, found where it is now in the
// folder or in the stash the shim kept it in, gets its names and bytes.
// False when a file it needs is in neither, or cannot be written.
bool putOnDisk(const std::string& folder, const std::string& stash,
               const DiskState& state);

}  // namespace tavlorn_test
