// Pass 3 for a diff of hunks, and its --dry-run listing.
//
// Where every hunk keeps its length, FILE is patched in place through its
// journal as any dump is. Otherwise the hunks move FILE's bytes, so FILE is
// built anew: its
// bytes up to the first hunk, that hunk's new bytes from the dump, its
// bytes up to the next hunk, and so on to its end, into a staged file
// beside it (FILE's unchanged stretches copied by the kernel where it can,
// its holes left holes).
// The staged file, readable by its owner alone until then, gets FILE's
// permissions (and owner where the process may) and extended attributes,
// is flushed to the disk and renamed over FILE in one step: a failure,
// a signal, a crash or a power cut before that leaves FILE as it was, and
// the staged file of a killed run is removed by the next. Where FILE is a
// symbolic link, the file it leads to is replaced and the link kept. FILE
// is a new file afterwards: other hard links to it keep the old bytes.
#pragma once

#include <cstdint>

#include "io/channels.h"
#include "patch/block_writer.h"
#include "patch/dump_lines.h"
#include "patch/patch_check.h"
#include "patch/patch_phase.h"
#include "patch/patch_report.h"
#include "program/progress.h"

namespace tavlorn {

// Builds FILE of `size` bytes from the checked dump; not ok when FILE stays
// as it was (or, new, is not made). Tells progress (when not null) how far
// the new bytes got, and ends its line before it returns.
Status applyHunks(PatchFile& file, DumpLines& lines, WriteBlock& block,
                  std::uint64_t size, Progress* progress, PhaseTrail& trail);

// "replace 0xSTART to 0xEND (N bytes) with N bytes", one line per hunk in
// FILE's terms, from the dump's headers, on `to`; not ok when the dump is
// no longer the one checked.
Status listHunks(DumpLines& lines, Channel& to);

}  // namespace tavlorn
