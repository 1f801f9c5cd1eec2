// A program run in the one pane of a private tmux server, for the
// end-to-end tests of tavlorn-edit: keys typed into it, its screen read
// back, and the exit code the pane's shell saw. The waits poll the screen
// for what is expected, with a timeout, rather than sleep.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/run_tool.h"

namespace tavlorn_test {

// True when tmux can be run.
bool haveTmux();

// A word for sh, in single quotes.
std::string shellQuoted(const std::string& word);

class TmuxPane {
 public:
  // Runs the shell command `run` in `dir`, in a pane of `columns` by
  // `rows`. When it ends, the pane's shell writes "[exit N]" under what it
  // left on the screen and waits, so that the screen after the end can be
  // read too; it keeps the terminal's modes from before and after.
  TmuxPane(const std::string& dir, const std::string& run, int columns,
           int rows);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Keys by tmux's names ("C-s", "F1", "Enter", "IC"), each a word; a
  // word that starts with "=" is the text after it, typed as it is.
  void keys(const std::vector<std::string>& names);
  void type(const std::string& text) { keys({"=" + text}); }

  // The screen's text; with looks, its colours and attributes as escapes.
  std::string screen(bool withLooks = false);

  // Waits until the screen holds `wanted` (a failure of the test when it
  // does not within `seconds`); the screen then.
  std::string waitFor(const std::string& wanted, bool withLooks = false,
                      int seconds = 15);

  // True once the screen holds `wanted`, within `seconds`; no failure.
  bool shows(const std::string& wanted, int seconds);

  // True once the program ended.
  bool ended();

  // The exit code the shell saw, once the program ended (128 + N for a
  // signal N); -1 when it never did.
  int exitCode(int seconds = 15);

  // Where the terminal's cursor is: "column row".
  std::string cursor();

  void resize(int columns, int rows);

  // The program's process: the pane's shell's child.
  pid_t programPid();

  // True when the terminal's modes after the run are those before it.
  bool modesRestored();

 private:
  RunResult tmux(const std::vector<std::string>& args);

  // A folder of the pane's own for the server's socket and the modes: a
  // server that is still going away cannot take the next pane's session.
  std::string own_;
  std::string socket_;
};

}  // namespace tavlorn_test
