#pragma once
// Reading back the dump files a test wrote and comparing them with the
// expected files under tests/data/dump.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

struct DumpFiles {
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // The lines of a file, without their CR LF.
  static QList<QByteArray> Lines(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& line : lines)
      if (line.endsWith('\r')) line.chop(1);
    return lines;
  }
  // Compares with tests/data/dump/<name>; when $VARNEL_GOLDEN_OUT names a
  // folder, a differing result is written there for review.
  static void ExpectGolden(const QByteArray& actual, const QString& name) {
    const QByteArray expected = Read(QStringLiteral(VARNEL_TEST_DATA_DIR "/dump/") + name);
    EXPECT_EQ(actual, expected) << name.toStdString();
    const QString out = qEnvironmentVariable("VARNEL_GOLDEN_OUT");
    if (actual != expected && !out.isEmpty()) {
      QFile f(QDir(out).filePath(name));
      if (f.open(QIODevice::WriteOnly)) f.write(actual);
    }
  }
};
