// The marked range and what is done with it: Ctrl-B marks from the cursor
// and ends the mark, Ctrl-C copies the range, Ctrl-X cuts it, Ctrl-K
// deletes it, Ctrl-L fills it with a byte or a pattern; Ctrl-V pastes what
// was copied (inserted in insert mode, else over as many bytes), and
// Ctrl-W pastes bytes typed in hexadecimal. A hit that a search found is
// marked too, so that the same keys act on it.
#pragma once

#include <cstdint>

#include "edit/edit_session.h"

namespace tavlorn {

// The most bytes a fill writes: each is held in the buffer's memory.
constexpr std::uint64_t maxFillBytes = std::uint64_t{64} << 20;

// Makes a following mark run to the cursor again (after a move).
void followCursor(EditSession& session);

void toggleMark(EditSession& session);
void markRange(EditSession& session, std::uint64_t from, std::uint64_t to);
void clearSelection(EditSession& session);

void copyMarked(EditSession& session);
void cutMarked(EditSession& session);
void deleteMarked(EditSession& session);
void pasteCopied(EditSession& session);

// Asks for the fill's bytes, or for the bytes to paste; the prompt's
// answer then goes to fillMarked or pasteHex.
void askFill(EditSession& session);
void askPasteHex(EditSession& session);
void fillMarked(EditSession& session, const char* text);
void pasteHex(EditSession& session, const char* text);

}  // namespace tavlorn
