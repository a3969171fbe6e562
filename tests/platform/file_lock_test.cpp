#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "support/test_support.h"

using namespace talmir;
using namespace talmir::testing;
using platform::LockedOpen;
using platform::LockKind;

TEST(FileLock, HeldLockEndsTheWaitAfterItsTime) {
  TempDir dir;
  std::string path = dir / "f";
  writeFile(path, "x");
  platform::FileHandle a, b, c;
  ASSERT_EQ(platform::openLocked(a, path, false, false, LockKind::SHARED, 0), LockedOpen::OPENED);
  EXPECT_EQ(platform::openLocked(b, path, false, false, LockKind::SHARED, 0), LockedOpen::OPENED);
  EXPECT_EQ(platform::openLocked(c, path, true, false, LockKind::EXCLUSIVE, 100), LockedOpen::LOCKED);
  EXPECT_FALSE(c.isOpen());
  platform::closeFile(a);
  platform::closeFile(b);
  EXPECT_EQ(platform::openLocked(c, path, true, false, LockKind::EXCLUSIVE, 0), LockedOpen::OPENED);
  EXPECT_EQ(platform::openLocked(a, dir / "none", false, false, LockKind::SHARED, 0), LockedOpen::MISSING);
  EXPECT_EQ(platform::openLocked(a, dir / "new", true, true, LockKind::EXCLUSIVE, 0), LockedOpen::OPENED);
  EXPECT_TRUE(fileExists(dir / "new"));
}

TEST(FileLock, ReplacementKeepsTheModeAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string path = dir / "f";
  writeFile(path, "old");
  ::chmod(path.c_str(), 0600);
  writeFile(dir / "tmp", "stale");
  ASSERT_TRUE(platform::replaceFileWith(path, dir / "tmp", "new"));
  EXPECT_EQ(readFile(path), "new");
  EXPECT_FALSE(fileExists(dir / "tmp"));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A temporary name that is a symlink is removed, never written through.
  ::symlink((dir / "victim").c_str(), (dir / "tmp").c_str());
  ASSERT_TRUE(platform::replaceFileWith(path, dir / "tmp", "newer"));
  EXPECT_FALSE(fileExists(dir / "victim"));
  EXPECT_EQ(readFile(path), "newer");
  EXPECT_FALSE(platform::replaceFileWith(dir / "nodir/f", dir / "nodir/tmp", "x"));
}
