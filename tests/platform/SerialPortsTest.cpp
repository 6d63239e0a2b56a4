/*
 * Tests for the wording of serial port errors. The dialout group hint is added for EACCES and
 * EPERM, and EWOULDBLOCK is reported as the port being in use. The other tests cover the
 * open-failure text for a pseudo-terminal, with and without another descriptor holding an
 * exclusive lock, and telling a pseudo-terminal apart from other paths.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SerialPorts.h"
#include "support/PtyPair.h"

TEST(SerialPortsTest, ReasonsAsTheUserReadsThem) {
  struct Case {
    int error;
    const char* reason;
  } cases[] = {
      {ENOENT, "No such file or directory"},
      {EACCES, "Permission denied - the user must be in the dialout group"},
      {EPERM, "Operation not permitted - the user must be in the dialout group"},
      {EWOULDBLOCK, "in use by another program"},
      {ENOTTY, "Inappropriate ioctl for device"},
  };
  for (const Case& c : cases) EXPECT_EQ(SerialPorts::DescribeFailure(c.error), c.reason) << c.error;
}

TEST(SerialPortsTest, OpenFailureOfADeviceHeldByAnother) {
  PtyPair pty;
  ASSERT_TRUE(pty.IsOpen());
  // A device that can be opened gives back only its path, with no reason after it.
  EXPECT_EQ(SerialPorts::OpenFailure(pty.SlavePath()), pty.SlavePath());
  const int holder = ::open(pty.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  // Another descriptor holds an exclusive flock, so the reason becomes the in-use text from the
  // table above.
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_EQ(SerialPorts::OpenFailure(pty.SlavePath()), pty.SlavePath() + ": in use by another program");
  ::close(holder);
  // /dev/null opens but is not a terminal, which gives the ENOTTY text.
  EXPECT_EQ(SerialPorts::OpenFailure("/dev/null"), "/dev/null: Inappropriate ioctl for device");
}

TEST(SerialPortsTest, APseudoTerminalIsToldFromOtherDevices) {
  PtyPair pty;
  ASSERT_TRUE(pty.IsOpen());
  EXPECT_TRUE(SerialPorts::IsPseudoTerminal(pty.SlavePath()));
  // A missing path and a directory both count as not a pseudo-terminal.
  for (const char* other : {"/dev/null", "/dev/tty-that-is-not-there", "/tmp"})
    EXPECT_FALSE(SerialPorts::IsPseudoTerminal(other)) << other;
}
