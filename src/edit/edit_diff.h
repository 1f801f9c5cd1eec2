// The edits as a diff in tavlorn-diff's form: what changed between a base
// (the content as FILE held it when opened, or when last saved) and the
// content now, as tavlorn-patch applies it and tavlorn-patch -R takes it
// back.
//
// No compare of bytes finds the changes: every byte of FILE and every added
// byte that is not a copy has one place in any content (copies are marked
// as such), and the edits never move such a byte past another. So the
// bytes the base and the content share are the pieces they share, in the
// same order in both, and what lies between them is a hunk: found in one
// pass over the pieces, whatever the sizes.
#pragma once

#include <cstdint>

#include "edit/edit_buffer.h"
#include "edit/grow_array.h"
#include "io/channels.h"
#include "program/hunk_print.h"

namespace tavlorn {

// What a base piece is, where the base has it.
struct BasePiece {
  Piece piece;
  std::uint64_t at = 0;
};

// Large: the caller keeps it out of the stack.
struct EditDiffSpace {
  GrowArray<BasePiece> base;  // the base's own pieces, by store and offset
  GrowArray<Hunk> hunks;
  HunkWindows windows;
};

// The hunks from `base` to the content, in order, none for no change.
// False when memory runs out.
bool findEditHunks(EditBuffer& buffer, const PieceTable& base,
                   EditDiffSpace& space);

// Which form the diff takes.
enum class EditDiffForm {
  chosen,   // as tavlorn-diff chooses: at equal offsets where the hunks
            // keep them (also a change up to both ends), else hunks
  inPlace,  // at equal offsets, for a save of hunks that keep the size and
            // every offset
  hunks,
};

// The form tavlorn-diff would choose for the hunks found; inPlace when
// they keep every offset and the size.
EditDiffForm formOf(const EditDiffSpace& space, std::uint64_t baseSize,
                    std::uint64_t newSize);

// Writes the diff of the hunks found, in that form, to `to` ("# tavlorn-edit
// NAME" first). A read failure of FILE shows in buffer.file.status.
void writeEditDiff(EditBuffer& buffer, const PieceTable& base,
                   EditDiffSpace& space, EditDiffForm form, const char* name,
                   Channel& to);

}  // namespace tavlorn
