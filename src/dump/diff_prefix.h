// The prefixes that make a dump line a line of a diff: the old side, the
// new side, and context that both sides hold. tavlorn-diff writes them, the
// dump reader keeps them in front of a line's offset, and tavlorn-patch
// reads what each asks for. The size lines take the two side prefixes too.
#pragma once

namespace tavlorn {

constexpr char oldSidePrefix = '-';
constexpr char newSidePrefix = '+';
constexpr char contextPrefix = ' ';

inline bool isDiffPrefix(char c) {
  return c == oldSidePrefix || c == newSidePrefix || c == contextPrefix;
}

}  // namespace tavlorn
