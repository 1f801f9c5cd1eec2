// Runs the built tavlorn binary as a child process and captures what it
// writes, for the end-to-end tests.
#pragma once

#include <string>
#include <vector>

#include "support/temp_files.h"

namespace tavlorn_test {

enum class StdoutMode {
  capture,     // a pipe read to its end
  closeEarly,  // a pipe whose reader closes it after closeAfter bytes
  toFile,      // opened on stdoutPath (for example /dev/full)
  closed,      // no descriptor 1 at all
  terminal,    // a pseudo-terminal in raw mode
};

enum class StderrMode {
  capture,   // a pipe read to its end
  terminal,  // a pseudo-terminal in raw mode, read to its end
  toFile,    // opened on stderrPath (for example /dev/full)
  closed,    // no descriptor 2 at all
};

struct RunOptions {
  // The program to run: empty for tavlorn, else a path (see patchToolPath).
  std::string program;
  std::string directory;  // working directory of the child
  // Standard input read from this file (relative to directory); empty for
  // /dev/null.
  std::string stdinPath;
  // Or standard input from a pipe fed this text, of any size, when set; the
  // pipe is closed after it.
  bool stdinFromPipe = false;
  std::string stdinText;
  StdoutMode stdoutMode = StdoutMode::capture;
  std::string stdoutPath;
  StderrMode stderrMode = StderrMode::capture;
  std::string stderrPath;
  bool stdinClosed = false;  // no descriptor 0; else it reads /dev/null
  // Added to the child's environment, as NAME=value.
  std::vector<std::string> environment;
  std::size_t closeAfter = 0;
  int timeoutSeconds = 60;
  // The child's umask, when not negative; else the runner's own.
  int umask = -1;
  // When the tests run as root, run the tool as the unprivileged user
  // "nobody", so that access rights are checked as for a user.
  bool unprivileged = false;
};

struct RunResult {
  std::string out;
  std::string err;
  int exitCode = -1;  // -1 when the child did not exit normally
  int signal = 0;     // the signal that ended it, if one did
  bool timedOut = false;
};

// The binary under test and how to start it. TAVLORN_TOOL_DIR in the
// environment names the folder of all four programs (NAME or NAME.exe),
// TAVLORN_TOOL overrides the path of one; by default, the programs of this
// build. Two commands, each of words split at spaces, may go before them:
// TAVLORN_LAUNCHER, the emulator that runs them when they are foreign
// binaries (Wine, for a Windows build), and TAVLORN_WRAPPER, a program of
// this platform that each run of one of the four goes through (valgrind,
// for the memory check), ahead of the emulator if both are set.
std::string toolPath();

// tavlorn-patch and tavlorn-diff, found the same way; TAVLORN_PATCH_TOOL and
// TAVLORN_DIFF_TOOL override.
std::string patchToolPath();
std::string diffToolPath();
// tavlorn-find, the same way; TAVLORN_FIND_TOOL overrides.
std::string findToolPath();

// Line end the tool writes on its platform: "\n", or "\r\n" when TAVLORN_EOL
// is "crlf".
const std::string& lineEnd();

// Replaces every "\n" in text by the platform's line end.
std::string withLineEnds(const std::string& text);

RunResult runTool(const std::vector<std::string>& args,
                  const RunOptions& options);

// True when the programs are foreign binaries under an emulator
// (TAVLORN_LAUNCHER): cases that need this platform's own files, streams,
// terminals, signals, tracer or command lines skip then.
bool underEmulator();

// True when each run of a program goes through a wrapper (TAVLORN_WRAPPER):
// a slower process with needs of its own (a standard error, TMPDIR) and
// system calls of its own; cases that time the program, or count or slow
// down its system calls under strace, skip then.
bool underWrapper();

// The words that start `tool` through the wrapper: its words, then the
// path; the path alone without one. runTool wraps only the four programs,
// so a run of strace or of a shell that starts one of them puts these in
// its arguments, and the program under test is the one checked.
std::vector<std::string> wrappedTool(const std::string& tool);

// The platform word of the version screen that the tool under test shows.
std::string platformWord();

}  // namespace tavlorn_test
