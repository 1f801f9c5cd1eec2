// What --dry-run lists for a dump whose lines come in order of offset: the
// bytes that would change, as runs of neighbouring changed bytes with the
// old and the new pairs ("change 0x1E226 to 0x1E227 (1 bytes): 31 -> 39"),
// and bytes past FILE's end as added ("add 0x1E to 0x20 (2 bytes): 4A 4B").
// Bytes a line writes that FILE already holds are no change. At most
// maxListedChanges runs are listed, then how many more there are.
#pragma once

#include <cstddef>

#include "io/channels.h"
#include "patch/dump_lines.h"
#include "patch/patch_check.h"

namespace tavlorn {

constexpr std::size_t maxListedChanges = 20;

// Lists the changes on `to`; stops early once nothing more arrives there.
void listChanges(DumpLines& lines, const PatchFile& file, Channel& to);

}  // namespace tavlorn
