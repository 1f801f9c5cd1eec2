// The help screen (F1): every key of the editor, one a line, in pages
// when the terminal is short. PgDn and PgUp turn the pages; any other key
// closes it. The manual page and docs/tavlorn-edit.md list the same keys.
#pragma once

#include <cstddef>

#include "edit/edit_session.h"

namespace tavlorn {

struct KeyHelp {
  const char* keys;
  const char* what;
};

extern const KeyHelp keyHelp[];
extern const std::size_t keyHelpCount;

void openHelp(EditSession& session);
void drawHelp(EditSession& session);
void helpKey(EditSession& session, const Key& key);

}  // namespace tavlorn
