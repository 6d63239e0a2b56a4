#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Profile.h"
#include "support/TestEnvironment.h"

namespace {
class ProfileTest : public IsolatedTest {
 protected:
  void WriteRaw(const QByteArray& bytes) {
    QFile f(Profile::WinIniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray ReadRaw() {
    QFile f(Profile::WinIniPath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
};
}  // namespace

TEST_F(ProfileTest, FilesLiveInTheConfigurationFolder) {
  EXPECT_EQ(Profile::WinIniPath(), QDir(ConfigDir()).filePath("win.ini"));
  EXPECT_EQ(Profile::SystemIniPath(), QDir(ConfigDir()).filePath("system.ini"));
}

TEST_F(ProfileTest, ReadsCaseInsensitivelyWithDefaults) {
  WriteRaw("[Intl]\r\nsDecimal=,\r\niCountry = 44 \r\n[boot]\r\nSCRNSAVE.EXE=a=b.scr\r\n");
  EXPECT_EQ(Profile::GetWinIni("intl", "SDECIMAL", "."), ",");
  EXPECT_EQ(Profile::GetWinIni("INTL", "icountry"), "44");
  EXPECT_EQ(Profile::GetWinIni("boot", "scrnsave.exe"), "a=b.scr");  // value after the first "="
  EXPECT_EQ(Profile::GetWinIni("intl", "missing", "dflt"), "dflt");
  EXPECT_EQ(Profile::GetWinIni("nosuch", "sDecimal", "."), ".");
}

TEST_F(ProfileTest, MissingFileGivesDefault) {
  EXPECT_EQ(Profile::GetSystemIni("boot", "SCRNSAVE.EXE", "none"), "none");
}

TEST_F(ProfileTest, WriteKeepsEveryOtherLine) {
  WriteRaw("; comment\r\n[windows]\r\nScreenSaveActive=1\r\nother=x\r\n\r\n[intl]\r\nsDecimal=.\r\n");
  ASSERT_TRUE(Profile::WriteWinIni("Windows", "screensaveactive", "0"));
  EXPECT_EQ(ReadRaw(), "; comment\r\n[windows]\r\nscreensaveactive=0\r\nother=x\r\n\r\n[intl]\r\nsDecimal=.\r\n");
  ASSERT_TRUE(Profile::WriteWinIni("intl", "sThousand", ","));
  EXPECT_EQ(Profile::GetWinIni("intl", "sThousand"), ",");
  EXPECT_EQ(Profile::GetWinIni("windows", "other"), "x");
  ASSERT_TRUE(Profile::WriteWinIni("new", "k", "v"));
  EXPECT_EQ(Profile::GetWinIni("NEW", "K"), "v");
}

TEST_F(ProfileTest, RemoveAndKeys) {
  WriteRaw("[a]\r\nx=1\r\ny=2\r\n[b]\r\nx=3\r\n");
  IniFile ini(Profile::WinIniPath());
  EXPECT_EQ(ini.Keys("A"), QStringList({"x", "y"}));
  ASSERT_TRUE(ini.Remove("a", "X"));
  EXPECT_EQ(ini.Keys("a"), QStringList({"y"}));
  EXPECT_EQ(ini.Read("b", "x"), "3");
}

// A settings file too large to read whole is the user's own: a write or a
// removal is refused and leaves it as it was, never a file of the one key.
TEST_F(ProfileTest, AFileTooLargeToReadIsNeverRewrittenFromNothing) {
  const QByteArray large = "[intl]\r\nsDecimal=,\r\n; " + QByteArray(1024 * 1024, 'x') + "\r\n";
  WriteRaw(large);
  IniFile file(Profile::WinIniPath());
  EXPECT_FALSE(file.Write("intl", "iCountry", "44"));
  EXPECT_FALSE(file.Remove("intl", "sDecimal"));
  EXPECT_EQ(ReadRaw(), large);
}

// The cached read of win.ini follows every way the file can change: an edit
// in place, a file put in its place, removal, another configuration folder.
TEST_F(ProfileTest, CachedReadFollowsEveryChangeOfTheFile) {
  const auto decimal = [] { return Profile::GetWinIniCached("intl", "sDecimal", "."); };
  EXPECT_EQ(decimal(), ".") << "no file";
  WriteRaw("[intl]\r\nsDecimal=,\r\n");
  EXPECT_EQ(decimal(), ",");
  EXPECT_EQ(Profile::GetWinIniCached("INTL", "SDECIMAL", "."), ",");
  EXPECT_EQ(Profile::GetWinIniCached("intl", "sThousand", "x"), "x") << "another key, another default";

  WriteRaw("[intl]\r\nsDecimal = .\r\n");  // edited in place
  EXPECT_EQ(decimal(), ".");
  ASSERT_TRUE(Profile::WriteWinIni("intl", "sDecimal", ","));  // a new file put in place
  EXPECT_EQ(decimal(), ",");
  ASSERT_TRUE(QFile::remove(Profile::WinIniPath()));
  EXPECT_EQ(decimal(), ".");

  WriteRaw("[intl]\r\nsDecimal=,\r\n");
  EXPECT_EQ(decimal(), ",");
  QTemporaryDir other;
  qputenv("VARNEL_WINDIR", other.path().toUtf8());
  EXPECT_EQ(decimal(), ".") << "another configuration folder";
  qputenv("VARNEL_WINDIR", ConfigDir().toUtf8());
  EXPECT_EQ(decimal(), ",");
}
