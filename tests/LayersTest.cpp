// The layers of the program: app -> the tool-window folders -> the window
// services (windows/) -> device -> base -> platform. A file may include its
// own layer and the layers below it, never one above; base/ and device/
// build no window. The include paths of the build already reject an upward
// include written from the source root; this check also catches relative
// ones ("../app/X.h") and widget headers where no window is built.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

namespace {

// The layer of each source folder, lowest first.
const std::map<QString, int>& layers() {
  static const std::map<QString, int> table = {
      {"platform", 0},    {"controls", 0},      {"base", 1},        {"device", 2},
      {"windows", 3},     {"connection", 4},    {"configuration", 4}, {"calibration", 4},
      {"registertools", 4}, {"live", 4},        {"app", 5},
  };
  return table;
}

// The Qt Widgets headers base/ and device/ may include: the option-list
// helpers of device/ fill and select the entries of a combo box they are handed.
const std::map<QString, QStringList>& allowedWidgetHeaders() {
  static const std::map<QString, QStringList> table = {{"base", {}}, {"device", {"QComboBox"}}};
  return table;
}

bool isWidgetHeader(const QString& name) {
  const QString dir = QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets/");
  return QFileInfo::exists(dir + name);
}

// "file: includes what" for every include that breaks the layering under root.
QStringList layerViolations(const QString& root) {
  static const QRegularExpression quoted(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
  static const QRegularExpression angled(QStringLiteral(R"(^\s*#\s*include\s+<([^>]+)>)"));
  QStringList violations;
  for (const auto& [folder, layer] : layers()) {
    QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
      const QString name = QDir(root).relativeFilePath(path);
      while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        if (const QRegularExpressionMatch m = quoted.match(line); m.hasMatch()) {
          QString included = m.captured(1);
          // A relative include names its folder from the including file's.
          if (included.startsWith(QLatin1String("../")))
            included = QDir::cleanPath(QFileInfo(name).path() + QLatin1Char('/') + included);
          const auto target = layers().find(included.section(QLatin1Char('/'), 0, 0));
          if (target != layers().end() && target->second > layer) violations << name + ": " + line.trimmed();
        } else if (const QRegularExpressionMatch a = angled.match(line); a.hasMatch()) {
          const auto allowed = allowedWidgetHeaders().find(folder);
          const QString header = a.captured(1);
          if (allowed != allowedWidgetHeaders().end() && !allowed->second.contains(header) && isWidgetHeader(header))
            violations << name + ": " + line.trimmed();
        }
      }
    }
  }
  return violations;
}

void writeFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

}  // namespace

TEST(Layers, NoFileIncludesAHigherLayer) {
  EXPECT_EQ(layerViolations(QStringLiteral(VARNEL_SOURCE_DIR)).join('\n').toStdString(), "");
}

TEST(Layers, CheckFindsUpwardAndRelativeIncludesAndWidgetsBelowTheWindows) {
  QTemporaryDir root;
  writeFile(root.filePath("device/A.cpp"), "#include \"device/B.h\"\n#include \"base/Globals.h\"\n#include \"app/X.h\"\n");
  writeFile(root.filePath("device/B.h"), "#include <QComboBox>\n#include <QString>\n#include <QLabel>\n");
  writeFile(root.filePath("base/C.h"), "  #  include \"connection/FrmComms.h\"\n#include \"platform/Clock.h\"\n");
  writeFile(root.filePath("platform/D.h"), "#include \"controls/sidebar/SideBarHost.h\"\n#include \"base/E.h\"\n");
  writeFile(root.filePath("live/E.cpp"), "#include \"app/F.h\"\n#include \"device/G.h\"\n");
  writeFile(root.filePath("device/sub/H.cpp"), "#include \"../../live/I.h\"\n#include \"../J.h\"\n#include \"K.h\"\n");
  writeFile(root.filePath("windows/N.cpp"), "#include \"calibration/O.h\"\n#include \"device/P.h\"\n");
  writeFile(root.filePath("base/L.cpp"), "#include \"../device/M.h\"\n#include <QWidget>\n#include <QComboBox>\n");
  QStringList found = layerViolations(root.path());
  found.sort();
  EXPECT_EQ(found.join('\n').toStdString(), QStringList({"base/C.h: #  include \"connection/FrmComms.h\"",
                                                         "base/L.cpp: #include \"../device/M.h\"",
                                                         "base/L.cpp: #include <QComboBox>",
                                                         "base/L.cpp: #include <QWidget>",
                                                         "device/A.cpp: #include \"app/X.h\"",
                                                         "device/B.h: #include <QLabel>",
                                                         "device/sub/H.cpp: #include \"../../live/I.h\"",
                                                         "live/E.cpp: #include \"app/F.h\"",
                                                         "platform/D.h: #include \"base/E.h\"",
                                                         "windows/N.cpp: #include \"calibration/O.h\""})
                                                 .join('\n')
                                                 .toStdString());
}
