/*
 * Resolves the program, configuration and error-log folders from an override, the application
 * object and XDG environment variables, creating folders only where a caller needs them to exist.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Paths {
namespace {
QString& programDirOverride() {
  static QString dir;
  return dir;
}
}  // namespace

QString ProgramDirectory() {
  // An empty override means none, so SetProgramDirectory with "" restores the default.
  if (!programDirOverride().isEmpty()) return programDirOverride();
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

void SetProgramDirectory(const QString& dir) { programDirOverride() = dir; }

QString ConfigFolderName() {
  // VARNEL_WINDIR wins. Otherwise XDG_CONFIG_HOME/varnel is used, or ~/.config/varnel: with
  // neither variable set and home /home/a, the result is /home/a/.config/varnel.
  QString dir = qEnvironmentVariable("VARNEL_WINDIR");
  if (dir.isEmpty()) {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    dir = base + "/varnel";
  }
  return dir;
}

QString ConfigFolder() {
  const QString dir = ConfigFolderName();
  QDir().mkpath(dir);
  return dir;
}

QString InProgramDirectory(const QString& fileName) {
  return QDir(ProgramDirectory()).filePath(fileName);
}

QString ErrorLogFolder() {
  const QFileInfo program(ProgramDirectory());
  // The program directory is used when it can be written; otherwise the state folder below
  // XDG_STATE_HOME, or ~/.local/state, is created.
  if (program.isDir() && program.isWritable()) return program.absoluteFilePath();
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty()) base = QDir::homePath() + "/.local/state";
  const QString dir = base + "/varnel";
  QDir().mkpath(dir);
  return dir;
}

}  // namespace Paths
