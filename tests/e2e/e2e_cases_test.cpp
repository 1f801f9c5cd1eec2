// End-to-end cases: the real binary run on small files, with stdout, stderr,
// the exit code and any output file compared byte for byte. One row a case:
// name, arguments, expected stdout, expected stderr, exit code, files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "version.h"

namespace tavlorn_test {
namespace {

// The program's texts and the cases, laid out as they read.
// clang-format off
const std::string banner =
    TAVLORN_PRODUCT_NAME " Version " TAVLORN_VERSION_TEXT "\n"
    "Copyright (c) 2026 The Tavlorn developers. MIT License.\n"
    "\n";

// Expected on standard output of a call without arguments, while the banner goes to standard error
// and the exit code is 1. The help text opens with the same usage line but spells it out again, so
// a change to that line has to be made in both places.
const std::string usageHint =
    "Usage: tavlorn [options] file\n"
    "Type tavlorn /? for more information\n";

// The help as the tool prints it for the option sign it was asked with: -h gives lines that begin
// with -, /? gives lines that begin with /. Even a path such as /home/data.bin is read as /h and
// gets the slash form. Spelling, column blanks and the blanks before line ends are all compared,
// so any edit here needs the same edit in the tool.
std::string helpText(char p) {
  // A string and not a char, because adding a char to a literal would move the pointer instead of
  // joining text.
  std::string P(1, p);
  // Neighbouring literals are joined before any + is applied. That is how the second line of the r
  // option and the empty last line come out without an option sign.
  return "Usage: tavlorn [options] file\n"
         "Options:\n" +
         P + "s<hexStartOffset> Set startoffset (hex) \n" +
         P + "S<decStartOffset> Set startoffset (dec) \n" +
         P + "l<Lenght>         Length of the dump (hex) \n" +
         P + "L<Lenght>         Length of the dump (dec) \n" +
         P + "w<Width>          Sets data output width   (dec,default=16)\n" +
         P + "O<Width>          Sets offset output width (dec,default=8)\n" +
         P + "r<x>              Sets the replace char to <x> (default='.') \n" +
         "                   Use SP for SPACE \n" +
         P + "o<Outfile>        Redirect output to <Outfile> \n" +
         P + "nc                Do not display character data\n" +
         P + "v                 Display version information\n" +
         P + "? or  " + P + "h          Show usage \n"
         "\n";
}

// Put together at start-up, because the platform word comes from a call and cannot be part of a
// literal. The build date is fixed text, so a tool that printed the day of its own compilation
// would fail the Version case. The blanks behind the addresses are expected output as well.
const std::string versionText =
    "Version: " TAVLORN_VERSION_TEXT " " + platformWord() + " Build (Feb 13 2003)\n"
    "\n"
    "Tavlorn Website\n"
    " https://tavlorn.example.org/         \n"
    "Tavlorn Documentation\n"
    " https://tavlorn.example.org/docs/" TAVLORN_VERSION_TEXT "/"
    "                                           \n"
    "Email Contact\n"
    " tavlorn@example.org\n"
    "\n";

// The dump of ex.bin in the default layout, shared by the rows that expect it on standard output
// or in an output file. It has to stand above the table: objects at namespace scope in one file
// are initialized from top to bottom, and the rows copy this string.
const std::string exampleDump = exampleBytesDump();

// What one file in the run's folder must look like once the tool has ended. It serves for files
// the tool writes and also for inputs it must leave alone.
struct FileCheck {
  // Relative to the case's folder; the test puts the folder and a slash in front.
  std::string name;
  // False demands that the file is absent. In HelpBeforeFile, -h ends the run before -oout.txt is
  // read, so out.txt must not appear; in FileLeftEmptyByLaterError the -o comes first, so the file
  // is there although -x is then refused.
  bool exists;
  // Not looked at when exists is false.
  std::string content;
  // A binary file (an input fixture) is compared as it is; a text file (an
  // output file) with the line ends the tool writes on its platform.
  bool binary = false;
};

// The rows fill these fields by position, so a new field belongs at the end, or every row has to
// change with it.
struct Case {
  // Also becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores only.
  const char* name;
  // Without the program's name. One element is one argument, blanks included: "-S 65" reaches the
  // tool as a single word.
  std::vector<std::string> args;
  // Written with \n; the test turns that into the platform's line end. Text with zero bytes needs
  // an explicit length, or it would stop at the first one: ReplaceWithNul counts 11 characters of
  // offset, 12 of pairs, 4 of text and the line end, 28 in all.
  std::string out;
  // The "Invalid value" messages carry no line end, unlike the other errors, and name the option
  // with - even when it was given with a slash.
  std::string err;
  // In the rows, 0 is a finished run, 1 the bare call, 2 a missing file name, 3 a bad option,
  // value or range, 4 an input that cannot be opened and 5 trouble with the output file.
  int code;
  // Only files listed here are checked; a file left behind that no row names goes unnoticed.
  std::vector<FileCheck> files;
};

// Pairs and text of the first 16 bytes of all.bin, without offset or line end, which the row adds.
// All 16 are control characters and show as the default replace character.
const std::string allLine0 =
    "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ................";

// The fill in front of an offset, built by count because some rows need more than 100000 zeros.
std::string zeros(std::size_t n) { return std::string(n, '0'); }

// What -O<width> -s10 -l14 makes of all.bin: a full line and a final partial
// line, each offset two digits behind width - 2 zeros.
std::string wideOffsetLines(std::size_t width) {
  // The width must be at least 2, as the subtraction is unsigned and would wrap to a huge count.
  // With -O40 each line gets 38 zeros before its two digits. Start and length are hex, so 20 bytes
  // from 10h make a line of 16 and one of 4. Those four pairs take 12 of the 48 pair columns, and
  // 36 blanks bring the text under the text above; its first character is the blank for byte 20h.
  return zeros(width - 2) +
         "10h: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F "
         "................\n" +
         zeros(width - 2) + "20h: 20 21 22 23 " + std::string(36, ' ') +
         " !\"#\n";
}

// In the arguments, -s and -l take hex, -S and -L decimal. ex.bin has 20 bytes, so -s14 starts
// exactly at its end and is accepted, while -s15 is refused. Values wrap at 64 bits: a 1 with 16
// hex zeros behind it becomes 0 and is rejected as 0, and with 41 as its last digits it means 41h.
// A short last line is padded to the text column only when a full line stands above it; a sole
// short line is not.
const Case cases[] = {
    // The run sequence, the banner and the usage hint.
    {"BareCall", {}, usageHint, banner, 1, {}},
    {"NoLogoAlone", {"-nl"}, "", "Error: Filename is missing\n", 2, {}},
    {"DefaultDumpWithBanner", {"ex.bin"}, exampleDump, banner, 0, {}},
    {"NoLogoSlash", {"/nl", "ex.bin"}, exampleDump, "", 0, {}},
    {"NoLogoBehindOptions", {"-w16", "-nl", "ex.bin"}, exampleDump, "", 0, {}},
    {"NoLogoBehindHelp", {"-h", "-nl"}, helpText('-'), "", 0, {}},
    {"NoLogoAfterPath", {"ex.bin", "-nl"}, "",
     banner + "Error: Too many parameters: ex.bin -nl \n", 3, {}},
    {"NoLogoUpperCase", {"-NL", "ex.bin"}, "",
     banner + "Error: Bad option -NL\n", 3, {}},
    {"NoLogoLonger", {"-nlx", "ex.bin"}, "",
     banner + "Error: Bad option -nlx\n", 3, {}},
    {"NoLogoDoubleDash", {"--nl", "ex.bin"}, "",
     banner + "Error: Bad option --nl\n", 3, {}},
    {"MissingInput", {"-nl", "nope.bin"}, "",
     "Error opening file: nope.bin\n", 4, {}},
    {"DirectoryInput", {"-nl", "sub"}, "", "Error opening file: sub\n", 4, {}},
    {"EmptyArgumentIsPath", {"-nl", ""}, "", "Error opening file: \n", 4, {}},

    // Range planning.
    {"LineWidth8", {"-nl", "-w8", "ex.bin"},
     "00000000h: 44 61 74 61 20 62 6C 6B Data blk\n"
     "00000008h: 09 6C 69 6E 65 0D 0A 00 .line...\n"
     "00000010h: 45 4E 44 21             END!\n",
     "", 0, {}},
    {"EmptyFile", {"-nl", "empty.bin"}, "00000000h: \n", "", 0, {}},
    {"StartAtEnd", {"-nl", "-s14", "ex.bin"}, "00000014h: \n", "", 0, {}},
    {"StartBeyondEnd", {"-nl", "-s15", "ex.bin"}, "",
     "Error: Start offset beyond end of file\n", 3, {}},
    {"LengthCutToFile", {"-nl", "-sF0", "-l30", "all.bin"},
     "000000F0h: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF "
     "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF\n",
     "", 0, {}},
    {"LengthThatFits", {"-nl", "-s30", "-l14", "all.bin"},
     "00000030h: 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F "
     "0123456789:;<=>?\n"
     "00000040h: 40 41 42 43                                     @ABC\n",
     "", 0, {}},
    {"ShortLineFromOffset", {"-nl", "-s4", "ten.bin"},
     "00000004h: 34 35 36 37 38 39 456789\n", "", 0, {}},
    {"FileNarrowerThanLine", {"-nl", "ten.bin"},
     "00000000h: 30 31 32 33 34 35 36 37 38 39 0123456789\n", "", 0, {}},
    {"ComputedOffsetWidth", {"-nl", "-O", "ex.bin"},
     "00h: 44 61 74 61 20 62 6C 6B 09 6C 69 6E 65 0D 0A 00 Data blk.line...\n"
     "10h: 45 4E 44 21                                     END!\n",
     "", 0, {}},
    {"OffsetWidthTooSmall", {"-nl", "-O2", "-l100", "all.bin"}, "",
     "Error: Offset width (-O2) is to small\n", 3, {}},
    {"OffsetWidthJustEnough", {"-nl", "-O3", "-sF0", "all.bin"},
     "0F0h: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF "
     "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF\n",
     "", 0, {}},
    {"ShortLineKeepsWholeOffset", {"-nl", "-O1", "-s41", "-l4", "all.bin"},
     "41h: 41 42 43 44 ABCD\n", "", 0, {}},
    {"ShortLineNoFillAtZero", {"-nl", "-O", "-l4", "all.bin"},
     "0h: 00 01 02 03 ....\n", "", 0, {}},
    {"ShortLineNoFill", {"-nl", "-O", "-sA0", "-l2", "all.bin"},
     "A0h: A0 A1 \xA0\xA1\n", "", 0, {}},
    {"WideOffsetWidth", {"-nl", "-O12", "-s10", "-l10", "all.bin"},
     "000000000010h: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F "
     "................\n",
     "", 0, {}},
    {"NegativeOffsetWidthNoFill", {"-nl", "-O-1", "-l20", "all.bin"},
     "0h: " + allLine0 + "\n"
     "10h: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F ................\n",
     "", 0, {}},

    // Offset fields past the usual 32 characters, and zero fills near and
    // past the size of the output buffer (64 KiB).
    {"OffsetField33", {"-nl", "-O33", "-s10", "-l4", "all.bin"},
     zeros(31) + "10h: 10 11 12 13 ....\n", "", 0, {}},
    {"OffsetField40", {"-nl", "-O40", "-s10", "-l4", "all.bin"},
     zeros(38) + "10h: 10 11 12 13 ....\n", "", 0, {}},
    {"OffsetFieldWidestInline", {"-nl", "-O66", "-s10", "-l4", "all.bin"},
     zeros(64) + "10h: 10 11 12 13 ....\n", "", 0, {}},
    {"OffsetFieldFirstInBlocks", {"-nl", "-O67", "-s10", "-l4", "all.bin"},
     zeros(65) + "10h: 10 11 12 13 ....\n", "", 0, {}},
    {"OffsetField40TwoLines", {"-nl", "-O40", "-s10", "-l14", "all.bin"},
     wideOffsetLines(40), "", 0, {}},
    {"FillJustBelowBuffer", {"-nl", "-O65500", "-s10", "-l14", "all.bin"},
     wideOffsetLines(65500), "", 0, {}},
    {"FillAtBuffer", {"-nl", "-O65536", "-s10", "-l14", "all.bin"},
     wideOffsetLines(65536), "", 0, {}},
    {"FillJustAboveBuffer", {"-nl", "-O65539", "-s10", "-l14", "all.bin"},
     wideOffsetLines(65539), "", 0, {}},
    {"FillPastBuffer", {"-nl", "-O70000", "-s10", "-l14", "all.bin"},
     wideOffsetLines(70000), "", 0, {}},
    {"FillTwoBuffers", {"-nl", "-O131073", "-s10", "-l14", "all.bin"},
     wideOffsetLines(131073), "", 0, {}},

    // Line layout.
    {"LineWidth10Offsets", {"-nl", "-w10", "-s30", "-l1E", "all.bin"},
     "00000030h: 30 31 32 33 34 35 36 37 38 39 0123456789\n"
     "0000003Ah: 3A 3B 3C 3D 3E 3F 40 41 42 43 :;<=>?@ABC\n"
     "00000044h: 44 45 46 47 48 49 4A 4B 4C 4D DEFGHIJKLM\n",
     "", 0, {}},
    {"LineWidth1", {"-nl", "-w1", "-s41", "-l2", "all.bin"},
     "00000041h: 41 A\n00000042h: 42 B\n", "", 0, {}},
    {"ExactMultiple", {"-nl", "-w5", "ten.bin"},
     "00000000h: 30 31 32 33 34 01234\n00000005h: 35 36 37 38 39 56789\n",
     "", 0, {}},
    {"ControlAndHighBytes", {"-nl", "edge.bin"},
     "00000000h: 1F 20 7F 80 FF 0A . \x7F\x80\xFF.\n", "", 0, {}},
    {"NoCharData", {"-nl", "-nc", "ex.bin"},
     "00000000h: 44 61 74 61 20 62 6C 6B 09 6C 69 6E 65 0D 0A 00 \n"
     "00000010h: 45 4E 44 21                                     \n",
     "", 0, {}},
    {"SoleShortLine", {"-nl", "-l4", "ex.bin"},
     "00000000h: 44 61 74 61 Data\n", "", 0, {}},
    {"ReplaceWithNul", {"-nl", "-r", "-sC", "-l4", "ex.bin"},
     std::string("0000000Ch: 65 0D 0A 00 e\0\0\0\n", 28), "", 0, {}},
    {"ReplaceWithBlank", {"-nl", "-rsP", "-sC", "-l4", "ex.bin"},
     "0000000Ch: 65 0D 0A 00 e   \n", "", 0, {}},
    {"ReplaceWithFirstChar", {"-nl", "-rSPX", "-sC", "-l4", "ex.bin"},
     "0000000Ch: 65 0D 0A 00 eSSS\n", "", 0, {}},
    {"ReplaceWithHash", {"/nl", "/r#", "/sC", "/l4", "ex.bin"},
     "0000000Ch: 65 0D 0A 00 e###\n", "", 0, {}},

    // Option values.
    {"HexZeroRejected", {"-nl", "-s0", "ex.bin"}, "",
     "Error: Invalid value for -s 0", 3, {}},
    {"HexZerosRejected", {"-nl", "-s00000000", "ex.bin"}, "",
     "Error: Invalid value for -s 00000000", 3, {}},
    {"SlashNamedWithDash", {"-nl", "/S0", "ex.bin"}, "",
     "Error: Invalid value for -S 0", 3, {}},
    {"LengthZeroRejected", {"-nl", "-l0", "ex.bin"}, "",
     "Error: Invalid value for -l 0", 3, {}},
    {"DecLengthEmpty", {"-nl", "-L", "ex.bin"}, "",
     "Error: Invalid value for -L ", 3, {}},
    {"OffsetWidthZero", {"-nl", "-O0", "ex.bin"}, "",
     "Error: Invalid value for -O 0", 3, {}},
    {"HexWithPrefixRejected", {"-nl", "-s0x10", "ex.bin"}, "",
     "Error: Invalid value for -s 0x10", 3, {}},
    {"HexWrapsToZero", {"-nl", "-s10000000000000000", "ex.bin"}, "",
     "Error: Invalid value for -s 10000000000000000", 3, {}},
    {"HexPastFourGib", {"-nl", "-s100000000", "ex.bin"}, "",
     "Error: Start offset beyond end of file\n", 3, {}},
    {"HexLastSixteenDigitsCount", {"-nl", "-s10000000000000041", "-l1",
     "all.bin"}, "00000041h: 41 A\n", "", 0, {}},
    {"DecimalPastFourGib", {"-nl", "-S4294967296", "ex.bin"}, "",
     "Error: Start offset beyond end of file\n", 3, {}},
    {"DecimalWrapsToZero", {"-nl", "-S18446744073709551616", "ex.bin"}, "",
     "Error: Invalid value for -S 18446744073709551616", 3, {}},
    // 2^32 + 1 bytes: all six to the end, not one.
    {"DecimalLengthPastFourGib", {"-nl", "-S250", "-L4294967297", "all.bin"},
     "000000FAh: FA FB FC FD FE FF \xFA\xFB\xFC\xFD\xFE\xFF\n", "", 0, {}},
    {"HexMixedCase", {"-nl", "-sFf", "-l1", "all.bin"},
     "000000FFh: FF \xFF\n", "", 0, {}},
    {"DecimalWithBlank", {"-nl", "-S 65", "-L2", "all.bin"},
     "00000041h: 41 42 AB\n", "", 0, {}},
    {"DecimalSuffixIgnored", {"-nl", "-S+65kB", "-L1", "all.bin"},
     "00000041h: 41 A\n", "", 0, {}},
    {"DecimalNegativeWidens", {"-nl", "-S-1", "ex.bin"}, "",
     "Error: Start offset beyond end of file\n", 3, {}},
    {"WidthOutOfRangeIsDefault", {"-nl", "-w50", "-w0", "ex.bin"},
     exampleDump, "", 0, {}},
    {"WidthNotANumber", {"-nl", "-wabc", "ex.bin"}, exampleDump, "", 0, {}},

    // Options that end the run, and their order.
    {"HelpDash", {"-nl", "-h"}, helpText('-'), "", 0, {}},
    {"HelpQuestionSlash", {"-nl", "/?"}, helpText('/'), "", 0, {}},
    {"HelpWithTail", {"-nl", "-help"}, helpText('-'), "", 0, {}},
    {"SlashPathIsHelp", {"-nl", "/home/data.bin"}, helpText('/'), "", 0, {}},
    {"Version", {"-v"}, versionText, banner, 0, {}},
    {"VersionWithTail", {"-nl", "-version"}, "",
     "Error: Bad option -version\n", 3, {}},
    {"LoneDash", {"-nl", "-"}, "", "Error: Bad option -\n", 3, {}},
    {"UpperCaseLetterIsBad", {"-nl", "-W8", "ex.bin"}, "",
     "Error: Bad option -W8\n", 3, {}},
    {"NWithoutC", {"-nl", "-nx", "ex.bin"}, "", "Error: Bad option -nx\n", 3,
     {}},
    {"NcWithTail", {"-nl", "/ncx", "-l4", "ex.bin"},
     "00000000h: 44 61 74 61 \n", "", 0, {}},
    {"FirstErrorWins", {"-nl", "-s0", "-h", "ex.bin"}, "",
     "Error: Invalid value for -s 0", 3, {}},
    {"HelpStopsParsing", {"-nl", "-h", "-s0", "ex.bin"}, helpText('-'), "", 0,
     {}},
    {"TooManyParameters", {"-nl", "ex.bin", "-s10"}, "",
     "Error: Too many parameters: ex.bin -s10 \n", 3, {}},
    {"FilenameMissing", {"-nl", "-s10"}, "", "Error: Filename is missing\n", 2,
     {}},

    // The output file.
    {"DumpIntoFile", {"-oout.txt", "ex.bin"}, "", banner, 0,
     {{"out.txt", true, exampleDump}}},
    {"HelpIntoFile", {"-nl", "-oout.txt", "-h"}, "", "", 0,
     {{"out.txt", true, helpText('-')}}},
    {"HelpBeforeFile", {"-nl", "-h", "-oout.txt"}, helpText('-'), "", 0,
     {{"out.txt", false, ""}}},
    {"FileLeftEmptyByLaterError", {"-nl", "-oout.txt", "-x", "ex.bin"}, "",
     "Error: Bad option -x\n", 3, {{"out.txt", true, ""}}},
    {"FileLeftEmptyByPlanError", {"-nl", "-oout.txt", "-s15", "ex.bin"}, "",
     "Error: Start offset beyond end of file\n", 3, {{"out.txt", true, ""}}},
    {"OutputValueNotTakenFromNext", {"-nl", "-o", "out.txt"}, "",
     "Error: Creating Outfile \n", 5, {{"out.txt", false, ""}}},
    {"OutputInMissingFolder", {"-nl", "-onone/x.txt", "ex.bin"}, "",
     "Error: Creating Outfile none/x.txt\n", 5, {}},
    {"SecondOutputFile", {"-nl", "-oa.txt", "-ob.txt", "ex.bin"}, "",
     "Error: Creating Outfile b.txt\n", 5,
     {{"a.txt", true, ""}, {"b.txt", false, ""}}},
    {"OutputFileLongerBefore", {"-nl", "-olong.txt", "ex.bin"}, "", "", 0,
     {{"long.txt", true, exampleDump}}},
    {"OutputIsInput", {"-nl", "-oex.bin", "ex.bin"}, "",
     "Error: Outfile ex.bin is the input file\n", 5,
     {{"ex.bin", true, exampleBytes(), true}}},
    {"OutputIsInputOtherSpelling", {"-nl", "-o./ex.bin", "-w8", "ex.bin"}, "",
     "Error: Outfile ./ex.bin is the input file\n", 5,
     {{"ex.bin", true, exampleBytes(), true}}},
};
// clang-format on

// Names the case in failure reports instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Every row gets a folder of its own, so a row that creates or overwrites files cannot change what
// another row finds, and the rows can run in any order.
class EndToEnd : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir_ = makeTempDir();
    // Needs the folder from the line before. The inputs are made anew for each row, since some
    // rows name one of them as the output file.
    makeFixtures(dir_);
  }
  // GoogleTest calls this even after a failed ASSERT in the test body, so the folder goes away in
  // that case too.
  void TearDown() override { removeTree(dir_); }
  std::string dir_;
};

// Runs once for each row. The checks on the streams and the exit code are EXPECTs, so one failing
// run reports all that differs, for example the error text together with the code.
TEST_P(EndToEnd, MatchesByteForByte) {
  const Case& c = GetParam();
  RunOptions options;
  // The rows give bare names such as ex.bin, which resolve only when the tool works in this
  // folder.
  options.directory = dir_;
  RunResult result = runTool(c.args, options);
  // The expected text is converted, never the tool's output, so a wrong line end written by the
  // tool shows up as a difference.
  EXPECT_EQ(result.out, withLineEnds(c.out));
  EXPECT_EQ(result.err, withLineEnds(c.err));
  EXPECT_EQ(result.exitCode, c.code);
  for (const FileCheck& file : c.files) {
    std::string path = dir_ + "/" + file.name;
    // An ASSERT, because comparing content makes no sense once the file's presence is wrong; it
    // leaves the test and skips the row's remaining files.
    ASSERT_EQ(fileExists(path), file.exists) << file.name;
    if (!file.exists) continue;
    // Binary content must not pass through the conversion: ex.bin itself holds the bytes 0D 0A,
    // and a changed line end would make an untouched input look altered.
    EXPECT_EQ(readFile(path),
              file.binary ? file.content : withLineEnds(file.content))
        << file.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Without this the tests would be numbered by position, and a row
                           // inserted in the middle would rename all those behind it. With it a
                           // single row can be picked by name in a test filter.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tavlorn_test
