/*
 * Drives a program through the tmux command line, each request being one run of tmux against a
 * server of the pane's own. Input goes in as send-keys and the screen comes back from
 * capture-pane, but the exit code and the terminal modes travel through files that the pane's
 * shell writes into own_. The waits poll every 20 ms until a deadline. The destructor ends the
 * server and removes the folder.
 */
#include "support/tmux_pane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/temp_files.h"

namespace tavlorn_test {

bool haveTmux() {
  RunOptions options;
  options.program = "tmux";
  return runTool({"-V"}, options).exitCode == 0;
}

std::string shellQuoted(const std::string& word) {
  std::string text = "'";
  // A quote cannot stand inside single quotes, so each one closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word)
    text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

TmuxPane::TmuxPane(const std::string& dir, const std::string& run, int columns,
                   int rows)
    : own_(makeTempDir()), socket_(own_ + "/tmux") {
  std::string before = shellQuoted(own_ + "/stty-before");
  std::string after = shellQuoted(own_ + "/stty-after");
  std::string code = shellQuoted(own_ + "/exit-code");
  // The code's file last: once it is there, so are the modes after.
  std::string command = "cd " + shellQuoted(dir) + " && stty -g > " + before +
                        "; " + run + "; code=$?; stty -g > " + after +
                        "; echo $code > " + code + ".new && mv " + code +
                        ".new " + code +
                        "; echo \"[exit $code]\"; exec sleep 3600";
  // Detached, so the tests need no terminal themselves; the size is therefore given here. Later
  // commands find the pane by the session name "edit".
  tmux({"new-session", "-d", "-s", "edit", "-x", std::to_string(columns), "-y",
        std::to_string(rows), command});
}

TmuxPane::~TmuxPane() {
  // Before the folder goes, since the server is reached through the socket in it. This also ends
  // the shell's long sleep.
  tmux({"kill-server"});
  removeTree(own_);
}

void TmuxPane::keys(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // A lone "=" is sent as a key. With -l, "=Enter" types five letters instead of pressing the
    // key, and -- lets the text start with a dash.
    if (name.size() > 1 && name[0] == '=')
      tmux({"send-keys", "-t", "edit", "-l", "--", name.substr(1)});
    else
      tmux({"send-keys", "-t", "edit", name});
  }
}

std::string TmuxPane::screen(bool withLooks) {
  std::vector<std::string> words = {"capture-pane", "-p", "-t", "edit"};
  if (withLooks) words.push_back("-e");
  return tmux(words).out;
}

bool TmuxPane::shows(const std::string& wanted, int seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (screen().find(wanted) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string TmuxPane::waitFor(const std::string& wanted, bool withLooks,
                              int seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string shown;
  while (std::chrono::steady_clock::now() < until) {
    shown = screen(withLooks);
    if (shown.find(wanted) != std::string::npos) return shown;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Does not stop the test: the caller goes on with the last screen read.
  ADD_FAILURE() << "never shown: " << wanted << "\nthe screen:\n" << shown;
  return shown;
}

bool TmuxPane::ended() { return fileExists(own_ + "/exit-code"); }

int TmuxPane::exitCode(int seconds) {
  // From the shell's own file: a program killed leaves the terminal as it
  // was, in whatever mode, and the screen cannot be trusted to show it.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!ended()) {
    if (std::chrono::steady_clock::now() >= until) {
      ADD_FAILURE() << "never ended; the screen:\n" << screen();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The file is moved into place complete, so it is not read half written; atoi stops at the
  // newline echo added.
  return std::atoi(readFile(own_ + "/exit-code").c_str());
}

std::string TmuxPane::cursor() {
  std::string out =
      tmux({"display-message", "-p", "-t", "edit", "#{cursor_x} #{cursor_y}"})
          .out;
  return out.substr(0, out.find('\n'));
}

void TmuxPane::resize(int columns, int rows) {
  tmux({"resize-window", "-t", "edit", "-x", std::to_string(columns), "-y",
        std::to_string(rows)});
}

pid_t TmuxPane::programPid() {
  std::string out =
      tmux({"display-message", "-p", "-t", "edit", "#{pane_pid}"}).out;
  // Through a number and back, to drop the newline before the text goes into a path.
  std::string shell = std::to_string(std::atoi(out.c_str()));
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  // Stays 0 when the shell has no child or its /proc entry cannot be read.
  long pid = 0;
  children >> pid;
  return static_cast<pid_t>(pid);
}

bool TmuxPane::modesRestored() {
  // Checked first because readFile gives an empty string for a missing file, and two missing files
  // would compare equal.
  return fileExists(own_ + "/stty-after") &&
         readFile(own_ + "/stty-before") == readFile(own_ + "/stty-after");
}

RunResult TmuxPane::tmux(const std::vector<std::string>& args) {
  // The socket keeps these commands away from a tmux the user is running, and the empty
  // configuration keeps the user's key bindings and options out.
  std::vector<std::string> words = {"-S", socket_, "-f", "/dev/null"};
  words.insert(words.end(), args.begin(), args.end());
  RunOptions options;
  options.program = "tmux";
  return runTool(words, options);
}

}  // namespace tavlorn_test
