/*
 * Checks that crc16 of "123456789" gives the fixed check value, that an empty input gives 0xFFFF,
 * and that feeding the same bytes one at a time through crc16Update from kCrcInit gives the same
 * result.
 */
#include "base/crc16.h"

#include <QByteArray>
#include <gtest/gtest.h>

TEST(Crc16, CheckValueAndIncrementalUse)
{
    EXPECT_EQ(tamrix::crc16(QByteArray("123456789")), 0x29B1);
    EXPECT_EQ(tamrix::crc16(QByteArray()), 0xFFFF);
    std::uint16_t crc = tamrix::kCrcInit;
    for (char c : QByteArray("123456789"))
        crc = tamrix::crc16Update(crc, static_cast<std::uint8_t>(c));
    EXPECT_EQ(crc, 0x29B1);
}
