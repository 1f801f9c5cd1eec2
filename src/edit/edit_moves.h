// The cursor's moves and the view that follows it. After each, the
// cursor lies within the content or on the place past its end, and its
// line is on the screen (the session's invariants 1 and 2).
#pragma once

#include <cstdint>

#include "edit/edit_session.h"

namespace tavlorn {

// Sets the width (-w's, or what fits the terminal now) and brings the view
// back onto the cursor: at the start, and when the terminal is resized.
void fitWidth(EditSession& session);

// Scrolls as little as shows the cursor's line.
void keepInView(EditSession& session);

// Puts the cursor on `at` (at most the content's size), on the pair's
// first digit.
void putCursor(EditSession& session, std::uint64_t at);

// The moving keys: arrows, PgUp and PgDn, Home and End, the file's start
// and end. Left and Right step a digit at a time in the pairs.
void moveCursor(EditSession& session, KeyName key);

}  // namespace tavlorn
