#include "edit/edit_save.h"

#include <cstring>

#include "edit/edit_diff.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

// The patch's messages, kept in the note for the status line.
platform::WriteStatus keepNote(platform::Handle handle, const char* data,
                               std::size_t n) {
  char* note = reinterpret_cast<char*>(handle);
  std::size_t used = std::strlen(note);
  std::size_t room = saveNoteBytes - 1 - used;
  std::size_t take = n < room ? n : room;
  std::memcpy(note + used, data, take);
  note[used + take] = '\0';
  return platform::WriteStatus::ok;
}

platform::WriteStatus dropAll(platform::Handle, const char*, std::size_t) {
  return platform::WriteStatus::ok;
}

Channel channelOf(platform::Handle handle, SinkFn sink, char* buffer,
                  std::size_t capacity) {
  Channel c{};
  c.handle = handle;
  c.sink = sink;
  c.buffer = buffer;
  c.capacity = capacity;
  c.status = platform::WriteStatus::ok;
  return c;
}

// The patch's run on FILE with the options, its messages in the note.
PatchExit runQuietly(SaveSpace& space, const PatchOptions& options) {
  space.note[0] = '\0';
  Channel output = channelOf(platform::noHandle, dropAll, nullptr, 0);
  Channel messages = channelOf(reinterpret_cast<platform::Handle>(space.note),
                               keepNote, nullptr, 0);
  return runPatch(options, space.patch, output, messages);
}

// The patch's words, without its name in front, as the fault's text.
Status patchFailure(SaveSpace& space, Fault fault) {
  const char* said = space.note;
  const char* prefix = "tavlorn-patch: ";
  if (std::strncmp(said, prefix, std::strlen(prefix)) == 0)
    said += std::strlen(prefix);
  Status status = failure(fault, nullptr, said);
  // One line for the status line: the first.
  if (char* end =
          status.text.chars ? std::strchr(status.text.chars, '\n') : nullptr)
    *end = '\0';
  return status;
}

// Writes the diff of the content against `base` into a scratch file only
// this process sees, and gives its name.
Status writeScratchDiff(EditBuffer& buffer, const PieceTable& base,
                        SaveSpace& space, EditDiffForm form,
                        platform::Handle& scratch, char* name,
                        std::size_t room) {
  if (!platform::createScratch(&scratch) ||
      !platform::scratchName(scratch, name, room))
    return failure(Fault::cannotWrite, nullptr,
                   "cannot make a scratch file for the save",
                   platform::lastError());
  Channel to = channelOf(scratch, platform::writeAll, space.diffBuffer,
                         sizeof space.diffBuffer);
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

}  // namespace

Status recoverBeforeOpen(const char* name, SaveSpace& space, bool& recovered) {
  recovered = false;
  if (!platform::pathExists(name)) return Status{};
  PatchOptions options;
  options.file = name;
  options.recover = true;
  options.progress = ProgressWhen::never;
  PatchExit exit = runQuietly(space, options);
  if (exit != PatchExit::done) return patchFailure(space, Fault::cannotRead);
  recovered = space.note[0] != '\0';
  // One line for the status line: the patch's own name left out, its
  // lines joined.
  const char* prefix = "tavlorn-patch: ";
  std::size_t skip = std::strncmp(space.note, prefix, std::strlen(prefix)) == 0
                         ? std::strlen(prefix)
                         : 0;
  std::memmove(space.note, space.note + skip,
               std::strlen(space.note) + 1 - skip);
  std::size_t n = std::strlen(space.note);
  while (n > 0 && space.note[n - 1] == '\n') space.note[--n] = '\0';
  for (char* c = space.note; *c; ++c)
    if (*c == '\n') *c = ';';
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
  char diffName[64];
  step = writeScratchDiff(buffer, buffer.atSave, space, form, scratch, diffName,
                          sizeof diffName);
  if (ok(step)) {
    PatchOptions options;
    options.file = name;
    options.dump = diffName;
    options.progress = ProgressWhen::never;
    PatchExit exit = runQuietly(space, options);
    if (exit == PatchExit::notHeld)
      step = failure(Fault::changed, name,
                     "was changed by another program since it was read; "
                     "save it as another file");
    else if (exit != PatchExit::done)
      step = patchFailure(space, Fault::cannotWrite);
  }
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
  if (platform::pathExists(name))
    return failure(Fault::cannotWrite, name, "exists already");
  // The whole content as one hunk from an empty file, which the patch
  // builds as a new file.
  PieceTable empty;
  space.diff.hunks.count = 0;
  Hunk all;
  all.newLength = contentSize(buffer);
  if (all.newLength > 0 && !appendItem(space.diff.hunks, all))
    return failure(Fault::noMemory, name, "out of memory");
  platform::Handle scratch = platform::noHandle;
  char diffName[64];
  Status step = writeScratchDiff(buffer, empty, space, EditDiffForm::hunks,
                                 scratch, diffName, sizeof diffName);
  if (ok(step)) {
    PatchOptions options;
    options.file = name;
    options.dump = diffName;
    options.makeNew = true;
    // The new file holds FILE's bytes: it gets FILE's mode, not the mode
    // any new file gets.
    options.newLike = buffer.file.handle;
    options.progress = ProgressWhen::never;
    if (runQuietly(space, options) != PatchExit::done)
      step = patchFailure(space, Fault::cannotWrite);
  }
  if (scratch != platform::noHandle) platform::closeFile(scratch);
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
  Channel to = channelOf(handle, platform::writeAll, space.diffBuffer,
                         sizeof space.diffBuffer);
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
