#include "edit/edit_save.h"

#include <cstdio>
#include <cstring>

#include "edit/edit_diff.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

// tavlorn-patch's exit codes.
constexpr int patchDone = 0;
constexpr int patchNotHeld = 1;

Channel channelOf(platform::Handle handle, char* buffer, std::size_t capacity) {
  Channel c{};
  c.handle = handle;
  c.sink = platform::writeAll;
  c.buffer = buffer;
  c.capacity = capacity;
  c.status = platform::WriteStatus::ok;
  return c;
}

// Makes the note one line for the status line: tavlorn-patch's name left
// out, its lines joined.
void tidyNote(char* note) {
  const char* prefix = "tavlorn-patch: ";
  std::size_t skip = std::strncmp(note, prefix, std::strlen(prefix)) == 0
                         ? std::strlen(prefix)
                         : 0;
  std::memmove(note, note + skip, std::strlen(note) + 1 - skip);
  std::size_t n = std::strlen(note);
  while (n > 0 && note[n - 1] == '\n') note[--n] = '\0';
  for (char* c = note; *c; ++c)
    if (*c == '\n') *c = ';';
}

// Runs tavlorn-patch with the words after its name, the diff (or nothing)
// on its standard input; what it said in the note. Its exit code, or -1
// with a status when it could not be run.
int runPatchProgram(SaveSpace& space, const char* const* words,
                    platform::Handle input, Status& trouble) {
  if (!space.patchPath[0]) {
    char folder[patchPathBytes - 16];
    if (!platform::programFolder(folder, sizeof folder)) {
      trouble = failure(Fault::cannotRead, nullptr,
                        "cannot find the folder of tavlorn-patch");
      return -1;
    }
    std::snprintf(space.patchPath, sizeof space.patchPath, "%s/tavlorn-patch",
                  folder);
  }
  char* args[8];
  std::size_t n = 0;
  args[n++] = const_cast<char*>("tavlorn-patch");
  for (; words[n - 1] && n < 7; ++n) args[n] = const_cast<char*>(words[n - 1]);
  args[n] = nullptr;
  int code = platform::runProgram(space.patchPath, args, input, space.note,
                                  sizeof space.note);
  if (code < 0)
    trouble = failure(Fault::cannotRead, space.patchPath, "cannot be run",
                      platform::lastError());
  tidyNote(space.note);
  return code;
}

// What tavlorn-patch said, as the fault's text.
Status patchFailure(SaveSpace& space, Fault fault) {
  return failure(fault, nullptr,
                 space.note[0] ? space.note : "tavlorn-patch failed");
}

// Writes the diff of the content against `base` into a scratch file only
// this process sees.
Status writeScratchDiff(EditBuffer& buffer, const PieceTable& base,
                        SaveSpace& space, EditDiffForm form,
                        platform::Handle& scratch) {
  if (!platform::createScratch(&scratch))
    return failure(Fault::cannotWrite, nullptr,
                   "cannot make a scratch file for the save",
                   platform::lastError());
  Channel to = channelOf(scratch, space.diffBuffer, sizeof space.diffBuffer);
  writeEditDiff(buffer, base, space.diff, form, buffer.file.name, to);
  flushChannel(to);
  if (!ok(buffer.file.status)) return buffer.file.status;
  if (writeFailed(to))
    return failure(Fault::cannotWrite, nullptr,
                   "cannot write the save's scratch file", to.error);
  return Status{};
}

// FILE is still the file the last open or save left: the same identity
// and size.
Status checkUnchanged(const EditBuffer& buffer, const char* name) {
  platform::Handle handle;
  if (!platform::openForReading(name, &handle))
    return failure(Fault::changed, name,
                   "cannot be opened any more: ", platform::lastError());
  platform::FileId id;
  std::uint64_t size = 0;
  bool same = platform::identityOf(handle, &id) && id == buffer.fileId &&
              platform::sizeOf(handle, &size) && size == buffer.atSave.size;
  platform::closeFile(handle);
  if (!same)
    return failure(Fault::changed, name,
                   "was changed by another program since it was read; "
                   "save it as another file");
  return Status{};
}

// The diff in the scratch file applied to `file` by tavlorn-patch.
Status applyScratch(SaveSpace& space, const char* file,
                    platform::Handle scratch) {
  const char* words[] = {file, "/dev/stdin", nullptr};
  Status trouble;
  int code = runPatchProgram(space, words, scratch, trouble);
  if (code < 0) return trouble;
  if (code == patchNotHeld)
    return failure(Fault::changed, file,
                   "was changed by another program since it was read; "
                   "save it as another file");
  if (code != patchDone) return patchFailure(space, Fault::cannotWrite);
  return Status{};
}

}  // namespace

Status recoverBeforeOpen(const char* name, SaveSpace& space, bool& recovered) {
  recovered = false;
  space.note[0] = '\0';
  if (!platform::pathExists(name)) return Status{};
  const char* words[] = {"--recover", "--", name, nullptr};
  Status trouble;
  int code = runPatchProgram(space, words, platform::noHandle, trouble);
  if (code < 0) return trouble;
  if (code != patchDone) return patchFailure(space, Fault::cannotRead);
  recovered = space.note[0] != '\0';
  return Status{};
}

Status saveEdits(EditBuffer& buffer, SaveSpace& space) {
  const char* name = buffer.file.name;
  space.note[0] = '\0';
  if (!findEditHunks(buffer, buffer.atSave, space.diff))
    return failure(Fault::noMemory, name, "out of memory");
  if (space.diff.hunks.count == 0) {
    buffer.saved = buffer.done;
    buffer.savedLost = false;
    return Status{};
  }
  Status step = checkUnchanged(buffer, name);
  if (!ok(step)) return step;
  // In place where every edit keeps the offsets and the size; else FILE is
  // built anew beside it and renamed, and the file this editor reads stays
  // as it was, open.
  EditDiffForm form = formOf(space.diff, buffer.atSave.size,
                             contentSize(buffer)) == EditDiffForm::inPlace
                          ? EditDiffForm::inPlace
                          : EditDiffForm::hunks;
  platform::FileId read;
  bool intoRead = form == EditDiffForm::inPlace &&
                  platform::identityOf(buffer.file.handle, &read) &&
                  read == buffer.fileId;
  if (intoRead) {
    // The bytes about to be written over in the file the pieces name are
    // kept first, for undo and the bases.
    GrowArray<FileRange> ranges;
    bool kept = reserveItems(ranges, space.diff.hunks.count);
    for (std::size_t k = 0; kept && k < space.diff.hunks.count; ++k) {
      FileRange r;
      r.start = space.diff.hunks.items[k].oldStart;
      r.length = space.diff.hunks.items[k].oldLength;
      ranges.items[ranges.count++] = r;
    }
    kept = kept && keepFileBytes(buffer, ranges.items, ranges.count);
    releaseItems(ranges);
    if (!kept)
      return ok(buffer.file.status)
                 ? failure(Fault::noMemory, name, "out of memory")
                 : buffer.file.status;
    // The hunks name the same bytes: only the pieces changed.
  }
  platform::Handle scratch = platform::noHandle;
  step = writeScratchDiff(buffer, buffer.atSave, space, form, scratch);
  if (ok(step)) step = applyScratch(space, name, scratch);
  if (scratch != platform::noHandle) platform::closeFile(scratch);
  if (!ok(step)) return step;
  if (intoRead) forgetBlocks(buffer.file);
  platform::identityOfPath(name, &buffer.fileId);
  if (!copyTable(buffer.atSave, buffer.table)) {
    // FILE holds the content, but no base says so: the next save would
    // be made against the wrong one, so there is none.
    buffer.savedLost = true;
    return failure(Fault::noMemory, name, "is saved, but out of memory after");
  }
  buffer.saved = buffer.done;
  buffer.savedLost = false;
  buffer.joinable = false;
  return Status{};
}

Status saveEditsAs(EditBuffer& buffer, SaveSpace& space, const char* name) {
  space.note[0] = '\0';
  // The new file is made here, empty, with FILE's mode and owner (it will
  // hold FILE's bytes), and taken exclusively: a name in use is refused.
  platform::Handle made;
  if (!platform::createNew(name, &made))
    return failure(Fault::cannotWrite, name, "", platform::lastError());
  bool like = platform::copyAttributes(buffer.file.handle, made);
  int error = platform::lastError();
  platform::closeFile(made);
  if (!like) {
    platform::removeFile(name);
    return failure(Fault::cannotWrite, name, "", error);
  }
  // Then the whole content, as one hunk from an empty file, which
  // tavlorn-patch builds beside it and renames over it.
  PieceTable empty;
  space.diff.hunks.count = 0;
  Hunk all;
  all.newLength = contentSize(buffer);
  Status step;
  if (all.newLength > 0 && !appendItem(space.diff.hunks, all))
    step = failure(Fault::noMemory, name, "out of memory");
  platform::Handle scratch = platform::noHandle;
  if (ok(step) && all.newLength > 0) {
    step = writeScratchDiff(buffer, empty, space, EditDiffForm::hunks, scratch);
    if (ok(step)) step = applyScratch(space, name, scratch);
  }
  if (scratch != platform::noHandle) platform::closeFile(scratch);
  if (!ok(step)) platform::removeFile(name);
  return step;
}

Status writeEditsAsDiff(EditBuffer& buffer, SaveSpace& space,
                        const char* name) {
  if (!findEditHunks(buffer, buffer.atOpen, space.diff))
    return failure(Fault::noMemory, name, "out of memory");
  EditDiffForm form = formOf(space.diff, buffer.atOpen.size,
                             contentSize(buffer)) == EditDiffForm::hunks
                          ? EditDiffForm::hunks
                          : EditDiffForm::chosen;
  platform::Handle handle;
  // A new file only the user can read: it holds FILE's bytes.
  if (!platform::createNew(name, &handle))
    return failure(Fault::cannotWrite, name, "", platform::lastError());
  Channel to = channelOf(handle, space.diffBuffer, sizeof space.diffBuffer);
  writeEditDiff(buffer, buffer.atOpen, space.diff, form, buffer.file.name, to);
  flushChannel(to);
  Status step;
  if (!ok(buffer.file.status))
    step = buffer.file.status;
  else if (writeFailed(to))
    step = failure(Fault::cannotWrite, name, "", to.error);
  else if (!platform::flushToDisk(handle))
    step = failure(Fault::cannotWrite, name, "", platform::lastError());
  if (!platform::closeFile(handle) && ok(step))
    step = failure(Fault::cannotWrite, name, "", platform::lastError());
  if (!ok(step)) platform::removeFile(name);
  return step;
}

}  // namespace tavlorn
