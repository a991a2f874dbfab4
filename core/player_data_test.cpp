/*
 * Turns player records and the short network string into bytes and back, and checks them at fixed
 * offsets, so a change of field order or width fails at a known index. Other cases feed names
 * around the length limit, compare records that share only an id or only a name, and read damaged
 * or cut-short input. Bytes is the common road for writing: it runs NetWrite into a fresh vector.
 */
#include "core/player_data.h"

#include <gtest/gtest.h>

#include "core/network_string.h"
#include "platform/net/net_codec.h"

namespace {

std::vector<std::uint8_t> Bytes(const auto& value) {
  std::vector<std::uint8_t> out;
  platform::ByteWriter w(out);
  value.NetWrite(w);
  return out;
}

TEST(PlayerData, Is145BytesInFieldOrder) {
  PlayerData record("Ann", 0x0102030405060708ull);
  record.Ready = true;
  record.kills = -2;
  record.deaths = 7;
  const auto bytes = Bytes(record);
  ASSERT_EQ(bytes.size(), 145u);
  EXPECT_EQ(bytes[0], 3);  // byte count, little-endian
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 5), "Ann");
  // The name fills bytes 0 to 127 whatever its length, so what follows the three letters must be
  // zero and the id starts at 128.
  for (std::size_t i = 5; i < 128; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(bytes[128], 0x08);  // Id, little-endian
  EXPECT_EQ(bytes[135], 0x01);
  EXPECT_EQ(bytes[136], 1);     // Ready
  EXPECT_EQ(bytes[137], 0xFE);  // kills = -2
  EXPECT_EQ(bytes[140], 0xFF);
  EXPECT_EQ(bytes[141], 7);     // deaths

  PlayerData back;
  platform::ByteReader r(bytes);
  ASSERT_TRUE(back.NetRead(r));
  EXPECT_EQ(back.GetName(), "Ann");
  EXPECT_EQ(back.Id, record.Id);
  EXPECT_EQ(back.kills, -2);
}

TEST(PlayerData, LongNamesAreCutOnAWholeCharacter) {
  struct Case {
    std::string name;
    std::size_t keptBytes;
  };
  // The limit is 125 bytes. After 124 letters the two-byte one does not fit and goes whole; after
  // 123 it ends exactly at 125 and stays.
  const Case cases[] = {
      {std::string(125, 'a'), 125},
      {std::string(126, 'a'), 125},
      {std::string(124, 'a') + "я", 124},  // the two-byte letter would end at byte 126
      {std::string(123, 'a') + "я", 125},
  };
  for (const Case& c : cases) {
    PlayerData record(c.name, 1);
    EXPECT_EQ(record.GetName().size(), c.keptBytes) << c.name.size();
    EXPECT_EQ(record.GetName(), c.name.substr(0, c.keptBytes));
  }
}

TEST(PlayerData, EqualityGoesByIdAlone) {
  PlayerData a("Same", 1), b("Same", 2), c("Other", 1);
  EXPECT_FALSE(a.Equals(b));
  EXPECT_TRUE(a.Equals(c));
}

TEST(PlayerData, HostileBytesNeverReadPastTheTextOrBreakUtf8) {
  std::vector<std::uint8_t> bytes(145, 0);
  bytes[0] = 0xFF;  // claims 65535 bytes of name
  bytes[1] = 0xFF;
  bytes[2] = 0xC3;  // a lead byte with no continuation
  bytes[3] = 'x';
  PlayerData record;
  platform::ByteReader r(bytes);
  ASSERT_TRUE(record.NetRead(r));
  const std::string name = record.GetName();
  // A bad byte may turn into a three-byte replacement character, so 125 bytes of text give at most
  // 375.
  EXPECT_LE(name.size(), 125u * 3);
  EXPECT_EQ(name.substr(0, 4), "\xEF\xBF\xBDx");

  // A hundred bytes end inside the 128-byte name, so the read must fail.
  std::vector<std::uint8_t> truncated(100, 0);
  platform::ByteReader shortReader(truncated);
  EXPECT_FALSE(PlayerData().NetRead(shortReader));
}

TEST(NetworkString, Is32BytesAndCutsAt29) {
  NetworkString weapon = std::string(40, 'w');
  const auto bytes = Bytes(weapon);
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(bytes[0], 29);
  EXPECT_EQ(weapon.ToString(), std::string(29, 'w'));
  NetworkString pistol = "Pistol";
  EXPECT_EQ(static_cast<std::string>(pistol), "Pistol");
}

}  // namespace
