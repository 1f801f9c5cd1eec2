// End-to-end runs of tavlorn-patch: dumps made by tavlorn written back, edits
// in place, diff lines, and every refusal leaving FILE as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/mount.h>
#endif
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "support/run_tool.h"
#include "support/temp_files.h"
#include "version.h"

namespace tavlorn_test {
namespace {

using Patch = FolderTest;

std::string sampleBytes() {
  std::string bytes = byteRun(0, 256);
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 37 + 11);
  return bytes;
}

// For any tavlorn options, the dump written into a new file gives zeros up
// to the start offset, then the dumped bytes; as tavlorn wrote it, with CR LF
// line ends, and with trailing blanks taken by an editor.
TEST_F(Patch, RoundTripsOverTheDumpsVariants) {
  const std::string bytes = sampleBytes();
  writeFile(path("in.bin"), bytes);
  struct Variant {
    std::vector<std::string> args;
    std::size_t start, length;
  };
  const Variant variants[] = {
      {{}, 0, bytes.size()},
      {{"-w1"}, 0, bytes.size()},
      {{"-w7"}, 0, bytes.size()},
      {{"-w100"}, 0, bytes.size()},
      {{"-nc"}, 0, bytes.size()},
      {{"-nc", "-w9"}, 0, bytes.size()},
      {{"-rSP"}, 0, bytes.size()},
      {{"-r"}, 0, bytes.size()},
      {{"-r0"}, 0, bytes.size()},
      {{"-rF"}, 0, bytes.size()},
      {{"-O"}, 0, bytes.size()},
      {{"-O1", "-s21", "-l5"}, 0x21, 5},
      {{"-O40"}, 0, bytes.size()},
      {{"-O70000", "-l40"}, 0, 0x40},
      {{"-s10", "-l25"}, 0x10, 0x25},
      {{"-S300", "-L3"}, 300, 3},
      {{"-s1F3", "-w5"}, 0x1F3, bytes.size() - 0x1F3},
  };
  for (const Variant& v : variants) {
    std::string label;
    for (const std::string& a : v.args) label += a + " ";
    dumpWith(v.args, "in.bin", "d.txt");
    std::string dump = readFile(path("d.txt"));
    std::string crlf, bare;
    // CR LF line ends (as a Windows build writes them already).
    for (std::size_t i = 0; i < dump.size(); ++i) {
      if (dump[i] == '\n' && (i == 0 || dump[i - 1] != '\r')) crlf += '\r';
      crlf += dump[i];
    }
    std::size_t from = 0;
    for (std::size_t end; (end = dump.find('\n', from)) != std::string::npos;
         from = end + 1) {
      std::string line = dump.substr(from, end - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      while (!line.empty() && line.back() == ' ') line.pop_back();
      bare += line + "\n";
    }
    std::string want =
        std::string(v.start, '\0') + bytes.substr(v.start, v.length);
    bool noChars = v.args.size() && v.args[0] == "-nc";
    int form = 0;
    for (const std::string& text : {dump, crlf, bare}) {
      writeFile(path("e.txt"), text);
      removeTree(path("new.bin"));
      RunResult result = patch({"--new", noChars ? "--hex-only" : "--with-text",
                                "new.bin", "e.txt"});
      EXPECT_EQ(result.exitCode, 0) << label << form << result.err;
      EXPECT_EQ(readFile(path("new.bin")), want) << label << form;
      ++form;
    }
    // Without a word on the columns the lines settle it themselves.
    removeTree(path("new.bin"));
    RunResult settled = patch({"--new", "new.bin", "d.txt"});
    EXPECT_EQ(settled.exitCode, 0) << label << settled.err;
    EXPECT_EQ(readFile(path("new.bin")), want) << label;
  }
}

TEST_F(Patch, EditsInPlace) {
  const std::string bytes = sampleBytes();
  writeFile(path("f.bin"), bytes);
  dumpWith({"-s100", "-l10"}, "f.bin", "d.txt");
  // The line at 0x100: change its first two bytes, hex and characters.
  std::string dump = readFile(path("d.txt"));
  ASSERT_EQ(dump.substr(0, 15), "00000100h: 0B 3");
  std::string edited = dump;
  edited.replace(11, 5, "41 42");
  std::size_t column = 11 + 3 * 16;
  edited[column] = 'A';
  edited[column + 1] = 'B';
  writeFile(path("e.txt"), edited);
  RunResult result = patch({"f.bin", "e.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  std::string want = bytes;
  want[0x100] = 'A';
  want[0x101] = 'B';
  EXPECT_EQ(readFile(path("f.bin")), want);
}

// Each refusal names its line, writes nothing and leaves the file's time as
// it was.
TEST_F(Patch, RefusalsLeaveTheFileUntouched) {
  writeFile(path("f.bin"), exampleBytes());
  const std::string line0 =
      "00000000h: 44 61 74 61 20 62 6C 6B 09 6C 69 6E 65 0D 0A 00 "
      "Data blk.line...\n";
  const std::string line1 =
      "00000010h: 45 4E 44 21                                     END!\n";
  struct Refusal {
    const char* name;
    std::vector<std::string> flags;
    std::string dump;
    int code;
    std::string err;
  };
  const Refusal refusals[] = {
      {"Garbage",
       {},
       line0 + "hello\n",
       2,
       "tavlorn-patch: d.txt:2:1: not a dump line\n"},
      {"Banner",
       {},
       TAVLORN_PRODUCT_NAME " Version " TAVLORN_VERSION_TEXT "\n" + line0,
       2,
       "tavlorn-patch: d.txt:1:1: the start-up banner (dump with -nl)\n"},
      {"NotHex",
       {},
       "00000000h: 44 6G 61 74 Data\n",
       2,
       "tavlorn-patch: d.txt:1:15: not a hex pair\n"},
      {"CutShort",
       {},
       "00000000h: 44 61 74 6\n",
       2,
       "tavlorn-patch: d.txt:1:21: line cut short\n"},
      {"HalfEdited",
       {},
       "00000000h: 44 41 74 61 Data\n",
       2,
       "tavlorn-patch: d.txt:1:25: the character column does not match the "
       "pairs\n"},
      {"PastTheEnd",
       {},
       "00000012h: 44 41 74 61 DAta\n",
       2,
       "tavlorn-patch: d.txt:1: reaches past the end of f.bin (--grow lets "
       "it grow)\n"},
      {"WrittenTwice",
       {},
       line0 + "00000004h: 41 A\n",
       2,
       "tavlorn-patch: d.txt:2: writes bytes that another line writes too "
       "(so does line 1)\n"},
      // Out of order, the lines before are gathered to check against.
      {"WrittenTwiceOutOfOrder",
       {},
       "00000010h: 45 E\n" + line0 + "00000011h: 4E N\n00000004h: 41 A\n",
       2,
       "tavlorn-patch: d.txt:4: writes bytes that another line writes too "
       "(so does line 2)\n"},
      {"Ambiguous",
       {},
       "00000000h: 34 31 20 41 \n",
       2,
       "tavlorn-patch: d.txt:1: reads with and without the character column, "
       "as other bytes: say --hex-only or --with-text\n"},
      {"MixedColumns",
       {},
       line0 + "00000010h: 45 4E 44 21 \n",
       2,
       "tavlorn-patch: d.txt:2: line without the character column (line 1 "
       "has one)\n"},
      {"UnmetExpectation",
       {},
       "-00000000h: 44 61 74 62 Datb\n+00000000h: 41 A\n",
       1,
       "tavlorn-patch: d.txt:1: f.bin does not hold the bytes this line "
       "expects: at 0x3 expects 62, holds 61\n"},
      {"WrongOldSize",
       {},
       "-size 21\n+size 4\n",
       1,
       "tavlorn-patch: d.txt:1: f.bin does not have the size this line "
       "expects\n"},
      {"WriteBeyondNewSize",
       {},
       "+size 4\n+00000004h: 41 A\n",
       2,
       "tavlorn-patch: d.txt:1: a line writes past the size that this line "
       "sets\n"},
      {"BadSize",
       {},
       "+size 4x\n",
       2,
       "tavlorn-patch: d.txt:1:7: not a size line (-size N or +size N)\n"},
  };
  for (const Refusal& r : refusals) {
    writeFile(path("d.txt"), r.dump);
    ageFile("f.bin");
    std::vector<std::string> args = r.flags;
    args.push_back("f.bin");
    args.push_back("d.txt");
    RunResult result = patch(args);
    EXPECT_EQ(result.exitCode, r.code) << r.name;
    EXPECT_EQ(result.err, withLineEnds(r.err)) << r.name;
    EXPECT_EQ(result.out, "") << r.name;
    EXPECT_EQ(readFile(path("f.bin")), exampleBytes()) << r.name;
    EXPECT_EQ(modified("f.bin"), agedTime) << r.name;
  }
}

TEST_F(Patch, NothingIsCreatedWhenTheDumpIsRefused) {
  writeFile(path("d.txt"), "00000000h: 41 A\nhello\n");
  RunResult result = patch({"new.bin", "d.txt"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_FALSE(fileExists(path("new.bin")));
  EXPECT_EQ(readFile(path("d.txt")), "00000000h: 41 A\nhello\n");
}

// -R undoes a diff; on plain dump lines (tavlorn-find's, say) there is
// nothing to undo, and a run that wrote them would seem to have undone an
// edit: refused, FILE as it was, none made.
TEST_F(Patch, ReverseNeedsADiff) {
  writeFile(path("f.bin"), "ABCD");
  writeFile(path("hits.txt"),
            "# f.bin: 00000001h\n00000000h: 41 58 43 44 AXCD\n");
  for (const char* file : {"f.bin", "new.bin"}) {
    RunResult result = patch({"-R", file, "hits.txt"});
    EXPECT_EQ(result.exitCode, 2) << file;
    EXPECT_EQ(result.err,
              withLineEnds("tavlorn-patch: hits.txt: holds no diff lines; -R "
                           "undoes a tavlorn-diff\n"))
        << file;
  }
  EXPECT_EQ(readFile(path("f.bin")), "ABCD");
  EXPECT_FALSE(fileExists(path("new.bin")));
  // The same lines as a diff's + lines are undone.
  writeFile(path("f.bin"), "AXCD");
  writeFile(path("d.txt"),
            "-00000000h: 41 42 43 44 ABCD\n+00000000h: 41 58 43 44 AXCD\n");
  RunResult undone = patch({"-R", "f.bin", "d.txt"});
  EXPECT_EQ(undone.exitCode, 0) << undone.err;
  EXPECT_EQ(readFile(path("f.bin")), "ABCD");
}

// A FILE that is not there is made only when asked (--new) or when the
// dump is a diff from an empty file: a name typed wrong makes nothing.
TEST_F(Patch, MissingFileIsMadeOnlyWhenAsked) {
  writeFile(path("v.txt"), "00000004h: 5A 79 Zy\n");
  const std::string refused =
      "tavlorn-patch: nosuch.bin: No such file or directory; --new makes it\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"nosuch.bin", "v.txt"},
        std::vector<std::string>{"--dry-run", "nosuch.bin", "v.txt"}}) {
    RunResult r = patch(args);
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_EQ(r.err, withLineEnds(refused)) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_FALSE(fileExists(path("nosuch.bin"))) << args[0];
  }
  RunResult made = patch({"--new", "nosuch.bin", "v.txt"});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(readFile(path("nosuch.bin")), std::string(4, '\0') + "Zy");
  // A diff from an empty file makes its FILE, and -R of one to an empty
  // file likewise.
  writeFile(path("empty.bin"), "");
  writeFile(path("ab.bin"), "AB");
  writeFile(path("grow.txt"), diff({"empty.bin", "ab.bin"}).out);
  writeFile(path("shrink.txt"), diff({"ab.bin", "empty.bin"}).out);
  RunResult grown = patch({"g.bin", "grow.txt"});
  EXPECT_EQ(grown.exitCode, 0) << grown.err;
  EXPECT_EQ(readFile(path("g.bin")), "AB");
  RunResult back = patch({"-R", "h.bin", "shrink.txt"});
  EXPECT_EQ(back.exitCode, 0) << back.err;
  EXPECT_EQ(readFile(path("h.bin")), "AB");
}

// A diff applied a second time, or undone twice: FILE already holds what
// the run would write, and one line says so (exit 1) instead of naming the
// first line whose old bytes are gone. A FILE that holds neither side
// still hears which line failed.
TEST_F(Patch, AppliedTwiceSaysSo) {
  const std::string a = "hello world, this is a file";
  const std::string b = "hello WORLD, this is a file";
  const std::string longer = "hello big world, this is a file";
  writeFile(path("a.bin"), a);
  writeFile(path("b.bin"), b);
  writeFile(path("c.bin"), longer);
  writeFile(path("d.txt"), diff({"a.bin", "b.bin"}).out);
  writeFile(path("h.txt"), diff({"a.bin", "c.bin"}).out);
  ASSERT_NE(readFile(path("h.txt")).find("@@"), std::string::npos);
  const std::string again =
      " already holds what d.txt writes (applied before?); -R undoes it\n";
  struct Step {
    std::vector<std::string> args;
    int code;
    std::string err;
    std::string after;
  };
  writeFile(path("f.bin"), a);
  writeFile(path("g.bin"), a);
  writeFile(path("k.bin"), "something else entirely!!!!");
  const Step steps[] = {
      {{"f.bin", "d.txt"}, 0, "", b},
      {{"f.bin", "d.txt"}, 1, "tavlorn-patch: f.bin" + again, b},
      {{"-R", "f.bin", "d.txt"}, 0, "", a},
      {{"-R", "f.bin", "d.txt"},
       1,
       "tavlorn-patch: f.bin already holds what d.txt writes with -R (undone "
       "before?)\n",
       a},
      {{"g.bin", "h.txt"}, 0, "", longer},
      {{"g.bin", "h.txt"},
       1,
       "tavlorn-patch: g.bin already holds what h.txt writes (applied "
       "before?); -R undoes it\n",
       longer},
  };
  for (const Step& st : steps) {
    std::string file = st.args[st.args.size() - 2];
    RunResult r = patch(st.args);
    EXPECT_EQ(r.exitCode, st.code) << st.args[0] << " " << file << r.err;
    EXPECT_EQ(r.err, withLineEnds(st.err)) << file;
    EXPECT_EQ(readFile(path(file)), st.after) << file;
  }
  RunResult other = patch({"k.bin", "d.txt"});
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_EQ(other.err,
            withLineEnds("tavlorn-patch: d.txt:2: k.bin does not hold the "
                         "bytes this line expects: at 0x0 expects 68 65 6C 6C "
                         "6F 20 77 6F 72 6C 64 2C 20 74 68 69, holds 73 6F 6D "
                         "65 74 68 69 6E 67 20 65 6C 73 65 20 65\n"));
}

TEST_F(Patch, AtMostTwentyProblemsShown) {
  std::string dump;
  for (int i = 0; i < 25; ++i) dump += "junk\n";
  writeFile(path("d.txt"), dump);
  RunResult result = patch({"new.bin", "d.txt"});
  EXPECT_EQ(result.exitCode, 2);
  std::string want;
  for (int i = 1; i <= 20; ++i)
    want +=
        "tavlorn-patch: d.txt:" + std::to_string(i) + ":1: not a dump line\n";
  want += "tavlorn-patch: 5 more problems not shown\n";
  EXPECT_EQ(result.err, withLineEnds(want));
}

// Lines that write over an earlier one count too: those past the twenty
// shown are in the count, as every other problem is.
TEST_F(Patch, OverlapsPastTwentyAreCounted) {
  writeFile(path("f.bin"), "ABCD");
  std::string dump;
  for (int i = 0; i < 25; ++i) dump += "00000000h: 5A Z\n";
  writeFile(path("d.txt"), dump);
  RunResult result = patch({"f.bin", "d.txt"});
  EXPECT_EQ(result.exitCode, 2);
  std::string want;
  for (int i = 2; i <= 21; ++i)
    want += "tavlorn-patch: d.txt:" + std::to_string(i) +
            ": writes bytes that another line writes too (so does line 1)\n";
  want += "tavlorn-patch: 4 more problems not shown\n";
  EXPECT_EQ(result.err, withLineEnds(want));
  EXPECT_EQ(readFile(path("f.bin")), "ABCD");
}

TEST_F(Patch, CheckSaysWhetherTheFileHoldsTheDump) {
  writeFile(path("f.bin"), exampleBytes());
  dumpWith({}, "f.bin", "d.txt");
  RunResult holds = patch({"--check", "f.bin", "d.txt"});
  EXPECT_EQ(holds.exitCode, 0) << holds.err;
  EXPECT_EQ(holds.err, "");

  writeFile(path("g.bin"), exampleBytes().substr(0, 16) + "end!");
  ageFile("g.bin");
  RunResult differs = patch({"--check", "g.bin", "d.txt"});
  EXPECT_EQ(differs.exitCode, 1);
  EXPECT_EQ(differs.err,
            withLineEnds("tavlorn-patch: d.txt:2: g.bin does not hold these "
                         "bytes yet\n"));
  EXPECT_EQ(modified("g.bin"), agedTime);

  RunResult missing = patch({"--check", "none.bin", "d.txt"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err,
            withLineEnds("tavlorn-patch: none.bin: does not exist\n"));
}

TEST_F(Patch, DryRunSaysWhatWouldBeWritten) {
  writeFile(path("f.bin"), exampleBytes());
  writeFile(path("d.txt"),
            "00000002h: 41 42 AB\n00000004h: 43 C\n00000010h: 45 E\n");
  ageFile("f.bin");
  RunResult result = patch({"--dry-run", "f.bin", "d.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The bytes that change, old and new; the byte at 0x10 is no change.
  EXPECT_EQ(result.out,
            withLineEnds("change 0x2 to 0x5 (3 bytes): 74 61 20 -> 41 42 43\n"
                         "3 lines, 4 bytes into f.bin, 20 bytes long after\n"));
  EXPECT_EQ(readFile(path("f.bin")), exampleBytes());
  EXPECT_EQ(modified("f.bin"), agedTime);

  // The same lines out of order, where a later one may write over an
  // earlier one: the ranges written.
  writeFile(path("d.txt"),
            "00000010h: 45 E\n00000004h: 43 C\n00000002h: 41 42 AB\n");
  RunResult shuffled = patch({"--dry-run", "f.bin", "d.txt"});
  EXPECT_EQ(shuffled.exitCode, 0) << shuffled.err;
  EXPECT_EQ(shuffled.out,
            withLineEnds("write 0x2 to 0x5 (3 bytes)\n"
                         "write 0x10 to 0x11 (1 bytes)\n"
                         "3 lines, 4 bytes into f.bin, 20 bytes long after\n"));

  // At most 20 runs, then how many more; a long run shows 16 pairs a side.
  std::string zeros(100, '\0');
  writeFile(path("z.bin"), zeros);
  std::string many =
      "00000000h: 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 "
      "01 01 01 ..................\n";
  for (int i = 0; i < 25; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "000000%02Xh: 07 .\n", 20 + 2 * i);
    many += line;
  }
  writeFile(path("d.txt"), many);
  RunResult listed = patch({"--dry-run", "z.bin", "d.txt"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  std::string want =
      "change 0x0 to 0x12 (18 bytes): 00 00 00 00 00 00 00 00 00 00 00 00 00 "
      "00 00 00 ... -> 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 ...\n";
  for (int i = 0; i < 19; ++i) {
    char line[64];
    std::snprintf(line, sizeof line,
                  "change 0x%X to 0x%X (1 bytes): 00 -> 07\n", 20 + 2 * i,
                  21 + 2 * i);
    want += line;
  }
  want +=
      "and 6 more runs\n26 lines, 43 bytes into z.bin, 100 bytes long after\n";
  EXPECT_EQ(listed.out, withLineEnds(want));
}

// Lines out of order are checked against the lines before them, which are
// read again; the line being written keeps its own bytes.
TEST_F(Patch, LinesOutOfOrderBuildTheSameFile) {
  dumpWith({"-w8"}, "ex.bin", "d.txt");
  std::string lines = readFile(path("d.txt"));
  std::size_t third = 0;
  for (int i = 0; i < 2; ++i) third = lines.find('\n', third) + 1;
  writeFile(path("d.txt"), lines.substr(third) + lines.substr(0, third));
  RunResult result = patch({"--new", "new.bin", "d.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(readFile(path("new.bin")), exampleBytes());
}

TEST_F(Patch, StandardInputAndAbsentDump) {
  writeFile(path("d.txt"), "00000001h: 41 47 AG\n");
  options_.stdinPath = "d.txt";
  RunResult dash = patch({"--new", "a.bin", "-"});
  EXPECT_EQ(dash.exitCode, 0) << dash.err;
  EXPECT_EQ(readFile(path("a.bin")), std::string("\0AG", 3));
  RunResult absent = patch({"--new", "b.bin"});
  EXPECT_EQ(absent.exitCode, 0) << absent.err;
  EXPECT_EQ(readFile(path("b.bin")), std::string("\0AG", 3));

  // From a pipe, which cannot be read twice: spooled first.
  options_.stdinPath.clear();
  options_.stdinFromPipe = true;
  options_.stdinText = "00000000h: 41 47 AG\n00000002h: 48 H\n";
  RunResult piped = patch({"--new", "p.bin"});
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(readFile(path("p.bin")), "AGH");
  options_.stdinFromPipe = false;

  // A problem in standard input is named "-".
  writeFile(path("bad.txt"), "junk\n");
  options_.stdinPath = "bad.txt";
  RunResult bad = patch({"c.bin"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.err, withLineEnds("tavlorn-patch: -:1:1: not a dump line\n"));
}

TEST_F(Patch, GrowAndSizeLines) {
  writeFile(path("f.bin"), "ABCD");
  writeFile(path("d.txt"), "00000008h: 5A Z\n");
  RunResult grown = patch({"--grow", "f.bin", "d.txt"});
  EXPECT_EQ(grown.exitCode, 0) << grown.err;
  EXPECT_EQ(readFile(path("f.bin")), std::string("ABCD\0\0\0\0Z", 9));

  writeFile(path("d.txt"), "-size 9\n+size 2\n");
  RunResult cut = patch({"f.bin", "d.txt"});
  EXPECT_EQ(cut.exitCode, 0) << cut.err;
  EXPECT_EQ(readFile(path("f.bin")), "AB");

  // Undone with -R: the sizes swap, and the old content is not known, so the
  // file is back at 9 bytes with zeros.
  RunResult back = patch({"-R", "f.bin", "d.txt"});
  EXPECT_EQ(back.exitCode, 0) << back.err;
  EXPECT_EQ(readFile(path("f.bin")), std::string("AB\0\0\0\0\0\0\0", 9));
}

#if defined(__linux__)
// A disk that fills up partway: the message tells where the writing stopped
// and how many lines had gone in whole, and the file is put back as it was
// from its journal. The lines start off a page boundary, so the write that
// fails has written part of its block, and of one line.
TEST_F(Patch, FullDiskTellsHowFarTheWriteGot) {
  const std::string disk = path("disk");
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  if (mount("tavlorn-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  writeFile(path("disk/f.bin"), "ABCD");
  std::string dump, bytes(0x20000, '\0');
  for (std::size_t at = 0xA; at + 16 <= bytes.size(); at += 16) {
    char line[96];
    int n = std::snprintf(line, sizeof line, "%08zXh:", at);
    std::string chars;
    for (std::size_t i = 0; i < 16; ++i) {
      char c = static_cast<char>('A' + (at / 16 + i) % 26);
      bytes[at + i] = c;
      n += std::snprintf(line + n, sizeof line - n, " %02X", c);
      chars += c;
    }
    dump += std::string(line) + " " + chars + "\n";
  }
  writeFile(path("d.txt"), dump);
  RunResult result = patch({"--grow", "disk/f.bin", "d.txt"});
  std::string held = readFile(path("disk/f.bin"));
  umount2(disk.c_str(), MNT_DETACH);

  EXPECT_EQ(result.exitCode, 2);
  unsigned long reached = 0, lines = 0;
  ASSERT_EQ(std::sscanf(result.err.c_str(),
                        "tavlorn-patch: disk/f.bin: writing failed at offset "
                        "0x%lX after %lu lines",
                        &reached, &lines),
            2)
      << result.err;
  char said[128];
  std::snprintf(said, sizeof said,
                "tavlorn-patch: disk/f.bin: writing failed at offset 0x%lX "
                "after %lu lines: ",
                reached, lines);
  const std::string back =
      "tavlorn-patch: disk/f.bin: is as it was before the "
      "patch\n";
  // The cause in the system's words; Windows has its own.
  if (platformWord() == "Win32") {
    EXPECT_EQ(result.err.substr(0, std::strlen(said)), said);
  } else {
    EXPECT_EQ(result.err,
              std::string(said) + "No space left on device\n" + back);
  }
  // What fits of 65,536 bytes beside the journal's page (under an emulator,
  // what its own files leave); the lines end at 0xA + 16k, so those ending
  // by the offset reached went in whole.
  if (!underEmulator()) {
    EXPECT_EQ(reached, 0x10000u - 0x1000u);
  }
  ASSERT_GT(reached, 0xAu);
  EXPECT_EQ(lines, (reached - 0xA) / 16);
  EXPECT_EQ(held, "ABCD");
}
#endif

TEST_F(Patch, DiffLinesAndReverse) {
  writeFile(path("f.bin"), "ABCDEFGH");
  const std::string diff =
      "# tavlorn-diff old new\n"
      "-00000000h: 41 42 43 44 ABCD\n"
      "+00000000h: 61 62 43 44 abCD\n"
      " 00000004h: 45 46 47 48 EFGH\n";
  writeFile(path("d.txt"), diff);
  RunResult forward = patch({"f.bin", "d.txt"});
  EXPECT_EQ(forward.exitCode, 0) << forward.err;
  EXPECT_EQ(readFile(path("f.bin")), "abCDEFGH");
  // Applied twice: the old side is gone, so nothing is written.
  RunResult again = patch({"f.bin", "d.txt"});
  EXPECT_EQ(again.exitCode, 1);
  RunResult reverse = patch({"--reverse", "f.bin", "d.txt"});
  EXPECT_EQ(reverse.exitCode, 0) << reverse.err;
  EXPECT_EQ(readFile(path("f.bin")), "ABCDEFGH");
}

TEST_F(Patch, PastFourGib) {
  const off_t fourGib = off_t(1) << 32;
  std::string big = makeSparse("big.bin", fourGib + 64, fourGib, "ABCD");
  writeFile(path("d.txt"), "100000002h: 78 79 xy\n");
  RunResult result = patch({big, "d.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  int fd = open(path(big).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char got[6];
  ASSERT_EQ(pread(fd, got, 6, fourGib), 6);
  close(fd);
  EXPECT_EQ(std::string(got, 6), std::string("ABxy\0\0", 6));
  struct stat info;
  ASSERT_EQ(stat(path(big).c_str(), &info), 0);
  EXPECT_EQ(info.st_size, fourGib + 64);
}

}  // namespace
}  // namespace tavlorn_test
