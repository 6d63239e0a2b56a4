/*
 * Checks that the variant converts between kinds as automation code expects and that byte-array
 * variants point at the caller's storage. It then checks that colour translation accepts RGB,
 * palette and system values and rejects others without touching the output.
 */
#include <gtest/gtest.h>

#include "platform/com/OleColor.h"
#include "platform/com/Variant.h"

using com::Variant;

TEST(VariantTest, ConvertsLikeAutomation) {
  int16_t i2 = 0;
  EXPECT_EQ(Variant(2.5).ToI2(&i2), com::S_OK);
  EXPECT_EQ(i2, 2);  // half to even
  EXPECT_EQ(Variant(3.5).ToI2(&i2), com::S_OK);
  EXPECT_EQ(i2, 4);
  // 40000 exceeds the int16_t maximum of 32767, so the conversion fails with overflow.
  EXPECT_EQ(Variant(int32_t(40000)).ToI2(&i2), com::DISP_E_OVERFLOW);
  // Blanks around a text number are allowed.
  EXPECT_EQ(Variant(QString(" 12 ")).ToI2(&i2), com::S_OK);
  EXPECT_EQ(i2, 12);
  EXPECT_EQ(Variant(QString("twelve")).ToI2(&i2), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Variant::Null().ToI2(&i2), com::DISP_E_TYPEMISMATCH);
  // The fallback 7 is not used, since Empty converts successfully.
  EXPECT_EQ(Variant().AsI2(7), 0);  // Empty is 0
  // True converts to -1, all bits set.
  EXPECT_EQ(Variant(true).AsI2(), -1);
  uint8_t bytes[3] = {};
  EXPECT_EQ(Variant::Bytes(bytes, 3).ToI2(&i2), com::DISP_E_TYPEMISMATCH);
  int16_t byRef = 513;
  EXPECT_EQ(Variant::ByRef(&byRef).AsI2(), 513);
  byRef = 5;
  EXPECT_EQ(Variant::ByRef(&byRef).AsI4(), 5);
  uint32_t u = 0;
  // Converting -1 to an unsigned 32-bit value keeps the bits, giving 0xFFFFFFFF rather than an
  // overflow.
  EXPECT_EQ(Variant(int32_t(-1)).ToUI4(&u), com::S_OK);
  EXPECT_EQ(u, 0xFFFFFFFFu);
  EXPECT_EQ(Variant(int16_t(3)).AsText(), "3");
  EXPECT_EQ(Variant(false).AsText(), "False");
  EXPECT_TRUE(Variant(QString("True")).AsBool());
}

TEST(VariantTest, ByteArraysReferToTheCallersStorage) {
  std::vector<uint8_t> storage(513);
  const Variant v = Variant::Bytes(storage);
  ASSERT_TRUE(v.IsBytes());
  EXPECT_EQ(v.BytesRef()->data, storage.data());
  EXPECT_EQ(v.BytesRef()->size, 513);
  // A null pointer or a negative size gives an array of size 0.
  EXPECT_EQ(Variant::Bytes(nullptr, 10).BytesRef()->size, 0);
  EXPECT_EQ(Variant::Bytes(storage.data(), -4).BytesRef()->size, 0);
  // A variant that is not a byte array gives no byte reference.
  EXPECT_EQ(Variant(int32_t(1)).BytesRef(), nullptr);
}

TEST(OleColorTest, TranslatesRgbSystemAndRejectsTheRest) {
  QColor c;
  EXPECT_EQ(com::TranslateColor(com::OleRgb(1, 2, 3), &c), com::S_OK);
  EXPECT_EQ(c, QColor(1, 2, 3));
  // A 0x02 high byte is accepted, and the low byte holds red, so 0x020000FF is pure red.
  EXPECT_EQ(com::TranslateColor(0x020000FF, &c), com::S_OK);
  EXPECT_EQ(c, QColor(255, 0, 0));
  EXPECT_EQ(com::TranslateColor(com::OleSystemColor(com::COLOR_BTNFACE), &c), com::S_OK);
  EXPECT_EQ(c, com::SystemColor(com::COLOR_BTNFACE));
  // Each rejected value must also leave the output colour as it was.
  for (uint32_t bad : {0x01000001u, 0x80000019u, 0x800000FFu, 0x80FF0005u, 0x7F000000u}) {
    c = Qt::cyan;
    EXPECT_EQ(com::TranslateColor(bad, &c), com::E_INVALIDARG) << std::hex << bad;
    EXPECT_EQ(c, QColor(Qt::cyan));
  }
  // Red goes in the low byte and blue in the third, so 12 34 56 becomes 0x563412.
  EXPECT_EQ(com::ToOleColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
}
