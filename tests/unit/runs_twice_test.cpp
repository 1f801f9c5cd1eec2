// Runs of tavlorn, tavlorn-diff, tavlorn-find and tavlorn-patch one after
// another in one process, all in one context: each gives what it gives in a
// context that never ran (its exit code, what it writes on out and err, the
// bytes it leaves in FILE), whatever ran before it, and none leaves a file open
// behind it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#if defined(__linux__)
#include <dirent.h>
#endif

#include "diff/diff_options.h"
#include "diff/diff_run.h"
#include "find/find_options.h"
#include "find/find_run.h"
#include "io/channels.h"
#include "patch/patch_options.h"
#include "patch/patch_phase.h"
#include "patch/patch_run.h"
#include "support/captured_run.h"
#include "support/temp_files.h"
#include "tavlorn/run.h"
#include "tavlorn/run_end.h"

namespace tavlorn {

// A phase by its name, for the message of a failure.
void PrintTo(PatchPhase phase, std::ostream* os) {
  static const char* const names[] = {
      "opening",     "recovering", "settling",   "checking",   "listing",
      "journalling", "writing",    "committing", "rebuilding", "replacing"};
  *os << names[static_cast<int>(phase)];
}

namespace {

using tavlorn_test::argvOf;
using tavlorn_test::capturedRun;
using tavlorn_test::fileExists;
using tavlorn_test::makeTempDir;
using tavlorn_test::readFile;
using tavlorn_test::removeTree;
using tavlorn_test::runErr;
using tavlorn_test::runLog;
using tavlorn_test::runOut;
using tavlorn_test::RunOutcome;
using tavlorn_test::writeFile;

// False, as a failure of the test, for a command line that would not run.
bool runnable(const CommandWord& word) {
  if (word.command == Command::run) return true;
  ADD_FAILURE() << "not a command line to run: " << word.problem;
  return false;
}

// Every occurrence of `from` in text replaced by `to`.
std::string replaced(std::string text, const std::string& from,
                     const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos;
       at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// How many files the process holds open; -1 where that cannot be told.
int openFileCount() {
#if defined(__linux__)
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int n = 0;
  while (readdir(dir) != nullptr) ++n;
  closedir(dir);
  return n;
#else
  return -1;
#endif
}

RunOutcome runDiffWith(DiffRun& run, const std::vector<std::string>& args) {
  std::vector<std::string> words = {"tavlorn-diff"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = argvOf(words);
  DiffCommandLine line =
      readDiffCommandLine(static_cast<int>(words.size()), argv.data());
  if (!runnable(line.word)) return RunOutcome{-1, "", "", ""};
  return capturedRun([&] {
    return static_cast<int>(runDiff(line.options, run, runOut, runErr));
  });
}

// Bytes that repeat nowhere within a few KiB, so that the alignment finds
// where content moved.
std::string mixedBytes(std::size_t n, unsigned seed) {
  std::string bytes(n, '\0');
  unsigned x = seed;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return bytes;
}

// One context for run after run of tavlorn-diff: equal pairs, pairs that
// differ in place, by a shift, in length, a file that is missing; each run
// as a context of its own gives it. The pairs that differ are as long as
// the equal ones, so that what the compare read last covers their changes.
TEST(DiffRunsTwice, EqualThenDifferingThenMissing) {
  std::string dir = makeTempDir();
  auto at = [&dir](const char* name) { return dir + "/" + name; };
  const std::string bytes = mixedBytes(4096, 7);
  std::string changed = bytes;
  changed[100] = static_cast<char>(changed[100] ^ 0x20);
  changed[2000] = static_cast<char>(changed[2000] ^ 0x01);
  writeFile(at("old.bin"), bytes);
  writeFile(at("same.bin"), bytes);
  writeFile(at("changed.bin"), changed);
  writeFile(at("moved.bin"), "inserted" + bytes);
  writeFile(at("grown.bin"), bytes + "tail");
  writeFile(at("other.bin"), mixedBytes(4096, 11));
  writeFile(at("small.bin"), "small");
  writeFile(at("small2.bin"), "small");
  std::vector<std::vector<std::string>> cases = {
      {"--color=never", at("old.bin"), at("same.bin")},
      {"--color=never", at("old.bin"), at("changed.bin")},
      {"--color=never", at("old.bin"), at("missing.bin")},
      {"--color=never", at("old.bin"), at("moved.bin")},
      {"-q", at("old.bin"), at("changed.bin")},
      {"--color=never", "-C2", at("old.bin"), at("grown.bin")},
      {"--color=never", at("missing.bin"), at("old.bin")},
      {"--color=never", at("old.bin"), at("other.bin")},
      {"--color=never", "-w7", "-C1", at("changed.bin"), at("old.bin")},
      {"--color=never", at("small.bin"), at("small2.bin")},
  };
#if !defined(_WIN32)
  // Copied to a scratch file first, as what is no regular file is.
  cases.push_back({"--color=never", "/dev/null", at("small.bin")});
#endif
  constexpr std::size_t most = 11;
  ASSERT_LE(cases.size(), most);
  int openBefore = openFileCount();
  static DiffRun fresh[most];
  std::vector<RunOutcome> alone;
  for (std::size_t i = 0; i < cases.size(); ++i)
    alone.push_back(runDiffWith(fresh[i], cases[i]));
  // Every case twice, each time after another case.
  static DiffRun shared;
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(runDiffWith(shared, cases[i]), alone[i])
          << "round " << round << ", case " << i;
  EXPECT_EQ(openFileCount(), openBefore);
  initChannels();

  EXPECT_EQ(alone[0], RunOutcome{});
  EXPECT_EQ(alone[1].exit, 1);
  EXPECT_EQ(alone[1].out.rfind("# tavlorn-diff ", 0), 0u) << alone[1].out;
  EXPECT_EQ(alone[2].exit, 2);
  // Then the system's own words for the cause.
  EXPECT_EQ(alone[2].err.rfind("tavlorn-diff: " + at("missing.bin") + ": ", 0),
            0u)
      << alone[2].err;
  EXPECT_EQ(alone[3].exit, 1);
  EXPECT_NE(alone[3].out.find("@@ -00000000h,0 +00000000h,8 @@\n"),
            std::string::npos)
      << alone[3].out;
  EXPECT_EQ(alone[4].out, "Files " + at("old.bin") + " and " +
                              at("changed.bin") + " differ\n");
  EXPECT_NE(alone[5].out.find("-size 4096\n+size 4100\n"), std::string::npos);
  EXPECT_EQ(alone[9], RunOutcome{});
#if !defined(_WIN32)
  EXPECT_EQ(alone[10].exit, 1);
  EXPECT_NE(alone[10].out.find("-size 0\n+size 5\n"), std::string::npos)
      << alone[10].out;
#endif
  removeTree(dir);
}

// A run of tavlorn-patch: FILE holding `before` first (none when `exists`
// is false), and the dump.
struct PatchCase {
  std::vector<std::string> options;
  bool exists;
  std::string before;
  std::string dump;
  // A dump of the system's, by name, instead of the one written; or null.
  const char* dumpName = nullptr;
};

// tavlorn-patch OPTIONS FILE DUMP in `run`, the folder `dir` named DIR/ in
// what it writes, and FILE's bytes after.
RunOutcome patchOutcome(PatchRun& run, const std::vector<std::string>& options,
                        const std::string& file, const std::string& dump,
                        const std::string& dir) {
  std::vector<std::string> words = {"tavlorn-patch"};
  words.insert(words.end(), options.begin(), options.end());
  words.push_back(file);
  words.push_back(dump);
  std::vector<char*> argv = argvOf(words);
  PatchCommandLine line =
      readPatchCommandLine(static_cast<int>(words.size()), argv.data());
  if (!runnable(line.word)) return RunOutcome{-1, "", "", ""};
  RunOutcome outcome = capturedRun(
      [&] { return exitCodeOf(runPatch(line.options, run, runOut, runErr)); });
  outcome.out = replaced(outcome.out, dir + "/", "DIR/");
  outcome.err = replaced(outcome.err, dir + "/", "DIR/");
  outcome.file = fileExists(file) ? readFile(file) : "(none)";
  return outcome;
}

// The case run in folder `dir`, FILE being dir/f.bin and the dump dir/d.txt;
// the folder's name in the messages reads DIR.
RunOutcome runPatchIn(PatchRun& run, const std::string& dir,
                      const PatchCase& c) {
  std::string file = dir + "/f.bin", dump = dir + "/d.txt";
  removeTree(file);
  if (c.exists) writeFile(file, c.before);
  writeFile(dump, c.dump);
  if (c.dumpName) dump = c.dumpName;
  return patchOutcome(run, c.options, file, dump, dir);
}

const char fox[] =
    "The quick brown fox jumps over the lazy dog; pack my box with five "
    "dozen jugs.";
const char cat[] =
    "The quick brown cat jumps over the lazy dog; pack my box with five "
    "dozen jugs.";

// tavlorn-diff of fox and cat.
const char foxToCat[] =
    "# tavlorn-diff f.bin g.bin\n"
    "-00000010h: 66 6F 78 20 6A 75 6D 70 73 20 6F 76 65 72 20 74 fox jumps "
    "over t\n"
    "+00000010h: 63 61 74 20 6A 75 6D 70 73 20 6F 76 65 72 20 74 cat jumps "
    "over t\n";

// A diff of hunks from fox: two bytes inserted at the start.
const char foxInsertsXX[] =
    "# tavlorn-diff f.bin h.bin\n"
    "-size 78\n"
    "+size 80\n"
    "@@ -00000000h,0 +00000000h,2 @@\n"
    "-00000000h: 54 68 65 20 71 75 69 63 6B 20 62 72 6F 77 6E 20 The quick "
    "brown \n"
    "+00000000h: 58 58 54 68 65 20 71 75 69 63 6B 20 62 72 6F 77 XXThe "
    "quick brow\n";

// One context for run after run of tavlorn-patch, each on a FILE of its
// own making: dumps with and without the character column, refused ones,
// diffs in place and of hunks, a new FILE, --dry-run and --check; each run
// as a context of its own gives it.
TEST(PatchRunsTwice, EachCaseAsInAContextOfItsOwn) {
  const std::string foxWithXX = std::string("XX") + fox;
  std::vector<PatchCase> cases = {
      // A dump line with its character column.
      {{},
       true,
       fox,
       "00000010h: 63 61 74 20 6A 75 6D 70 73 20 6F 76 65 72 20 74 cat jumps "
       "over t\n"},
      // A pair that is none.
      {{}, true, fox, "00000000h: zz\n"},
      // A line without the character column.
      {{}, true, fox, "00000020h: 48 45\n"},
      {{}, true, fox, foxToCat},
      // The old side of the diff is not FILE's.
      {{}, true, cat, foxToCat},
      {{"--dry-run"}, true, fox, "00000000h: 41 42 43 ABC\n"},
      // A diff of hunks: two bytes inserted at the start.
      {{}, true, fox, foxInsertsXX},
      // A new FILE.
      {{"--new"}, false, "", "00000000h: 41 42 43 ABC\n"},
      // Lines out of order, two of them writing the same byte.
      {{},
       true,
       fox,
       "00000010h: 41 A\n00000000h: 42 43 BC\n00000010h: 44 D\n"},
      {{"--check"}, true, cat, foxToCat},
      {{"-R"}, true, cat, foxToCat},
      {{"--hex-only"}, true, fox, "00000020h: 48 45\n"},
  };
#if !defined(_WIN32)
  // Copied to a scratch file first, as what is no regular file is.
  cases.push_back({{}, true, fox, "", "/dev/null"});
#endif
  constexpr std::size_t most = 13;
  ASSERT_LE(cases.size(), most);
  int openBefore = openFileCount();
  // Each fresh context in a folder of its own, so that nothing a run leaves
  // there meets another.
  static PatchRun fresh[most];
  std::vector<RunOutcome> alone;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string dir = makeTempDir();
    alone.push_back(runPatchIn(fresh[i], dir, cases[i]));
    removeTree(dir);
  }
  // Every case twice, each time after another case, in one folder.
  static PatchRun shared;
  std::string dir = makeTempDir();
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(runPatchIn(shared, dir, cases[i]), alone[i])
          << "round " << round << ", case " << i;
  removeTree(dir);
  EXPECT_EQ(openFileCount(), openBefore);
  initChannels();

  EXPECT_EQ(alone[0], (RunOutcome{0, "", "", cat}));
  EXPECT_EQ(alone[1], (RunOutcome{2, "",
                                  "tavlorn-patch: DIR/d.txt:1:12: not a hex "
                                  "pair\n",
                                  fox}));
  std::string he = fox;
  he.replace(0x20, 2, "HE");
  EXPECT_EQ(alone[2], (RunOutcome{0, "", "", he}));
  EXPECT_EQ(alone[3], (RunOutcome{0, "", "", cat}));
  EXPECT_EQ(alone[4].exit, 1);
  EXPECT_EQ(alone[4].file, cat);
  EXPECT_EQ(alone[5], (RunOutcome{0,
                                  "change 0x0 to 0x3 (3 bytes): 54 68 65 -> "
                                  "41 42 43\n"
                                  "1 lines, 3 bytes into DIR/f.bin, 78 bytes "
                                  "long after\n",
                                  "", fox}));
  EXPECT_EQ(alone[6], (RunOutcome{0, "", "", foxWithXX}));
  EXPECT_EQ(alone[7], (RunOutcome{0, "", "", "ABC"}));
  EXPECT_EQ(alone[8], (RunOutcome{2, "",
                                  "tavlorn-patch: DIR/d.txt:3: writes bytes "
                                  "that another line writes too (so does "
                                  "line 1)\n",
                                  fox}));
  EXPECT_EQ(alone[9], (RunOutcome{0, "", "", cat}));
  EXPECT_EQ(alone[10], (RunOutcome{0, "", "", fox}));
  EXPECT_EQ(alone[11], (RunOutcome{0, "", "", he}));
#if !defined(_WIN32)
  EXPECT_EQ(alone[12],
            (RunOutcome{0, "",
                        "tavlorn-patch: /dev/null: no dump lines; nothing to "
                        "do\n",
                        fox}));
#endif
}

// One FILE patched run after run in one context, as its own runs leave it:
// a dump applied, a malformed one refused with FILE untouched, a diff
// applied to what the first made, a diff whose old side FILE no longer
// holds, and the first undone.
TEST(PatchRunsTwice, AppliedThenRefusedThenApplied) {
  std::string dir = makeTempDir();
  std::string file = dir + "/f.bin";
  writeFile(file, fox);
  const std::string catToOwl =
      "-00000010h: 63 61 74 20 6A 75 6D 70 73 20 6F 76 65 72 20 74 cat jumps "
      "over t\n"
      "+00000010h: 6F 77 6C 20 6A 75 6D 70 73 20 6F 76 65 72 20 74 owl jumps "
      "over t\n";
  std::string owl = fox;
  owl.replace(0x10, 3, "owl");
  struct Step {
    std::vector<std::string> options;
    std::string dump;
    RunOutcome want;
  };
  const Step steps[] = {
      {{}, foxToCat, {0, "", "", cat}},
      {{},
       "00000000h: zz\n",
       {2, "", "tavlorn-patch: DIR/d.txt:1:12: not a hex pair\n", cat}},
      {{}, catToOwl, {0, "", "", owl}},
      {{},
       foxToCat,
       {1, "",
        "tavlorn-patch: DIR/d.txt:2: DIR/f.bin does not hold the bytes this "
        "line expects: at 0x10 expects 66 6F 78, holds 6F 77 6C\n",
        owl}},
      {{"-R"}, catToOwl, {0, "", "", cat}},
      {{"-R"}, foxToCat, {0, "", "", fox}},
  };
  int openBefore = openFileCount();
  static PatchRun run;
  int n = 0;
  for (const Step& step : steps) {
    std::string dump = dir + "/d.txt";
    writeFile(dump, step.dump);
    RunOutcome got = patchOutcome(run, step.options, file, dump, dir);
    EXPECT_EQ(got, step.want) << "step " << n;
    EXPECT_FALSE(fileExists(file + ".tavlorn-journal")) << "step " << n;
    ++n;
  }
  EXPECT_EQ(openFileCount(), openBefore);
  initChannels();
  removeTree(dir);
}

// The phases a run steps through tell how it wrote: in place through the
// journal, by a rebuild, as a new file, or not at all. Each kind of run
// takes its own path through them, and never a step the machine refuses.
TEST(PatchPhases, EachKindOfRunTakesItsPath) {
  using P = PatchPhase;
  const std::vector<P> checked = {P::opening, P::recovering, P::settling,
                                  P::checking};
  auto then = [&checked](std::vector<P> rest) {
    std::vector<P> all = checked;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  const std::vector<P> inPlace =
      then({P::journalling, P::writing, P::committing});
  const std::string sameLength =
      "# tavlorn-diff f.bin g.bin\n"
      "@@ -00000010h,3 +00000010h,3 @@\n"
      "-00000010h: 66 6F 78 20 6A 75 6D 70 73 20 6F 76 65 72 20 74 fox jumps "
      "over t\n"
      "+00000010h: 63 61 74 20 6A 75 6D 70 73 20 6F 76 65 72 20 74 cat jumps "
      "over t\n";
  struct Path {
    PatchCase run;
    std::vector<P> phases;
  };
  const std::vector<Path> paths = {
      {{{}, true, fox, foxToCat}, inPlace},
      // A diff of hunks that keeps every length is written in place too.
      {{{}, true, fox, sameLength}, inPlace},
      {{{}, true, fox, foxInsertsXX}, then({P::rebuilding, P::replacing})},
      {{{"--new"}, false, "", "00000000h: 41 42 43 ABC\n"},
       then({P::replacing})},
      {{{"--dry-run"}, true, fox, foxToCat}, then({P::listing})},
      {{{"--dry-run"}, true, fox, foxInsertsXX}, then({P::listing})},
      {{{"--check"}, true, cat, foxToCat}, checked},
      // Refused when checked: nothing written.
      {{{}, true, fox, "00000000h: zz\n"}, checked},
  };
  static PatchRun run;
  std::string dir = makeTempDir();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    RunOutcome outcome = runPatchIn(run, dir, paths[i].run);
    std::vector<P> took(run.phases.steps, run.phases.steps + run.phases.count);
    EXPECT_EQ(took, paths[i].phases) << "run " << i << ": " << outcome;
    EXPECT_FALSE(run.phases.wrong) << "run " << i;
  }
  // --recover alone looks for a journal, and ends there.
  std::string file = dir + "/f.bin";
  std::vector<std::string> words = {"tavlorn-patch", "--recover", file};
  std::vector<char*> argv = argvOf(words);
  PatchCommandLine line =
      readPatchCommandLine(static_cast<int>(words.size()), argv.data());
  ASSERT_TRUE(runnable(line.word));
  RunOutcome outcome = capturedRun(
      [&] { return exitCodeOf(runPatch(line.options, run, runOut, runErr)); });
  EXPECT_EQ(outcome.exit, 0) << outcome;
  EXPECT_EQ(run.phases.count, 2u);
  EXPECT_EQ(currentPhase(run.phases), P::recovering);
  removeTree(dir);
  initChannels();
}

// tavlorn's run keeps nothing between runs either: the dumps, the banner,
// a file that cannot be read, an output file, in turn and again.
TEST(TavlornRunsTwice, EachRunAsIfAlone) {
  std::string dir = makeTempDir();
  // An argument that starts with '/' is an option: the files go by a path
  // relative to here.
  std::error_code error;
  std::string near = std::filesystem::relative(dir, error).string();
  if (near.empty() || near[0] == '/' || near.find(':') != std::string::npos) {
    removeTree(dir);
    GTEST_SKIP() << "no relative path to " << dir;
  }
  std::string file = near + "/f.bin", written = near + "/out.txt";
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7);
  writeFile(file, bytes);
  std::vector<std::vector<std::string>> cases = {
      {"-nl", file},
      {"-nl", "-w8", "-s20", "-l30", file},
      {file},
      {"-nl", near + "/missing.bin"},
      {"-nl", "-o" + written, "-w5", file},
  };
  auto runOnce = [&](const std::vector<std::string>& args) {
    std::vector<std::string> words = {"tavlorn"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    std::remove(written.c_str());
    static TavlornRun state;
    state.output = &runOut;
    state.messages = &runErr;
    state.banner = &runLog;
    RunOutcome outcome = capturedRun([&] {
      return static_cast<int>(finishRun(
          state,
          tavlorn::run(state, static_cast<int>(words.size()), argv.data())));
    });
    outcome.file = fileExists(written) ? readFile(written) : "(none)";
    return outcome;
  };
  std::vector<RunOutcome> first;
  for (const auto& c : cases) first.push_back(runOnce(c));
  for (std::size_t i = cases.size(); i-- > 0;)
    EXPECT_EQ(runOnce(cases[i]), first[i]) << "case " << i;
  EXPECT_EQ(first[0].exit, 0);
  EXPECT_NE(first[0].out.find("00000120h: "), std::string::npos);
  EXPECT_NE(first[3].exit, 0);
  EXPECT_NE(first[4].file, "(none)");
  initChannels();
  removeTree(dir);
}

RunOutcome runFindWith(FindRun& run, const std::vector<std::string>& args) {
  std::vector<std::string> words = {"tavlorn-find"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = argvOf(words);
  static FindCommandLine line;
  readFindCommandLine(static_cast<int>(words.size()), argv.data(), line);
  if (!runnable(line.word)) return RunOutcome{-1, "", "", ""};
  return capturedRun([&] {
    return static_cast<int>(runFind(run, line.options, runOut, runErr));
  });
}

// One context for run after run: each gives what it gives in a context of
// its own, whatever ran before it (the patterns, their searches, the group
// of lines, the table of pairs).
TEST(FindRunsTwice, EachRunAsIfAlone) {
  std::string dir = makeTempDir();
  std::string zeros = dir + "/zeros.bin", text = dir + "/text.bin";
  writeFile(zeros, std::string(300000, '\0') + "tail");
  std::string words;
  for (int i = 0; i < 2000; ++i) words += "alpha beta gamma delta ";
  writeFile(text, words);
  std::vector<std::vector<std::string>> cases = {
      {"-e",
       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       "-c", zeros},
      {"-t", "gamma", "-t", "delta", "-t", "alpha", "-t", "zeta", "-C1", text},
      {"-t", "nowhere", text, zeros},
      {"-t", "x", dir + "/missing.bin"},
      {"-e", "00 74", "-e", "61 69", "-e", "6C", "--offsets", zeros},
      {"-w", "7", "-t", "beta gamma", "-m", "3", text},
  };
  static FindRun forward, backward;
  std::vector<RunOutcome> ahead;
  for (const auto& c : cases) ahead.push_back(runFindWith(forward, c));
  for (std::size_t i = cases.size(); i-- > 0;)
    EXPECT_EQ(runFindWith(backward, cases[i]), ahead[i]) << "case " << i;
  EXPECT_EQ(ahead[0].out, "299961\n");
  EXPECT_EQ(ahead[2].exit, 1);
  EXPECT_EQ(ahead[3].exit, 2);
  EXPECT_NE(ahead[3].err.find("missing.bin"), std::string::npos);
  EXPECT_EQ(ahead[4].out, "000493DF 1\n000493E1 2\n000493E3 3\n");
  initChannels();
  removeTree(dir);
}

}  // namespace
}  // namespace tavlorn
