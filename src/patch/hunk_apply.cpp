#include "patch/hunk_apply.h"

#include <string>

#include "io/channels.h"
#include "io/number_text.h"
#include "patch/hunk_rules.h"
#include "patch/patch_target.h"
#include "platform/platform.h"
#include "program/companion.h"
#include "program/progress.h"

namespace tavlorn {

namespace {

// The building of FILE's new bytes.
struct Build {
  const PatchFile* file = nullptr;
  platform::Handle stage = platform::noHandle;
  std::uint64_t fromAt = 0;      // FILE's first byte not taken yet
  std::uint64_t outAt = 0;       // the staged file's next byte
  int error = 0;                 // why a copy or a write failed
  Progress* progress = nullptr;  // told how far the staged file got
};

// What a copy takes at most between two reports of progress.
constexpr std::uint64_t copyPiece = std::uint64_t{64} << 20;

// FILE's bytes [build.fromAt, end) into the staged file.
bool copyUnchanged(Build& build, std::uint64_t end) {
  while (build.fromAt < end) {
    std::uint64_t n =
        end - build.fromAt < copyPiece ? end - build.fromAt : copyPiece;
    if (!platform::copyRange(build.file->handle, build.fromAt, build.stage,
                             build.outAt, n)) {
      build.error = platform::lastError();
      return false;
    }
    build.outAt += n;
    build.fromAt += n;
    reportProgress(build.progress, build.outAt);
  }
  return true;
}

const char cannotBuild[] = "cannot be built anew beside it; left as it was";

// Why the staged file could not be written whole.
Status buildFailure(const Build& build) {
  if (platform::interruption()) return interruptedStatus();
  const PatchFile& file = *build.file;
  return failure(Fault::cannotWrite, file.name,
                 file.exists ? cannotBuild : "cannot be created", build.error);
}

// The dump's hunks and new bytes into the staged file, each block of the
// dump compared with the checked one; not ok on a failure, a changed dump
// or a signal.
Status buildFromDump(Build& build, DumpLines& lines, WriteBlock& block) {
  DumpPass pass;
  startPass(pass, lines, lines.source.reader, PassWatch::compare);
  HunkTracker& tracker = *pass.tracker;
  bool going = true;
  while (going && !platform::interruption() && nextPassLine(pass)) {
    const PatchLine& line = pass.line;
    if (line.role == LineRole::hunk) {
      takeHunk(tracker, line.hunk);
      going = copyUnchanged(build, tracker.from.start);
      build.fromAt = tracker.fromEnd;
      continue;
    }
    if (line.role != LineRole::write) continue;
    LineBytes b = readLineBytes(lines, *pass.reader, line);
    LinePieces pieces = splitLine(tracker, line, b.offset, b.count);
    for (std::size_t i = 0; going && i < pieces.count; ++i) {
      const LinePiece& p = pieces.piece[i];
      if (p.use != PieceUse::write) continue;
      // Checked already: the new bytes come in the order they stand in.
      going = p.offset == build.outAt &&
              addToBlock(block, p.offset, b.bytes + p.first, p.count);
      build.outAt += p.count;
      if (!going) build.error = block.error;
    }
  }
  // A copy or a write that failed stops the pass early: the staged file
  // failed, not the dump.
  bool whole = going && !platform::interruption();
  endPass(pass, whole);
  Status read = passEnd(pass, "nothing was written");
  if (!ok(read)) return read;
  if (!whole ||
      !copyUnchanged(build, build.file->exists ? build.file->size : 0))
    return buildFailure(build);
  return Status{};
}

// FILE's name, or the file its symbolic links lead to.
bool targetOf(const PatchFile& file, std::string& target, int& error) {
  char resolved[4096];
  if (!file.exists) {
    target = file.name;
    return true;
  }
  if (!platform::resolveLinks(file.name, resolved, sizeof resolved)) {
    error = platform::lastError();
    return false;
  }
  target = resolved;
  return true;
}

// The staged file renamed over FILE's target, once FILE is still the one
// checked.
Status replaceTarget(PatchFile& file, Stage& stage, const std::string& target) {
  platform::FileId named;
  if (!platform::identityOfPath(target.c_str(), &named) ||
      !(named == file.id)) {
    dropStage(stage);
    return failure(Fault::changed, file.name,
                   "was replaced while it was being checked; nothing was "
                   "written");
  }
  if (!platform::renameReplacing(stage.name.c_str(), target.c_str())) {
    int error = platform::lastError();
    dropStage(stage);
    return failure(Fault::cannotWrite, file.name, cannotBuild, error);
  }
  stage.named = false;
  // Held to here, so that no other run takes it for a staged file that a
  // killed run left.
  Status closed = closeStage(stage, file.name);
  if (!platform::flushFolderOf(target.c_str())) return flushFailure(file.name);
  return closed;
}

}  // namespace

Status applyHunks(PatchFile& file, DumpLines& lines, WriteBlock& block,
                  std::uint64_t size, Progress* progress, PhaseTrail& trail) {
  enterPhase(trail, PatchPhase::rebuilding);
  std::string target;
  int error = 0;
  if (!targetOf(file, target, error))
    return failure(Fault::cannotWrite, file.name, cannotBuild, error);
  Stage stage;
  Status built = openStage(stage, block, target.c_str(),
                           file.exists ? file.name : nullptr);
  if (!ok(built)) return built;
  Build build;
  build.file = &file;
  build.stage = stage.handle;
  build.progress = progress;
  progressPhase(progress, "rebuilding", size);
  built = buildFromDump(build, lines, block);
  endProgress(progress);
  if (ok(built) && build.outAt != size) built = buildFailure(build);
  if (!ok(built)) {
    dropStage(stage);
    return built;
  }
  enterPhase(trail, PatchPhase::replacing);
  if (!file.exists) return finishStage(stage, block, size, file.name);
  built = sealStage(stage, block, size, file.name, file.handle);
  if (!ok(built)) return built;
#if defined(_WIN32)
  // Windows replaces no file that is open.
  platform::closeFile(file.handle);
  file.handle = platform::noHandle;
#endif
  // Elsewhere FILE stays open, and locked, until its new bytes have its
  // name: no other run copies it meanwhile.
  return replaceTarget(file, stage, target);
}

Status listHunks(DumpLines& lines, Channel& to) {
  DumpPass pass;
  startPass(pass, lines, lines.source.reader, PassWatch::compare);
  const HunkTracker& tracker = *pass.tracker;
  while (!channelStopped(to) && nextPassLine(pass)) {
    if (pass.line.role != LineRole::hunk) continue;
    takeHunk(*pass.tracker, pass.line.hunk);
    char a[numberTextSize], b[numberTextSize], n[numberTextSize],
        m[numberTextSize];
    writeText(to, "replace ");
    writeText(to, numberText(a, tracker.from.start, true));
    writeText(to, " to ");
    writeText(to, numberText(b, tracker.fromEnd, true));
    writeText(to, " (");
    writeText(to, numberText(n, tracker.from.length, false));
    writeText(to, " bytes) with ");
    writeText(to, numberText(m, tracker.to.length, false));
    writeText(to, " bytes\n");
  }
  endPass(pass, !channelStopped(to));
  return passEnd(pass, "nothing was written");
}

}  // namespace tavlorn
