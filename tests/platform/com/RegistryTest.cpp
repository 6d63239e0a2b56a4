#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/com/Registry.h"
#include "support/TestEnvironment.h"

class RegistryTest : public IsolatedTest {};

TEST_F(RegistryTest, LivesInTheConfigurationFolderUnlessPointedElsewhere) {
  EXPECT_EQ(com::Registry::DefaultFilePath(), QDir(ConfigDir()).filePath("registry.ini"));
  const QString other = QDir(ConfigDir()).filePath("other.ini");
  com::Registry::SetFilePath(other);
  EXPECT_EQ(com::Registry().FilePath(), other);
  com::Registry::SetFilePath({});
  EXPECT_EQ(com::Registry().FilePath(), QDir(ConfigDir()).filePath("registry.ini"));
}

TEST_F(RegistryTest, StoresTextsAndNumbersUnderWindowsKeyPaths) {
  com::Registry reg;
  const QString key = "HKEY_CURRENT_USER\\Software\\KestaneLtd\\KSControls\\ControlLookup";
  ASSERT_TRUE(reg.SetString(key, "0012ABCD", "KSSerialComms"));
  ASSERT_TRUE(reg.SetString(key, "", "default \"quoted\" \\ text"));
  ASSERT_TRUE(reg.SetDword(key, "Count", 42));
  // Keys and names match whatever their case.
  EXPECT_EQ(reg.GetString(key.toLower(), "0012abcd"), "KSSerialComms");
  EXPECT_EQ(reg.GetString(key, ""), "default \"quoted\" \\ text");
  EXPECT_EQ(reg.GetDword(key, "count"), 42u);
  EXPECT_FALSE(reg.GetString(key, "Count").has_value());  // a number is no text
  EXPECT_FALSE(reg.GetString(key, "missing").has_value());
  EXPECT_TRUE(reg.KeyExists("HKEY_CURRENT_USER\\Software\\KestaneLtd"));
  EXPECT_EQ(reg.SubKeys("HKEY_CURRENT_USER\\Software\\KestaneLtd"), QStringList{"KSControls"});
  EXPECT_EQ(reg.ValueNames(key), (QStringList{"0012ABCD", "", "Count"}));

  QFile f(reg.FilePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains("[" + key + "]"));
  EXPECT_TRUE(text.contains("\"0012ABCD\"=\"KSSerialComms\""));
  EXPECT_TRUE(text.contains("\"Count\"=dword:0000002a"));

  ASSERT_TRUE(reg.DeleteValue(key, "count"));
  EXPECT_FALSE(reg.GetDword(key, "Count").has_value());
  ASSERT_TRUE(reg.DeleteTree("HKEY_CURRENT_USER\\Software\\KestaneLtd"));
  EXPECT_FALSE(reg.KeyExists(key));
  EXPECT_TRUE(reg.DeleteTree("HKEY_CURRENT_USER\\Software\\Nothing"));
}
