// The word of an option that says when something happens: auto, always or
// never (--color, --progress).
#pragma once

namespace tavlorn {

enum class When { automatic, always, never };

// Reads "auto", "always" or "never"; false for anything else.
bool readWhen(const char* word, When& when);

}  // namespace tavlorn
