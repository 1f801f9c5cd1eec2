// The one-line prompts of the message line: a label and the text typed
// after it ("Go to offset: 1F2A"). Printable bytes are added at the end,
// Backspace takes the last back, Ctrl-U clears the text, Enter answers and
// Esc (or Ctrl-G, Ctrl-C) gives up. The text never holds more than
// promptBytes - 1 bytes and always ends with a NUL: room for the longest
// pattern as hexadecimal pairs and blanks, and for a path. A byte typed
// past that is not dropped in silence: the prompt notes it, and an answer
// so cut short is refused, not acted on.
#pragma once

#include <cstddef>

#include "edit/line_text.h"
#include "edit/terminal.h"

namespace tavlorn {

constexpr std::size_t promptBytes = 16 << 10;

// What the prompt asks for, and so what its answer does.
enum class PromptKind {
  none,         // no prompt: keys go to the editor
  goTo,         // an offset (Ctrl-G)
  find,         // a pattern (Ctrl-F)
  saveAs,       // a new file's name, after a save was refused (Ctrl-S)
  diffName,     // the diff's file (Ctrl-E)
  fill,         // the byte or pattern to fill the marked range with
  pasteHex,     // hexadecimal bytes to paste (Ctrl-W)
  quitUnsaved,  // y or n: quit without saving?
};

struct Prompt {
  PromptKind kind = PromptKind::none;
  LineText label;
  char text[promptBytes] = {};
  std::size_t length = 0;
  bool overflowed = false;  // a byte did not fit
};

enum class PromptAnswer { typing, entered, cancelled };

// Opens a prompt with `text` typed already (a default to change).
void openPrompt(Prompt& prompt, PromptKind kind, const char* label,
                const char* text);

void closePrompt(Prompt& prompt);

// Takes a key into the prompt; entered or cancelled when it ends it (the
// caller closes the prompt).
PromptAnswer promptKey(Prompt& prompt, const Key& key);

}  // namespace tavlorn
