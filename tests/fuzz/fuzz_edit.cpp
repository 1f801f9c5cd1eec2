// tavlorn-edit's content through an edit script: the input is FILE (its
// length in the first byte, times 8) and then the edits, four bytes each
// (kind, place, length, the bytes' count) and the bytes. Kinds: replace,
// overwrite, insert, erase, copy and paste, undo, redo, save. After each
// the content must be the model's (a string and the stack of its states),
// after each save FILE too; at the end the session's diff, applied by
// tavlorn-patch's run to FILE as opened, must give the content.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "edit/edit_buffer.h"
#include "edit/edit_save.h"
#include "io/channels.h"
#include "patch/patch_options.h"
#include "patch/patch_run.h"

using namespace tavlorn;

namespace {

// The process id keeps fuzzers running side by side off each other's files.
std::string pathOf(const char* what) {
  return std::string("/tmp/fuzz_edit_") + std::to_string(getpid()) + "_" + what;
}

void put(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string take(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) std::abort();
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0)
    bytes.append(block, n);
  std::fclose(f);
  return bytes;
}

std::string contentOf(EditBuffer& buffer) {
  std::string s(contentSize(buffer), '\0');
  if (readContent(buffer, 0, reinterpret_cast<unsigned char*>(&s[0]), s.size(),
                  nullptr) != s.size())
    std::abort();
  return s;
}

platform::WriteStatus drop(platform::Handle, const char*, std::size_t) {
  return platform::WriteStatus::ok;
}

// Runs its argument in every build, unlike assert, which matters because the edits themselves are
// made inside the calls to it.
void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static EditBuffer buffer;
  static SaveSpace space;
  static PatchRun run;
  if (size < 1) return 0;
  std::snprintf(space.patchPath, sizeof space.patchPath, "%s",
                TAVLORN_PATCH_TOOL_PATH);
  // A first byte of 3 asks for 24 bytes of FILE; a shorter input gives what it has, and the script
  // is then empty.
  std::size_t fileSize = std::size_t{data[0]} * 8;
  if (fileSize > size - 1) fileSize = size - 1;
  std::string original(reinterpret_cast<const char*>(data + 1), fileSize);
  const std::uint8_t* script = data + 1 + fileSize;
  std::size_t left = size - 1 - fileSize;
  std::string file = pathOf("file"), copy = pathOf("copy"),
              diff = pathOf("diff");
  put(file, original);
  std::remove(diff.c_str());
  check(ok(openBuffer(buffer, file.c_str())));
  // The model: states[current] is the content now, lower entries are what undo returns to and
  // higher ones what redo does.
  std::vector<std::string> states = {original};
  std::size_t current = 0;
  while (left >= 4) {
    unsigned kind = script[0] % 8;
    std::string m = states[current];
    // Scales the byte to 0 through m.size(), the end included: with 3 bytes, 128 gives 2 and 255
    // gives 3. This keeps the subtraction below from wrapping.
    std::size_t at = m.empty() ? 0 : script[1] * (m.size() + 1) / 256;
    std::size_t length = script[2] % 64;
    if (length > m.size() - at) length = m.size() - at;
    std::size_t n = script[3] % 32;
    script += 4;
    left -= 4;
    if (n > left) n = left;
    std::string bytes(reinterpret_cast<const char*>(script), n);
    script += n;
    left -= n;
    const unsigned char* b =
        reinterpret_cast<const unsigned char*>(bytes.data());
    std::uint64_t cursor;
    // Whether the edit adds a state to undo. Edits that touch no bytes add none, while replacing
    // bytes by equal ones still does.
    bool changed = true;
    switch (kind) {
      case 0:
        check(replaceBytes(buffer, at, length, b, n, EditJoin::alone));
        m.replace(at, length, bytes);
        changed = length > 0 || n > 0;
        break;
      case 1:
        check(overwriteBytes(buffer, at, b, n, EditJoin::alone));
        // An overwrite may run past the end and lengthen the content: xyz at 2 over abcd gives
        // abxyz.
        m.replace(at, n < m.size() - at ? n : m.size() - at, bytes);
        changed = n > 0;
        break;
      case 2:
        check(insertBytes(buffer, at, b, n, EditJoin::alone));
        m.insert(at, bytes);
        changed = n > 0;
        break;
      case 3:
        check(eraseBytes(buffer, at, length));
        m.erase(at, length);
        changed = length > 0;
        break;
      case 4: {
        // The bytes' count doubles as the place to paste; the bytes themselves are skipped. The
        // clip is taken from m before the insert shifts it.
        check(copyRange(buffer, at, length));
        std::string clip = m.substr(at, length);
        std::size_t to = n % (m.size() + 1);
        check(pastePieces(buffer, to, 0));
        m.insert(to, clip);
        changed = length > 0;
        break;
      }
      case 5:
        check(undoStep(buffer, cursor) == (current > 0));
        if (current > 0) --current;
        changed = false;
        break;
      case 6:
        check(redoStep(buffer, cursor) == (current + 1 < states.size()));
        if (current + 1 < states.size()) ++current;
        changed = false;
        break;
      default:
        // A save adds no state and drops none, so undo must still reach back past it.
        check(ok(saveEdits(buffer, space)));
        check(take(file) == states[current]);
        check(!isModified(buffer));
        changed = false;
        break;
    }
    if (changed) {
      // A new edit cuts off what could be redone: with states A, B, C and current 0, edit D leaves
      // A, D and current 1.
      states.resize(current + 1);
      states.push_back(m);
      ++current;
    }
    check(contentOf(buffer) == states[current]);
  }
  // The diff must lead from the content as opened, whatever was saved since, so it is applied to a
  // copy of original and not to FILE.
  check(ok(writeEditsAsDiff(buffer, space, diff.c_str())));
  put(copy, original);
  PatchOptions options;
  options.file = copy.c_str();
  options.dump = diff.c_str();
  options.progress = ProgressWhen::never;
  Channel quiet{};
  quiet.handle = platform::noHandle;
  quiet.sink = drop;
  quiet.status = platform::WriteStatus::ok;
  Channel quietToo = quiet;
  check(runPatch(options, run, quiet, quietToo) == PatchExit::done);
  check(take(copy) == states[current]);
  // buffer is static and opened again by the next input, so it is closed here, after its last use.
  closeBuffer(buffer);
  std::remove(file.c_str());
  std::remove(copy.c_str());
  std::remove(diff.c_str());
  return 0;
}
