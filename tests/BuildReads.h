#pragma once
// What the build says each layer may see and what each of its compiles
// actually read: the lists CMake writes under build/layers/, the compile
// commands, and the headers the compiler opened (gcc's dependency lists, as
// Ninja keeps them). Checking these, not the text of the includes, catches
// every spelling that reaches a file: a macro, a digraph, #include_next, a
// link, an include folder added in a CMakeLists, a header of the tests.
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// What a folder or a single file may include: its folders (and single
// headers of other folders), and whether the widget headers.
struct Sight {
  QStringList folders;
  bool widgets = false;
};

// build/layers/layers.txt: "entry: seen folders", an entry being a program
// folder or one of its files, QtWidgets among the seen for the widget headers.
std::map<QString, Sight> ReadLayers(const QString& path);

bool IsFileEntry(const QString& entry);

// The program folder a path (relative to the source root) lies in; "" for none.
QString FolderOf(const std::map<QString, Sight>& layers, const QString& path);

// A target compiled through a view (build/layers/targets.txt).
struct ViewedTarget {
  QString view;        // the folder its sources are compiled from
  QStringList own;     // the program folders it holds
  QStringList sources;
};
std::map<QString, ViewedTarget> ReadTargets(const QString& path);

// One compile: its flags, the file it compiles and the object it makes,
// each path absolute.
struct Compile {
  QString file;
  QString output;
  QStringList arguments;
  QString directory;
};
std::vector<Compile> ReadCompileCommands(const QString& path);

// "object: header, header..." as `ninja -t deps` prints them; paths made
// absolute against the build folder.
std::map<QString, QStringList> ParseNinjaDeps(const QString& text, const QString& buildDir);
// The same from gcc's .d files beside each object (builds by other tools).
std::map<QString, QStringList> ReadDepFiles(const std::vector<Compile>& compiles);

// The whole record of one build.
struct BuildRecord {
  QString sourceDir;
  QString buildDir;
  QString widgetHeaders;  // Qt's QtWidgets include folder
  std::map<QString, Sight> layers;
  std::map<QString, ViewedTarget> targets;
  std::vector<Compile> compiles;
  std::map<QString, QStringList> reads;  // object -> every file its compile opened
};

// "what: why" for every compile of a viewed target that was given an include
// folder of the source tree, of another target or of the widget headers it
// may not see, or that read a file its layer may not see; and every compile
// of a program file by a target of no layer.
QStringList CompileViolations(const BuildRecord& build);

// Every symbolic link in a program folder, every source of a program folder
// that its folder's library does not compile, or that a library of another
// folder does, and every made file (an object, say) a library holds that
// another target made.
QStringList SourceViolations(const BuildRecord& build);
