// End-to-end runs of tavlorn-edit in a real terminal: each test starts the
// built program in the one pane of a private tmux server, types keys into
// it, and compares the pane's text, the saved file and the exit code byte
// for byte. The waits poll the pane for the screen expected, with a
// timeout, rather than sleep.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/sample_bytes.h"
#include "support/temp_files.h"
#include "support/tmux_pane.h"
#include "version.h"

namespace tavlorn_test {
namespace {

std::string editTool() {
  const char* tool = std::getenv("TAVLORN_EDIT_TOOL");
  return tool && *tool ? tool : TAVLORN_EDIT_TOOL_PATH;
}

std::string rightTrimmed(const std::string& line) {
  std::size_t end = line.find_last_not_of(' ');
  return end == std::string::npos ? "" : line.substr(0, end + 1);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits until every key sent so far was taken: the help screen, opened
// after them, shows and is closed again.
void settle(TmuxPane& pane) {
  pane.keys({"F1"});
  pane.waitFor("Any key closes the help");
  pane.keys({"Escape"});
  pane.waitFor("  byte ");
}

// Waits until the screen is `wanted`, line for line (trailing blanks left
// out), and returns whether it came.
bool waitForScreen(TmuxPane& pane, const std::vector<std::string>& wanted) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  std::vector<std::string> shown;
  while (std::chrono::steady_clock::now() < until) {
    shown = linesOf(pane.screen());
    for (std::string& line : shown) line = rightTrimmed(line);
    if (shown == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(shown, wanted);
  return false;
}

class Edit : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    if (underEmulator() || underWrapper())
      GTEST_SKIP() << "a terminal of this platform, the program run alone";
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  }

  // The shell's words that run the editor with `args`, colour allowed.
  std::string editor(const std::string& args,
                     const std::string& environment = "-u NO_COLOR") const {
    return "env " + environment + " " + shellQuoted(editTool()) + " " + args;
  }

  // The editor on `file` (with `options` before it) in a pane, its first
  // screen drawn.
  std::unique_ptr<TmuxPane> open(const std::string& file,
                                 const std::string& options = "",
                                 int columns = 100, int rows = 30) {
    auto pane = std::make_unique<TmuxPane>(
        dir_, editor(options + " " + shellQuoted(file)), columns, rows);
    pane->waitFor("F1 lists the keys");
    return pane;
  }

  // tavlorn's lines of the file, as the editor must show them: with '.'
  // for every byte outside 0x20-0x7E in the character column (tavlorn
  // shows only the control bytes so).
  std::vector<std::string> dumpLines(const std::string& file, int width) {
    RunResult dump = tavlorn({"-nl", "-w" + std::to_string(width), file});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    std::vector<std::string> lines = linesOf(dump.out);
    std::size_t characters = 8 + 3 + 3 * static_cast<std::size_t>(width);
    for (std::string& line : lines) {
      for (std::size_t i = characters; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c > 0x7E) line[i] = '.';
      }
      line = rightTrimmed(line);
    }
    return lines;
  }
};

// A screen: the dump's lines, blank rows down to the status line, then
// the status and the message line.
std::vector<std::string> screenOf(std::vector<std::string> lines, int rows,
                                  const std::string& status,
                                  const std::string& message) {
  lines.resize(static_cast<std::size_t>(rows - 2));
  lines.push_back(status);
  lines.push_back(message);
  return lines;
}

TEST_F(Edit, FirstScreenIsTheFileAsTavlornLaysItOut) {
  auto pane = open("ex.bin");
  waitForScreen(
      *pane,
      screenOf(dumpLines("ex.bin", 16), 30,
               " ex.bin  20 bytes  at 0h (0.)  byte 44 68 0104 01000100  OVR",
               "F1 lists the keys; Ctrl-Q quits"));
  EXPECT_EQ(pane->cursor(), "11 0");
  pane->keys({"C-q"});
  EXPECT_EQ(pane->exitCode(), 0);
  EXPECT_TRUE(pane->modesRestored());
}

// Every byte value in the file, and a name with an escape in it: what
// reaches the terminal is the dump alone, '.' for the bytes outside
// 0x20-0x7E and '?' in the name.
TEST_F(Edit, NoByteOfTheFileOrNameReachesTheTerminal) {
  const std::string name = "a\x1b[2Jb\x07.bin";
  writeFile(path(name), byteRun(0, 256));
  auto pane = open(name);
  waitForScreen(
      *pane,
      screenOf(
          dumpLines("all.bin", 16), 30,
          " a?[2Jb?.bin  256 bytes  at 0h (0.)  byte 00 0 0000 00000000  OVR",
          "F1 lists the keys; Ctrl-Q quits"));
}

// The width follows the terminal when it is resized, and -w holds it.
TEST_F(Edit, ResizeRedrawsAtTheWidthThatFits) {
  struct Row {
    const char* options;
    int width;  // after the resize to 60 columns
  };
  for (const Row& row : {Row{"", 8}, Row{"-w 4", 4}}) {
    SCOPED_TRACE(row.options);
    auto pane = open("ex.bin", row.options);
    pane->resize(60, 12);
    std::vector<std::string> lines = dumpLines("ex.bin", row.width);
    lines.resize(10);
    waitForScreen(
        *pane,
        screenOf(lines, 12,
                 " ex.bin  20 bytes  at 0h (0.)  byte 44 68 0104 01000100  OVR",
                 "F1 lists the keys; Ctrl-Q quits"));
  }
}

// Moves and go-to: where the cursor ends, in the status line and on the
// screen (column, row: the pairs start at column 11, the characters at
// 59 with 16 bytes a line).
TEST_F(Edit, MovesAndGoTo) {
  const off_t size = off_t(20) << 20;
  makeSparse("big.bin", size, 0, "x");
  struct Row {
    const char* name;
    const char* file;
    std::vector<std::string> keys;
    std::string at;      // in the status line
    std::string cursor;  // "column row"
    std::string message;
  };
  const std::string goTo = "C-g";
  const Row rows[] = {
      {"RightIsTheLowDigit", "ex.bin", {"Right"}, "at 0h (0.)", "12 0", ""},
      {"RightTwiceIsTheNextByte",
       "ex.bin",
       {"Right", "Right"},
       "at 1h (1.)",
       "14 0",
       ""},
      {"LeftBackToTheLowDigit",
       "ex.bin",
       {"Right", "Right", "Left"},
       "at 0h (0.)",
       "12 0",
       ""},
      {"CharactersStepByBytes",
       "ex.bin",
       {"Tab", "Right", "Right"},
       "at 2h (2.)",
       "61 0",
       ""},
      {"Down", "ex.bin", {"Down"}, "at 10h (16.)", "11 1", ""},
      {"EndOfLine", "ex.bin", {"End"}, "at Fh (15.)", "56 0", ""},
      {"HomeOfLine",
       "ex.bin",
       {"Down", "Right", "Right", "Home"},
       "at 10h (16.)",
       "11 1",
       ""},
      {"CtrlEndIsTheLastByte", "ex.bin", {"C-End"}, "at 13h (19.)", "20 1", ""},
      {"CtrlHome", "ex.bin", {"C-End", "C-Home"}, "at 0h (0.)", "11 0", ""},
      {"AltGreaterAndLess",
       "ex.bin",
       {"M->", "M-<", "M->"},
       "at 13h (19.)",
       "20 1",
       ""},
      {"PastTheLastByteIsTheEnd",
       "ex.bin",
       {"C-End", "Right", "Right"},
       "at 14h (20.)",
       "23 1",
       ""},
      {"PageDownStopsAtTheEnd", "ex.bin", {"PgDn"}, "at 14h (20.)", "23 1", ""},
      {"GoToHex",
       "ex.bin",
       {goTo, "=1F", "Enter"},
       "at 13h (19.)",
       "20 1",
       "past the end: at the last byte, 13h (19.)"},
      {"GoToHexPlain",
       "ex.bin",
       {goTo, "=12", "Enter"},
       "at 12h (18.)",
       "17 1",
       "at 12h (18.)"},
      {"GoTo0x",
       "ex.bin",
       {goTo, "=0xA", "Enter"},
       "at Ah (10.)",
       "41 0",
       "at Ah (10.)"},
      {"GoToH",
       "ex.bin",
       {goTo, "=11h", "Enter"},
       "at 11h (17.)",
       "14 1",
       "at 11h (17.)"},
      {"GoToDecimal",
       "ex.bin",
       {goTo, "=17.", "Enter"},
       "at 11h (17.)",
       "14 1",
       "at 11h (17.)"},
      {"GoToForward",
       "ex.bin",
       {"Right", "Right", goTo, "=+0x10", "Enter"},
       "at 11h (17.)",
       "14 1",
       "at 11h (17.)"},
      {"GoToBack",
       "ex.bin",
       {"C-End", goTo, "=-3.", "Enter"},
       "at 10h (16.)",
       "11 1",
       "at 10h (16.)"},
      {"GoToBeforeTheStart",
       "ex.bin",
       {goTo, "=-1", "Enter"},
       "at 0h (0.)",
       "11 0",
       "before the start: at 0h (0.)"},
      {"GoToBadText",
       "ex.bin",
       {"Down", goTo, "=1Z", "Enter"},
       "at 10h (16.)",
       "11 1",
       "an offset is hexadecimal (1F2A, 0x1F2A, 1F2Ah), or decimal ending in "
       "\".\" or K, M, G, T"},
      {"GoToMebibytes",
       "big.bin",
       {goTo, "=16M", "Enter"},
       "at 1000000h (16777216.)",
       "11 27",
       "at 1000000h (16777216.)"},
      {"GoToKibibytesForward",
       "big.bin",
       {goTo, "=16M", "Enter", goTo, "=+1K", "Enter"},
       "at 1000400h (16778240.)",
       "11 27",
       "at 1000400h (16778240.)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto pane = open(row.file);
    pane->keys(row.keys);
    // A message shows once the keys were taken; without one, the help
    // screen opened and closed after them says so.
    if (row.message.empty()) settle(*pane);
    std::string shown = pane->waitFor(row.message.empty() ? row.at + "  byte"
                                                          : "\n" + row.message);
    std::vector<std::string> lines = linesOf(shown);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_NE(lines[28].find(row.at + "  byte"), std::string::npos)
        << lines[28];
    EXPECT_EQ(rightTrimmed(lines[29]), row.message);
    EXPECT_EQ(pane->cursor(), row.cursor);
  }
}

std::string withBytes(std::string bytes, std::size_t at,
                      const std::string& put) {
  return bytes.replace(at, put.size(), put);
}

// Edits typed, then Ctrl-S and Ctrl-Q: the file, byte for byte.
TEST_F(Edit, EditsAreSaved) {
  const std::string ex = exampleBytes();  // "Data blk\tline\r\n\0END!"
  struct Row {
    const char* name;
    std::vector<std::string> keys;
    std::string saved;
  };
  const Row rows[] = {
      {"HexDigitsOverwrite", {"4", "1", "4", "2"}, withBytes(ex, 0, "AB")},
      {"FirstDigitKeepsTheLowNibble",
       {"7", "Right", "0"},
       withBytes(ex, 0, "\x74\x01")},
      {"LowerCaseDigits", {"a", "b"}, withBytes(ex, 0, "\xAB")},
      {"CharactersOverwrite", {"Tab", "h", "i"}, withBytes(ex, 0, "hi")},
      {"InsertHexDigits", {"IC", "A", "B", "C"}, "\xAB\xC0" + ex},
      {"InsertCharacters", {"IC", "Tab", "h", "i"}, "hi" + ex},
      {"InsertInTheMiddle",
       {"End", "IC", "0", "0"},
       ex.substr(0, 15) + std::string(1, '\0') + ex.substr(15)},
      {"TypedPastTheEndAppends",
       {"C-End", "Right", "Right", "2", "1"},
       ex + "!"},
      {"DeleteAtTheCursor", {"DC", "DC"}, ex.substr(2)},
      {"BackspaceBeforeIt",
       {"Tab", "Right", "Right", "BSpace"},
       ex.substr(0, 1) + ex.substr(2)},
      {"UndoTakesBackATypedRun", {"4", "1", "4", "2", "C-z"}, ex},
      {"RedoPutsItBack",
       {"4", "1", "4", "2", "C-z", "C-y"},
       withBytes(ex, 0, "AB")},
      {"UndoOneStepOfTwo", {"DC", "4", "1", "C-z"}, ex.substr(1)},
      {"CopyAndPasteAtTheEnd",
       {"Tab", "C-b", "Right", "Right", "Right", "C-b", "C-c", "C-End", "Right",
        "C-v"},
       ex + "Data"},
      {"PasteOverwrites",
       {"Tab", "C-b", "Right", "C-b", "C-c", "End", "C-v"},
       withBytes(ex, 15, "Da")},
      {"PasteInserts",
       {"Tab", "C-b", "Right", "C-b", "C-c", "C-Home", "IC", "C-v"},
       "Da" + ex},
      {"Cut", {"Tab", "C-b", "Right", "Right", "C-b", "C-x"}, ex.substr(3)},
      {"DeleteMarked",
       {"Tab", "Right", "C-b", "Right", "C-b", "C-k"},
       ex.substr(0, 1) + ex.substr(3)},
      {"FillWithAByte",
       {"Tab", "C-b", "Right", "Right", "C-b", "C-l", "=EE", "Enter"},
       withBytes(ex, 0, "\xEE\xEE\xEE")},
      {"FillWithBytes",
       {"Tab", "C-b", "Right", "Right", "C-b", "C-l", "=01 02", "Enter"},
       withBytes(ex, 0, "\x01\x02\x01")},
      {"PasteHexOverwrites",
       {"C-w", "=DEAD BEEF", "Enter"},
       withBytes(ex, 0, "\xDE\xAD\xBE\xEF")},
      {"PasteHexInserts", {"IC", "C-w", "=0D0A", "Enter"}, "\r\n" + ex},
      {"FoundHitIsMarkedForCut",
       {"C-f", "=\"blk\"", "Enter", "C-x"},
       ex.substr(0, 5) + ex.substr(8)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    writeFile(path("ex.bin"), ex);
    auto pane = open("ex.bin");
    pane->keys(row.keys);
    pane->keys({"C-s"});
    pane->waitFor(row.saved == ex ? "nothing to save" : "saved ex.bin");
    pane->keys({"C-q"});
    EXPECT_EQ(pane->exitCode(), 0);
    EXPECT_EQ(readFile(path("ex.bin")), row.saved);
  }
}

// A long answer is taken whole, and one longer than the prompt holds is
// refused, never acted on cut short: a 400-byte pattern whose last byte is
// found nowhere is not found (its first 341 bytes are, at 0), and a go-to
// of 16,384 digits does nothing.
TEST_F(Edit, LongAnswersAreTakenWholeOrRefused) {
  std::string bytes;
  for (int i = 0; i < 256 * 64; ++i) bytes.push_back(static_cast<char>(i));
  writeFile(path("counting.bin"), bytes);
  std::string pattern;
  for (int i = 0; i < 400; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X ", i == 399 ? 0xEE : i % 256);
    pattern += pair;
  }
  auto pane = open("counting.bin");
  pane->keys({"C-f", "=" + pattern, "Enter"});
  pane->waitFor("not found from 0h (0.)");
  // In pieces: tmux takes a command of a few KiB at most.
  pane->keys({"C-g"});
  for (int piece = 0; piece < 16; ++piece) pane->type(std::string(1024, '1'));
  pane->keys({"Enter"});
  pane->waitFor("the text was longer than 16383 bytes; nothing done");
  pane->waitFor(" at 0h (0.) ");
}

// Ctrl-F with hexadecimal or quoted text, then the next and previous
// hits: where each lands, in the status line.
TEST_F(Edit, SearchAndItsNextAndPreviousHits) {
  writeFile(path("hits.bin"), "MARK..mark..MaRk..\x4D\x41");
  struct Row {
    const char* name;
    std::vector<std::string> keys;
    std::string message;
  };
  const Row rows[] = {
      {"Hex", {"C-f", "=6D 61", "Enter"}, "found at 6h (6.)"},
      {"HexWithWildcards", {"C-f", "=4D ?1", "Enter"}, "found at 0h (0.)"},
      {"TextAsItIs", {"C-f", "=\"mark\"", "Enter"}, "found at 6h (6.)"},
      {"TextInAnyCase",
       {"Right", "Right", "C-f", "=\"mark\"i", "Enter"},
       "found at 6h (6.)"},
      {"NextHit", {"C-f", "=\"mark\"i", "Enter", "F3"}, "found at 6h (6.)"},
      {"NextHitAgain",
       {"C-f", "=\"mark\"i", "Enter", "F3", "C-n"},
       "found at Ch (12.)"},
      {"PreviousHit",
       {"C-End", "C-f", "=\"ma\"i", "Enter", "S-F3"},
       "found at 12h (18.)"},
      {"PreviousWithCtrlP",
       {"C-End", "C-f", "=4D", "Enter", "C-p", "C-p"},
       "found at Ch (12.)"},
      {"NoneAfter",
       {"C-f", "=\"MA\"", "Enter", "F3", "F3"},
       "not found from 13h (19.)"},
      {"NotThere", {"C-f", "=\"zz\"", "Enter"}, "not found from 0h (0.)"},
      {"BadPattern",
       {"C-f", "=4G", "Enter"},
       "column 2: not a hexadecimal digit, ? or blank"},
      {"NothingToFindAgain", {"F3"}, "nothing to find again: Ctrl-F finds"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto pane = open("hits.bin");
    pane->keys(row.keys);
    std::vector<std::string> lines = linesOf(pane->waitFor(row.message));
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(rightTrimmed(lines.back()), row.message);
  }
}

// The bytes typed are shown as changed and the hit found as selected: in
// colour, or with NO_COLOR set bold and underlined, and reversed, with no
// colour at all. An unchanged pair is drawn plain.
TEST_F(Edit, ChangedAndFoundBytesAreMarked) {
  struct Row {
    const char* environment;
    std::string changed;   // the changed pair FF, as tmux draws it
    std::string selected;  // the hit 03 04
    bool colour;
  };
  const Row rows[] = {
      {"-u NO_COLOR", "\033[1m\033[31mFF", "\033[30m\033[43m03 04", true},
      {"NO_COLOR=1", "\033[1;4mFF", "\033[7m03 04", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.environment);
    auto pane = std::make_unique<TmuxPane>(
        dir_, editor("all.bin", row.environment), 100, 30);
    pane->waitFor("F1 lists the keys");
    pane->keys({"F", "F", "C-f", "=03 04", "Enter"});
    pane->waitFor("found at 3h (3.)");
    std::vector<std::string> lines = linesOf(pane->screen(true));
    ASSERT_FALSE(lines.empty());
    const std::string& first = lines[0];
    EXPECT_EQ(first.rfind("00000000h: " + row.changed, 0), 0u) << first;
    EXPECT_NE(first.find(" 01 02 " + row.selected), std::string::npos) << first;
    bool coloured = false;
    for (const char* colour : {"\033[30m", "\033[31m", "\033[43m"})
      coloured = coloured || first.find(colour) != std::string::npos;
    EXPECT_EQ(coloured, row.colour) << first;
  }
}

// The data inspector: the bytes at the cursor as numbers and a character.
TEST_F(Edit, InspectorReadsTheBytesAtTheCursor) {
  writeFile(path("numbers.bin"),
            std::string("\xFF\xFE\x00\x00\x80\x3F\xC3\xA9", 8));
  struct Row {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> shown;
  };
  const Row rows[] = {
      {"AtTheStart",
       {},
       {"u8  255", "i8  -1", "UTF-8 invalid", "u16 LE 65279", "BE 65534",
        "i16 LE -257", "u32 LE 65279", "BE 4294836224",
        "u64 LE 12232690831856828159", "BE 18446181125907792809",
        "i64 LE -6214053241852723457", "f64 LE "}},
      {"ASmallFloat",
       {"Right", "Right"},
       {"u8  254", "i8  -2", "f32 LE -3.5592981e-43", "BE -4.25359449e+37",
        "f64 LE --"}},
      {"OneAsAFloat",
       {"C-g", "=2", "Enter"},
       {"f32 LE 1 ", "u16 LE 0 ", "f64 LE --", "u32 LE 1065353216"}},
      {"ACharacter", {"C-g", "=6", "Enter"}, {"UTF-8 U+00E9", "u16 LE 43459"}},
      {"AnAsciiCharacter", {"Tab", "0", "Left"}, {"UTF-8 U+0030 \"0\""}},
      {"TheLastByte", {"C-End"}, {"u8  169", "u16 LE --", "UTF-8 invalid"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto pane = open("numbers.bin");
    pane->keys(row.keys);
    pane->keys({"F2"});
    std::string shown = pane->waitFor("f64 LE");
    for (const std::string& wanted : row.shown) {
      shown = pane->waitFor(wanted);
      EXPECT_NE(shown.find(wanted), std::string::npos) << wanted;
    }
  }
}

TEST_F(Edit, QuitWithUnsavedChangesAsksFirst) {
  auto pane = open("ex.bin");
  pane->keys({"4", "1", "C-q"});
  pane->waitFor("Unsaved changes: quit without saving? (y/n)");
  pane->keys({"n"});
  pane->waitFor("not quit");
  EXPECT_NE(pane->screen().find("modified  OVR"), std::string::npos);
  pane->keys({"C-q"});
  pane->waitFor("Unsaved changes: quit without saving? (y/n)");
  pane->keys({"y"});
  EXPECT_EQ(pane->exitCode(), 1);
  EXPECT_EQ(readFile(path("ex.bin")), exampleBytes());
  EXPECT_TRUE(pane->modesRestored());
}

// FILE changed by another program after it was opened: the save is
// refused, and the content goes to a new file instead.
TEST_F(Edit, SaveOffersSaveAsWhenTheFileChanged) {
  auto pane = open("ex.bin");
  const std::string changed = exampleBytes() + "more";
  writeFile(path("ex.bin"), changed);
  pane->keys({"4", "1", "C-s"});
  pane->waitFor("ex.bin changed since it was opened; save as:");
  pane->type("new.bin");
  pane->keys({"Enter"});
  pane->waitFor("saved as new.bin");
  EXPECT_EQ(readFile(path("new.bin")), withBytes(exampleBytes(), 0, "A"));
  EXPECT_EQ(readFile(path("ex.bin")), changed);
}

// A file cut short by another program while it is open: the lines past
// its new end read as zeros, the message line says what happened, and the
// editor goes on (no mapping of the file, so no crash).
TEST_F(Edit, FileCutShortUnderTheEditorIsReported) {
  writeFile(path("long.bin"), patterned(300 * 1024, 3));
  auto pane = open("long.bin");
  writeFile(path("long.bin"), "short");
  pane->keys({"C-End"});
  pane->waitFor("long.bin: is shorter than when it was opened");
  std::string shown = pane->waitFor("0004AFF0h: 00 00 00 00 00 00 00 00");
  pane->keys({"C-q"});
  EXPECT_EQ(pane->exitCode(), 0);
  EXPECT_EQ(readFile(path("long.bin")), "short");
}

// Ctrl-E writes the edits as a diff that tavlorn-patch applies to the
// file as it was opened.
TEST_F(Edit, EditsWrittenAsADiffPatchTheFile) {
  auto pane = open("ex.bin");
  pane->keys({"4", "1", "IC", "Tab", "z", "C-e"});
  pane->waitFor("Write the edits as a diff to: ex.bin.diff");
  pane->keys({"Enter"});
  pane->waitFor("the edits written as a diff to ex.bin.diff");
  writeFile(path("copy.bin"), exampleBytes());
  RunResult patched = patch({"copy.bin", "ex.bin.diff"});
  EXPECT_EQ(patched.exitCode, 0) << patched.err;
  EXPECT_EQ(readFile(path("copy.bin")), "Az" + exampleBytes().substr(1));
  EXPECT_EQ(readFile(path("ex.bin")), exampleBytes());
}

// With -r, or a file the user cannot write, the editing keys say
// read-only and change nothing.
TEST_F(Edit, ReadOnlyRefusesEveryEdit) {
  struct Row {
    const char* name;
    bool option;  // -r, else a file the user may not write
  };
  const std::vector<std::vector<std::string>> edits = {{"4"},
                                                       {"Tab", "x"},
                                                       {"DC"},
                                                       {"BSpace"},
                                                       {"IC"},
                                                       {"C-s"},
                                                       {"C-z"},
                                                       {"C-v"},
                                                       {"C-w"},
                                                       {"C-b", "C-b", "C-k"},
                                                       {"C-b", "C-b", "C-x"},
                                                       {"C-b", "C-b", "C-l"}};
  for (const Row& row : {Row{"Option", true}, Row{"Unwritable", false}}) {
    SCOPED_TRACE(row.name);
    std::string run;
    if (row.option) {
      run = editor("-r ex.bin");
    } else if (geteuid() == 0) {
      // root may write any file: the editor runs as nobody.
      chmod(dir_.c_str(), 0755);
      run = "setpriv --reuid=65534 --regid=65534 --clear-groups " +
            editor("ex.bin");
    } else {
      chmod(path("ex.bin").c_str(), 0444);
      run = editor("ex.bin");
    }
    TmuxPane pane(dir_, run, 100, 30);
    pane.waitFor("OVR  RO");
    for (const std::vector<std::string>& keys : edits) {
      pane.keys({"Escape"});
      pane.waitFor("OVR  RO\n\n");
      pane.keys(keys);
      std::string shown = pane.waitFor("\nread-only");
      EXPECT_NE(shown.find("20 bytes  at 0h (0.)  byte 44 68 0104 01000100  "
                           "OVR  RO\n"),
                std::string::npos)
          << keys[0] << "\n"
          << shown;
    }
    pane.keys({"C-q"});
    EXPECT_EQ(pane.exitCode(), 0);
    EXPECT_EQ(readFile(path("ex.bin")), exampleBytes());
  }
}

// A signal gives the terminal back before the editor ends by it.
TEST_F(Edit, SignalRestoresTheTerminal) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    auto pane = open("ex.bin");
    pane->keys({"4", "1"});
    pane->waitFor("modified");
    pid_t pid = pane->programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, signal), 0);
    EXPECT_EQ(pane->exitCode(), 128 + signal);
    EXPECT_TRUE(pane->modesRestored());
    EXPECT_EQ(readFile(path("ex.bin")), exampleBytes());
  }
}

// Alt-Z stops the editor as a job; fg brings it back, redrawn.
TEST_F(Edit, AltZSuspendsAndFgRedraws) {
  RunOptions options;
  options.program = "bash";
  if (runTool({"-c", "true"}, options).exitCode != 0)
    GTEST_SKIP() << "bash, whose job control the test uses, is missing";
  TmuxPane pane(dir_, "PS1='ready>' bash --norc --noprofile -i", 100, 30);
  pane.waitFor("ready>");
  pane.type(editor("ex.bin"));
  pane.keys({"Enter"});
  pane.waitFor("F1 lists the keys");
  pane.keys({"4", "1"});
  pane.waitFor("modified");
  pane.keys({"M-z"});
  pane.waitFor("Stopped");
  pane.type("fg");
  pane.keys({"Enter"});
  std::vector<std::string> lines =
      linesOf(pane.waitFor(" ex.bin  20 bytes  at 1h (1.)"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].substr(0, 14), "00000000h: 41 ");
  pane.keys({"C-s"});
  pane.waitFor("saved ex.bin");
  pane.keys({"C-q"});
  // bash has shown fg's command; the prompt after it is the editor's end.
  pane.waitFor("ex.bin\nready>");
  EXPECT_EQ(readFile(path("ex.bin")), withBytes(exampleBytes(), 0, "A"));
}

TEST_F(Edit, HelpListsEveryKey) {
  auto pane = open("ex.bin");
  pane->keys({"F1"});
  std::string shown = pane->waitFor("Any key closes the help");
  for (const char* key : {"Arrows",
                          "PgUp PgDn",
                          "Home End",
                          "Ctrl-Home Ctrl-End",
                          "Alt-< Alt->",
                          "Tab",
                          "0-9 A-F",
                          "Insert",
                          "Delete Backspace",
                          "Ctrl-Z Ctrl-Y",
                          "Ctrl-G",
                          "Ctrl-F",
                          "F3 Ctrl-N",
                          "Shift-F3 Ctrl-P",
                          "Alt-N Alt-P",
                          "Ctrl-B",
                          "Ctrl-C Ctrl-X",
                          "Ctrl-V",
                          "Ctrl-K",
                          "Ctrl-L",
                          "Ctrl-W",
                          "Esc",
                          "Ctrl-S",
                          "Ctrl-E",
                          "F2 Ctrl-T",
                          "F1",
                          "Alt-Z",
                          "Ctrl-Q"})
    EXPECT_NE(shown.find(key), std::string::npos) << key;
  pane->keys({"x"});
  pane->waitFor(" ex.bin  20 bytes  at 0h (0.)");
}

// What cannot start: the message alone, exit code 2, and the terminal as
// it was.
TEST_F(Edit, NoUsableTerminalOrFile) {
  struct Row {
    const char* name;
    std::string run;
    std::string message;
  };
  const Row rows[] = {
      {"UnknownTerm",
       "TERM=nosuchterminal " + shellQuoted(editTool()) + " ex.bin",
       "tavlorn-edit: unknown terminal type (TERM): nosuchterminal"},
      {"NoTerm", "env -u TERM " + shellQuoted(editTool()) + " ex.bin",
       "tavlorn-edit: TERM is not set: the terminal's type is not known"},
      {"MissingFile", shellQuoted(editTool()) + " nosuch.bin",
       "tavlorn-edit: nosuch.bin: "},
      // A name that would set the terminal's title, were it written raw.
      {"NameWithControlBytes",
       shellQuoted(editTool()) + " " + shellQuoted("d\x1B]0;t\x07"),
       "tavlorn-edit: \"d\\x1B]0;t\\x07\": "},
  };
  ASSERT_EQ(mkdir(path("d\x1B]0;t\x07").c_str(), 0700), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TmuxPane pane(dir_, "clear; " + row.run, 100, 30);
    EXPECT_EQ(pane.exitCode(), 2);
    std::vector<std::string> lines = linesOf(pane.waitFor("[exit 2]"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, row.message.size()), row.message);
    EXPECT_EQ(lines[1], "[exit 2]");
    EXPECT_TRUE(pane.modesRestored());
  }
}

TEST(EditCommandLine, NoTerminalAndUsage) {
  if (underEmulator()) GTEST_SKIP() << "tavlorn-edit is a POSIX program";
  const std::string tryHelp =
      "Try 'tavlorn-edit --help' for more information.\n";
  struct Row {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int code;
  };
  const Row rows[] = {
      {{"ex.bin"},
       "",
       "tavlorn-edit: standard input and output must be a terminal\n",
       2},
      {{}, "", "tavlorn-edit: FILE is missing\n" + tryHelp, 2},
      {{"a", "b"}, "", "tavlorn-edit: too many arguments: b\n" + tryHelp, 2},
      {{"-w", "0", "a"},
       "",
       "tavlorn-edit: the width is a number from 1 to 100: 0\n" + tryHelp,
       2},
      {{"--version"},
       "tavlorn-edit (" TAVLORN_PRODUCT_NAME ") " TAVLORN_VERSION_TEXT "\n",
       "",
       0},
  };
  std::string dir = makeTempDir();
  makeFixtures(dir);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.empty() ? "" : row.args[0]);
    RunOptions options;
    options.program = editTool();
    options.directory = dir;
    RunResult result = runTool(row.args, options);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.exitCode, row.code);
  }
  RunOptions options;
  options.program = editTool();
  RunResult help = runTool({"--help"}, options);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: tavlorn-edit [OPTION]... FILE\n", 0), 0u);
  removeTree(dir);
}

}  // namespace
}  // namespace tavlorn_test
