// The journal of an in-place patch, written and judged in-process: a
// journal is played back only onto the very file it was written for, at
// one of the two sizes the patch leaves it, and only with records inside
// the file; long names never share a journal.
#include "patch/journal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "patch/staged_name.h"
#include "platform/platform.h"
#include "support/temp_files.h"

namespace tavlorn {
namespace {

using tavlorn_test::fileExists;
using tavlorn_test::makeTempDir;
using tavlorn_test::readFile;
using tavlorn_test::removeTree;
using tavlorn_test::writeFile;

class Journal : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTempDir();
    file_ = dir_ + "/f.bin";
    writeFile(file_, std::string(4096, 'o'));
    writeFile(dir_ + "/big.bin", std::string(8192, 'b'));
    ASSERT_TRUE(platform::openForUpdate(file_.c_str(), &handle_));
    ASSERT_TRUE(platform::identityOf(handle_, &subject_.id));
    ASSERT_TRUE(platform::originOf(handle_, &subject_.origin));
    subject_.oldSize = subject_.newSize = 4096;
  }
  void TearDown() override {
    platform::closeFile(handle_);
    removeTree(dir_);
  }

  // A whole journal of FILE's bytes [offset, offset + length) as `from`
  // holds them, under `subject`; FILE is then overwritten there.
  void leaveJournal(const JournalSubject& subject, platform::Handle from,
                    std::uint64_t offset, std::uint64_t length) {
    ASSERT_TRUE(startJournal(*space_, journalName(file_.c_str()), subject));
    ASSERT_TRUE(journalRange(*space_, from, offset, length));
    ASSERT_TRUE(finishJournal(*space_));
    platform::closeFile(space_->handle);
    space_->handle = platform::noHandle;
    std::string edited(static_cast<std::size_t>(length), 'N');
    platform::writeAt(handle_, edited.data(), edited.size(), 0);
  }

  JournalState judged() {
    FoundJournal found;
    findJournal(found, file_.c_str(), handle_, *space_);
    JournalState state = found.state;
    closeJournal(found);
    return state;
  }

  std::string dir_, file_;
  platform::Handle handle_ = platform::noHandle;
  JournalSubject subject_;
  std::unique_ptr<JournalWriter> space_{new JournalWriter};
};

TEST_F(Journal, PlayedBackOntoItsOwnFile) {
  leaveJournal(subject_, handle_, 0, 100);
  FoundJournal found;
  findJournal(found, file_.c_str(), handle_, *space_);
  ASSERT_EQ(found.state, JournalState::whole);
  EXPECT_TRUE(playBack(found, handle_, *space_));
  EXPECT_EQ(readFile(file_), std::string(4096, 'o'));
  EXPECT_FALSE(fileExists(journalName(file_.c_str())));
}

// What a journal says of its file must be what the file is; else it is
// left as it is and FILE keeps its bytes.
TEST_F(Journal, JudgedByWhatItSaysOfItsFile) {
  platform::Handle big;
  ASSERT_TRUE(platform::openForUpdate((dir_ + "/big.bin").c_str(), &big));
  struct Case {
    const char* name;
    JournalSubject subject;
    platform::Handle from;
    std::uint64_t offset;
    JournalState state;
  };
  JournalSubject reborn = subject_;  // the same inode number, a later file
  reborn.origin.born += 1;
  reborn.origin.generation += 1;
  JournalSubject huge = subject_;  // FILE was never that long
  huge.oldSize = huge.newSize = std::uint64_t{1} << 40;
  JournalSubject cutOff = subject_;  // would make FILE 1 TiB long again
  cutOff.oldSize = std::uint64_t{1} << 40;
  JournalSubject shorter = subject_;  // records past the old end
  shorter.oldSize = 1000;
  const Case cases[] = {
      {"a later file with the same identity", reborn, handle_, 0,
       JournalState::otherFile},
      {"another size", huge, handle_, 0, JournalState::otherSize},
      {"no bytes of what was cut off", cutOff, handle_, 0,
       JournalState::damaged},
      {"a record past the end", shorter, big, 5000, JournalState::damaged},
  };
  for (const Case& c : cases) {
    // Where the system keeps no origin, a reused identity cannot be told.
    if (c.state == JournalState::otherFile && !subject_.origin.born &&
        !subject_.origin.generation)
      continue;
    writeFile(file_, std::string(4096, 'o'));
    leaveJournal(c.subject, c.from, c.offset, 100);
    std::string before = readFile(file_);
    EXPECT_EQ(judged(), c.state) << c.name;
    EXPECT_EQ(readFile(file_), before) << c.name;
    EXPECT_TRUE(fileExists(journalName(file_.c_str()))) << c.name;
    platform::removeFile(journalName(file_.c_str()).c_str());
  }
  platform::closeFile(big);
}

// A journal cut anywhere before its trailer was never finished; one whose
// bytes changed after it was finished is damaged.
TEST_F(Journal, CutShortOrDamaged) {
  leaveJournal(subject_, handle_, 0, 100);
  const std::string name = journalName(file_.c_str());
  const std::string whole = readFile(name);
  const std::size_t cuts[] = {0, 4, 60, whole.size() - 1};
  for (std::size_t cut : cuts) {
    writeFile(name, whole.substr(0, cut));
    EXPECT_EQ(judged(), JournalState::cutShort) << cut;
  }
  std::string flipped = whole;
  flipped[100] ^= 1;
  writeFile(name, flipped);
  EXPECT_EQ(judged(), JournalState::damaged);
  writeFile(name, std::string(200, 'x'));
  EXPECT_EQ(judged(), JournalState::damaged);
}

TEST(SiblingName, LongNamesKeepNamesOfTheirOwn) {
  const std::string shared(245, 'a');
  const std::string first = "d/" + shared + "11111",
                    second = "d/" + shared + "22222";
  std::string a = siblingName(first.c_str(), ".tavlorn-journal");
  std::string b = siblingName(second.c_str(), ".tavlorn-journal");
  EXPECT_NE(a, b);
  EXPECT_LE(a.size() - 2, maxNameBytes);
  EXPECT_EQ(a.substr(0, 2), "d/");
  EXPECT_EQ(siblingName("d/short", ".tavlorn-journal"),
            "d/short.tavlorn-journal");
  // The same name gives the same journal every time.
  EXPECT_EQ(a, siblingName(first.c_str(), ".tavlorn-journal"));
}

}  // namespace
}  // namespace tavlorn
