// A program's run made in the test's own process, as its main would make
// it, with the channels it is handed captured: its exit code and what it
// wrote on each. The process's own channels point at a capture that no run
// may reach, so that a run that writes past its channels fails the test.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "io/channels.h"

namespace tavlorn_test {

struct RunOutcome {
  int exit = 0;
  std::string out, err;
  std::string file;  // FILE's bytes after a patch; "(none)" when it is gone
  bool operator==(const RunOutcome& o) const {
    return exit == o.exit && out == o.out && err == o.err && file == o.file;
  }
};

std::ostream& operator<<(std::ostream& os, const RunOutcome& r);

// The start of a long text, for the message of a failure.
std::string shown(const std::string& text);

// The channels a run is handed: its output, its messages, and a buffered
// log (tavlorn's banner), set up as the process's own are.
extern tavlorn::Channel runOut, runErr, runLog;

// A command line as a main gets it, words[0] the program's name; the words
// must outlive its reading. The readers start getopt_long over wholly, so
// the last command line read (another test's, freed by now) does not count.
std::vector<char*> argvOf(std::vector<std::string>& words);

// The run's channels pointed at the captures, empty; the process's own
// pointed at a capture that no run may reach.
void captureChannels();

// What the run that ended with `exit` wrote since captureChannels. A run
// that ends in trouble (2) with nothing said fails the test.
RunOutcome endCapture(int exit);

// Makes a run with the channels captured: its exit code and what it wrote
// (FILE's bytes are the caller's to add). The run writes to the channels it
// is handed, runOut, runErr and runLog, and to nothing else.
template <typename Run>
RunOutcome capturedRun(Run run) {
  captureChannels();
  return endCapture(run());
}

}  // namespace tavlorn_test
