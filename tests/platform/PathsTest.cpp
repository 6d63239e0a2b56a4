/*
 * Tests for the choice of error log folder. The program directory is used when it can take a file.
 * Otherwise the folder is varnel under XDG_STATE_HOME, or under HOME/.local/state when that
 * variable is unset, and the chosen folder is created. The fixture saves both variables in SetUp
 * and restores them in TearDown.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Paths.h"
#include "support/TestEnvironment.h"

namespace {

class ErrorLogFolderTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    savedState_ = qgetenv("XDG_STATE_HOME");
    savedHome_ = qgetenv("HOME");
  }
  void TearDown() override {
    Restore("XDG_STATE_HOME", savedState_);
    Restore("HOME", savedHome_);
    IsolatedTest::TearDown();
  }
  static void Restore(const char* name, const QByteArray& value) {
    // A null value means the variable was unset to begin with, so it is removed again rather than
    // set to empty.
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
  // A program directory that cannot take a file, whoever runs the test.
  void ProgramDirectoryNotWritable() {
    // A plain file named "program" becomes the program directory, so nothing can be created inside
    // it.
    const QString notADirectory = QDir(ProgramDir()).filePath("program");
    QFile f(notADirectory);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    Paths::SetProgramDirectory(notADirectory);
  }
  // This temporary folder serves first as XDG_STATE_HOME and then as HOME.
  QTemporaryDir state;
  QByteArray savedState_;
  QByteArray savedHome_;
};

TEST_F(ErrorLogFolderTest, BesideTheProgramWhenItsFolderIsWritable) {
  EXPECT_EQ(Paths::ErrorLogFolder(), QDir(ProgramDir()).absolutePath());
}

TEST_F(ErrorLogFolderTest, ElseInTheUsersStateFolder) {
  ProgramDirectoryNotWritable();
  qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
  EXPECT_EQ(Paths::ErrorLogFolder(), state.path() + "/varnel");
  EXPECT_TRUE(QDir(state.path() + "/varnel").exists());

  // With XDG_STATE_HOME gone, the folder falls back to a path under HOME.
  qunsetenv("XDG_STATE_HOME");
  qputenv("HOME", state.path().toLocal8Bit());
  EXPECT_EQ(Paths::ErrorLogFolder(), state.path() + "/.local/state/varnel");
  EXPECT_TRUE(QDir(state.path() + "/.local/state/varnel").exists());
}

}  // namespace
