#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

// Points the configuration folder (win.ini, system.ini, registry.ini) and the
// program directory at fresh temporary folders for the whole test run, so no
// test reads or writes the user's real files.
class TestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

 private:
  std::unique_ptr<QTemporaryDir> configDir_;
};

// A fresh configuration folder and program directory for one test; restores
// the run-wide ones afterwards. Globals are reset to their start values;
// windows made through Window<T>() are deleted and the seams restored afterwards.
class IsolatedTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  QString ConfigDir() const { return config_.path(); }
  QString ProgramDir() const { return program_.path(); }

 private:
  QTemporaryDir config_;
  QTemporaryDir program_;
  QByteArray savedWinDir_;
};
