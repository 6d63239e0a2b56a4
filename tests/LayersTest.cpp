// The layers of the program: app -> the tool-window folders -> the window
// services (windows/) -> device -> base -> platform, and the two control
// modules beside platform. The build compiles each layer through a view of
// the folders it may see and writes what each folder sees to
// build/layers/layers.txt; this check reads that list and holds every
// include of every program file against it, whatever its spelling: from the
// source root, relative to the file ("../app/X.h", "./../app/X.h"), through
// another folder ("device/../app/X.h"), or a widget header where no window
// is built (<QWidget>, <QtWidgets/QWidget>, "QtWidgets/QLabel"). An include
// spelled with "." or ".." is refused outright: every include names its
// file from the source root.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

namespace {

// What a folder or a single file may include: its folders (and single
// headers of other folders), and whether the widget headers.
struct Sight {
  QStringList folders;
  bool widgets = false;
};

// The list the build writes: "entry: seen folders", an entry being a program
// folder or one of its files, QtWidgets among the seen for the widget headers.
std::map<QString, Sight> ReadLayers(const QString& path) {
  std::map<QString, Sight> layers;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return layers;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    Sight sight;
    for (const QString& seen : line.section(QStringLiteral(": "), 1).split(u' ', Qt::SkipEmptyParts)) {
      if (seen == QLatin1String("QtWidgets"))
        sight.widgets = true;
      else
        sight.folders << seen;
    }
    layers[line.section(QStringLiteral(": "), 0, 0)] = sight;
  }
  return layers;
}

bool IsWidgetHeader(QString name) {
  if (name.startsWith(QLatin1String("QtWidgets/"))) name = name.mid(10);
  if (name.isEmpty() || name.contains(u'/')) return false;
  const QString dir = QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets/");
  return QFileInfo::exists(dir + name);
}

bool IsFileEntry(const QString& entry) {
  return entry.endsWith(QLatin1String(".cpp")) || entry.endsWith(QLatin1String(".h"));
}

// The program folder a path lies in; "" for none.
QString FolderOf(const std::map<QString, Sight>& layers, const QString& path) {
  QString folder;
  for (const auto& entry : layers)
    if (!IsFileEntry(entry.first) && path.startsWith(entry.first + QLatin1Char('/')) && entry.first.size() > folder.size())
      folder = entry.first;
  return folder;
}

// "file: includes what" for every include under root that the layers do not allow.
QStringList LayerViolations(const QString& root, const std::map<QString, Sight>& layers) {
  static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*(["<])([^">]+)[">])re"));
  QStringList violations;
  for (const auto& [folder, folderSight] : layers) {
    if (IsFileEntry(folder)) continue;
    QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString name = QDir(root).relativeFilePath(path);
      if (FolderOf(layers, name) != folder) continue;  // a folder listed on its own
      const Sight& sight = layers.count(name) ? layers.at(name) : folderSight;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
      while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        const QRegularExpressionMatch m = include.match(line);
        if (!m.hasMatch()) continue;
        const QString included = m.captured(2);
        const QStringList parts = included.split(u'/');
        const bool dotted = parts.contains(QStringLiteral(".")) || parts.contains(QStringLiteral(".."));
        const QString target = FolderOf(layers, included);
        const bool refused = included.startsWith(u'/') || dotted || (!sight.widgets && IsWidgetHeader(included)) ||
                             (!target.isEmpty() && !sight.folders.contains(target) && !sight.folders.contains(included));
        if (refused) violations << name + ": " + line.trimmed();
      }
    }
  }
  return violations;
}

void WriteFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

struct ScriptRun {
  int exitCode = -1;
  QString output;
};

// scripts/window-touches on the program's files under root.
ScriptRun WindowTouches(const QString& root) {
  QProcess script;
  script.start(QStringLiteral("python3"), {QStringLiteral(VARNEL_SOURCE_DIR "/scripts/window-touches"), root});
  if (!script.waitForFinished(120000)) return {};
  return {script.exitCode(), QString::fromUtf8(script.readAllStandardOutput())};
}

}  // namespace

TEST(Layers, TheBuildListsWhatEveryFolderSees) {
  const std::map<QString, Sight> layers = ReadLayers(QStringLiteral(VARNEL_LAYERS_FILE));
  for (const char* folder : {"platform", "controls/serialport", "controls/sidebar", "base", "device", "windows",
                             "connection", "configuration", "calibration", "registertools", "live", "app"}) {
    SCOPED_TRACE(folder);
    ASSERT_EQ(layers.count(QString::fromLatin1(folder)), 1u);
    EXPECT_TRUE(layers.at(QString::fromLatin1(folder)).folders.contains(QString::fromLatin1(folder)));
  }
  EXPECT_FALSE(layers.at("base").widgets);
  EXPECT_FALSE(layers.at("device").widgets);
  EXPECT_TRUE(layers.at("device/DatabaseOptions.cpp").widgets);
  EXPECT_TRUE(layers.at("windows").widgets);
  EXPECT_TRUE(layers.at("app").folders.contains("live"));
  EXPECT_FALSE(layers.at("app").folders.contains("controls/sidebar")) << "only the modules' interfaces";
  EXPECT_TRUE(layers.at("app").folders.contains("controls/sidebar/SideBarHost.h"));
  EXPECT_FALSE(layers.at("live").folders.contains("app"));
  EXPECT_FALSE(layers.at("configuration").folders.contains("calibration"));
  EXPECT_FALSE(layers.at("controls/sidebar").folders.contains("controls/serialport"));
}

// The program's files; $VARNEL_LAYERS_ROOT points the check at another copy of them.
TEST(Layers, NoFileIncludesWhatItsLayerMayNotSee) {
  const std::map<QString, Sight> layers = ReadLayers(QStringLiteral(VARNEL_LAYERS_FILE));
  ASSERT_FALSE(layers.empty());
  const QString root = qEnvironmentVariable("VARNEL_LAYERS_ROOT", QStringLiteral(VARNEL_SOURCE_DIR));
  EXPECT_EQ(LayerViolations(root, layers).join('\n').toStdString(), "");
}

// No window drives another window's controls and no tool-window folder
// includes another's window header: what windows share goes through
// records, the unit model, narrow methods and the window table.
TEST(Layers, NoWindowReachesIntoAnother) {
  const ScriptRun run = WindowTouches(qEnvironmentVariable("VARNEL_LAYERS_ROOT", QStringLiteral(VARNEL_SOURCE_DIR)));
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  const QString lines = QLatin1Char('\n') + run.output;
  EXPECT_TRUE(lines.contains(QLatin1String("\n0 touches")) && lines.contains(QLatin1String("\n0 sideways")))
      << run.output.toStdString();
}

// The count that keeps windows out of each other's controls finds every way
// in: through the window accessor, a name bound to the window, a parameter,
// a control looked up by name, and a sideways include of a window header.
TEST(Layers, WindowTouchCountFindsEveryWayIntoAnotherWindow) {
  QTemporaryDir root;
  WriteFile(root.filePath("connection/FrmA.h"),
            "class FrmA : public QWidget {\n public:\n  void Show();\n  QLabel* LblX;\n  std::array<QLabel*, 2> LblY{};\n  QLabel *LblA, *LblB;\n"
            " private:\n  QLabel* hidden_;\n};\n");
  WriteFile(root.filePath("connection/FrmA.cpp"), "void FrmA::Show() { LblX->show(); LblY[0]->show(); }\n");
  WriteFile(root.filePath("live/Pass.cpp"),
            "#include \"connection/FrmA.h\"\n"
            "void One() { Window<FrmA>().LblX->clear(); Window<FrmA>().Show(); }\n"
            "void Two() { FrmA& a = Window<FrmA>(); a.LblY[1]->clear(); }\n"
            "void Three(FrmA* form) { if (auto* w = ExistingWindow<FrmA>()) w->LblX->clear(); form->LblX->hide(); }\n"
            "void Four(QWidget* window) { window->findChild<QLabel*>(QStringLiteral(\"LblX\"))->clear(); }\n"
            "void Five() { Window<FrmA>().LblB->clear(); }\n"
            "void Six() { Press(&FrmA::LblX); Call(&FrmA::Show); }\n");
  const ScriptRun run = WindowTouches(root.path());
  EXPECT_EQ(run.exitCode, 1);
  for (const char* found : {"live/Pass.cpp:2: FrmA::LblX", "live/Pass.cpp:3: FrmA::LblY",
                            "live/Pass.cpp:4: FrmA::LblX", "live/Pass.cpp:5: findChild through window",
                            "live/Pass.cpp:6: FrmA::LblB", "live/Pass.cpp: includes connection/FrmA.h", "live/Pass.cpp:7: FrmA::LblX", "\n7 touches", "\n1 sideways"})
    EXPECT_TRUE(run.output.contains(QLatin1String(found))) << found << "\n" << run.output.toStdString();
  EXPECT_FALSE(run.output.contains(QLatin1String("FrmA::Show"))) << "a method is the window's own interface";
  EXPECT_FALSE(run.output.contains(QLatin1String("FrmA.cpp"))) << "a window's own files touch its controls";
}

TEST(Layers, CheckFindsEverySpellingOfAnUpwardOrSidewaysInclude) {
  const std::map<QString, Sight> layers = {
      {"platform", {{"platform"}, true}},
      {"controls/serialport", {{"platform", "controls/serialport"}, true}},
      {"controls/sidebar", {{"platform", "controls/sidebar"}, true}},
      {"base", {{"platform", "base"}, false}},
      {"device", {{"platform", "base", "device", "controls/serialport/Ids.h"}, false}},
      {"device/Combo.cpp", {{"platform", "base", "device"}, true}},
      {"windows", {{"platform", "base", "device", "windows"}, true}},
      {"configuration", {{"platform", "base", "device", "windows", "configuration"}, true}},
      {"calibration", {{"platform", "base", "device", "windows", "calibration"}, true}},
      {"live", {{"platform", "base", "device", "windows", "configuration", "calibration", "live"}, true}},
      {"app", {{"platform", "base", "device", "windows", "configuration", "calibration", "live", "app"}, true}},
  };
  QTemporaryDir root;
  WriteFile(root.filePath("device/CDatabase.cpp"),
            "#include \"device/CDatabase.h\"\n#include \"base/Globals.h\"\n#include \"../app/AppTitle.h\"\n"
            "#include \"./../app/AppTitle.h\"\n#include \"device/../app/AppTitle.h\"\n"
            "#include \"../windows/MainMenuRules.h\"\n#include <QString>\n#include \"platform/com/Registry.h\"\n"
            "#include \"controls/serialport/Ids.h\"\n#include \"controls/serialport/SerialDevice.h\"\n");
  WriteFile(root.filePath("device/Combo.cpp"), "#include <QComboBox>\n#include <QtWidgets/QComboBox>\n");
  WriteFile(root.filePath("device/B.h"), "#include <QComboBox>\n#include <QString>\n");
  WriteFile(root.filePath("configuration/FrmAlarms.cpp"),
            "#include \"../calibration/Verification.h\"\n#include \"windows/Forms.h\"\n#include <QWidget>\n");
  WriteFile(root.filePath("base/Conversions.cpp"),
            "#include <QtWidgets/QWidget>\n#include \"QtWidgets/QLabel\"\n#include <QtWidgets/qlabel.h>\n"
            "#include <QtGui/QColor>\n#include \"base/Conversions.h\"\n");
  WriteFile(root.filePath("controls/sidebar/SideBarDrawing.cpp"),
            "#include \"app/AppTitle.h\"\n#include \"controls/serialport/X.h\"\n#include \"platform/Clock.h\"\n"
            "#include \"controls/sidebar/SideBarDrawing.h\"\n#include <QWidget>\n");
  WriteFile(root.filePath("platform/com/D.h"), "#include \"base/E.h\"\n#include \"../Clock.h\"\n#include \"platform/Clock.h\"\n");
  WriteFile(root.filePath("live/E.cpp"), "#include \"app/F.h\"\n#include \"calibration/G.h\"\n#include \"/abs/app/H.h\"\n");
  QStringList found = LayerViolations(root.path(), layers);
  found.sort();
  QStringList expected({"base/Conversions.cpp: #include \"QtWidgets/QLabel\"",
                         "base/Conversions.cpp: #include <QtWidgets/QWidget>",
                         "base/Conversions.cpp: #include <QtWidgets/qlabel.h>",
                         "configuration/FrmAlarms.cpp: #include \"../calibration/Verification.h\"",
                         "controls/sidebar/SideBarDrawing.cpp: #include \"app/AppTitle.h\"",
                         "controls/sidebar/SideBarDrawing.cpp: #include \"controls/serialport/X.h\"",
                         "device/B.h: #include <QComboBox>",
                         "device/CDatabase.cpp: #include \"../app/AppTitle.h\"",
                         "device/CDatabase.cpp: #include \"../windows/MainMenuRules.h\"",
                         "device/CDatabase.cpp: #include \"controls/serialport/SerialDevice.h\"",
                         "device/CDatabase.cpp: #include \"./../app/AppTitle.h\"",
                         "device/CDatabase.cpp: #include \"device/../app/AppTitle.h\"",
                         "live/E.cpp: #include \"/abs/app/H.h\"",
                         "live/E.cpp: #include \"app/F.h\"",
                         "platform/com/D.h: #include \"../Clock.h\"",
                         "platform/com/D.h: #include \"base/E.h\""});
  expected.sort();
  EXPECT_EQ(found.join('\n').toStdString(), expected.join('\n').toStdString());
}
