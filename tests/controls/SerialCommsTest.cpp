// The serial-port control, created by class identifier and driven through
// late-bound calls, against a pseudo-terminal playing the device.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <QRegularExpression>
#include <QTest>
#include <thread>

#include "controls/serialport/KSSerialCommsIds.h"
#include "controls/serialport/LineTermios.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/Registry.h"
#include "support/EventRecorder.h"
#include "support/PtyPair.h"
#include "support/TestEnvironment.h"

using com::Variant;

namespace {

// Each value is truncated to a char, so the values 0 to 255 map to the bytes 0x00 to 0xFF.
QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(static_cast<char>(v));
  return b;
}

// Counts n bytes up from `first`, wrapping at 256. For example, sequence(3, 254) gives FE FF 00.
QByteArray sequence(int n, int first = 0) {
  QByteArray b;
  for (int i = 0; i < n; ++i) b.append(static_cast<char>((first + i) & 0xFF));
  return b;
}

class SerialCommsTest : public IsolatedTest {
 protected:
  // COM3 is pointed at the pseudo-terminal's slave side before the control is made.
  void SetUp() override {
    IsolatedTest::SetUp();
    ASSERT_TRUE(pty.IsOpen());
    qputenv("VARNEL_COM3", pty.SlavePath().toLocal8Bit());
    ctl = Create();
    ASSERT_TRUE(ctl);
  }
  // The control is released before the environment is reset. The write time-out set by one test is
  // removed so that it cannot reach later tests.
  void TearDown() override {
    ctl.Reset();
    qunsetenv("VARNEL_COM3");
    qunsetenv("KSSERIALCOMMS_WRITE_TIMEOUT_MS");
    IsolatedTest::TearDown();
  }

  // Always loads by module file name, so these tests do not depend on the control being
  // registered.
  static com::ComPtr<com::IControl> Create() {
    return com::CreateObject<com::IControl>(kssc::kClsid, com::IID_IControl, kssc::kModuleFile);
  }

  // When `hr` is given, the caller judges the result itself. Without it, any failing HRESULT fails
  // the test and is printed in hex.
  Variant Call(com::IControl* c, com::DISPID id, std::vector<Variant> args, com::HRESULT* hr = nullptr) {
    Variant result;
    const com::HRESULT r = c->Invoke(id, com::InvokeKind::Method, args, &result);
    if (hr) *hr = r;
    EXPECT_TRUE(hr || com::Succeeded(r)) << std::hex << r;
    return result;
  }
  Variant Call(com::DISPID id, std::vector<Variant> args = {}, com::HRESULT* hr = nullptr) {
    return Call(ctl.Get(), id, std::move(args), hr);
  }

  // OpenPort takes, in order: port name, baud rate, data bits, parity letter and stop bits.
  bool Open(const QString& parity = "N", int32_t baud = 9600, int16_t dataBits = 8, int16_t stopBits = 2) {
    return Call(kssc::OpenPort, {QString("COM3"), baud, dataBits, parity, stopBits}).AsBool();
  }

  // Bytes from the device, waited for through the control.
  void Receive(const QByteArray& bytes) {
    // Waits until the buffer holds exactly the bytes it held before plus the new ones. For
    // example, with 2 buffered and 3 written, it waits for 5 and then asserts 5.
    const int16_t before = Buffered();
    ASSERT_TRUE(pty.Write(bytes));
    Call(kssc::WaitForResponseBytes, {static_cast<int16_t>(before + bytes.size()), int32_t(5000)});
    ASSERT_EQ(Buffered(), before + bytes.size());
  }

  // A length of -1 asks for the whole buffer. The 16000-byte scratch array is at least as large as
  // any buffer size test 530 sees accepted.
  int16_t Buffered() {
    std::vector<uint8_t> scratch(16000);
    return Call(kssc::GetCurrentRXBufferContents, {Variant::Bytes(scratch), int16_t(-1)}).AsI2();
  }

  // The array is pre-filled with 0xEE, but only the first n bytes, as counted by the control, are
  // returned. Filler past the count is never compared.
  QByteArray Contents(int16_t length = -1, int arraySize = 512) {
    std::vector<uint8_t> buf(static_cast<size_t>(arraySize), 0xEE);
    const int16_t n = Call(kssc::GetCurrentRXBufferContents, {Variant::Bytes(buf), length}).AsI2();
    return QByteArray(reinterpret_cast<const char*>(buf.data()), n);
  }

  // ExtractRXResponse copies bytes like GetCurrentRXBufferContents but also removes them from the
  // buffer; test 497 shows the rest moving to the front.
  QByteArray Extract(int16_t length, int16_t count, int arraySize = 512) {
    std::vector<uint8_t> buf(static_cast<size_t>(arraySize), 0xEE);
    const int16_t n = Call(kssc::ExtractRXResponse, {Variant::Bytes(buf), length, count}).AsI2();
    return QByteArray(reinterpret_cast<const char*>(buf.data()), n);
  }

  // The byte array carries its own size, and the length argument is passed separately, so tests
  // can make the two disagree.
  void Send(QByteArray bytes, int16_t length) {
    Call(kssc::SendMessage, {Variant::Bytes(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size())), length});
  }

  // The termios settings read back from the slave descriptor are the ones the control applied.
  termios LineSettings() {
    termios t{};
    EXPECT_EQ(tcgetattr(pty.SlaveFd(), &t), 0);
    return t;
  }

  PtyPair pty;
  com::ComPtr<com::IControl> ctl;
};

// After OpenPort with the defaults, the pseudo-terminal must be fully raw: no flow control, no
// character translation, no echo or signals, no output processing.
TEST_F(SerialCommsTest, OpensRawAt9600With8DataBitsNoParityAndTwoStopBits) {
  ASSERT_TRUE(Open());
  const termios t = LineSettings();
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(cfgetispeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(t.c_cflag & CREAD);
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_FALSE(t.c_oflag & OPOST);
}

// Pure mapping, with no device involved. Every case starts from termios flags that must end up
// cleared: hardware flow, parity, odd parity, two stop bits, CS7, canonical mode and echo. The
// case with 0x108 and "NN" gives 8 bits; an unknown parity letter and -2 stop bits both turn the
// option off.
TEST(SerialLineSettings, MapsTheOpenPortArgumentsToTermiosFlags) {
  struct Case {
    int32_t baud;
    int16_t dataBits;
    const char* parity;
    int16_t stopBits;
    speed_t speed;
    tcflag_t size;
    bool parityOn, odd, twoStops;
  } cases[] = {
      {9600, 8, "N", 2, B9600, CS8, false, false, true},
      {19201, 8, "N", 2, B9600, CS8, false, false, true},   // unknown rate: 9600
      {19200, 8, "e", 2, B19200, CS8, false, false, true},  // lower case: no parity
      {115200, 7, "E", 1, B115200, CS7, true, false, false},
      {300, 5, "O", 3, B300, CS5, true, true, false},       // 3 stop bits: one
      {9600, 0x108, "NN", -2, B9600, CS8, false, false, false},  // the low byte of the size
      {110, 6, "M", 2, B110, CS6, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    kssc::LineSettings s;
    s.baudRate = kssc::MapBaudRate(c.baud);
    // Keeps only the low byte of the size: 0x108 & 0xFF = 8.
    s.dataBits = c.dataBits & 0xFF;
    s.parity = kssc::MapParity(c.parity);
    s.stopBitsCode = kssc::MapStopBits(c.stopBits);
    termios t{};
    t.c_iflag = ICRNL | IXON | ISTRIP;
    t.c_lflag = ICANON | ECHO | ISIG;
    t.c_oflag = OPOST;
    t.c_cflag = CRTSCTS | PARENB | PARODD | CSTOPB | CS7;
    ASSERT_TRUE(kssc::ConfigureTermios(t, s));
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ(bool(t.c_cflag & PARENB), c.parityOn);
    EXPECT_EQ(bool(t.c_iflag & INPCK), c.parityOn);
    EXPECT_EQ(bool(t.c_cflag & PARODD), c.odd);
    EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.twoStops);
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL | CRTSCTS), tcflag_t(CREAD | CLOCAL));
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
  }
  // Byte sizes outside the accepted set are refused outright; ConfigureTermios returns false for
  // 4, 9 and 0.
  for (int bits : {4, 9, 0}) {
    kssc::LineSettings s;
    s.dataBits = bits;
    termios t{};
    EXPECT_FALSE(kssc::ConfigureTermios(t, s)) << bits;
  }
  // Rates without a termios constant pass through as numbers. A negative rate becomes the default
  // of 9600.
  EXPECT_EQ(kssc::MapBaudRate(14400), 14400);
  EXPECT_EQ(kssc::MapBaudRate(256000), 256000);
  EXPECT_EQ(kssc::MapBaudRate(-9600), 9600);
}

TEST_F(SerialCommsTest, TheDeviceCarriesTheSettingsAPseudoTerminalKeeps) {
  // A pseudo-terminal forces 8 data bits without parity; rate, stop bits and
  // the parity check and sense stay as set.
  struct Case {
    int32_t baud;
    const char* parity;
    int16_t stopBits;
    speed_t speed;
    bool check, odd, twoStops;
  } cases[] = {
      {19201, "N", 2, B9600, false, false, true},
      {115200, "O", 1, B115200, true, true, false},
      {300, "E", 3, B300, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    // Each case reopens the port after the ClosePort at the end of the loop body.
    ASSERT_TRUE(Open(c.parity, c.baud, 8, c.stopBits));
    const termios t = LineSettings();
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(bool(t.c_iflag & INPCK), c.check);
    EXPECT_EQ(bool(t.c_cflag & PARODD), c.odd);
    EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.twoStops);
    Call(kssc::ClosePort);
  }
  // Rates without a termios constant are set as custom rates.
  for (int32_t rate : {14400, 56000, 128000, 256000}) {
    EXPECT_TRUE(Open("N", rate)) << rate;
    Call(kssc::ClosePort);
  }
}

// Neither a bad byte size nor a missing device path leaves the instance stuck half-open.
TEST_F(SerialCommsTest, RefusesWhatCannotBeOpenedOrConfigured) {
  EXPECT_FALSE(Open("N", 9600, 9));  // no such byte size
  EXPECT_FALSE(Call(kssc::OpenPort, {QString("/dev/does-not-exist"), int32_t(9600), int16_t(8), QString("N"), int16_t(2)}).AsBool());
  EXPECT_TRUE(Open());  // the instance is still usable
}

// A second instance is refused while the first holds the device, and succeeds once the first
// closes it.
TEST_F(SerialCommsTest, ASecondOpenOfAHeldPortFails) {
  ASSERT_TRUE(Open());
  com::ComPtr<com::IControl> other = Create();
  EXPECT_FALSE(Call(other.Get(), kssc::OpenPort, {QString("COM3"), int32_t(9600), int16_t(8), QString("N"), int16_t(2)}).AsBool());
  // The holder keeps working.
  Send(bytesOf({1, 2, 3}), 3);
  EXPECT_EQ(pty.Read(3), bytesOf({1, 2, 3}));
  Call(kssc::ClosePort);
  EXPECT_TRUE(Call(other.Get(), kssc::OpenPort, {QString("COM3"), int32_t(9600), int16_t(8), QString("N"), int16_t(2)}).AsBool());
}

// The second OpenPort on the same instance reports success but changes nothing: the speed stays at
// 9600 rather than 19200.
TEST_F(SerialCommsTest, OpeningTwiceKeepsOnePortAndItsSettings) {
  ASSERT_TRUE(Open("N"));
  EXPECT_TRUE(Open("E", 19200));
  const termios t = LineSettings();
  EXPECT_EQ(cfgetospeed(&t), B9600);
  Receive(bytesOf({7, 8}));
  EXPECT_EQ(Contents(), bytesOf({7, 8}));  // one reader: nothing twice
}

TEST_F(SerialCommsTest, SentBytesArriveExactly) {
  ASSERT_TRUE(Open());
  // The frame includes CR, LF, NUL and 0xFF, so any line translation would show up in the bytes
  // read back.
  const QByteArray frame = bytesOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B, 0x0D, 0x0A, 0x00, 0xFF});
  Send(frame, int16_t(frame.size()));
  EXPECT_EQ(pty.Read(frame.size()), frame);
  Send(frame, 5);
  EXPECT_EQ(pty.Read(5), frame.left(5));
}

// The recorder is created with new and handed to a ComPtr, which owns it from then on. Both sends
// raise OnTransmit, even the one with a negative length that writes nothing. That makes the count
// 2, and the second event reports 400 even though only 3 bytes went out.
TEST_F(SerialCommsTest, SendingStaysInsideTheCallersArray) {
  ASSERT_TRUE(Open());
  EventRecorder* rec = new EventRecorder;
  com::ComPtr<com::IDispatch> sink(rec);
  uint32_t cookie = 0;
  ASSERT_EQ(ctl->Advise(sink.Get(), &cookie), com::S_OK);

  Send(bytesOf({9, 8, 7}), -1);            // negative: nothing
  Send(bytesOf({1, 2, 3}), 400);           // longer than the array: the array
  EXPECT_EQ(pty.Read(3, 2000), bytesOf({1, 2, 3}));
  EXPECT_TRUE(pty.ReadAvailable().isEmpty());
  ASSERT_EQ(rec->Count(kssc::OnTransmit), 2);
  EXPECT_EQ(rec->events[1].args[1].AsI2(), 400);  // the caller's own length

  // The message, the receive buffer and the extract buffer must each be byte arrays; a string, an
  // integer or an empty Variant is refused with DISP_E_TYPEMISMATCH.
  com::HRESULT hr = 0;
  Call(kssc::SendMessage, {QString("text"), int16_t(4)}, &hr);
  EXPECT_EQ(hr, com::DISP_E_TYPEMISMATCH);
  std::vector<uint8_t> buf(4);
  Call(kssc::GetCurrentRXBufferContents, {int32_t(5), int16_t(4)}, &hr);
  EXPECT_EQ(hr, com::DISP_E_TYPEMISMATCH);
  Call(kssc::ExtractRXResponse, {Variant(), int16_t(4), int16_t(4)}, &hr);
  EXPECT_EQ(hr, com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(rec->Count(kssc::OnTransmit), 2);  // a refused call raises nothing
  ctl->Unadvise(cookie);
}

// With the port closed, OnTransmit still fires. The event refers to the caller's own array, and
// the length is passed by reference.
TEST_F(SerialCommsTest, SendingWhileClosedWritesNothingButRaisesOnTransmit) {
  EventRecorder* rec = new EventRecorder;
  com::ComPtr<com::IDispatch> sink(rec);
  uint32_t cookie = 0;
  ctl->Advise(sink.Get(), &cookie);
  std::vector<uint8_t> message = {1, 2, 3, 4};
  int16_t length = 4;
  Call(kssc::SendMessage, {Variant::Bytes(message), Variant::ByRef(&length)});
  ASSERT_EQ(rec->Count(kssc::OnTransmit), 1);
  EXPECT_EQ(rec->events[0].ref.data, message.data());  // the caller's own array
  EXPECT_EQ(rec->events[0].args[1].AsI2(), 4);
  EXPECT_TRUE(pty.ReadAvailable().isEmpty());
  ctl->Unadvise(cookie);
}

// A length of 512, above the 3 bytes buffered, returns the 3; a length of 0 returns none; -1
// returns all; 2 returns the first two. Extracting 5 from 3 takes the 3 and empties the buffer.
TEST_F(SerialCommsTest, ReceivedBytesAreCopiedExtractedAndFlushed) {
  ASSERT_TRUE(Open());
  Receive(bytesOf({1, 2, 3}));
  EXPECT_EQ(Contents(512), bytesOf({1, 2, 3}));
  EXPECT_EQ(Contents(0), QByteArray());
  EXPECT_EQ(Contents(-1), bytesOf({1, 2, 3}));
  EXPECT_EQ(Contents(2), bytesOf({1, 2}));
  EXPECT_EQ(Extract(512, 5), bytesOf({1, 2, 3}));
  EXPECT_EQ(Buffered(), 0);

  Receive(sequence(10, 1));
  EXPECT_EQ(Extract(512, 8), sequence(8, 1));
  EXPECT_EQ(Contents(), bytesOf({9, 10}));  // the rest moved to the front
  EXPECT_EQ(Extract(-1, -1), bytesOf({9, 10}));

  Receive(sequence(6));
  EXPECT_EQ(Contents(-1, 4), sequence(4));     // never past the caller's array
  EXPECT_EQ(Extract(512, 6, 4), sequence(4));  // what did not fit stays
  EXPECT_EQ(Contents(), sequence(2, 4));
  Call(kssc::FlushRXBuffer);
  EXPECT_EQ(Buffered(), 0);
}

// 200 bytes arrive, but the buffer is set to 128. After the slave queue drains, every byte has
// been read, yet only the first 128 remain; the later ones are the excess dropped.
TEST_F(SerialCommsTest, AFullBufferDropsTheExcess) {
  Call(kssc::SetRXBufferSize, {int16_t(128)});
  ASSERT_TRUE(Open());
  ASSERT_TRUE(pty.Write(sequence(200)));
  Call(kssc::WaitForResponseBytes, {int16_t(128), int32_t(5000)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return pty.SlaveQueued() == 0; }, 5000));
  EXPECT_EQ(Buffered(), 128);
  EXPECT_EQ(Contents(), sequence(128));
}

// Sizes 127 and 16001 fall outside the range and leave the buffer, and its bytes, as they were.
// The size 128 is accepted once the port is closed, and the buffer starts empty.
TEST_F(SerialCommsTest, BufferSizeChangesOnlyWhileClosedAndInRange) {
  ASSERT_TRUE(Open());
  Receive(bytesOf({5, 6}));
  Call(kssc::SetRXBufferSize, {int16_t(128)});  // open: nothing
  Call(kssc::ClosePort);
  Call(kssc::ClosePort);  // closed already: nothing
  EXPECT_EQ(Contents(), bytesOf({5, 6}));  // bytes survive the close
  Call(kssc::SetRXBufferSize, {int16_t(127)});
  Call(kssc::SetRXBufferSize, {int16_t(16001)});
  EXPECT_EQ(Contents(), bytesOf({5, 6}));
  Call(kssc::SetRXBufferSize, {int16_t(128)});
  EXPECT_EQ(Buffered(), 0);
}

// Flushing is off by default. After SetAutoFlushRXBuffer(5), the next send clears the 2 bytes
// buffered before it.
TEST_F(SerialCommsTest, AutoFlushEmptiesTheBufferBeforeEachSend) {
  ASSERT_TRUE(Open());
  Receive(bytesOf({1, 2}));
  Send(bytesOf({3}), 1);
  EXPECT_EQ(Buffered(), 2);
  Call(kssc::SetAutoFlushRXBuffer, {int32_t(5)});
  Send(bytesOf({4}), 1);
  EXPECT_EQ(Buffered(), 0);
}

// With a time-out of 0, the wait returns without bytes, whether the count asked for is 5 or -1.
TEST_F(SerialCommsTest, WaitingEndsWhenEnoughBytesCameOrATimeOutPassedWithout) {
  ASSERT_TRUE(Open());
  Call(kssc::WaitForResponseBytes, {int16_t(5), int32_t(0)});  // nothing: returns
  Call(kssc::WaitForResponseBytes, {int16_t(-1), int32_t(0)});
  // Bytes in several pieces: every wake-up with too few waits again.
  std::thread device([&] {
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pty.Write(bytesOf({i, i}));
    }
  });
  // Two bytes arrive every 20 ms; the wait must not return until all 6 are in.
  Call(kssc::WaitForResponseBytes, {int16_t(6), int32_t(5000)});
  device.join();
  EXPECT_EQ(Buffered(), 6);
}

// With a 400 ms time-out, the pieces come at about 150, 300 and 450 ms. The last arrives past 400
// ms from the start, so each piece below the minimum must restart the time-out.
TEST_F(SerialCommsTest, BytesBelowTheMinimumGiveTheTimeOutAFreshStart) {
  ASSERT_TRUE(Open());
  // Each piece comes well within the time-out of the one before, the last
  // only after a whole time-out has passed since the call began.
  std::thread device([&] {
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      pty.Write(bytesOf({i, i}));
    }
  });
  Call(kssc::WaitForResponseBytes, {int16_t(6), int32_t(400)});
  EXPECT_EQ(Buffered(), 6);
  device.join();
  // Enough bytes buffered but none new: the wait is for the next byte or the time-out.
  const auto start = std::chrono::steady_clock::now();
  Call(kssc::WaitForResponseBytes, {int16_t(6), int32_t(200)});
  // Checked against 190 rather than 200 ms to allow for timer slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
}

// The notice carries the buffer's bytes, the total count in args[2], and in args[1] the offset
// where this read's bytes begin.
TEST_F(SerialCommsTest, OnReceiveReportsTheBufferOnTheWindowThread) {
  EventRecorder* rec = new EventRecorder;
  com::ComPtr<com::IDispatch> sink(rec);
  uint32_t cookie = 0;
  ctl->Advise(sink.Get(), &cookie);
  ASSERT_TRUE(Open());
  Receive(bytesOf({0x11, 0x22, 0x33}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rec->Count(kssc::OnReceive) > 0; }, 5000));
  const RecordedEvent& e = rec->events.last();
  EXPECT_EQ(e.bytes, bytesOf({0x11, 0x22, 0x33}));
  EXPECT_EQ(e.args[2].AsI2(), 3);
  EXPECT_LT(e.args[1].AsI2(), 3);  // where this read's bytes begin
  ctl->Unadvise(cookie);
}

TEST_F(SerialCommsTest, ReceiptsWhileANoticeIsPendingAreFoldedIntoIt) {
  EventRecorder* rec = new EventRecorder;
  com::ComPtr<com::IDispatch> sink(rec);
  uint32_t cookie = 0;
  ctl->Advise(sink.Get(), &cookie);
  ASSERT_TRUE(Open());
  // Three separate reads before the window thread looks at its events.
  for (int i = 0; i < 3; ++i) Receive(bytesOf({i, i}));
  // The line may hand the bytes over in more than one piece; every notice
  // reports the total so far, up to the last read's.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return rec->Count(kssc::OnReceive) > 0 && rec->events.last().args[2].AsI2() == 6; }, 5000));
  // Drains any notice still posted, so the single byte received next is counted in a notice of its
  // own; that notice must report a total of 7.
  QCoreApplication::processEvents();
  const int notices = rec->Count(kssc::OnReceive);
  EXPECT_EQ(rec->events.last().args[2].AsI2(), 6);
  Receive(bytesOf({9}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rec->Count(kssc::OnReceive) > notices; }, 5000));
  EXPECT_EQ(rec->events.last().args[2].AsI2(), 7);
  ctl->Unadvise(cookie);
}

// ClosePort drops a notice that was posted but not yet handled. The bytes themselves stay in the
// buffer.
TEST_F(SerialCommsTest, NoOnReceiveAfterClosePort) {
  EventRecorder* rec = new EventRecorder;
  com::ComPtr<com::IDispatch> sink(rec);
  uint32_t cookie = 0;
  ctl->Advise(sink.Get(), &cookie);
  ASSERT_TRUE(Open());
  Receive(bytesOf({1, 2, 3, 4}));  // notified, not yet handled
  Call(kssc::ClosePort);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(rec->Count(kssc::OnReceive), 0);
  EXPECT_EQ(Contents(), bytesOf({1, 2, 3, 4}));
  ctl->Unadvise(cookie);
}

// A hung-up device (adapter pulled) is reported: the send and the wait fail
// at once with the device error, the buffered bytes stay readable, and the
// port opens again when the device is back.
TEST_F(SerialCommsTest, AHungUpDeviceNeitherSpinsNorBreaksTheControl) {
  EventRecorder* rec = new EventRecorder;
  com::ComPtr<com::IDispatch> sink(rec);
  uint32_t cookie = 0;
  ctl->Advise(sink.Get(), &cookie);
  ASSERT_TRUE(Open());
  Receive(bytesOf({1}));
  pty.HangUp();

  // CPU time, user plus system, is sampled around a 300 ms idle wait.
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  QTest::qWait(300);
  getrusage(RUSAGE_SELF, &after);
  const double cpuMs = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) * 1e3 +
                       (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e3 +
                       (after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3 +
                       (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e3;
  EXPECT_LT(cpuMs, 150.0);  // a spinning reader would burn the whole 300 ms
  EXPECT_LE(rec->Count(kssc::OnReceive), 1);

  com::HRESULT hr = com::S_OK;
  QByteArray two = bytesOf({1, 2});
  Call(kssc::SendMessage, {Variant::Bytes(reinterpret_cast<uint8_t*>(two.data()), 2), int16_t(2)}, &hr);
  // DeviceErrorOf takes the errno carried in the HRESULT; here it must be EIO, the error from the
  // hung-up device.
  EXPECT_EQ(kssc::DeviceErrorOf(hr), EIO) << std::hex << hr;
  EXPECT_EQ(rec->Count(kssc::OnTransmit), 1) << "raised all the same";
  const auto waitStart = std::chrono::steady_clock::now();
  Call(kssc::WaitForResponseBytes, {int16_t(5), int32_t(5000)}, &hr);
  EXPECT_EQ(kssc::DeviceErrorOf(hr), EIO);
  EXPECT_LT(std::chrono::steady_clock::now() - waitStart, std::chrono::seconds(2)) << "at once, not after the time-out";
  EXPECT_EQ(Contents(), bytesOf({1}));
  Call(kssc::ClosePort);

  // The control is not recreated, so the new path set in the environment takes effect when the
  // port is opened.
  PtyPair replacement;  // the device comes back under a new name
  qputenv("VARNEL_COM3", replacement.SlavePath().toLocal8Bit());
  ASSERT_TRUE(Open());
  Send(bytesOf({5}), 1);
  EXPECT_EQ(replacement.Read(1), bytesOf({5}));
  // Called without `hr`, so the wait must now succeed, unlike the failing wait before the hang-up.
  Call(kssc::WaitForResponseBytes, {int16_t(1), int32_t(0)});
  Call(kssc::ClosePort);
  ctl->Unadvise(cookie);
}

// A 50 ms write time-out, read when the control is made. Eight sends of 32000 bytes each (32000
// fits an int16_t) go to a device nobody reads. Every call must still return, and some data is
// left queued at the device's end.
TEST_F(SerialCommsTest, SendingToAWedgedDeviceGivesUpAfterABoundedWait) {
  qputenv("KSSERIALCOMMS_WRITE_TIMEOUT_MS", "50");
  ctl = Create();  // reads the setting when made
  ASSERT_TRUE(Open());
  QByteArray big = sequence(32000);
  // Nobody reads the device's end: its queue fills and stays full.
  for (int i = 0; i < 8; ++i) Send(big, int16_t(big.size()));
  EXPECT_FALSE(pty.ReadAvailable().isEmpty());
}

// Every value name in the lookup key is eight upper-case hex digits: the control handle printed as
// %08X. For example, handle 0x1A2B gives "00001A2B".
TEST_F(SerialCommsTest, EveryInstanceNamesItselfInTheControlLookupKey) {
  const QString key = "HKEY_CURRENT_USER\\Software\\KestaneLtd\\KSControls\\ControlLookup";
  com::ComPtr<com::IControl> second = Create();
  const int32_t h1 = Call(kssc::GetControlHandle).AsI4();
  const int32_t h2 = Call(second.Get(), kssc::GetControlHandle, {}).AsI4();
  const QString n1 = QString::asprintf("%08X", static_cast<uint32_t>(h1));
  const QString n2 = QString::asprintf("%08X", static_cast<uint32_t>(h2));
  com::Registry reg;
  for (const QString& name : reg.ValueNames(key)) EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}$").match(name).hasMatch()) << name.toStdString();
  EXPECT_EQ(reg.GetString(key, n1).value_or("?"), "KSSerialComms");
  EXPECT_EQ(reg.GetString(key, n2).value_or("?"), "KSSerialComms");
  second.Reset();
  EXPECT_EQ(reg.GetString(key, n2).value_or("?"), "");  // emptied, not deleted
  EXPECT_EQ(reg.GetString(key, n1).value_or("?"), "KSSerialComms");
}

TEST_F(SerialCommsTest, AnsweredByNameAndRefusesWrongCalls) {
  com::DISPID id = 0;
  // Member names are matched regardless of letter case.
  ASSERT_EQ(ctl->GetIDOfName("waitforresponsebytes", &id), com::S_OK);
  EXPECT_EQ(id, kssc::WaitForResponseBytes);
  com::HRESULT hr = 0;
  Call(kssc::OpenPort, {QString("COM3")}, &hr);
  EXPECT_EQ(hr, com::DISP_E_BADPARAMCOUNT);
  Call(99, {}, &hr);
  EXPECT_EQ(hr, com::DISP_E_MEMBERNOTFOUND);
  // 0x20491 is 132241, the MiscStatus value that RegistrationTest expects this module to register.
  EXPECT_EQ(ctl->MiscStatus(), 0x20491u);
}

}  // namespace
