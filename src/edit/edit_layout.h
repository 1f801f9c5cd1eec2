// Where things are on the screen, as tavlorn lays out its lines:
//
//   0000001Fh: 4D 5A 90 00 ... MZ..
//   ^offset    ^pairs, each "XX "  ^characters
//
// the dump's lines from the top, then the data inspector when shown, the
// status line and the message line at the bottom. Everything here is
// worked out from the session and the terminal's size; nothing is kept.
#pragma once

#include <cstdint>

#include "edit/edit_session.h"

namespace tavlorn {

// The inspector's rows, when shown.
constexpr int inspectorRows = 7;

// Digits of the offsets: 8, more when the content needs them.
unsigned shownOffsetDigits(std::uint64_t size);

// Bytes per line when none was asked: the largest multiple of 8 whose line
// fits `columns`, fewer than 8 where not even 8 fit, at least 1.
std::uint32_t fittingWidth(int columns, unsigned digits);

// Rows of the dump's lines: what the inspector, the status and the
// message line leave, at least 1, at most maxShownLines.
int dumpRows(const EditSession& session);

// The start of the line that holds `at`.
std::uint64_t lineStartOf(const EditSession& session, std::uint64_t at);

// The screen's column of the pair, and of the character, of a line's
// byte `index`.
int pairColumn(unsigned digits, std::uint32_t index);
int characterColumn(unsigned digits, std::uint32_t width, std::uint32_t index);

}  // namespace tavlorn
