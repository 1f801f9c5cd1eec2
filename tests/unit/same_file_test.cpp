#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/temp_files.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sys/mount.h>
#include <sys/stat.h>
#endif

namespace tavlorn {
namespace {

using tavlorn_test::makeTempDir;
using tavlorn_test::removeTree;
using tavlorn_test::writeFile;

TEST(SameFile, SpellingsOfOneFile) {
  std::string dir = makeTempDir();
  writeFile(dir + "/a.bin", "A");
  writeFile(dir + "/b.bin", "A");
  EXPECT_TRUE(
      platform::sameFile((dir + "/a.bin").c_str(), (dir + "/./a.bin").c_str()));
  EXPECT_FALSE(
      platform::sameFile((dir + "/a.bin").c_str(), (dir + "/b.bin").c_str()));
  EXPECT_FALSE(platform::sameFile((dir + "/a.bin").c_str(),
                                  (dir + "/none.bin").c_str()));
  removeTree(dir);
}

#if !defined(_WIN32)
// A path's identity is that of the file its symbolic links lead to, as the
// identity of the file opened through it is: a patch that checks FILE's
// name still leads to the file it checked goes by that.
TEST(SameFile, IdentityOfAPathFollowsItsLinks) {
  std::string dir = makeTempDir();
  std::string file = dir + "/f.bin", link = dir + "/l.bin",
              other = dir + "/o.bin";
  writeFile(file, "A");
  writeFile(other, "A");
  ASSERT_EQ(symlink("f.bin", link.c_str()), 0);
  platform::Handle handle;
  ASSERT_TRUE(platform::openForReading(file.c_str(), &handle));
  platform::FileId opened, named, linked, another;
  ASSERT_TRUE(platform::identityOf(handle, &opened));
  ASSERT_TRUE(platform::identityOfPath(file.c_str(), &named));
  ASSERT_TRUE(platform::identityOfPath(link.c_str(), &linked));
  ASSERT_TRUE(platform::identityOfPath(other.c_str(), &another));
  EXPECT_TRUE(named == opened);
  EXPECT_TRUE(linked == opened);
  EXPECT_FALSE(another == opened);
  platform::closeFile(handle);
  removeTree(dir);
}
#endif

#if defined(__linux__)
// Two fresh tmpfs mounts number their files alike, so the first file in each
// has the same inode number on two devices: only the device tells them
// apart. Mounting needs root; elsewhere the test skips.
TEST(SameFile, SameInodeOnAnotherDeviceIsAnotherFile) {
  std::string dir = makeTempDir();
  std::string first = dir + "/one", second = dir + "/two";
  ASSERT_EQ(mkdir(first.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(second.c_str(), 0755), 0);
  if (mount("tavlorn-test", first.c_str(), "tmpfs", 0, "size=64k") != 0) {
    removeTree(dir);
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  bool mounted =
      mount("tavlorn-test", second.c_str(), "tmpfs", 0, "size=64k") == 0;
  struct stat a = {}, b = {};
  if (mounted) {
    writeFile(first + "/f", "A");
    writeFile(second + "/f", "A");
    stat((first + "/f").c_str(), &a);
    stat((second + "/f").c_str(), &b);
  }
  bool pair = mounted && a.st_ino == b.st_ino && a.st_dev != b.st_dev;
  bool same = pair && platform::sameFile((first + "/f").c_str(),
                                         (second + "/f").c_str());
  if (mounted) umount2(second.c_str(), MNT_DETACH);
  umount2(first.c_str(), MNT_DETACH);
  removeTree(dir);
  if (!pair) GTEST_SKIP() << "no pair of files with one inode number";
  EXPECT_FALSE(same);
}
#endif

}  // namespace
}  // namespace tavlorn
