/*
 * Checks the registry store that keeps Windows-style keys and values in one text file. The tests
 * cover where the file lives, how values are stored, matched and written out, and how a rewrite
 * keeps lines it does not own. Later tests cover a change refused for a file too large to read, a
 * bounded wait on a lock held through a separate descriptor, and the trust rules under which a
 * registered module path is used. Problems reach the tests through the static problem reporter.
 * ForgetProblems clears what was already reported, so each case can expect exactly one report.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "platform/Clock.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/Registry.h"
#include "platform/com/Unknown.h"
#include "support/FakeClock.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

class RegistryTest : public IsolatedTest {};

TEST_F(RegistryTest, LivesInTheConfigurationFolderUnlessPointedElsewhere) {
  // With no path set, the file is registry.ini in the configuration folder. SetFilePath is called
  // on the class, so it holds for Registry objects made afterwards.
  EXPECT_EQ(com::Registry::DefaultFilePath(), QDir(ConfigDir()).filePath("registry.ini"));
  const QString other = QDir(ConfigDir()).filePath("other.ini");
  com::Registry::SetFilePath(other);
  EXPECT_EQ(com::Registry().FilePath(), other);
  // An empty path sets the default back, so later tests see registry.ini again.
  com::Registry::SetFilePath({});
  EXPECT_EQ(com::Registry().FilePath(), QDir(ConfigDir()).filePath("registry.ini"));
}

TEST_F(RegistryTest, StoresTextsAndNumbersUnderWindowsKeyPaths) {
  com::Registry reg;
  const QString key = "HKEY_CURRENT_USER\\Software\\KestaneLtd\\KSControls\\ControlLookup";
  // Each setter returns false when its change is refused, as later tests show, so ASSERT stops
  // here if the file could not be written.
  ASSERT_TRUE(reg.SetString(key, "0012ABCD", "KSSerialComms"));
  // An empty name is the key's default value; the quotes and backslash in it must survive the
  // escaping written to the file and read back unchanged.
  ASSERT_TRUE(reg.SetString(key, "", "default \"quoted\" \\ text"));
  ASSERT_TRUE(reg.SetDword(key, "Count", 42));
  // Keys and names match whatever their case.
  EXPECT_EQ(reg.GetString(key.toLower(), "0012abcd"), "KSSerialComms");
  EXPECT_EQ(reg.GetString(key, ""), "default \"quoted\" \\ text");
  EXPECT_EQ(reg.GetDword(key, "count"), 42u);
  EXPECT_FALSE(reg.GetString(key, "Count").has_value());  // a number is no text
  EXPECT_FALSE(reg.GetString(key, "missing").has_value());
  // A key counts as existing when any key lies below it, although no value was ever set on it
  // directly.
  EXPECT_TRUE(reg.KeyExists("HKEY_CURRENT_USER\\Software\\KestaneLtd"));
  // SubKeys gives only the next level down, not the full paths beneath.
  EXPECT_EQ(reg.SubKeys("HKEY_CURRENT_USER\\Software\\KestaneLtd"), QStringList{"KSControls"});
  // Value names come back in the order they were first set, the empty default name included.
  EXPECT_EQ(reg.ValueNames(key), (QStringList{"0012ABCD", "", "Count"}));

  QFile f(reg.FilePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  // The file uses the registry export form: a bracketed key line, quoted name and value pairs, and
  // numbers as dword with eight hex digits, so 42 is written 0000002a.
  EXPECT_TRUE(text.contains("[" + key + "]"));
  EXPECT_TRUE(text.contains("\"0012ABCD\"=\"KSSerialComms\""));
  EXPECT_TRUE(text.contains("\"Count\"=dword:0000002a"));

  ASSERT_TRUE(reg.DeleteValue(key, "count"));
  EXPECT_FALSE(reg.GetDword(key, "Count").has_value());
  // DeleteTree removes the key together with every key below it.
  ASSERT_TRUE(reg.DeleteTree("HKEY_CURRENT_USER\\Software\\KestaneLtd"));
  EXPECT_FALSE(reg.KeyExists(key));
  // Deleting a key that never existed still reports success.
  EXPECT_TRUE(reg.DeleteTree("HKEY_CURRENT_USER\\Software\\Nothing"));
}

namespace {
// QFile's WriteOnly mode truncates, so afterwards the file holds exactly these bytes.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
}  // namespace

// Comments, blank lines and lines it cannot read stay where they were; only
// the lines of the keys and values it changes are rewritten.
TEST_F(RegistryTest, RewritingKeepsEveryLineItDoesNotOwn) {
  com::Registry reg;
  WriteBytes(reg.FilePath(),
             "; written by hand\n"
             "stray line before any key\n"
             "[HKEY_CURRENT_USER\\A]\n"
             "\"keep\"=\"1\"\n"
             "# not a value line\n"
             "\"change\"=\"old\"\r\n"
             "\"drop\"=dword:00000001\n"
             "\n"
             "; about B\n"
             "[HKEY_CURRENT_USER\\B]\n"
             "\"x\"=\"y\"\n"
             "unreadable \"line\n");
  ASSERT_TRUE(reg.SetString("HKEY_CURRENT_USER\\A", "change", "new"));
  ASSERT_TRUE(reg.SetString("HKEY_CURRENT_USER\\A", "added", "2"));
  ASSERT_TRUE(reg.DeleteValue("HKEY_CURRENT_USER\\A", "drop"));
  ASSERT_TRUE(reg.DeleteTree("HKEY_CURRENT_USER\\B"));
  ASSERT_TRUE(reg.SetDword("HKEY_CURRENT_USER\\C", "n", 3));
  // Traced: the changed value keeps its CRLF ending and the added value follows A's last value
  // line. B's header and values go, while its comment and the unreadable line after it stay. The
  // new key C is appended after one blank line.
  EXPECT_EQ(FileBytes(reg.FilePath()),
            "; written by hand\n"
            "stray line before any key\n"
            "[HKEY_CURRENT_USER\\A]\n"
            "\"keep\"=\"1\"\n"
            "# not a value line\n"
            "\"change\"=\"new\"\r\n"
            "\"added\"=\"2\"\n"
            "\n"
            "; about B\n"
            "unreadable \"line\n"
            "\n"
            "[HKEY_CURRENT_USER\\C]\n"
            "\"n\"=dword:00000003\n");
  // The rewritten file still parses: A's untouched value reads back and B is gone.
  EXPECT_EQ(reg.GetString("HKEY_CURRENT_USER\\A", "keep"), "1");
  EXPECT_FALSE(reg.KeyExists("HKEY_CURRENT_USER\\B"));
}

// A registry file too large to read whole is the user's own: a change is
// refused and leaves it as it was, never a file of the one new key.
TEST_F(RegistryTest, AFileTooLargeToReadIsNeverRewrittenFromNothing) {
  com::Registry reg;
  // The value alone is 1024 * 1024 bytes, so the file is just over 1 MiB.
  const QByteArray large = "[HKEY_CURRENT_USER\\A]\n\"keep\"=\"" + QByteArray(1024 * 1024, 'k') + "\"\n";
  WriteBytes(reg.FilePath(), large);
  EXPECT_FALSE(reg.SetString("HKEY_CURRENT_USER\\A", "added", "2"));
  EXPECT_FALSE(reg.DeleteTree("HKEY_CURRENT_USER\\A"));
  // Byte-for-byte equality shows that neither refused call wrote anything.
  EXPECT_EQ(FileBytes(reg.FilePath()), large);
}

// Another process holding the lock delays a change for a bounded time only:
// then the file is named, left unchanged, and still read.
TEST_F(RegistryTest, ALockHeldElsewhereIsWaitedForOnlyABoundedTime) {
  com::Registry reg;
  ASSERT_TRUE(reg.SetString("HKEY_CURRENT_USER\\A", "v", "before"));
  QStringList reported;
  // The reporter collects every problem text so the test can count them.
  com::Registry::SetProblemReporter([&](const QString& text) { reported << text; });
  FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 500);
  // Without O_CREAT this open succeeds only if the lock file is already there, as the first
  // SetString above leaves it.
  const int holder = ::open(QFile::encodeName(reg.FilePath() + ".lock").constData(), O_RDWR);
  ASSERT_GE(holder, 0);
  // flock locks belong to the open file description, so this lock blocks the registry's own lock
  // even within the same process.
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);

  const qint64 start = Clock::MonotonicMs();
  EXPECT_FALSE(reg.SetString("HKEY_CURRENT_USER\\A", "v", "after"));
  const qint64 firstWait = Clock::MonotonicMs() - start;
  // The refused change waits between three and four seconds before giving up.
  EXPECT_GE(firstWait, 3000);
  EXPECT_LE(firstWait, 4000);
  // Later accesses do not wait again for the same lock.
  const qint64 second = Clock::MonotonicMs();
  // The read still returns the value written before the lock was taken.
  EXPECT_EQ(reg.GetString("HKEY_CURRENT_USER\\A", "v"), "before");
  EXPECT_LE(Clock::MonotonicMs() - second, 1500);
  ASSERT_EQ(reported.size(), 1);  // once, however often the lock is met
  EXPECT_TRUE(reported[0].contains(reg.FilePath() + ".lock")) << reported[0].toStdString();

  ::close(holder);
  // Closing the descriptor released its lock, so writes succeed again.
  EXPECT_TRUE(reg.SetString("HKEY_CURRENT_USER\\A", "v", "after"));
  EXPECT_EQ(reg.GetString("HKEY_CURRENT_USER\\A", "v"), "after");
}

// Module paths are taken only from a registry file that no other user can
// change, and only when absolute; otherwise the program's own modules serve.
TEST_F(RegistryTest, ModulePathsOnlyFromATrustedFileAndOnlyAbsolute) {
  const QUuid clsid("{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  // The module path is the default value of the class's InprocServer32 key.
  const QString key = "HKEY_CLASSES_ROOT\\CLSID\\" + com::GuidText(clsid) + "\\InprocServer32";
  com::Registry reg;
  QStringList reported;
  com::Registry::SetProblemReporter([&](const QString& text) { reported << text; });
  const QString folder = QFileInfo(reg.FilePath()).absolutePath();
  const QByteArray file = QFile::encodeName(reg.FilePath());

  ASSERT_TRUE(reg.SetString(key, "", "/opt/varnel/libKSSideBar.so"));
  // Mode 0644 on the file and 0755 on its folder leave write access to the owner only: the trusted
  // case, which returns the path and reports nothing.
  ASSERT_EQ(::chmod(file.constData(), 0644), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
  EXPECT_EQ(com::RegisteredModule(clsid), "/opt/varnel/libKSSideBar.so");
  EXPECT_TRUE(reported.isEmpty());

  // Each case opens the file or its folder to writes beyond the owner; 01775 shows that a sticky
  // bit does not lift the group's write access.
  const struct {
    mode_t file, folder;
    const char* reason;
  } kUntrusted[] = {{0666, 0755, "every user may write it"},
                    {0664, 0755, "its group may write it"},
                    {0644, 0777, "every user may write it"},
                    {0644, 01775, "its group may write it"}};
  for (const auto& c : kUntrusted) {
    SCOPED_TRACE(c.reason);
    reported.clear();
    // ForgetProblems clears the record of problems already reported, so this case's problem is
    // reported again.
    com::Registry::ForgetProblems();
    ASSERT_EQ(::chmod(file.constData(), c.file), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
    // An untrusted file yields an empty path, and the report names the file and the reason.
    EXPECT_EQ(com::RegisteredModule(clsid), "");
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(reg.FilePath()));
    EXPECT_TRUE(reported[0].contains(c.reason)) << reported[0].toStdString();
    // The report mentions the folder exactly when the folder's mode is the one changed.
    EXPECT_EQ(reported[0].contains("its folder"), c.folder != 0755);
  }
  ASSERT_EQ(::chmod(file.constData(), 0644), 0);
  // Mode 0700 on the folder is trusted as well, so only the relative path below can fail.
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);

  reported.clear();
  ASSERT_TRUE(reg.SetString(key, "", "libKSSideBar.so"));
  // A path that is not absolute is refused even from a trusted file.
  EXPECT_EQ(com::RegisteredModule(clsid), "");
  ASSERT_EQ(reported.size(), 1);
  EXPECT_TRUE(reported[0].contains("libKSSideBar.so in " + reg.FilePath() + " is not absolute"))
      << reported[0].toStdString();
}

// The module file a trusted registration names is judged by the same rule as
// the registration file: neither it, nor its folder, nor what a link leads
// to may be open to another user's changes.
TEST_F(RegistryTest, AModuleFileThatAnotherUserCouldChangeIsNotLoaded) {
  const QUuid clsid("{6B29FC40-CA47-1067-B31D-00DD010662DB}");
  const QString key = "HKEY_CLASSES_ROOT\\CLSID\\" + com::GuidText(clsid) + "\\InprocServer32";
  com::Registry reg;
  QStringList reported;
  com::Registry::SetProblemReporter([&](const QString& text) { reported << text; });
  // The module gets its own folder under the configuration folder, so that folder's mode can be
  // changed alone.
  const QString folder = QDir(ConfigDir()).filePath("modules");
  const QString module = QDir(folder).filePath("libKSSideBar.so");
  ASSERT_TRUE(QDir().mkpath(folder));
  {
    QFile f(module);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("module");
  }
  const QByteArray file = QFile::encodeName(module);
  const QByteArray dir = QFile::encodeName(folder);
  ASSERT_TRUE(reg.SetString(key, "", module));
  ASSERT_EQ(::chmod(file.constData(), 0755), 0);
  ASSERT_EQ(::chmod(dir.constData(), 0755), 0);
  // A 0755 module in a 0755 folder passes, and the registered path comes back unchanged.
  EXPECT_EQ(com::RegisteredModule(clsid), module);
  EXPECT_TRUE(reported.isEmpty());

  // The same checks apply to the module file; here even a sticky 01777 folder counts as open to
  // every user.
  const struct {
    mode_t file, folder;
    const char* reason;
  } kUntrusted[] = {{0777, 0755, "every user may write it"},
                    {0775, 0755, "its group may write it"},
                    {0755, 0777, "every user may write it"},
                    {0755, 01777, "every user may write it"},
                    {0755, 0775, "its group may write it"}};
  for (const auto& c : kUntrusted) {
    SCOPED_TRACE(c.reason);
    reported.clear();
    com::Registry::ForgetProblems();
    ASSERT_EQ(::chmod(file.constData(), c.file), 0);
    ASSERT_EQ(::chmod(dir.constData(), c.folder), 0);
    EXPECT_EQ(com::RegisteredModule(clsid), "");
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains("The module " + module + " named in " + reg.FilePath()))
        << reported[0].toStdString();
    EXPECT_TRUE(reported[0].contains(c.reason)) << reported[0].toStdString();
    EXPECT_EQ(reported[0].contains("its folder " + folder), c.folder != 0755) << reported[0].toStdString();
  }
  ASSERT_EQ(::chmod(file.constData(), 0755), 0);
  ASSERT_EQ(::chmod(dir.constData(), 0755), 0);

  // A link from a safe folder to a module in an open one.
  const QString open = QDir(ConfigDir()).filePath("open");
  // A world-writable folder holds the real module, and the registered path becomes a symbolic link
  // to it from the safe folder.
  ASSERT_TRUE(QDir().mkpath(open));
  ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
  ASSERT_TRUE(QFile::rename(module, QDir(open).filePath("libKSSideBar.so")));
  // QFile::link makes a symbolic link at the registered path; the check follows it and reports the
  // open folder of its target.
  ASSERT_TRUE(QFile::link(QDir(open).filePath("libKSSideBar.so"), module));
  reported.clear();
  com::Registry::ForgetProblems();
  EXPECT_EQ(com::RegisteredModule(clsid), "");
  ASSERT_EQ(reported.size(), 1);
  EXPECT_TRUE(reported[0].contains("its folder " + open)) << reported[0].toStdString();
}
