// A status's lines: the parts a fault has, in order, and nothing for ok.
#include "io/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "support/captured_channel.h"

namespace tavlorn {
namespace {

// Checks how writeStatus lays out a status's lines and how a Status keeps its texts through copies
// and moves. linesOf points writeStatus at a capturing channel and returns tavlorn_test::captured,
// which is shared between calls, so the table's exact matches need each capture to begin empty.
// The second test reads the texts directly, without a channel.
std::string linesOf(const char* program, const Status& status) {
  Channel to = tavlorn_test::capturingChannel();
  writeStatus(to, program, status);
  return tavlorn_test::captured;
}

TEST(Status, WritesTheFaultsPartsAndNothingForOk) {
  // The wording of a system error differs between platforms, so the expected lines are built from
  // errorText and not spelled out.
  const std::string noEntry = platform::errorText(ENOENT);
  Status after = failure(Fault::cannotWrite, "f.bin", "writing failed", EIO);
  // This second text gets its own line, where writeStatus repeats the program and the name.
  appendText(after.after, "is as it was before the patch");
  struct Case {
    const char* name;
    const char* program;
    Status status;
    std::string lines;
  };
  const Case cases[] = {
      {"ok", "prog", Status{}, ""},
      {"all parts", "prog",
       failure(Fault::cannotRead, "a.bin", "no scratch file in /tmp", ENOENT),
       "prog: a.bin: no scratch file in /tmp: " + noEntry + "\n"},
      {"the cause alone", "prog",
       failure(Fault::cannotRead, "a.bin", "", ENOENT),
       "prog: a.bin: " + noEntry + "\n"},
      {"no cause", "prog",
       failure(Fault::cannotRead, "a.bin", "holds fewer bytes than its size"),
       "prog: a.bin: holds fewer bytes than its size\n"},
      {"no name", "prog", failure(Fault::noMemory, nullptr, "not enough"),
       "prog: not enough\n"},
      {"nothing but a name", "prog", failure(Fault::changed, "a.bin", ""),
       "prog: a.bin\n"},
      {"no program", nullptr, failure(Fault::badValue, "x", "wrong"),
       "x: wrong\n"},
      {"what it left, on a line of its own", "prog", after,
       "prog: f.bin: writing failed: " + std::string(platform::errorText(EIO)) +
           "\nprog: f.bin: is as it was before the patch\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(linesOf(c.program, c.status), c.lines) << c.name;
  EXPECT_TRUE(ok(Status{}));
  // A fault is not ok even with no name and an empty text.
  EXPECT_FALSE(ok(failure(Fault::outputGone, nullptr, "")));
}

// A status's texts are its own: a copy takes them along, a change to the
// copy leaves the first as it was, and a moved status gives them up.
TEST(Status, OwnsItsTexts) {
  Status first = failure(Fault::cannotRead, "a.bin", "cannot be read");
  appendNumber(first.text, 42);
  Status copy = first;
  appendText(copy.text, " more");
  EXPECT_STREQ(textOf(first.text), "cannot be read42");
  EXPECT_STREQ(textOf(copy.text), "cannot be read42 more");
  Status moved = std::move(copy);
  EXPECT_STREQ(textOf(moved.text), "cannot be read42 more");
  // The reference makes the second assignment below a self-assignment, which must keep the text.
  // The first one refills a status that was moved from.
  Status& same = copy;
  copy = first;
  copy = same;
  EXPECT_STREQ(textOf(copy.text), "cannot be read42");
  moved = Status{};
  EXPECT_STREQ(textOf(moved.text), "");
  // An empty text may hold a null pointer, which textOf still turns into an empty string.
  EXPECT_EQ(moved.text.chars, nullptr);
}

}  // namespace
}  // namespace tavlorn
