// One run of tavlorn-patch: the dump is read and checked whole first, and
// only when everything holds is anything written.
//
//   pass 1  settle whether the dump has its character column, and the
//           character it shows control bytes as
//   --relocate  where each hunk is in FILE now (relocation.h); every later
//           pass reads the lines moved there
//   pass 2  check every line: it parses, no two writing lines name the same
//           byte, no line reaches past the end unless allowed, every
//           expectation holds in FILE
//   pass 3  write the lines at their offsets and flush FILE to the disk,
//           through a journal (journalled first, then written); a new FILE,
//           or one that a diff of hunks rebuilds, is written under a
//           temporary name and renamed
//
// The phases the run steps through, and what FILE is if the run ends in
// each, are in patch_phase.h. A dump from standard input is first copied to
// a scratch file, so that it can be read more than once in bounded memory.
#pragma once

#include "io/channels.h"
#include "patch/block_writer.h"
#include "patch/dump_lines.h"
#include "patch/journal.h"
#include "patch/patch_options.h"
#include "patch/patch_phase.h"
#include "patch/relocation.h"

namespace tavlorn {

enum class PatchExit {
  done = 0,     // written; with --check: FILE holds the dump
  notHeld = 1,  // an expectation, or --check, did not hold
  trouble = 2,  // bad usage, a malformed dump, a file that failed
  // Stopped by a signal, FILE as it was: the run ends by that signal, as
  // shells expect (which report 128 + its number: 130 for SIGINT, 143 for
  // SIGTERM, 129 for SIGHUP); where no signal can end it, with that code.
  interrupted = 128,
};

// The exit code as a number: interrupted counts the signal in.
int exitCodeOf(PatchExit exit);

// The large parts of a run, which its caller owns (out of the stack). Each
// run starts them afresh and closes what it opened when it ends, so that
// one context serves run after run, each as if alone.
struct PatchRun {
  DumpLines lines;
  WriteBlock block;
  JournalWriter journal;
  Progress progress;
  Relocation relocation;  // --relocate: where the hunks are in FILE
  PhaseTrail phases;      // what the run went through, for the tests
};

// Makes the context ready for a run with these options: no dump open,
// nothing settled, hashed, written or journalled yet. runPatch does this
// first.
void startPatchRun(PatchRun& run, const PatchOptions& options, Channel& output,
                   Channel& messages);

// The run. FILE is locked against other runs first, and a journal of an
// interrupted patch of FILE played back; with --recover that is the whole
// run.
// What --dry-run lists goes to `output`, the messages to `messages`.
PatchExit runPatch(const PatchOptions& options, PatchRun& run, Channel& output,
                   Channel& messages);

}  // namespace tavlorn
