/*
 * Checks how a command line becomes either dump settings or an early end of the run with a message
 * and exit code. The cases go through decide, which puts a program name in front of the arguments
 * and calls decideOptions; the settings are filled in place and the outcome says whether to dump,
 * fail or answer. The message comes in pieces, which textOf joins so that the tables can hold
 * plain text. Larger tables cover accepted and ending command lines, and the single tests cover
 * the help prefix, the output file, an empty path and huge arguments.
 */
#include "tavlorn/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavlorn {
namespace {

OptionOutcome decide(std::vector<const char*> args, DumpSettings& settings) {
  args.insert(args.begin(), "tavlorn");
  return decideOptions(static_cast<int>(args.size()), args.data(), settings);
}

// The message as the run writes it.
std::string textOf(const OptionOutcome& outcome,
                   std::vector<const char*> args) {
  // The same name goes in front as in decide, because listFrom is an index into the argument list
  // that decideOptions saw.
  args.insert(args.begin(), "tavlorn");
  const OptionMessage& m = outcome.message;
  std::string text = m.text;
  // The letter brings its own blank: 's' with the value "0" gives "s 0", and with the value " 12"
  // it gives "s  12" with two blanks.
  if (m.letter) text += std::string(1, m.letter) + " ";
  text += m.value;
  // A listFrom of 0 means no list, since index 0 is the program name. Listed arguments are each
  // followed by a blank, as in "a b -s10 ".
  for (std::size_t i = m.listFrom; m.listFrom > 0 && i < args.size(); ++i)
    text += std::string(args[i]) + " ";
  return text + m.tail;
}

std::string joined(const std::vector<const char*>& args) {
  std::string line;
  for (const char* a : args) line += std::string(a) + " ";
  return line;
}

// One accepted command line and the settings it leaves.
struct SettingsCase {
  std::vector<const char*> args;
  std::uint64_t startOffset;
  std::uint64_t dumpLength;
  std::uint32_t lineWidth;
  std::uint32_t offsetWidth;
  char replaceChar;
  bool noCharData;
};

TEST(DecideOptions, AcceptedCommandLines) {
  // clang-format off
  const SettingsCase cases[] = {
      {{"f"}, 0, 0, 16, 8, '.', false},
      {{"-s10", "f"}, 16, 0, 16, 8, '.', false},
      {{"/sFf", "f"}, 255, 0, 16, 8, '.', false},
      {{"-s123456789", "f"}, 0x123456789, 0, 16, 8, '.', false},
      {{"-s100000000", "f"}, 0x100000000, 0, 16, 8, '.', false},
      {{"-S 12", "f"}, 12, 0, 16, 8, '.', false},
      {{"-S-1", "f"}, ~0ull, 0, 16, 8, '.', false},
      {{"-S4294967296", "f"}, 4294967296, 0, 16, 8, '.', false},
      {{"-S4294967297", "f"}, 4294967297, 0, 16, 8, '.', false},
      {{"-s10", "-S5", "f"}, 5, 0, 16, 8, '.', false},
      {{"-l1a", "-L+7", "f"}, 0, 7, 16, 8, '.', false},
      {{"-w1", "f"}, 0, 0, 1, 8, '.', false},
      // Widths stay 32-bit values: the value modulo 2^32.
      {{"-w4294967297", "f"}, 0, 0, 1, 8, '.', false},
      {{"-O4294967306", "f"}, 0, 0, 16, 10, '.', false},
      {{"-w100", "f"}, 0, 0, 100, 8, '.', false},
      {{"-w50", "-w0", "f"}, 0, 0, 16, 8, '.', false},
      {{"-w101", "f"}, 0, 0, 16, 8, '.', false},
      {{"-w-5", "f"}, 0, 0, 16, 8, '.', false},
      {{"-w", "f"}, 0, 0, 16, 8, '.', false},
      {{"-O", "f"}, 0, 0, 16, 0, '.', false},
      {{"-O12", "-O", "f"}, 0, 0, 16, 0, '.', false},
      {{"-O-1", "f"}, 0, 0, 16, 4294967295u, '.', false},
      {{"-rSP", "f"}, 0, 0, 16, 8, ' ', false},
      {{"-rsp", "f"}, 0, 0, 16, 8, ' ', false},
      {{"-rSp", "f"}, 0, 0, 16, 8, ' ', false},
      {{"-rSPX", "f"}, 0, 0, 16, 8, 'S', false},
      {{"-rS", "f"}, 0, 0, 16, 8, 'S', false},
      {{"-r#", "f"}, 0, 0, 16, 8, '#', false},
      {{"-r", "f"}, 0, 0, 16, 8, '\0', false},
      {{"-r\xFF", "f"}, 0, 0, 16, 8, '\xFF', false},
      {{"-nc", "f"}, 0, 0, 16, 8, '.', true},
      {{"/ncx", "f"}, 0, 0, 16, 8, '.', true},
      {{"-nl", "/nl", "f"}, 0, 0, 16, 8, '.', false},
  };
  // clang-format on
  for (const SettingsCase& c : cases) {
    // Fresh settings for each case, so fields that no option touches show their defaults: 16 bytes
    // a line, offset width 8 and '.'.
    DumpSettings s;
    OptionOutcome outcome = decide(c.args, s);
    std::string line = joined(c.args);
    EXPECT_EQ(outcome.action, OptionAction::dump)
        << line << textOf(outcome, c.args);
    // Lower-case -s is hexadecimal and upper-case -S decimal: "-s10" gives 16, "-S 12" gives 12.
    // The last one given wins, so "-s10" and then "-S5" leaves 5.
    EXPECT_EQ(s.startOffset, c.startOffset) << line;
    EXPECT_EQ(s.dumpLength, c.dumpLength) << line;
    // A width outside 1 to 100 falls back to 16 and is no error. The fallback also replaces an
    // earlier good value: "-w50" and then "-w0" gives 16, not 50.
    EXPECT_EQ(s.lineWidth, c.lineWidth) << line;
    // A bare "-O" means width 0, even after "-O12". 4294967306 is 2^32 + 10 and so gives 10.
    EXPECT_EQ(s.offsetWidth, c.offsetWidth) << line;
    // SP stands for a blank in any mix of cases, but only when nothing follows: "-rSPX" gives its
    // first character, 'S'. A bare "-r" gives a zero byte.
    EXPECT_EQ(s.replaceChar, c.replaceChar) << line;
    EXPECT_EQ(s.noCharData, c.noCharData) << line;
    EXPECT_STREQ(s.inputPath, "f") << line;
  }
}

// A command line that ends the run, with its exit code and message.
struct EndCase {
  std::vector<const char*> args;
  OptionAction action;
  int exitCode;
  std::string message;
};

// Arguments are decided from left to right and the first one that ends the run wins: "-s0 -h"
// fails, "-h -s0" shows help. A start, length or offset width that is written out but comes to 0
// is refused, which covers "x", "0x10" and the wrapped 2^64 alike. A '/' starts an option too, so
// "/home/data.bin" reads as a request for help.
TEST(DecideOptions, CommandLinesThatEndTheRun) {
  // clang-format off
  const EndCase cases[] = {
      {{"-s0", "f"}, OptionAction::fail, 3, "Error: Invalid value for -s 0"},
      {{"/S0", "f"}, OptionAction::fail, 3, "Error: Invalid value for -S 0"},
      {{"-l", "f"}, OptionAction::fail, 3, "Error: Invalid value for -l "},
      {{"-L0", "f"}, OptionAction::fail, 3, "Error: Invalid value for -L 0"},
      {{"-O0", "f"}, OptionAction::fail, 3, "Error: Invalid value for -O 0"},
      {{"-Ox", "f"}, OptionAction::fail, 3, "Error: Invalid value for -O x"},
      {{"-S0x10", "f"}, OptionAction::fail, 3,
       "Error: Invalid value for -S 0x10"},
      {{"-S18446744073709551616", "f"}, OptionAction::fail, 3,
       "Error: Invalid value for -S 18446744073709551616"},
      {{"-s 12", "f"}, OptionAction::fail, 3,
       "Error: Invalid value for -s  12"},
      {{"-x", "f"}, OptionAction::fail, 3, "Error: Bad option -x\n"},
      {{"-", "f"}, OptionAction::fail, 3, "Error: Bad option -\n"},
      {{"/", "f"}, OptionAction::fail, 3, "Error: Bad option /\n"},
      {{"-n", "f"}, OptionAction::fail, 3, "Error: Bad option -n\n"},
      {{"-nlx", "f"}, OptionAction::fail, 3, "Error: Bad option -nlx\n"},
      {{"-NL", "f"}, OptionAction::fail, 3, "Error: Bad option -NL\n"},
      {{"-H"}, OptionAction::fail, 3, "Error: Bad option -H\n"},
      {{"-V"}, OptionAction::fail, 3, "Error: Bad option -V\n"},
      {{"-version"}, OptionAction::fail, 3, "Error: Bad option -version\n"},
      {{"-s10"}, OptionAction::fail, 2, "Error: Filename is missing\n"},
      {{"a", "b", "-s10"}, OptionAction::fail, 3,
       "Error: Too many parameters: a b -s10 \n"},
      {{"-oa", "-ob", "f"}, OptionAction::fail, 5,
       "Error: Creating Outfile b\n"},
      {{"-s0", "-h", "f"}, OptionAction::fail, 3,
       "Error: Invalid value for -s 0"},
      {{"-h", "-s0", "f"}, OptionAction::help, 0, ""},
      {{"-?"}, OptionAction::help, 0, ""},
      {{"-hx"}, OptionAction::help, 0, ""},
      {{"/home/data.bin"}, OptionAction::help, 0, ""},
      {{"-v", "f"}, OptionAction::version, 0, ""},
  };
  // clang-format on
  for (const EndCase& c : cases) {
    DumpSettings s;
    OptionOutcome outcome = decide(c.args, s);
    std::string line = joined(c.args);
    EXPECT_EQ(outcome.action, c.action) << line;
    // The codes here are 0 for help and version, 2 for a missing file name, 3 for bad options,
    // values or too many parameters, and 5 for a second output file.
    EXPECT_EQ(static_cast<int>(outcome.exitCode), c.exitCode) << line;
    EXPECT_EQ(textOf(outcome, c.args), c.message) << line;
  }
}

TEST(DecideOptions, HelpPrefixIsTheOneTyped) {
  DumpSettings s;
  EXPECT_EQ(decide({"/?"}, s).helpPrefix, '/');
  EXPECT_EQ(decide({"-h"}, s).helpPrefix, '-');
}

TEST(DecideOptions, OutputFileLooksAheadToTheInputPath) {
  DumpSettings s;
  // The input path is found past "-w8", so it is known along with the output path although it
  // comes later in the arguments.
  OptionOutcome outcome = decide({"-oout.txt", "-w8", "data.bin"}, s);
  EXPECT_EQ(outcome.action, OptionAction::dump);
  EXPECT_STREQ(outcome.outputPath, "out.txt");
  EXPECT_STREQ(outcome.pathAfterOutput, "data.bin");

  // The file is still opened before a later error ends the run.
  OptionOutcome failing = decide({"-oout.txt", "-x", "data.bin"}, s);
  EXPECT_EQ(failing.action, OptionAction::fail);
  EXPECT_STREQ(failing.outputPath, "out.txt");

  // The name has to be attached to -o. Here it is empty, and the next word counts as the input
  // path.
  OptionOutcome empty = decide({"-o", "out.txt"}, s);
  EXPECT_STREQ(empty.outputPath, "");
  EXPECT_STREQ(empty.pathAfterOutput, "out.txt");

  // The run ends at "-h" before "-o" is reached; a null path means no output file was asked for,
  // unlike the empty one above.
  OptionOutcome none = decide({"-h", "-oout.txt"}, s);
  EXPECT_EQ(none.outputPath, nullptr);
}

TEST(DecideOptions, EmptyArgumentIsThePath) {
  DumpSettings s;
  // An empty word still counts as a given path, so this does not end with the message about a
  // missing file name.
  EXPECT_EQ(decide({"-nc", ""}, s).action, OptionAction::dump);
  EXPECT_STREQ(s.inputPath, "");
}

// Larger than any argument the kernel passes to a program, so only
// in-process.
TEST(DecideOptions, MegabyteArguments) {
  DumpSettings s;
  std::string path(1 << 20, 'p');
  decide({path.c_str()}, s);
  EXPECT_STREQ(s.inputPath, path.c_str());

  std::string digits = "-s" + std::string(1 << 20, 'F');
  EXPECT_EQ(decide({digits.c_str(), "f"}, s).action, OptionAction::dump);
  // Of the 2^20 digits F the low 64 bits remain, and those are all ones.
  EXPECT_EQ(s.startOffset, ~0ull);

  std::string bad = "-x" + std::string(1 << 20, '\xE9');
  // The message must carry the whole argument, unshortened and with its bytes above 0x7F
  // unchanged.
  EXPECT_EQ(textOf(decide({bad.c_str(), "f"}, s), {bad.c_str(), "f"}),
            "Error: Bad option " + bad + "\n");
}

}  // namespace
}  // namespace tavlorn
