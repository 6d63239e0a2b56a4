/*
 * Reads what the build recorded (the layers list, the targets list, compile_commands.json and each
 * object's dependency list from Ninja or from gcc's .d files) into the types of BuildReads.h, and
 * checks them. CompileViolations finds each compile's target from its object's
 * CMakeFiles/<target>.dir folder and hands compiles of viewed targets to a CompileCheck. The check
 * picks the Sight of the compiled file and refuses each include folder and each read that lies
 * outside it. SourceViolations instead checks what each target holds and walks the program folders
 * on disk. Paths are made absolute and cleaned, and reads are resolved through RealPaths before
 * they are compared, so sourceDir and buildDir must already be canonical for the prefix tests to
 * match.
 */
#include "BuildReads.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

// Named: the test files are compiled in batches, whose anonymous names meet.
namespace build_reads {

// Splits on '\n' only. An unreadable or missing file gives an empty list, so a missing layers or
// targets list reads as having no entries rather than as an error.
QStringList Lines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n');
}

QString Absolute(const QString& path, const QString& base) {
  // A relative path is taken against base, then "." and ".." are folded: "platform" with base "/b"
  // gives "/b/platform", and "../x/./y.h" with base "/b/c" gives "/b/x/y.h". Links are not
  // resolved here.
  return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : base + u'/' + path);
}

bool Under(const QString& path, const QString& folder) {
  // Strictly below the folder: the folder itself does not count, and the appended '/' keeps
  // "/src/build2" from passing as lying under "/src/build". An empty folder contains nothing,
  // which matters for a target that has no view.
  return !folder.isEmpty() && path.startsWith(folder + u'/');
}

// Where a path really lies: links resolved, cached (a build reads the same
// headers thousands of times).
class RealPaths {
 public:
  QString operator()(const QString& path) {
    auto it = cache_.find(path);
    if (it == cache_.end()) {
      // canonicalFilePath is empty for a path that does not exist, so such a path is cached and
      // returned as given. Every later lookup of the same string reuses the first answer.
      const QString real = QFileInfo(path).canonicalFilePath();
      it = cache_.insert(path, real.isEmpty() ? path : real);
    }
    return *it;
  }

 private:
  // Keyed by the exact string asked for, so two spellings of one file are each resolved once.
  QHash<QString, QString> cache_;
};

// The include folders a compile was given, each absolute.
QStringList IncludeFolders(const Compile& compile) {
  static const QStringList kFlags = {"-I", "-isystem", "-iquote", "-idirafter"};
  QStringList folders;
  const QStringList& args = compile.arguments;
  // Each argument is tried against every flag. A flag standing alone takes the next argument as
  // its folder and skips it. Only "-I" is also read glued to its folder. A relative folder is
  // taken against the compile's directory, so "-Iplatform" run from the build folder becomes
  // <build>/platform.
  for (int i = 0; i < args.size(); ++i) {
    for (const QString& flag : kFlags) {
      if (args[i] == flag && i + 1 < args.size())
        folders << Absolute(args[++i], compile.directory);
      else if (args[i].startsWith(flag) && args[i].size() > flag.size() && flag == QLatin1String("-I"))
        folders << Absolute(args[i].mid(flag.size()), compile.directory);
    }
  }
  return folders;
}

QString TargetOf(const QString& output) {
  // The first CMakeFiles/<name>.dir component names the target:
  // ".../CMakeFiles/varnel_device.dir/X.cpp.o" gives "varnel_device". An object outside any such
  // folder, or an empty output, gives "".
  static const QRegularExpression dir(QStringLiteral("/CMakeFiles/([^/]+)\\.dir/"));
  return dir.match(output).captured(1);
}

// A target's own made files (its batches, moc's output) and the shared
// precompiled headers.
bool OwnBuildFile(const QString& path, const QString& target) {
  // A plain substring test, so these folders may sit anywhere in the path. The two
  // precompiled-header folders pass for every target.
  for (const QString& mine : {QString("/CMakeFiles/" + target + ".dir/"), QString("/" + target + "_autogen/"),
                              QString("/CMakeFiles/varnel_pch_core.dir/"), QString("/CMakeFiles/varnel_pch_widgets.dir/")})
    if (path.contains(mine)) return true;
  return false;
}

// Checks one compile's include folders and reads against what its layer sees.
class CompileCheck {
 public:
  // Holds references only, so the record, the cache, the target name and its entry must outlive
  // the check. CompileViolations uses each check for one Check call inside its loop.
  CompileCheck(const BuildRecord& build, RealPaths& real, const QString& target, const ViewedTarget& viewed)
      : build_(build), real_(real), target_(target), viewed_(viewed) {}

  QStringList Check(const Compile& compile) {
    QStringList found;
    // Without a sight nothing else is checked, and the reason is already in found.
    const Sight* sight = SightOf(compile.file, found);
    if (!sight) return found;
    // Every message opens with the object relative to the build folder, e.g.
    // "CMakeFiles/varnel_device.dir/X.cpp.o".
    const QString name = QDir(build_.buildDir).relativeFilePath(compile.output);
    for (const QString& folder : IncludeFolders(compile)) {
      // An include folder is judged as a folder: any folder of the source tree is refused, even
      // one whose files the layer may read.
      const QString why = Refusal(folder, *sight, true);
      if (!why.isEmpty()) found << name + ": include folder " + folder + ": " + why;
    }
    const auto reads = build_.reads.find(compile.output);
    // A compile with no dependency list only has its include folders checked.
    if (reads == build_.reads.end()) return found;
    for (const QString& read : reads->second) {
      const QString why = Refusal(read, *sight, false);
      if (!why.isEmpty()) found << name + ": read " + read + ": " + why;
    }
    return found;
  }

 private:
  // What the compiled file may see: its own entry or its folder's; for a
  // file the build made (a batch, moc's output), the target's folder.
  const Sight* SightOf(const QString& file, QStringList& found) const {
    const QString path = QDir::cleanPath(file);
    QString entry;
    // A file inside the view maps back to the source tree by dropping the view prefix, because a
    // view repeats the source layout: <view>/device/X.cpp is device/X.cpp.
    if (Under(path, viewed_.view)) {
      const QString rel = path.mid(viewed_.view.size() + 1);
      const QString folder = FolderOf(build_.layers, rel);
      if (!viewed_.own.contains(folder)) {
        found << target_ + " compiles " + rel + ", which is not a file of its folders";
        return nullptr;
      }
      // A file listed on its own uses its own sight; any other file uses its folder's.
      entry = build_.layers.count(rel) ? rel : folder;
    } else if (Under(path, build_.buildDir) && !Under(path, build_.buildDir + "/layers") && !viewed_.own.isEmpty()) {
      entry = viewed_.own.first();
    } else {
      found << target_ + " compiles " + path + " from outside its view";
      return nullptr;
    }
    // The entry can still lack a sight, e.g. when a target's own folder is missing from the layers
    // list.
    const auto it = build_.layers.find(entry);
    if (it == build_.layers.end()) {
      found << target_ + ": no sight listed for " + entry;
      return nullptr;
    }
    return &it->second;
  }

  // Returns "" when the path may be read or used as an include folder, and the reason otherwise.
  // The order matters. Widget headers come first, so they are refused wherever they lie. The build
  // folder comes next, because it may lie inside the source folder and its files must not be taken
  // for sources. Anything outside the source tree, such as Qt's other headers, passes.
  QString Refusal(const QString& path, const Sight& sight, bool folder) {
    // Links are resolved first. A link in device's view named Title.h that points at
    // app/AppTitle.h is judged as app's file, while the message still shows the path the compiler
    // read.
    const QString realPath = real_(path);
    if (!sight.widgets && (realPath == real_(build_.widgetHeaders) || Under(realPath, real_(build_.widgetHeaders))))
      return QStringLiteral("the widget headers, where no window is built");
    if (Under(realPath, build_.buildDir)) {
      // Only this target's own view, the view folder itself (given as -I), its own made files and
      // the shared precompiled headers pass.
      if (Under(realPath, viewed_.view) || realPath == viewed_.view || OwnBuildFile(realPath, target_)) return {};
      return QStringLiteral("another target's part of the build");
    }
    if (!Under(realPath, build_.sourceDir) && realPath != build_.sourceDir) return {};
    if (folder) return QStringLiteral("a folder of the sources, which bypasses the view");
    const QString rel = realPath.mid(build_.sourceDir.size() + 1);
    const QString owner = FolderOf(build_.layers, rel);
    // A file of the source tree in no listed folder, like tests/support/FakeClock.h.
    if (owner.isEmpty()) return QStringLiteral("no program folder's file");
    // Passes when the owning folder is seen or the file itself is listed, as a single header like
    // "controls/serialport/Ids.h" may be.
    if (sight.folders.contains(owner) || sight.folders.contains(rel)) return {};
    return owner + QStringLiteral(" lies above or beside this layer");
  }

  const BuildRecord& build_;
  RealPaths& real_;
  const QString& target_;
  const ViewedTarget& viewed_;
};

}  // namespace build_reads


std::map<QString, Sight> ReadLayers(const QString& path) {
  std::map<QString, Sight> layers;
  for (const QString& raw : build_reads::Lines(path)) {
    const QString line = raw.trimmed();
    // Blank lines and lines starting with '#' are skipped.
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    Sight sight;
    // Everything after the first ": " is split on spaces. "QtWidgets" sets the widget flag instead
    // of naming a folder, so "app: platform app QtWidgets" sees two folders and the widget
    // headers.
    for (const QString& seen : line.section(QStringLiteral(": "), 1).split(u' ', Qt::SkipEmptyParts)) {
      if (seen == QLatin1String("QtWidgets"))
        sight.widgets = true;
      else
        sight.folders << seen;
    }
    // A later line for the same entry replaces the earlier one. A line without ": " becomes an
    // entry named by the whole line that sees nothing.
    layers[line.section(QStringLiteral(": "), 0, 0)] = sight;
  }
  return layers;
}

bool IsFileEntry(const QString& entry) {
  // Only these two suffixes mark a single-file entry; every other entry is a folder.
  return entry.endsWith(QLatin1String(".cpp")) || entry.endsWith(QLatin1String(".h"));
}

QString FolderOf(const std::map<QString, Sight>& layers, const QString& path) {
  QString folder;
  // The longest folder entry that is a strict prefix wins, so with "a" and "a/b" both listed,
  // "a/b/c.h" gives "a/b". File entries are never returned. "device/X.cpp" gives "device", while
  // "device" alone and "tests/T.cpp" give "".
  for (const auto& entry : layers)
    if (!IsFileEntry(entry.first) && path.startsWith(entry.first + QLatin1Char('/')) && entry.first.size() > folder.size())
      folder = entry.first;
  return folder;
}

std::map<QString, ViewedTarget> ReadTargets(const QString& path) {
  std::map<QString, ViewedTarget> targets;
  ViewedTarget* current = nullptr;
  for (const QString& line : build_reads::Lines(path)) {
    const QString key = line.section(u' ', 0, 0);
    const QString value = line.section(u' ', 1);
    // A "target <name>" line opens or reopens an entry, and later lines fill it until the next
    // one. Lines before the first target are ignored. A repeated name reuses its entry: "own"
    // replaces, "sources" appends.
    if (key == QLatin1String("target"))
      current = &targets[value];
    else if (!current)
      continue;
    else if (key == QLatin1String("view"))
      current->view = QDir::cleanPath(value);
    else if (key == QLatin1String("own"))
      current->own = value.split(u' ', Qt::SkipEmptyParts);
    else if (key == QLatin1String("sources"))
      for (const QString& source : value.split(u'|', Qt::SkipEmptyParts)) current->sources << QDir::cleanPath(source);
  }
  return targets;
}

std::vector<Compile> ReadCompileCommands(const QString& path) {
  QFile file(path);
  // An unreadable file gives no compiles, and so does text that is not a JSON array.
  if (!file.open(QIODevice::ReadOnly)) return {};
  std::vector<Compile> compiles;
  for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
    const QJsonObject entry = value.toObject();
    Compile compile;
    compile.directory = entry.value("directory").toString();
    compile.file = build_reads::Absolute(entry.value("file").toString(), compile.directory);
    // The single "command" string is split with shell-style quoting.
    compile.arguments = QProcess::splitCommand(entry.value("command").toString());
    // The output is the token after a standalone "-o". Without one it stays empty, which TargetOf
    // maps to no target and ReadDepFiles skips.
    const qsizetype o = compile.arguments.indexOf(QStringLiteral("-o"));
    if (o >= 0 && o + 1 < compile.arguments.size())
      compile.output = build_reads::Absolute(compile.arguments[o + 1], compile.directory);
    compiles.push_back(compile);
  }
  return compiles;
}

std::map<QString, QStringList> ParseNinjaDeps(const QString& text, const QString& buildDir) {
  std::map<QString, QStringList> deps;
  QStringList* current = nullptr;
  for (const QString& line : text.split(u'\n')) {
    // Blank lines are skipped first, which also keeps front() from being called on an empty line.
    if (line.trimmed().isEmpty()) continue;
    if (!line.front().isSpace()) {
      const qsizetype colon = line.indexOf(QLatin1String(": #deps"));
      // An unindented line opens an object. "CMakeFiles/x.dir/X.cpp.o: #deps 9, ..." keys the
      // following indented lines under <build>/CMakeFiles/x.dir/X.cpp.o, whether its tag is VALID
      // or STALE. An unindented line without ": #deps" clears current, so its indented lines are
      // dropped.
      current = colon < 0 ? nullptr : &deps[build_reads::Absolute(line.left(colon), buildDir)];
    } else if (current) {
      *current << build_reads::Absolute(line.trimmed(), buildDir);
    }
  }
  return deps;
}

std::map<QString, QStringList> ReadDepFiles(const std::vector<Compile>& compiles) {
  std::map<QString, QStringList> deps;
  for (const Compile& compile : compiles) {
    QFile file(compile.output + QStringLiteral(".d"));
    // A compile without an object, or whose "<object>.d" cannot be opened, gets no entry.
    if (compile.output.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
    QString text = QString::fromUtf8(file.readAll());
    // Backslash-newline continuations are joined. Everything after the first ": " is then split on
    // any whitespace and made absolute against the compile's directory.
    text.replace(QLatin1String("\\\n"), QLatin1String(" "));
    const QString list = text.section(QLatin1String(": "), 1);
    for (const QString& dep : list.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
      deps[compile.output] << build_reads::Absolute(dep, compile.directory);
  }
  return deps;
}

QStringList CompileViolations(const BuildRecord& build) {
  build_reads::RealPaths real;
  QStringList found;
  for (const Compile& compile : build.compiles) {
    // Outputs outside any CMakeFiles/<name>.dir folder give "", which is expected to match no
    // viewed target.
    const QString target = build_reads::TargetOf(compile.output);
    const auto viewed = build.targets.find(target);
    if (viewed == build.targets.end()) {
      // Tests, benchmarks, fuzz targets: no layer, so no file of one (its
      // objects could be handed to a layer's library).
      const QString file = real(compile.file);
      // A compile is a program file's when its path as given lies in some layer view, or when its
      // resolved path lies in a listed folder of the source tree. A test's own file, like
      // tests/T.cpp, is neither.
      const bool program = build_reads::Under(QDir::cleanPath(compile.file), build.buildDir + "/layers") ||
                           (build_reads::Under(file, build.sourceDir) &&
                            !FolderOf(build.layers, file.mid(build.sourceDir.size() + 1)).isEmpty());
      if (program) found << target + " compiles " + compile.file + ", a program file, though it is no layer's library";
      continue;
    }
    // One check per compile; all of them share the one RealPaths cache.
    found << build_reads::CompileCheck(build, real, viewed->first, viewed->second).Check(compile);
  }
  return found;
}

QStringList SourceViolations(const BuildRecord& build) {
  QStringList found;
  std::map<QString, QStringList> compiledBy;  // program source -> targets
  for (const auto& [name, target] : build.targets) {
    for (const QString& source : target.sources) {
      // A source in the target's view must belong to one of the target's own folders. It is
      // recorded by its source-relative path for the count below, whether or not it is refused.
      if (build_reads::Under(source, target.view)) {
        const QString rel = source.mid(target.view.size() + 1);
        if (!target.own.contains(FolderOf(build.layers, rel)))
          found << name + " holds " + rel + ", a file of another folder";
        compiledBy[rel] << name;
      } else if (!build_reads::Under(source, build.buildDir) || build_reads::Under(source, build.buildDir + "/layers")) {
        found << name + " holds " + source + ", which is not compiled through its view";
      } else if (!build_reads::OwnBuildFile(source, name)) {
        found << name + " holds " + source + ", which another target made";
      }
    }
  }
  for (const auto& [folder, sight] : build.layers) {
    if (IsFileEntry(folder)) continue;
    // Every listed folder is walked on disk, with hidden and system entries included. Without the
    // FollowSymlinks flag a linked folder is reported once and not entered.
    QDirIterator it(build.sourceDir + u'/' + folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString rel = path.mid(build.sourceDir.size() + 1);
      if (FolderOf(build.layers, rel) != folder) continue;  // a folder listed on its own
      if (it.fileInfo().isSymLink()) {
        found << rel + " is a symbolic link";
        continue;
      }
      // Only .cpp files must be compiled; other files are only checked for being links.
      if (!rel.endsWith(QLatin1String(".cpp"))) continue;
      // operator[] gives an empty list for a file that no target holds. With two or more holders
      // every name is listed in target-name order, since targets is a sorted map, e.g.
      // "device/X.cpp is compiled by varnel_app varnel_device".
      const QStringList& by = compiledBy[rel];
      if (by.isEmpty()) found << rel + " is compiled by no library of its folder";
      if (by.size() > 1) found << rel + " is compiled by " + by.join(u' ');
    }
  }
  return found;
}
