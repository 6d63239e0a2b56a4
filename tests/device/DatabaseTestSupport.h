#pragma once
// A database, an error log and scripted dialogs for tests of the file reader.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <memory>

#include "base/Globals.h"
#include "device/CDatabase.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

class DatabaseFileTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
    db = std::make_unique<CDatabase>();
    db->Init();
    dialogs = std::make_unique<ScriptedDialogs>();
  }
  void TearDown() override {
    dialogs.reset();
    IsolatedTest::TearDown();
  }

  QString WriteFile(const QByteArray& bytes, const QString& name = "database.vdb") {
    const QString path = QDir(ProgramDir()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }
  // The smallest file that loads: one register, every code 0.
  QString WriteOneRegisterFile() {
    return WriteFile("DEFINITION R = 0\r\nDEFINITION N = 0\r\nLOCATION R, \"r\", 255, N, N, N, N, N, N, 0, 0\r\n");
  }
  // Lines joined with CR LF, in the single-byte code page of the file.
  bool Load(const QStringList& lines) {
    return db->ImportDatabase(WriteFile((lines.join("\r\n") + "\r\n").toLatin1()));
  }
  QStringList LogLines() const {
    QFile f(gErrorLogPath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
    lines.removeLast();  // after the last CR LF
    return lines;
  }

  std::unique_ptr<CDatabase> db;
  std::unique_ptr<ScriptedDialogs> dialogs;
};
