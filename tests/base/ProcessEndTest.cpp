/*
 * Tests EndProgramNow, which closes the files registered with ProcessEnd::TrackOpenFile and then
 * ends with a code. ProgramEndCatcher turns the end into a ProgramEnded exception that carries the
 * code, so the first two tests keep running. The last test lets the real exit happen in a
 * death-test child.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "base/ProcessEnd.h"
#include "support/ProgramEnd.h"
#include "support/TestEnvironment.h"

namespace {
class ProcessEndTest : public IsolatedTest {
 protected:
  QString FilePath() const { return QDir(ProgramDir()).filePath("log.txt"); }
  QByteArray Content() const {
    QFile f(FilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
};
}  // namespace

TEST_F(ProcessEndTest, TheSeamSeesTheEndAndItsCode) {
  ProgramEndCatcher catcher;
  try {
    EndProgramNow(3);
    FAIL() << "EndProgramNow returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 3);
  }
}

TEST_F(ProcessEndTest, TrackedFilesAreFlushedAndClosedFirst) {
  ProgramEndCatcher catcher;
  QFile file(FilePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("kept\r\n");  // still in QFile's buffer
  ProcessEnd::TrackOpenFile(&file);
  {
    QFile gone(QDir(ProgramDir()).filePath("gone.txt"));
    ASSERT_TRUE(gone.open(QIODevice::WriteOnly));
    ProcessEnd::TrackOpenFile(&gone);
  }  // destroyed before the end: must simply be skipped
  EXPECT_THROW(EndProgramNow(0), ProgramEnded);
  EXPECT_FALSE(file.isOpen());
  // The buffered line reaches the disk because the end flushes and closes the tracked file, since
  // its destructor has not run yet.
  EXPECT_EQ(Content(), "kept\r\n");
}

TEST_F(ProcessEndTest, RealEndExitsAtOnceWithTheFilesWritten) {
  // The child is forked, so it writes to this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        QFile file(FilePath());
        if (file.open(QIODevice::WriteOnly)) file.write("written before the end");
        ProcessEnd::TrackOpenFile(&file);
        EndProgramNow(7);
      },
      ::testing::ExitedWithCode(7), "");
  // The parent reads the file after the child has exited, so the content shows that the file was
  // written out before the exit.
  EXPECT_EQ(Content(), "written before the end");
}
