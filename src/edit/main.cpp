// tavlorn-edit: edits a file of any size in the terminal, as tavlorn lays
// out its lines, and saves the edits through tavlorn-patch.
#include <cstdlib>

#include "edit/edit_buffer.h"
#include "edit/edit_options.h"
#include "edit/edit_program.h"
#include "edit/edit_save.h"
#include "edit/edit_search.h"
#include "edit/edit_session.h"
#include "edit/line_text.h"
#include "edit/terminal.h"
#include "io/channels.h"
#include "io/status.h"
#include "platform/platform.h"
#include "program/companion.h"
#include "program/quoted_name.h"

namespace {

using namespace tavlorn;

[[noreturn]] void refuseTerminal(TerminalStart start) {
  LineText line;
  switch (start) {
    case TerminalStart::notATerminal:
      addText(line, "standard input and output must be a terminal");
      break;
    case TerminalStart::noType:
      addText(line, "TERM is not set: the terminal's type is not known");
      break;
    default: {
      const char* type = std::getenv("TERM");
      addText(line, "unknown terminal type (TERM): ");
      addShown(line, type ? type : "");
      break;
    }
  }
  writeMessageStart(err, editProgram);
  writeText(err, line.chars);
  writeChar(err, '\n');
  endCompanion(editProgram, static_cast<int>(EditExit::trouble));
}

// True when FILE can be opened for writing.
bool writable(const char* name) {
  platform::Handle handle = platform::noHandle;
  if (!platform::openForUpdate(name, &handle)) return false;
  platform::closeFile(handle);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepareProcess();
  initChannels();
  EditCommandLine line = readEditCommandLine(argc, argv);
  answerCommand(editProgram, line.word);
  const EditOptions& options = line.options;
  TerminalStart start = checkTerminal();
  if (start != TerminalStart::ready) refuseTerminal(start);

  // Large: in static storage, owned here.
  static EditBuffer buffer;
  static ContentSearch search;
  static SaveSpace save;
  static EditSession session;
  static LineText note;
  bool canWrite = writable(options.file);
  bool readOnly = options.readOnly || !canWrite;
  // A save that was cut short is put right first, -r or not: what the
  // editor shows must be FILE as saved. A FILE that cannot be written has
  // none to put right.
  if (canWrite) {
    bool recovered = false;
    Status status = recoverBeforeOpen(options.file, save, recovered);
    if (!ok(status)) {
      addText(note, "not put right, so read-only: ");
      addStatus(note, status);
      readOnly = true;
    } else if (recovered) {
      addShown(note, save.note);
    }
  }
  Status opened = openBuffer(buffer, options.file);
  if (!ok(opened)) {
    // The name as the companions quote it: a control byte in it must not
    // reach the terminal.
    writeMessageStart(err, editProgram);
    writeFileName(err, options.file);
    writeText(err, ": ");
    writeCause(err, opened);
    writeChar(err, '\n');
    endCompanion(editProgram, static_cast<int>(EditExit::trouble));
  }

  static Terminal terminal;
  start = startTerminal(terminal);
  if (start != TerminalStart::ready) {
    closeBuffer(buffer);
    refuseTerminal(start);
  }
  startSession(session, buffer, search, save, terminal, options.file,
               options.width, readOnly, note.chars);
  SessionEnd end = runSession(session);
  endTerminal(terminal);
  closeBuffer(buffer);
  if (end.signal) endCompanionBySignal(end.signal);
  endCompanion(editProgram, static_cast<int>(end.exit));
}
