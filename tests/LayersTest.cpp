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
// file from the source root. What no text check sees (a macro, a digraph,
// an absolute path, #include_next, a link, an include folder added in a
// CMakeLists) the checks of the build itself find: the include folders of
// every layer compile and every header the compiler opened (BuildReads.h).
#include <gtest/gtest.h>

#include "BuildReads.h"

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

bool IsWidgetHeader(QString name) {
  // "QtWidgets/QLabel" and "QLabel" are treated alike by dropping the ten-character prefix
  // "QtWidgets/".
  if (name.startsWith(QLatin1String("QtWidgets/"))) name = name.mid(10);
  // Any other path, like "QtGui/QColor" or "base/Globals.h", is never a widget header.
  if (name.isEmpty() || name.contains(u'/')) return false;
  const QString dir = QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets/");
  // A name counts when Qt's installed QtWidgets headers hold a file of that name. So "qlabel.h"
  // counts as well as "QLabel", and "QString" does not.
  return QFileInfo::exists(dir + name);
}

// "file: includes what" for every include under root that the layers do not allow.
QStringList LayerViolations(const QString& root, const std::map<QString, Sight>& layers) {
  // Matches a directive at the start of a line with any spacing, including none, as in
  // "#include\"x.h\"". Group 2 is the name between quotes or angle brackets. An include built from
  // a macro is left to the build checks.
  static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*(["<])([^">]+)[">])re"));
  QStringList violations;
  for (const auto& [folder, folderSight] : layers) {
    // Single-file entries are not walked here. Their files are reached through their folder and
    // given their own sight below.
    if (IsFileEntry(folder)) continue;
    QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString name = QDir(root).relativeFilePath(path);
      // A file under a nested listed folder is checked once, in that folder's own pass.
      if (FolderOf(layers, name) != folder) continue;  // a folder listed on its own
      // A file listed on its own, like device/Combo.cpp in the test below, is held to its own
      // sight instead of its folder's.
      const Sight& sight = layers.count(name) ? layers.at(name) : folderSight;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
      while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        const QRegularExpressionMatch m = include.match(line);
        if (!m.hasMatch()) continue;
        const QString included = m.captured(2);
        const QStringList parts = included.split(u'/');
        // Any "." or ".." component refuses the include even when it would land in a seen folder,
        // so "../Clock.h" inside platform is refused.
        const bool dotted = parts.contains(QStringLiteral(".")) || parts.contains(QStringLiteral(".."));
        const QString target = FolderOf(layers, included);
        // Refused when absolute, dotted, a widget header without widgets, or in a program folder
        // this sight lacks, unless the header itself is listed. From device,
        // "controls/serialport/Ids.h" passes and "controls/serialport/SerialDevice.h" does not.
        // Names in no program folder, like <QString> or <QtGui/QColor>, pass.
        const bool refused = included.startsWith(u'/') || dotted || (!sight.widgets && IsWidgetHeader(included)) ||
                             (!target.isEmpty() && !sight.folders.contains(target) && !sight.folders.contains(included));
        if (refused) violations << name + ": " + line.trimmed();
      }
    }
  }
  return violations;
}

void WriteFile(const QString& path, const QByteArray& text) {
  // Parent folders are created first, so fixtures can name any depth.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // ASSERT_* needs a function returning void. A failure to open is recorded as fatal and returns
  // from this helper, not from the calling test.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

struct ScriptRun {
  // -1 and empty output stand for a run that did not finish, which fails every exit-code check
  // below.
  int exitCode = -1;
  QString output;
};

// scripts/window-touches on the program's files under root.
ScriptRun WindowTouches(const QString& root) {
  QProcess script;
  // VARNEL_SOURCE_DIR is a string literal joined with the script path at compile time, and the
  // folder to scan is the script's only argument.
  script.start(QStringLiteral("python3"), {QStringLiteral(VARNEL_SOURCE_DIR "/scripts/window-touches"), root});
  // Waits up to 120000 ms. On a timeout or a failed start the default run is returned.
  if (!script.waitForFinished(120000)) return {};
  return {script.exitCode(), QString::fromUtf8(script.readAllStandardOutput())};
}

}  // namespace

TEST(Layers, TheBuildListsWhatEveryFolderSees) {
  // Reads the list that the configured build wrote, not a fixture.
  const std::map<QString, Sight> layers = ReadLayers(QStringLiteral(VARNEL_LAYERS_FILE));
  for (const char* folder : {"platform", "controls/serialport", "controls/sidebar", "base", "device", "windows",
                             "connection", "configuration", "calibration", "registertools", "live", "app"}) {
    SCOPED_TRACE(folder);
    // ASSERT ends the test at the first missing folder, before the at() calls below could throw.
    ASSERT_EQ(layers.count(QString::fromLatin1(folder)), 1u);
    // Each layer sees its own folder.
    EXPECT_TRUE(layers.at(QString::fromLatin1(folder)).folders.contains(QString::fromLatin1(folder)));
  }
  // base and device do not see the widget headers; one file of device gets them through its own
  // entry.
  EXPECT_FALSE(layers.at("base").widgets);
  EXPECT_FALSE(layers.at("device").widgets);
  EXPECT_TRUE(layers.at("device/DatabaseOptions.cpp").widgets);
  EXPECT_TRUE(layers.at("windows").widgets);
  EXPECT_TRUE(layers.at("app").folders.contains("live"));
  // app may use the sidebar module's host header, listed singly, but not the rest of the module's
  // folder.
  EXPECT_FALSE(layers.at("app").folders.contains("controls/sidebar")) << "only the modules' interfaces";
  EXPECT_TRUE(layers.at("app").folders.contains("controls/sidebar/SideBarHost.h"));
  EXPECT_FALSE(layers.at("live").folders.contains("app"));
  EXPECT_FALSE(layers.at("configuration").folders.contains("calibration"));
  EXPECT_FALSE(layers.at("controls/sidebar").folders.contains("controls/serialport"));
}

// The program's files; $VARNEL_LAYERS_ROOT points the check at another copy of them.
TEST(Layers, NoFileIncludesWhatItsLayerMayNotSee) {
  const std::map<QString, Sight> layers = ReadLayers(QStringLiteral(VARNEL_LAYERS_FILE));
  // An empty list would let every include pass, so an unread list fails here.
  ASSERT_FALSE(layers.empty());
  const QString root = qEnvironmentVariable("VARNEL_LAYERS_ROOT", QStringLiteral(VARNEL_SOURCE_DIR));
  // The violations are joined into one string, so a failure prints every offending include at
  // once.
  EXPECT_EQ(LayerViolations(root, layers).join('\n').toStdString(), "");
}

// No window drives another window's controls and no tool-window folder
// includes another's window header: what windows share goes through
// records, the unit model, narrow methods and the window table.
TEST(Layers, NoWindowReachesIntoAnother) {
  const ScriptRun run = WindowTouches(qEnvironmentVariable("VARNEL_LAYERS_ROOT", QStringLiteral(VARNEL_SOURCE_DIR)));
  // The script's output goes into the failure message so its findings show.
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  // A leading newline lets "\n0 touches" match a count on the first line and keeps "10 touches"
  // from matching.
  const QString lines = QLatin1Char('\n') + run.output;
  EXPECT_TRUE(lines.contains(QLatin1String("\n0 touches")) && lines.contains(QLatin1String("\n0 sideways")))
      << run.output.toStdString();
}

// The count that keeps windows out of each other's controls finds the ways
// in that scripts/window-touches lists: through the window accessor, a name
// bound to the window (a parameter, a local, a brace-initialised reference, a
// member declared in the file's header), a function returning the window, a
// cast, a chain split over lines, a control looked up (by name or not), and a
// sideways include of a window header by either spelling.
TEST(Layers, WindowTouchCountFindsEveryWayIntoAnotherWindow) {
  QTemporaryDir root;
  // The planted window has public controls (one alone, an array, two on one line), a method, a
  // static method and a private member.
  WriteFile(root.filePath("connection/FrmA.h"),
            "class FrmA : public QWidget {\n public:\n  void Show();\n  static void Tick(bool on);\n  QLabel* LblX;\n"
            "  std::array<QLabel*, 2> LblY{};\n  QLabel *LblA, *LblB;\n private:\n  QLabel* hidden_;\n};\n");
  // Held.h declares a member holding the window, which the script must follow into Held.cpp.
  WriteFile(root.filePath("live/Held.h"), "class Held {\n  void Run();\n  FrmA* form_;\n};\n");
  WriteFile(root.filePath("live/Held.cpp"),
            "#include \"live/Held.h\"\n"
            "void Held::Run() { form_->LblX->clear(); }\n"
            "FrmA& Form() { return Window<FrmA>(); }\n"
            "void Seven() { Form().LblA->clear(); }\n"
            "void Eight(QWidget* w) { static_cast<FrmA*>(w)->LblX->clear(); qobject_cast<FrmA*>(w)->LblB->clear(); }\n"
            "void Nine() { Window<FrmA>()\n      .LblX->clear(); }\n"
            "void Ten(QWidget* w) { w->findChildren<QLabel*>();\n"
            "  w->findChild<QLabel*>(); }\n"
            "void Eleven() { FrmA& a{Window<FrmA>()}; a.LblY[0]->clear(); }\n"
            "void Twelve() { FrmA::Tick(true); }\n");
  // Both include spellings, angle brackets and quotes with no space, are each expected as a
  // sideways include.
  WriteFile(root.filePath("registertools/Side.cpp"), "#include <connection/FrmA.h>\n");
  WriteFile(root.filePath("calibration/Side.cpp"), "#include\"connection/FrmA.h\"\n");
  WriteFile(root.filePath("connection/FrmA.cpp"), "void FrmA::Show() { LblX->show(); LblY[0]->show(); }\n");
  // Pass.cpp both includes the window's header and touches its controls, so it is expected among
  // the touches and the sideways includes.
  WriteFile(root.filePath("live/Pass.cpp"),
            "#include \"connection/FrmA.h\"\n"
            "void One() { Window<FrmA>().LblX->clear(); Window<FrmA>().Show(); }\n"
            "void Two() { FrmA& a = Window<FrmA>(); a.LblY[1]->clear(); }\n"
            "void Three(FrmA* form) { if (auto* w = ExistingWindow<FrmA>()) w->LblX->clear(); form->LblX->hide(); }\n"
            "void Four(QWidget* window) { window->findChild<QLabel*>(QStringLiteral(\"LblX\"))->clear(); }\n"
            "void Five() { Window<FrmA>().LblB->clear(); }\n"
            "void Six() { Press(&FrmA::LblX); Call(&FrmA::Show); }\n");
  const ScriptRun run = WindowTouches(root.path());
  // Exit code 1 stands for a run that found touches.
  EXPECT_EQ(run.exitCode, 1);
  // Each finding is "file:line: Window::control" or "findChild through <name>"; the totals are
  // matched after a newline as whole counts.
  for (const char* found : {"live/Pass.cpp:2: FrmA::LblX", "live/Pass.cpp:3: FrmA::LblY",
                            "live/Pass.cpp:4: FrmA::LblX", "live/Pass.cpp:5: findChild through window",
                            "live/Pass.cpp:6: FrmA::LblB", "live/Pass.cpp: includes connection/FrmA.h", "live/Pass.cpp:7: FrmA::LblX",
                            "live/Held.cpp:2: FrmA::LblX", "live/Held.cpp:4: FrmA::LblA", "live/Held.cpp:5: FrmA::LblX",
                            "live/Held.cpp:5: FrmA::LblB", "live/Held.cpp:7: FrmA::LblX", "live/Held.cpp:8: findChild through w",
                            "live/Held.cpp:9: findChild through w", "live/Held.cpp:10: FrmA::LblY",
                            "registertools/Side.cpp: includes connection/FrmA.h", "calibration/Side.cpp: includes connection/FrmA.h",
                            "\n15 touches", "\n3 sideways"})
    EXPECT_TRUE(run.output.contains(QLatin1String(found))) << found << "\n" << run.output.toStdString();
  // A method, even reached through a member pointer in Six, is the window's interface and must not
  // be reported.
  EXPECT_FALSE(run.output.contains(QLatin1String("FrmA::Show"))) << "a method is the window's own interface";
  EXPECT_FALSE(run.output.contains(QLatin1String("FrmA.cpp"))) << "a window's own files touch its controls";
}

// The other spellings of a subject that holds the window: each planted alone
// in its own file, each found; the forms the script names as not followed
// are not counted.
TEST(Layers, WindowTouchCountFollowsEveryBindingOfTheWindow) {
  QTemporaryDir root;
  // A smaller window with one control serves every form below.
  WriteFile(root.filePath("connection/FrmA.h"), "class FrmA : public QWidget {\n public:\n  void Show();\n  QLabel* LblX;\n};\n");
  const struct {
    const char* form;
    const char* text;
  } found[] = {
      {"auto&&", "void F() { auto&& w = Window<FrmA>(); w.LblX->clear(); }\n"},
      {"const auto&", "void F() { const auto& w = Window<FrmA>(); w.LblX->clear(); }\n"},
      {"W&&", "void F(FrmA&& w) { w.LblX->clear(); }\n"},
      {"W& w(...)", "void F() { FrmA& w(Window<FrmA>()); w.LblX->clear(); }\n"},
      {"W* w(...)", "void F() { FrmA* w(ExistingWindow<FrmA>()); w->LblX->clear(); }\n"},
      {"parenthesised", "void F() { (Window<FrmA>()).LblX->clear(); }\n"},
      {"parenthesised pointer", "void F() { (ExistingWindow<FrmA>())->LblX->clear(); }\n"},
      {"(*ExistingWindow<W>()).X", "void F() { (*ExistingWindow<FrmA>()).LblX->clear(); }\n"},
      {"(*w).X", "void F(FrmA* w) { (*w).LblX->clear(); }\n"},
      {"init-capture", "void F() { auto f = [w = ExistingWindow<FrmA>()] { w->LblX->clear(); }; }\n"},
      {"reference init-capture", "void F() { auto f = [x = 1, &w = Window<FrmA>()] { w.LblX->clear(); }; }\n"},
      {"decltype(auto)", "void F() { decltype(auto) w = Window<FrmA>(); w.LblX->clear(); }\n"},
  };
  for (size_t i = 0; i < std::size(found); ++i)
    WriteFile(root.filePath(QStringLiteral("live/Found%1.cpp").arg(i)), found[i].text);
  // A call that merely takes a name in parentheses reaches nothing of the window.
  WriteFile(root.filePath("live/Call.cpp"), "void F(QWidget* w) { Other(w)->LblX->clear(); (w)->LblX->clear(); }\n");
  const ScriptRun run = WindowTouches(root.path());
  EXPECT_EQ(run.exitCode, 1);
  for (size_t i = 0; i < std::size(found); ++i)
    EXPECT_TRUE(run.output.contains(QStringLiteral("live/Found%1.cpp:1: FrmA::LblX").arg(i)))
        << found[i].form << "\n" << run.output.toStdString();
  // Neither a call's result nor a parenthesised plain widget pointer may be taken for the window.
  EXPECT_FALSE(run.output.contains(QLatin1String("live/Call.cpp"))) << run.output.toStdString();
  // The total must equal the number of forms, 12, so Call.cpp adds none and no form is counted
  // twice.
  EXPECT_TRUE(run.output.contains(QStringLiteral("\n%1 touches").arg(std::size(found)))) << run.output.toStdString();
}

TEST(Layers, CheckFindsEverySpellingOfAnUpwardOrSidewaysInclude) {
  // A hand-made list mirroring the real layering. device may see a single header of
  // controls/serialport, and device/Combo.cpp gets the widget headers through its own entry.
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
  // CDatabase.cpp mixes allowed includes with three dotted spellings of app's header, a dotted
  // windows header and a serial-port header other than the listed one.
  WriteFile(root.filePath("device/CDatabase.cpp"),
            "#include \"device/CDatabase.h\"\n#include \"base/Globals.h\"\n#include \"../app/AppTitle.h\"\n"
            "#include \"./../app/AppTitle.h\"\n#include \"device/../app/AppTitle.h\"\n"
            "#include \"../windows/MainMenuRules.h\"\n#include <QString>\n#include \"platform/com/Registry.h\"\n"
            "#include \"controls/serialport/Ids.h\"\n#include \"controls/serialport/SerialDevice.h\"\n");
  // Combo.cpp has its own entry with widgets, so both spellings pass; B.h falls back to device's
  // sight, so <QComboBox> is refused and <QString> passes.
  WriteFile(root.filePath("device/Combo.cpp"), "#include <QComboBox>\n#include <QtWidgets/QComboBox>\n");
  WriteFile(root.filePath("device/B.h"), "#include <QComboBox>\n#include <QString>\n");
  WriteFile(root.filePath("configuration/FrmAlarms.cpp"),
            "#include \"../calibration/Verification.h\"\n#include \"windows/Forms.h\"\n#include <QWidget>\n");
  // Three spellings of a widget header in base, each refused; <QtGui/QColor> is in no program
  // folder and not a widget header.
  WriteFile(root.filePath("base/Conversions.cpp"),
            "#include <QtWidgets/QWidget>\n#include \"QtWidgets/QLabel\"\n#include <QtWidgets/qlabel.h>\n"
            "#include <QtGui/QColor>\n#include \"base/Conversions.h\"\n");
  // The sidebar module sees platform and itself only, so app's header and the serial-port module's
  // header are refused.
  WriteFile(root.filePath("controls/sidebar/SideBarDrawing.cpp"),
            "#include \"app/AppTitle.h\"\n#include \"controls/serialport/X.h\"\n#include \"platform/Clock.h\"\n"
            "#include \"controls/sidebar/SideBarDrawing.h\"\n#include <QWidget>\n");
  // "../Clock.h" names platform's own file and is still refused because it is dotted.
  WriteFile(root.filePath("platform/com/D.h"), "#include \"base/E.h\"\n#include \"../Clock.h\"\n#include \"platform/Clock.h\"\n");
  // live sees calibration but not app; the absolute path is refused whatever folder it names.
  WriteFile(root.filePath("live/E.cpp"), "#include \"app/F.h\"\n#include \"calibration/G.h\"\n#include \"/abs/app/H.h\"\n");
  QStringList found = LayerViolations(root.path(), layers);
  // Both lists are sorted before comparing, so the order of the folder walk does not matter.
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

namespace {

// The record of the build this binary belongs to; $VARNEL_LAYERS_ROOT and
// $VARNEL_LAYERS_BUILD point the check at another copy and its build.
BuildRecord ThisBuild() {
  BuildRecord build;
  // Both folders are made canonical because the checks compare them with link-resolved paths.
  build.sourceDir = QFileInfo(qEnvironmentVariable("VARNEL_LAYERS_ROOT", QStringLiteral(VARNEL_SOURCE_DIR))).canonicalFilePath();
  build.buildDir = QFileInfo(qEnvironmentVariable("VARNEL_LAYERS_BUILD", QStringLiteral(VARNEL_BUILD_DIR))).canonicalFilePath();
  // Taken as configured; Refusal resolves it through RealPaths before comparing.
  build.widgetHeaders = QStringLiteral(VARNEL_WIDGET_HEADERS);
  build.layers = ReadLayers(build.buildDir + QStringLiteral("/layers/layers.txt"));
  build.targets = ReadTargets(build.buildDir + QStringLiteral("/layers/targets.txt"));
  build.compiles = ReadCompileCommands(build.buildDir + QStringLiteral("/compile_commands.json"));
  // With no Ninja configured, reads come from gcc's .d files beside each object. Otherwise they
  // come from "ninja -C <build> -t deps".
  if (QStringLiteral(VARNEL_NINJA).isEmpty()) {
    build.reads = ReadDepFiles(build.compiles);
  } else {
    QProcess ninja;
    ninja.start(QStringLiteral(VARNEL_NINJA), {QStringLiteral("-C"), build.buildDir, QStringLiteral("-t"), QStringLiteral("deps")});
    // If Ninja does not finish within 60000 ms, reads stay empty, and the read check below fails
    // on its size floor instead of passing with nothing to check.
    if (ninja.waitForFinished(60000))
      build.reads = ParseNinjaDeps(QString::fromUtf8(ninja.readAllStandardOutput()), build.buildDir);
  }
  return build;
}

void Link(const QString& target, const QString& link) {
  QDir().mkpath(QFileInfo(link).path());
  // QFile::link makes a symbolic link on Unix-like systems. ASSERT returns from this helper only.
  ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
}

}  // namespace

// What the compiler opened, whatever the include's spelling: each compile of
// a layer is held against the folders its layer sees.
TEST(Layers, EveryCompileReadsOnlyWhatItsLayerSees) {
  const BuildRecord build = ThisBuild();
  ASSERT_FALSE(build.layers.empty());
  // The three targets and the two size floors keep a record that failed to read from passing with
  // nothing to check.
  ASSERT_TRUE(build.targets.count("varnel_device") && build.targets.count("varnel_app") && build.targets.count("varnel6"));
  ASSERT_GT(build.compiles.size(), 50u);
  ASSERT_GT(build.reads.size(), 50u) << "the build keeps what each compile read";
  // The violations are joined so a failure lists every refused read at once.
  EXPECT_EQ(CompileViolations(build).join('\n').toStdString(), "");
}

TEST(Layers, EveryProgramSourceIsCompiledByItsOwnFolderAndNoneIsALink) {
  const BuildRecord build = ThisBuild();
  ASSERT_FALSE(build.targets.empty());
  // Every finding of both passes, links included, must be absent.
  EXPECT_EQ(SourceViolations(build).join('\n').toStdString(), "");
}

// A small build: device sees platform and device, app sees everything and the
// widget headers. Every way device's compile reaches app, the tests or the
// widget headers is refused; app's same reads are not. A target of no layer
// compiling a program file is refused too: its objects could sit in a layer.
TEST(Layers, CompileCheckRefusesWhatTheCompilerReadFromBeyondTheLayer) {
  QTemporaryDir dir;
  // The temporary folder is resolved first, so src, build and qt match what RealPaths returns for
  // links inside them.
  const QString qt = QFileInfo(dir.path()).canonicalFilePath() + "/qt";
  const QString src = QFileInfo(dir.path()).canonicalFilePath() + "/src";
  // The build folder sits inside the source folder, which Refusal handles by testing the build
  // folder first.
  const QString build = src + "/build";
  const QString device = build + "/layers/device";
  const QString app = build + "/layers/app";
  for (const char* file : {"app/AppTitle.h", "app/App.cpp", "device/X.cpp", "device/X.h", "platform/Clock.h",
                           "tests/support/FakeClock.h"})
    WriteFile(src + "/" + file, "\n");
  for (const char* file : {"QtWidgets/QWidget", "QtCore/QString"}) WriteFile(qt + "/" + file, "\n");
  // A real file in device's view named like app's header. The recorded reads below never include
  // it, so nothing is reported for it.
  WriteFile(device + "/app/AppTitle.h", "#error\n");
  WriteFile(device + "/device/X.cpp", "#include \"X.cpp.source\"\n");
  // Each view file links back to the source tree, so these reads resolve to device's and
  // platform's own files and pass.
  Link(src + "/device/X.cpp", device + "/device/X.cpp.source");
  Link(src + "/device/X.h", device + "/device/X.h");
  Link(src + "/app/AppTitle.h", device + "/device/Title.h");  // a link planted among device's files
  Link(src + "/app", device + "/device/app");                  // and one to the whole folder
  Link(src + "/app/AppTitle.h", app + "/app/AppTitle.h");
  Link(src + "/platform/Clock.h", device + "/platform/Clock.h");

  BuildRecord record;
  record.sourceDir = src;
  record.buildDir = build;
  record.widgetHeaders = qt + "/QtWidgets";
  // device may not see the widget headers; app may.
  record.layers = {{"platform", {{"platform"}, true}},
                   {"device", {{"platform", "device"}, false}},
                   {"app", {{"platform", "device", "app"}, true}}};
  // Each target gets a view and its own folder. Sources stay empty because only compiles are
  // checked.
  record.targets = {{"varnel_device", {device, {"device"}, {}}}, {"varnel_app", {app, {"app"}, {}}}};
  // The shared flags name the target's own autogen folder, the view itself and Qt's QtCore folder,
  // none of which is refused.
  const QString flags = " -I" + build + "/varnel_device_autogen/include -I" + device + " -isystem " + qt + "/QtCore";
  // The first compile adds three refused include folders. One of them, the relative "-Iplatform",
  // becomes <build>/platform, which lies in another target's part of the build.
  record.compiles = {
      {device + "/device/X.cpp", build + "/CMakeFiles/varnel_device.dir/X.cpp.o",
       QProcess::splitCommand("c++" + flags + " -I" + src + "/app -isystem " + qt + "/QtWidgets -Iplatform"), build},
      {app + "/app/App.cpp", build + "/CMakeFiles/varnel_app.dir/App.cpp.o",
       QProcess::splitCommand("c++ -I" + app + " -isystem " + qt + "/QtWidgets"), build},
      {build + "/CMakeFiles/varnel_device.dir/Unity/unity_0_cxx.cxx", build + "/CMakeFiles/varnel_device.dir/u.o",
       QProcess::splitCommand("c++" + flags), build},
      {device + "/app/App.cpp", build + "/CMakeFiles/varnel_device.dir/App.cpp.o", {}, build},
      {src + "/device/X.cpp", build + "/CMakeFiles/varnel_device.dir/Y.cpp.o", {}, build},
      // A target of no layer may compile the tests' files, never a program file.
      {src + "/app/App.cpp", build + "/CMakeFiles/objects.dir/app/App.cpp.o", {}, build},
      {device + "/device/X.cpp", build + "/CMakeFiles/objects.dir/X.cpp.o", {}, build},
      {src + "/tests/T.cpp", build + "/CMakeFiles/varnel_tests.dir/T.cpp.o", {}, build},
  };
  // Ninja-style text made absolute against build. X.cpp.o mixes allowed reads (view files, links
  // back to device and platform, QtCore, its own and the shared precompiled headers) with refused
  // ones. The STALE entry is read all the same.
  record.reads = ParseNinjaDeps(
      "CMakeFiles/varnel_device.dir/X.cpp.o: #deps 9, deps mtime 1 (VALID)\n"
      "    " + device + "/device/X.cpp\n    " + device + "/device/X.cpp.source\n    layers/device/device/X.h\n"
      "    layers/device/platform/Clock.h\n    " + qt + "/QtCore/QString\n"
      "    " + src + "/app/AppTitle.h\n    " + device + "/device/Title.h\n    " + device + "/device/app/AppTitle.h\n"
      "    " + src + "/tests/support/FakeClock.h\n    " + qt + "/QtWidgets/QWidget\n"
      "    layers/app/app/AppTitle.h\n    CMakeFiles/varnel_app.dir/cmake_pch.hxx\n"
      "    CMakeFiles/varnel_device.dir/cmake_pch.hxx\n    CMakeFiles/varnel_pch_core.dir/cmake_pch.hxx\n"
      "\n"
      "CMakeFiles/varnel_app.dir/App.cpp.o: #deps 3, deps mtime 1 (STALE)\n"
      "    " + app + "/app/App.cpp\n    " + app + "/app/AppTitle.h\n    " + qt + "/QtWidgets/QWidget\n"
      "CMakeFiles/varnel_device.dir/u.o: #deps 1, deps mtime 1 (VALID)\n"
      "    " + qt + "/QtWidgets/QWidget\n",
      build);

  // Path prefixes are replaced by SRC and QT so the expected lines stay readable.
  QStringList found = CompileViolations(record);
  found.replaceInStrings(src, "SRC");
  found.replaceInStrings(qt, "QT");
  const QString object = "CMakeFiles/varnel_device.dir/X.cpp.o: ";
  // app's compile has no finding, since app sees app and the widget headers. The unity batch u.o
  // is held to device's sight, so its QWidget read is refused.
  QStringList expected = {
      object + "include folder SRC/app: a folder of the sources, which bypasses the view",
      object + "include folder QT/QtWidgets: the widget headers, where no window is built",
      object + "include folder SRC/build/platform: another target's part of the build",
      object + "read SRC/app/AppTitle.h: app lies above or beside this layer",
      object + "read SRC/build/layers/device/device/Title.h: app lies above or beside this layer",
      object + "read SRC/build/layers/device/device/app/AppTitle.h: app lies above or beside this layer",
      object + "read SRC/tests/support/FakeClock.h: no program folder's file",
      object + "read QT/QtWidgets/QWidget: the widget headers, where no window is built",
      object + "read SRC/build/layers/app/app/AppTitle.h: app lies above or beside this layer",
      object + "read SRC/build/CMakeFiles/varnel_app.dir/cmake_pch.hxx: another target's part of the build",
      "CMakeFiles/varnel_device.dir/u.o: read QT/QtWidgets/QWidget: the widget headers, where no window is built",
      "varnel_device compiles app/App.cpp, which is not a file of its folders",
      "varnel_device compiles SRC/device/X.cpp from outside its view",
      "objects compiles SRC/app/App.cpp, a program file, though it is no layer's library",
      "objects compiles SRC/build/layers/device/device/X.cpp, a program file, though it is no layer's library",
  };
  found.sort();
  expected.sort();
  EXPECT_EQ(found.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST(Layers, SourceCheckRefusesLinksAndSourcesOfAnotherFolderOrTarget) {
  QTemporaryDir dir;
  // The canonical temporary folder is the source root, with the build folder inside it.
  const QString src = QFileInfo(dir.path()).canonicalFilePath();
  const QString build = src + "/build";
  const QString device = build + "/layers/device";
  for (const char* file : {"app/App.cpp", "app/Main.cpp", "device/X.cpp", "device/Y.cpp", "device/sub/Z.cpp"})
    WriteFile(src + "/" + file, "\n");
  // Links are planted among device's sources: one to a file and one to a whole folder.
  Link(src + "/app/App.cpp", src + "/device/Linked.cpp");
  Link(src + "/app", src + "/device/sub/app");
  BuildRecord record;
  record.sourceDir = src;
  record.buildDir = build;
  record.layers = {{"device", {{"device"}, false}}, {"app", {{"device", "app"}, true}}};
  // varnel_device holds one of each kind: its own sources, app's file through its view, a source
  // outside its view, its moc and unity files, and an object another target made.
  record.targets = {
      {"varnel_device", {device, {"device"}, {device + "/device/X.cpp", device + "/device/sub/Z.cpp", device + "/app/App.cpp",
                                              src + "/app/Main.cpp", build + "/varnel_device_autogen/mocs_compilation.cpp",
                                              build + "/CMakeFiles/varnel_device.dir/Unity/unity_0_cxx.cxx",
                                              build + "/CMakeFiles/objects.dir/app/App.cpp.o"}}},
      {"varnel_app", {build + "/layers/app", {"app"}, {build + "/layers/app/app/App.cpp", build + "/layers/app/device/X.cpp"}}}};
  QStringList found = SourceViolations(record);
  found.replaceInStrings(src, "SRC");
  // Both double compiles name the holders in target-name order. app/Main.cpp counts as compiled by
  // no library because it was held outside every view.
  QStringList expected = {"varnel_device holds app/App.cpp, a file of another folder",
                          "varnel_device holds SRC/app/Main.cpp, which is not compiled through its view",
                          "varnel_app holds device/X.cpp, a file of another folder",
                          "varnel_device holds SRC/build/CMakeFiles/objects.dir/app/App.cpp.o, which another target made",
                          "app/Main.cpp is compiled by no library of its folder",
                          "app/App.cpp is compiled by varnel_app varnel_device",
                          "device/X.cpp is compiled by varnel_app varnel_device",
                          "device/Y.cpp is compiled by no library of its folder",
                          "device/Linked.cpp is a symbolic link",
                          "device/sub/app is a symbolic link"};
  // Sorted, since the walk's order and the order of the two passes are not relied on.
  found.sort();
  expected.sort();
  EXPECT_EQ(found.join('\n').toStdString(), expected.join('\n').toStdString());
}
