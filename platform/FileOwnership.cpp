/*
 * Checks ownership and permission bits with the POSIX stat calls against the real user id.
 */
#include "platform/FileOwnership.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace FileOwnership {

bool IsPrivateFolder(const QString& path) {
  struct stat st {};
  // lstat rather than stat, so a symbolic link to a directory fails the S_ISDIR test.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString OthersMayWrite(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QString();
  // A file owned by root counts as unchanged by others.
  if (st.st_uid != ::getuid() && st.st_uid != 0) return QStringLiteral("it belongs to another user");
  if (st.st_mode & S_IWOTH) return QStringLiteral("every user may write it");
  if (st.st_mode & S_IWGRP) return QStringLiteral("its group may write it");
  return QString();
}

}  // namespace FileOwnership
