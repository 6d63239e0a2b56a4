/*
 * Checks how the comms manager packs text at four characters per value, how it opens the port in
 * simulation and on a real line, what Init sets by default, and the simulated probe and PWM check
 * that read the database. The tests share the ModbusSimTest fixture's comms, link and sim.
 * Simulation mode is global database state, so each test that depends on it sets it first.
 */
#include <gtest/gtest.h>

#include "device/ConnectedUnit.h"
#include "support/ModbusFixture.h"

using ModbusPackingTest = ModbusSimTest;

TEST_F(ModbusPackingTest, TwoLettersArePaddedInTheCallersText) {
  QString text = QStringLiteral("AB");
  CCommsManager::ValueArray values{0};
  comms.SplitStringToBufferValues(text, values, 0, 1);
  // The padding to the four characters of one value is also written back into the caller's string.
  EXPECT_EQ(text, QStringLiteral("AB  "));
  // The first character goes in the lowest byte: 'A' is 65 and 'B' is 66 times 256, with two
  // spaces (32) in the upper bytes, giving 0x20204241.
  EXPECT_EQ(values[0].toInt(), 65 + 256 * 66 + 65536 * 32 + 16777216 * 32);
  QString back;
  comms.BuildBufferValuesToString(values, 0, 1, back);
  EXPECT_EQ(back, QStringLiteral("AB  "));
}

TEST_F(ModbusPackingTest, HighBytesAndTheTailBeyondTheRegisters) {
  CCommsManager::ValueArray values{-1, static_cast<int32_t>(0x80414243u)};
  QString text;
  comms.BuildBufferValuesToString(values, 0, 1, text);
  // -1 has all four bytes 0xFF, and each byte becomes one character 0xFF.
  EXPECT_EQ(text, QString(4, QChar(0xFF)));
  comms.BuildBufferValuesToString(values, 1, 1, text);
  // 0x80414243 unpacks low byte first as 'C', 'B', 'A', then 0x80, so the high byte stays a
  // character and is not taken as a sign.
  EXPECT_EQ(text, QStringLiteral("CBA") + QChar(0x80));

  QString longText = QStringLiteral("ABCDEFGH");
  CCommsManager::ValueArray one{0, 0};
  // Only the one value at index 1 is filled, with "ABCD" as 0x44434241. Text beyond the requested
  // count goes into no value, and index 0 is left alone.
  comms.SplitStringToBufferValues(longText, one, 1, 1);
  EXPECT_EQ(one[1].toInt(), 0x44434241);
  EXPECT_EQ(one[0].toInt(), 0);
}

TEST_F(ModbusPackingTest, PortInSimulationAndOnline) {
  gDatabase().SetSimulationMode(true);
  EXPECT_TRUE(comms.OpenPort(3));
  EXPECT_TRUE(comms.IsOnline());
  comms.ClosePort();
  EXPECT_FALSE(comms.IsPortOpen());
  // In simulation mode the port counts as open and online without any call to the link.
  EXPECT_TRUE(link.opens.empty());
  EXPECT_EQ(link.closeCalls, 0);

  gDatabase().SetSimulationMode(false);
  comms.ClosePort();  // already closed: no call
  EXPECT_EQ(link.closeCalls, 0);
  EXPECT_TRUE(comms.OpenPort(3));
  ASSERT_EQ(link.opens.size(), 1u);
  // Port number 3 becomes "COM3", opened at 9600 baud, 8 data bits, no parity and 2 stop bits.
  EXPECT_EQ(link.opens[0].portName, "COM3");
  EXPECT_EQ(link.opens[0].baudRate, 9600);
  EXPECT_EQ(link.opens[0].dataBits, 8);
  EXPECT_EQ(link.opens[0].parity, "N");
  EXPECT_EQ(link.opens[0].stopBits, 2);
  comms.ClosePort();
  EXPECT_EQ(link.closeCalls, 1);
  link.openResult = false;
  EXPECT_FALSE(comms.OpenPort(4));
  // A failed open leaves the global port flag cleared.
  EXPECT_FALSE(gPortOpen);
}

TEST(ModbusInit, SetsAddressOneAndResetsFormat) {
  CCommsManager comms;
  comms.Init();
  // Until a probe sets them, Init gives slave 1 and zero for both byte order and register size.
  EXPECT_EQ(comms.GetDeviceSlaveAddress(), 1);
  EXPECT_EQ(comms.GetDeviceByteOrder(), 0);
  EXPECT_EQ(comms.GetDeviceRegSize(), 0);
  comms.SetDeviceSlaveAddress(247);
  EXPECT_EQ(comms.GetDeviceSlaveAddress(), 247);
}

TEST_F(ModbusPackingTest, SimulatedProbeAndPwmCheckUseTheDatabase) {
  gDatabase().Init();
  gConnectedUnit().SetUnitType(kUnitTR21Standard);
  const uint8_t all = 0xFF;
  gDatabase().AddLocation(47, "Byte order", all, 1, 1, 255, 0, true, false, -1, 0);
  gDatabase().AddLocation(68, "PWM 1", all, 1, 1, 255, 0, true, false, 300, 0);
  gDatabase().AddLocation(69, "PWM 2", all, 1, 1, 255, 0, true, false, 3000, 0);
  gDatabase().SetSimulationMode(true);
  // In simulation the probe answers from the database locations just added, which give byte order
  // 1 here.
  EXPECT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  EXPECT_EQ(comms.GetDeviceByteOrder(), 1);
  EXPECT_TRUE(comms.AOUT2PWMsValid());

  // A register the simulated unit lacks reads as 0: the probe still succeeds.
  gDatabase().Init();
  gDatabase().SetSimulationMode(true);
  EXPECT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  // Once Init clears the locations, register 47 reads as 0, so byte order falls back to 0.
  EXPECT_EQ(comms.GetDeviceByteOrder(), 0);
  EXPECT_FALSE(comms.AOUT2PWMsValid());
  // Neither the probe nor the PWM check puts a request on the simulated line while in simulation.
  EXPECT_TRUE(sim.Requests().empty());
  gDatabase().SetSimulationMode(false);
}
