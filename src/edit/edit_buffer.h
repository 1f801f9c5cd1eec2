// What the editor edits: FILE's content as the pieces of piece_table.h, the
// bytes the edits added, and the history of edits that undo and redo walk.
//
// Every edit is one step: at an offset, a stretch of the content replaced
// by another (an insertion replaces none, a deletion puts none in). A step
// keeps the pieces it took out and those it put in, never the bytes, so
// that undoing the deletion of a GiB costs what undoing one byte costs.
// Keystrokes that continue one another (typing byte after byte, the second
// digit of a pair) join the step before them, so that undo takes back a
// typed run at once, as text editors do.
//
// Invariants:
//   1. The content is the pieces in order; a piece of FILE names bytes that
//      FILE held when it was opened (or saved), and no step changes them.
//   2. The steps [0, done) are applied, [done, count) can be redone; a new
//      edit drops those.
//   3. A step undone and redone leaves the content as it was, byte for byte.
//   4. An edit that cannot get its memory changes nothing and says so.
#pragma once

#include <cstddef>
#include <cstdint>

#include "edit/file_window.h"
#include "edit/grow_array.h"
#include "edit/piece_table.h"
#include "io/status.h"

namespace tavlorn {

// 16 bytes, so that a million edits fit in little memory: where it was (and
// whether a keystroke may continue it, in the low bit), and its pieces in
// the history's pool: those it took out, then those it put in, up to the
// next step's first (or the pool's end).
struct EditStep {
  std::uint64_t place = 0;
  std::uint32_t removedFirst = 0, addedFirst = 0;
};

inline std::uint64_t stepAt(const EditStep& step) { return step.place >> 1; }
inline bool stepJoins(const EditStep& step) { return step.place & 1; }

struct EditBuffer {
  FileWindow file;
  GrowArray<unsigned char> added;  // the bytes edits put in, in order
  PieceTable table;
  GrowArray<EditStep> steps;
  GrowArray<Piece> pool;
  GrowArray<Piece> clip;  // what copyRange copied, for pastePieces
  std::uint64_t clipBytes = 0;
  // The content as FILE held it when opened, and when last saved: what a
  // diff of the session, and a save, are made against.
  PieceTable atOpen, atSave;
  GrowArray<Piece> scratch;  // the pieces an edit takes out, on their way
  bool joinable = false;     // the last edit was a keystroke
  // FILE as the last open or save left it: a save first makes sure it is
  // still that file.
  platform::FileId fileId;
  std::size_t done = 0;    // steps applied
  std::size_t saved = 0;   // the steps applied when FILE held the content
  bool savedLost = false;  // no step count gives FILE's content any more
};

// A stretch of FILE, by offset.
struct FileRange {
  std::uint64_t start = 0, length = 0;
};

// How an edit relates to the one before it.
enum class EditJoin {
  alone,      // a step of its own (a paste, a fill, a deletion)
  keystroke,  // joins the keystroke before it where it continues it
};

// Opens FILE and makes its content the buffer's, with no edits.
Status openBuffer(EditBuffer& buffer, const char* name);

void closeBuffer(EditBuffer& buffer);

inline std::uint64_t contentSize(const EditBuffer& buffer) {
  return buffer.table.size;
}

// Up to n bytes of the content from `at` into `to`, and, when marks is not
// null, 1 in marks[i] for a byte that an edit put there (typed, pasted),
// else 0. Returns how many (fewer at the end). A byte of FILE that can no
// longer be read reads as 0, and buffer.file.status says why.
std::size_t readContent(EditBuffer& buffer, std::uint64_t at, unsigned char* to,
                        std::size_t n, unsigned char* marks);

// The same for a table of the buffer's other than the content (atOpen,
// atSave).
std::size_t readTable(EditBuffer& buffer, const PieceTable& table,
                      std::uint64_t at, unsigned char* to, std::size_t n,
                      unsigned char* marks);

// Replaces the `length` bytes at `at` (within the content) by the n bytes.
// False, with nothing changed, when memory runs out.
bool replaceBytes(EditBuffer& buffer, std::uint64_t at, std::uint64_t length,
                  const unsigned char* bytes, std::size_t n, EditJoin join);

inline bool insertBytes(EditBuffer& buffer, std::uint64_t at,
                        const unsigned char* bytes, std::size_t n,
                        EditJoin join) {
  return replaceBytes(buffer, at, 0, bytes, n, join);
}

// Overwrites from `at`; bytes past the end are added to it.
bool overwriteBytes(EditBuffer& buffer, std::uint64_t at,
                    const unsigned char* bytes, std::size_t n, EditJoin join);

inline bool eraseBytes(EditBuffer& buffer, std::uint64_t at,
                       std::uint64_t length) {
  return replaceBytes(buffer, at, length, nullptr, 0, EditJoin::alone);
}

// Copies the content's [at, at + length) to the buffer's clip, as pieces:
// a copy that costs no bytes, whatever its length. False when memory runs
// out.
bool copyRange(EditBuffer& buffer, std::uint64_t at, std::uint64_t length);

// Puts the clip at `at`, in place of `length` bytes there (0 to insert).
// False, with nothing changed, when memory runs out.
bool pastePieces(EditBuffer& buffer, std::uint64_t at, std::uint64_t length);

inline std::uint64_t clipLength(const EditBuffer& buffer) {
  return buffer.clipBytes;
}

// Takes back the last step applied, or applies again the last undone;
// false when there is none (or memory runs out). `cursor` becomes where
// the step was.
bool undoStep(EditBuffer& buffer, std::uint64_t& cursor);
bool redoStep(EditBuffer& buffer, std::uint64_t& cursor);

// True when the content differs from what FILE held when last saved (or
// opened): some step applied since, or undone past it.
inline bool isModified(const EditBuffer& buffer) {
  return buffer.savedLost || buffer.done != buffer.saved;
}

// FILE's bytes in `ranges` (sorted, apart) are about to be written over in
// place: every piece that names them, in the content, its bases, the
// history and the clip, is made to name a copy of them in the added store,
// so that all of them keep their bytes. False, with nothing changed, when
// memory runs out or FILE cannot be read.
bool keepFileBytes(EditBuffer& buffer, const FileRange* ranges,
                   std::size_t count);

// The first byte an edit put there from `from` on (forward), or the last
// before `from` (backward); false when there is none.
bool findChanged(EditBuffer& buffer, std::uint64_t from, bool forward,
                 std::uint64_t& at);

}  // namespace tavlorn
