#include "support/run_tool.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace tavlorn_test {

namespace {

std::vector<std::string> splitWords(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = text; *p; ++p) {
    if (*p == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += *p;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// One of the four programs, which the wrapper runs.
bool isProgramUnderTest(const std::string& program) {
  return program == toolPath() || program == patchToolPath() ||
         program == diffToolPath() || program == findToolPath();
}

// Points the child's descriptor `target` at a file, at nothing, or at the
// write end of the parent's pipe.
void attachStream(int target, bool toFile, bool closed, const std::string& path,
                  int pipeEnd) {
  if (toFile) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, target);
  } else if (closed) {
    close(target);
  } else {
    dup2(pipeEnd, target);
  }
}

[[noreturn]] void execChild(const std::vector<std::string>& args,
                            const RunOptions& options, int outWrite,
                            int errWrite, int inRead, const char* terminal,
                            const char* errTerminal) {
  int devNull = open("/dev/null", O_RDONLY);
  dup2(inRead >= 0 ? inRead : devNull, 0);
  if (!options.stdinPath.empty()) {
    std::string path = options.stdinPath[0] == '/'
                           ? options.stdinPath
                           : options.directory + "/" + options.stdinPath;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) _exit(124);
    dup2(fd, 0);
  }
  // A pseudo-terminal's far side in raw mode, so that the bytes written
  // come to the near side as they are.
  auto rawTerminal = [](const char* name) {
    int fd = open(name, O_RDWR | O_NOCTTY);
    if (fd < 0) _exit(123);
    termios raw;
    if (tcgetattr(fd, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(fd, TCSANOW, &raw);
    }
    return fd;
  };
  if (terminal) outWrite = rawTerminal(terminal);
  if (errTerminal) errWrite = rawTerminal(errTerminal);
  attachStream(1, options.stdoutMode == StdoutMode::toFile,
               options.stdoutMode == StdoutMode::closed, options.stdoutPath,
               outWrite);
  attachStream(2, options.stderrMode == StderrMode::toFile,
               options.stderrMode == StderrMode::closed, options.stderrPath,
               errWrite);
  if (options.umask >= 0) umask(static_cast<mode_t>(options.umask));
  for (const std::string& setting : options.environment)
    putenv(const_cast<char*>(setting.c_str()));
  if (options.unprivileged && geteuid() == 0) {
    const gid_t nobodyGroup = 65534;
    if (setgroups(1, &nobodyGroup) != 0 || setgid(65534) != 0 ||
        setuid(65534) != 0)
      _exit(125);
  }
  for (int fd = 3; fd < 256; ++fd) close(fd);
  // Last, so that no file opened above takes its number.
  if (options.stdinClosed) close(0);
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0)
    _exit(126);

  const std::string program =
      options.program.empty() ? toolPath() : options.program;
  std::vector<std::string> words;
  // The wrapper runs the program under test, not strace or a shell that
  // starts it: those have it in their arguments (see wrappedTool).
  if (isProgramUnderTest(program))
    words = wrappedTool(program);
  else
    words.push_back(program);
  if (const char* launcher = std::getenv("TAVLORN_LAUNCHER")) {
    std::vector<std::string> emulator = splitWords(launcher);
    words.insert(words.end() - 1, emulator.begin(), emulator.end());
  }
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  signal(SIGPIPE, SIG_DFL);
  execvp(argv[0], argv.data());
  _exit(127);
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

}  // namespace

namespace {

// The program `name` as the environment names it: its own variable, else
// the folder of all three (NAME.exe there when it exists, for a Windows
// build), else the one built beside the tests.
std::string programPath(const char* variable, const char* name,
                        const char* built) {
  if (const char* path = std::getenv(variable)) return path;
  const char* dir = std::getenv("TAVLORN_TOOL_DIR");
  if (!dir || !*dir) return built;
  std::string path = std::string(dir) + "/" + name;
  return access((path + ".exe").c_str(), F_OK) == 0 ? path + ".exe" : path;
}

}  // namespace

std::string toolPath() {
  return programPath("TAVLORN_TOOL", "tavlorn", TAVLORN_TOOL_PATH);
}

std::string patchToolPath() {
  return programPath("TAVLORN_PATCH_TOOL", "tavlorn-patch",
                     TAVLORN_PATCH_TOOL_PATH);
}

std::string diffToolPath() {
  return programPath("TAVLORN_DIFF_TOOL", "tavlorn-diff",
                     TAVLORN_DIFF_TOOL_PATH);
}

std::string findToolPath() {
  return programPath("TAVLORN_FIND_TOOL", "tavlorn-find",
                     TAVLORN_FIND_TOOL_PATH);
}

const std::string& lineEnd() {
  static const std::string end = [] {
    const char* eol = std::getenv("TAVLORN_EOL");
    return std::string(eol && std::strcmp(eol, "crlf") == 0 ? "\r\n" : "\n");
  }();
  return end;
}

std::string withLineEnds(const std::string& text) {
  if (lineEnd() == "\n") return text;
  std::string result;
  for (char c : text) {
    if (c == '\n')
      result += lineEnd();
    else
      result += c;
  }
  return result;
}

namespace {

RunResult runOnce(const std::vector<std::string>& args,
                  const RunOptions& options) {
  int outPipe[2], errPipe[2], inPipe[2] = {-1, -1};
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) std::abort();
  // A terminal: the child writes to the pseudo-terminal's far side, and
  // the near side takes the place of the pipe's read end. The far side is
  // held open here too, so that the near side does not hang up before the
  // child opens it.
  std::string outTerminal, errTerminal;
  int terminalHeld = -1, errTerminalHeld = -1;
  auto openTerminal = [](int& readEnd, std::string& name, int& held) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
      std::abort();
    name = ptsname(master);
    close(readEnd);
    readEnd = master;
    held = open(name.c_str(), O_RDWR | O_NOCTTY);
  };
  if (options.stdoutMode == StdoutMode::terminal)
    openTerminal(outPipe[0], outTerminal, terminalHeld);
  if (options.stderrMode == StderrMode::terminal)
    openTerminal(errPipe[0], errTerminal, errTerminalHeld);
  const char* terminal = outTerminal.empty() ? nullptr : outTerminal.c_str();
  const char* errTerminalName =
      errTerminal.empty() ? nullptr : errTerminal.c_str();
  if (options.stdinFromPipe && pipe(inPipe) != 0) std::abort();
  pid_t child = fork();
  if (child == 0)
    execChild(args, options, outPipe[1], errPipe[1], inPipe[0], terminal,
              errTerminalName);
  close(outPipe[1]);
  close(errPipe[1]);
  // A writer process feeds the pipe, so that a text larger than the pipe's
  // buffer goes in while the child reads it and the parent reads the output.
  pid_t writer = -1;
  if (options.stdinFromPipe) {
    close(inPipe[0]);
    writer = fork();
    if (writer == 0) {
      close(outPipe[0]);
      close(errPipe[0]);
      if (terminalHeld >= 0) close(terminalHeld);
      if (errTerminalHeld >= 0) close(errTerminalHeld);
      const char* data = options.stdinText.data();
      std::size_t left = options.stdinText.size();
      while (left > 0) {
        ssize_t done = write(inPipe[1], data, left);
        if (done < 0 && errno == EINTR) continue;
        // The child stopped reading: the rest is not wanted.
        if (done <= 0) _exit(1);
        data += done;
        left -= static_cast<std::size_t>(done);
      }
      _exit(0);
    }
    close(inPipe[1]);
  }

  RunResult result;
  int outFd = outPipe[0], errFd = errPipe[0];
  double deadline = now() + options.timeoutSeconds;
  int status = 0;
  bool exited = false;
  while (outFd >= 0 || errFd >= 0) {
    // Once the tool has exited, only what is already in the pipes counts:
    // a helper process it started (an emulator's, say) may hold them open.
    if (!exited && waitpid(child, &status, WNOHANG) == child) exited = true;
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int ready = poll(fds, 2, exited ? 0 : 200);
    if (now() > deadline) {
      result.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    if (ready <= 0) {
      if (exited) break;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = i == 0 ? result.out : result.err;
      if (got > 0) sink.append(buffer, static_cast<std::size_t>(got));
      int& fd = i == 0 ? outFd : errFd;
      bool closeNow = got <= 0;
      if (i == 0 && options.stdoutMode == StdoutMode::closeEarly &&
          result.out.size() >= options.closeAfter)
        closeNow = true;
      if (closeNow) {
        close(fd);
        fd = -1;
      }
    }
  }
  if (outFd >= 0) close(outFd);
  if (errFd >= 0) close(errFd);
  if (!exited) waitpid(child, &status, 0);
  // The tool is gone; a helper of an emulator's may still hold the pipe.
  if (writer > 0) {
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
  }
  if (terminalHeld >= 0) close(terminalHeld);
  if (errTerminalHeld >= 0) close(errTerminalHeld);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace

RunResult runTool(const std::vector<std::string>& args,
                  const RunOptions& options) {
  RunResult result = runOnce(args, options);
  // Under Wine a program now and then ends with 1 before it runs at all:
  // no output, its files untouched (seen a few times in thousands of runs).
  // The programs say why whenever they end with 1, but for tavlorn-find's
  // "not found", which a second run gives again; so a silent 1 is run again,
  // and a fault of the programs' own still shows.
  bool emulated = platformWord() == "Win32" && underEmulator();
  for (int again = 0;
       emulated && again < 2 && result.exitCode == 1 && result.out.empty() &&
       result.err.empty() && options.stdoutMode == StdoutMode::capture &&
       options.stderrMode == StderrMode::capture;
       ++again)
    result = runOnce(args, options);
  return result;
}

bool underEmulator() {
  const char* launcher = std::getenv("TAVLORN_LAUNCHER");
  return launcher && *launcher;
}

bool underWrapper() {
  const char* wrapper = std::getenv("TAVLORN_WRAPPER");
  return wrapper && *wrapper;
}

std::vector<std::string> wrappedTool(const std::string& tool) {
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("TAVLORN_WRAPPER"))
    words = splitWords(wrapper);
  words.push_back(tool);
  return words;
}

std::string platformWord() {
  const char* word = std::getenv("TAVLORN_PLATFORM");
  return word && *word ? word : "Linux";
}

}  // namespace tavlorn_test
