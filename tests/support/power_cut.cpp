/*
 * Works out what a power cut would leave of a folder and puts that on the disk. readFolder takes
 * the state before a run, readCutLog parses the calls the run made, afterPowerCut replays them on
 * a latest and a flushed copy, and putOnDisk rebuilds the folder from the result. Inode numbers
 * tie these steps together, so a file has to stay the same file throughout, never a fresh copy.
 */
#include "support/power_cut.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/temp_files.h"

namespace tavlorn_test {

namespace {

unsigned long inodeAt(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? static_cast<unsigned long>(st.st_ino)
                                       : 0;
}

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// Two digits make one byte, so "4142" gives "AB"; a single digit left at the end is ignored.
std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Opens without O_CREAT or O_TRUNC, so the existing inode is overwritten. The ftruncate at the end
// cuts off what a longer old content would leave behind. A write that stops early makes the result
// false.
bool writeInPlace(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                       static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bool whole = done == bytes.size() &&
               ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  return close(fd) == 0 && whole;
}

}  // namespace

DiskState readFolder(const std::string& folder) {
  DiskState state;
  for (const std::string& name : entries(folder)) {
    unsigned long inode = inodeAt(folder + "/" + name);
    state.names[name] = inode;
    // Two names of one inode fill the same entry, so hard links stay one file in the state.
    state.bytes[inode] = readFile(folder + "/" + name);
  }
  return state;
}

std::vector<CutCall> readCutLog(const std::string& log) {
  std::vector<CutCall> calls;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream words(line);
    CutCall c;
    words >> c.kind;
    switch (c.kind) {
      case 'C':
      case 'U':
        words >> c.a >> c.inode;
        break;
      case 'R':
      case 'L':
        words >> c.a >> c.b >> c.inode;
        break;
      case 'W': {
        std::string hex;
        words >> c.inode >> c.offset >> hex;
        c.bytes = fromHex(hex);
        break;
      }
      case 'T':
        words >> c.inode >> c.offset;
        break;
      case 'F':
        words >> c.inode;
        break;
      default:
        break;
    }
    // A D call has no fields to read and takes the default branch, yet it is still added: dropping
    // it would shift the number of each call after it.
    calls.push_back(c);
  }
  return calls;
}

DiskState afterPowerCut(const DiskState& before,
                        const std::vector<CutCall>& calls, bool keepBytes,
                        bool keepNames) {
  std::map<unsigned long, std::string> now = before.bytes,
                                       flushed = before.bytes;
  std::map<std::string, unsigned long> names = before.names,
                                       namesFlushed = before.names;
  for (const CutCall& c : calls) {
    switch (c.kind) {
      case 'C':
        names[c.a] = c.inode;
        // The flushed copy starts empty too, so a new file whose name survives but whose bytes
        // were never flushed comes back with size zero.
        now[c.inode] = flushed[c.inode] = "";
        break;
      case 'W': {
        std::string& bytes = now[c.inode];
        std::size_t end = static_cast<std::size_t>(c.offset) + c.bytes.size();
        // A write past the end fills the gap with zeros, as a file does: two bytes at offset 4 of
        // a one-byte file make it 6 long, with bytes 1 to 3 zero.
        if (bytes.size() < end) bytes.resize(end, '\0');
        bytes.replace(static_cast<std::size_t>(c.offset), c.bytes.size(),
                      c.bytes);
        break;
      }
      case 'T':
        now[c.inode].resize(static_cast<std::size_t>(c.offset), '\0');
        break;
      case 'F':
        flushed[c.inode] = now[c.inode];
        break;
      case 'D':
        namesFlushed = names;
        break;
      case 'R':
        // A file that was at the new name loses that name only. Its bytes stay in the maps,
        // because namesFlushed may still lead to it.
        names[c.b] = names[c.a];
        names.erase(c.a);
        break;
      case 'L':
        names[c.b] = c.inode;
        break;
      case 'U':
        names.erase(c.a);
        break;
    }
  }
  DiskState after;
  // Names and bytes are chosen apart, so a kept rename can lead to a file whose last writes are
  // lost. Only inodes that still have a name get an entry.
  after.names = keepNames ? names : namesFlushed;
  for (const auto& name : after.names)
    after.bytes[name.second] =
        keepBytes ? now[name.second] : flushed[name.second];
  return after;
}

bool putOnDisk(const std::string& folder, const std::string& stash,
               const DiskState& state) {
  // Every file the state needs, held under its inode, before the names go;
  // a second name of one file adds nothing.
  const std::string hold = folder + ".hold";
  mkdir(hold.c_str(), 0700);
  // The extra hard link keeps an inode alive once its names in the folder are removed below.
  // Without it the file would be freed, and a new one would have another inode.
  for (const std::string& place : {folder, stash})
    for (const std::string& name : entries(place)) {
      unsigned long inode = inodeAt(place + "/" + name);
      const std::string held = hold + "/" + std::to_string(inode);
      if (state.bytes.count(inode) && !fileExists(held) &&
          link((place + "/" + name).c_str(), held.c_str()) != 0)
        return false;
    }
  for (const std::string& name : entries(folder))
    unlink((folder + "/" + name).c_str());
  bool whole = true;
  for (const auto& name : state.names) {
    const std::string held = hold + "/" + std::to_string(name.second);
    const std::string path = folder + "/" + name.first;
    // whole comes last in the chain, so the remaining files are still put back after one fails,
    // and an earlier failure is not forgotten. A file found in neither place has no held link, so
    // link fails here.
    whole = link(held.c_str(), path.c_str()) == 0 &&
            writeInPlace(path, state.bytes.at(name.second)) && whole;
  }
  removeTree(hold);
  // The stash is left empty for the next run; the files now live on through their names in the
  // folder.
  removeTree(stash);
  mkdir(stash.c_str(), 0700);
  return whole;
}

}  // namespace tavlorn_test
