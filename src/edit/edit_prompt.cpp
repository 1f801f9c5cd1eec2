/*
 * Edits the one-line text of a Prompt. openPrompt sets the label and starting text, promptKey
 * changes the text key by key and reports when it ends, and closePrompt empties it. On Enter or a
 * cancel promptKey leaves the text as it is, so the caller can read it before closing.
 */
#include "edit/edit_prompt.h"

namespace tavlorn {

void openPrompt(Prompt& prompt, PromptKind kind, const char* label,
                const char* text) {
  prompt.kind = kind;
  clearText(prompt.label);
  addText(prompt.label, label);
  prompt.length = 0;
  prompt.overflowed = false;
  // One place is kept for the NUL.
  while (text[prompt.length] && prompt.length + 1 < promptBytes) {
    prompt.text[prompt.length] = text[prompt.length];
    ++prompt.length;
  }
  prompt.text[prompt.length] = '\0';
}

void closePrompt(Prompt& prompt) {
  prompt.kind = PromptKind::none;
  clearText(prompt.label);
  prompt.length = 0;
  prompt.overflowed = false;
  prompt.text[0] = '\0';
}

PromptAnswer promptKey(Prompt& prompt, const Key& key) {
  switch (key.name) {
    case KeyName::enter:
      return PromptAnswer::entered;
    case KeyName::escape:
      return PromptAnswer::cancelled;
    case KeyName::backspace:
      if (prompt.length > 0) prompt.text[--prompt.length] = '\0';
      return PromptAnswer::typing;
    case KeyName::character:
      if (key.code == ctrlKey('G') || key.code == ctrlKey('C'))
        return PromptAnswer::cancelled;
      if (key.code == ctrlKey('U')) {
        prompt.length = 0;
        prompt.overflowed = false;
        prompt.text[0] = '\0';
        return PromptAnswer::typing;
      }
      // Bytes above 0x7F too: a file's name may hold them (they show as
      // '?').
      if (key.code >= 0x20 && key.code != 0x7F) {
        if (prompt.length + 1 < promptBytes) {
          prompt.text[prompt.length++] = static_cast<char>(key.code);
          prompt.text[prompt.length] = '\0';
        } else {
          // Backspace leaves this set, since the lost byte does not come back; clearing the text
          // with Ctrl-U resets it.
          prompt.overflowed = true;
        }
      }
      return PromptAnswer::typing;
    default:
      return PromptAnswer::typing;
  }
}

}  // namespace tavlorn
