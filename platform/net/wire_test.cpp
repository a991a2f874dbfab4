/*
 * Pins down the exact bytes of the network format and how its readers treat bad input. The first
 * tests pass single values through NetCodec by way of the Encode and Decode helpers, comparing
 * both the layout and the value that comes back. The later ones do the same for packets, with
 * Packet building them through PacketWriter and Walk taking them apart through PacketReader.
 * Expected bytes are written out by hand, so a matching change to both encoder and decoder still
 * fails here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/net/net_codec.h"
#include "platform/net/packet_reader.h"
#include "platform/net/packet_writer.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

template <class T>
Bytes Encode(const T& value) {
  Bytes bytes;
  ByteWriter w(bytes);
  NetCodec<T>::Encode(w, value);
  return bytes;
}

// Succeeds only if the codec accepts the bytes and uses them all, so a value followed by one spare
// byte gives nullopt.
template <class T>
std::optional<T> Decode(const Bytes& bytes) {
  ByteReader r(bytes);
  T value{};
  if (!NetCodec<T>::Decode(r, value) || !r.AtEnd()) return std::nullopt;
  return value;
}

// Whole arrays are compared because a round trip alone would not notice a changed byte order. For
// example, -2 is 0xFFFFFFFE and goes out as FE FF FF FF.
TEST(WireTest, ScalarsHaveTheirLittleEndianLayout) {
  EXPECT_EQ(Encode(true), (Bytes{1}));
  EXPECT_EQ(Encode(std::uint32_t{0x01020304}), (Bytes{4, 3, 2, 1}));
  EXPECT_EQ(Encode(std::int32_t{-2}), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Encode(std::uint64_t{0x0102030405060708}), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(Encode(1.0f), (Bytes{0, 0, 0x80, 0x3F}));
  EXPECT_EQ(Encode(Quaternion(4, 1, 2, 3)).size(), 16u);
  // The constructor takes w first but the wire starts with x. With w = 4.0f in front, byte 3 would
  // be 0x40 instead of 0x3F.
  EXPECT_EQ(Encode(Quaternion(4, 1, 2, 3))[0], 0u);  // x first: 1.0f starts 00 00 80 3F
  EXPECT_EQ(Encode(Quaternion(4, 1, 2, 3))[3], 0x3Fu);
}

// An empty optional never equals a plain value, so a failed decode cannot pass for false or zero
// in these comparisons.
TEST(WireTest, EveryTypeSurvivesTheRoundTrip) {
  EXPECT_EQ(Decode<bool>(Encode(false)), false);
  EXPECT_EQ(Decode<std::int32_t>(Encode(std::int32_t{-123456})), -123456);
  // The low 32 bits of this value are all zero, so a codec that dropped the upper half would
  // return 0.
  EXPECT_EQ(Decode<std::int64_t>(Encode(std::int64_t{-1} << 40)), std::int64_t{-1} << 40);
  EXPECT_EQ(Decode<std::uint64_t>(Encode(~std::uint64_t{0})), ~std::uint64_t{0});
  EXPECT_EQ(Decode<float>(Encode(-0.25f)), -0.25f);
  EXPECT_EQ(Decode<Vector3>(Encode(Vector3(1, -2, 3.5f))), Vector3(1, -2, 3.5f));
  EXPECT_EQ(Decode<Quaternion>(Encode(Quaternion(0.5f, 0.1f, 0.2f, 0.3f))), Quaternion(0.5f, 0.1f, 0.2f, 0.3f));
  EXPECT_EQ(Decode<std::string>(Encode(std::string("Привет"))), "Привет");
  // Two optionals are nested here: the outer one says whether decoding worked, the inner one
  // whether a text was present.
  auto absent = Decode<std::optional<std::string>>(Encode(std::optional<std::string>()));
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_value());
  EXPECT_EQ((Decode<std::vector<std::int32_t>>(Encode(std::vector<std::int32_t>{1, 2, 3}))),
            (std::vector<std::int32_t>{1, 2, 3}));
}

TEST(WireTest, TextIsAPresenceFlagThenCountedBytes) {
  // Flag 1, then the count 2 as a little-endian 16-bit number, then the characters without a
  // terminator.
  EXPECT_EQ(Encode(std::string("ab")), (Bytes{1, 2, 0, 'a', 'b'}));
  EXPECT_EQ(Encode(std::optional<std::string>()), (Bytes{0}));
  EXPECT_EQ(Decode<std::string>(Bytes{0}), "");  // an absent text reads as empty
}

// A 128-byte field holds two count bytes, at most 125 bytes of text and at least one zero after
// it. Longer text is cut at a character boundary: 124 letters plus a two-byte character would need
// 126, so the whole character is dropped and 124 bytes stay.
TEST(WireTest, FixedTextLayoutAndCutting) {
  struct Case {
    std::string text;
    std::size_t keptBytes;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"Bob", 3},
      {std::string(125, 'a'), 125},
      {std::string(126, 'a'), 125},
      {std::string(123, 'x') + "жж", 125},  // the first two-byte character fits whole
      {std::string(124, 'a') + "ж", 124},     // the two-byte character does not fit whole
  };
  for (const Case& c : cases) {
    FixedText128 fixed(c.text);
    EXPECT_EQ(fixed.ToString().size(), c.keptBytes) << c.text;
    EXPECT_EQ(fixed.ToString(), c.text.substr(0, c.keptBytes));
    const Bytes wire = Encode(fixed);
    ASSERT_EQ(wire.size(), 128u);
    EXPECT_EQ(wire[0] | (wire[1] << 8), static_cast<int>(c.keptBytes));
    // Even with the full 125 bytes of text this loop still checks index 127, the closing zero.
    for (std::size_t i = 2 + c.keptBytes; i < 128; ++i) ASSERT_EQ(wire[i], 0) << "fill at " << i;
  }
  // The same sum for the 32-byte field: 32 - 2 - 1 = 29.
  EXPECT_EQ(FixedText32(std::string(40, 'w')).ToString().size(), 29u);
}

// Unlike counted text, where a count past the end fails, a fixed field with an excessive count
// still decodes. Here the count says 65535 and the text comes back as 29 bytes.
TEST(WireTest, FixedTextCountLargerThanFitsIsCut) {
  Bytes raw(32, 'z');
  raw[0] = 0xFF;
  raw[1] = 0xFF;
  auto text = Decode<FixedText32>(raw);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->ToString(), std::string(29, 'z'));
}

TEST(WireTest, TruncatedOrImpossibleInputFails) {
  struct Case {
    const char* what;
    Bytes bytes;
    // Lambdas without captures convert to this pointer type, which lets one table hold decoders
    // for different value types.
    bool (*decode)(const Bytes&);
  };
  // Most entries stop just short of a complete value, such as 11 bytes for a vector that needs 12.
  // The list with count 3 carries four bytes, enough for one 32-bit entry.
  const std::vector<Case> cases = {
      {"empty bool", {}, [](const Bytes& b) { return Decode<bool>(b).has_value(); }},
      {"bool of 2", {2}, [](const Bytes& b) { return Decode<bool>(b).has_value(); }},
      {"3-byte u32", {1, 2, 3}, [](const Bytes& b) { return Decode<std::uint32_t>(b).has_value(); }},
      {"7-byte u64", {1, 2, 3, 4, 5, 6, 7}, [](const Bytes& b) { return Decode<std::uint64_t>(b).has_value(); }},
      {"vector of 11 bytes", Bytes(11), [](const Bytes& b) { return Decode<Vector3>(b).has_value(); }},
      {"quaternion of 15 bytes", Bytes(15), [](const Bytes& b) { return Decode<Quaternion>(b).has_value(); }},
      {"text count past the end", {1, 5, 0, 'a'}, [](const Bytes& b) { return Decode<std::string>(b).has_value(); }},
      {"text without count", {1, 5}, [](const Bytes& b) { return Decode<std::string>(b).has_value(); }},
      {"fixed text short by one", Bytes(31), [](const Bytes& b) { return Decode<FixedText32>(b).has_value(); }},
      {"list longer than its bytes", {3, 0, 1, 0, 0, 0},
       [](const Bytes& b) { return Decode<std::vector<std::int32_t>>(b).has_value(); }},
      {"list over the entry cap", {0xFF, 0xFF},
       [](const Bytes& b) { return Decode<std::vector<bool>>(b).has_value(); }},
  };
  for (const Case& c : cases) EXPECT_FALSE(c.decode(c.bytes)) << c.what;
}

// Failure is sticky: after a 4-byte read on two bytes, even a 1-byte read is refused and Remaining
// reports 0. Callers can therefore chain reads and test the result once.
TEST(WireTest, AFailedReaderStaysFailedAndLeavesOutputsAlone) {
  const Bytes bytes{1, 2};
  ByteReader r(bytes);
  std::uint32_t value = 77;
  EXPECT_FALSE(r.ReadU32(value));
  EXPECT_EQ(value, 77u);
  std::uint8_t small = 9;
  EXPECT_FALSE(r.ReadU8(small));  // bytes remain, but the reader has failed
  EXPECT_EQ(small, 9);
  EXPECT_EQ(r.Remaining(), 0u);
}

// Joins whatever the writer emits into one buffer. The Flush hands over the packet still being
// filled.
Bytes Packet(std::initializer_list<std::pair<MessageKind, Bytes>> messages) {
  Bytes out;
  PacketWriter writer([&](Bytes&& p) { out.insert(out.end(), p.begin(), p.end()); });
  for (const auto& [kind, body] : messages) writer.Add(kind, body);
  writer.Flush();
  return out;
}

// Bodies are copied because the reader returns them as spans. Malformed is asked after the loop,
// since Next returns false both at a normal end and at broken input.
std::vector<std::pair<MessageKind, Bytes>> Walk(const Bytes& packet, bool* malformed = nullptr) {
  std::vector<std::pair<MessageKind, Bytes>> found;
  PacketReader reader(packet);
  MessageKind kind{};
  std::span<const std::uint8_t> body;
  while (reader.Next(kind, body)) found.push_back({kind, Bytes(body.begin(), body.end())});
  if (malformed) *malformed = reader.Malformed();
  return found;
}

TEST(WireTest, EnvelopeCarriesMessagesInOrder) {
  const Bytes packet = Packet({{MessageKind::Call, {1, 2, 3}}, {MessageKind::Despawn, {}}});
  // Each message is a kind byte, a little-endian 16-bit length and the body: 8, 3 0, then three
  // bytes; 6, 0 0, then nothing.
  EXPECT_EQ(packet, (Bytes{8, 3, 0, 1, 2, 3, 6, 0, 0}));
  // Starts at the opposite of the expected result, so the check fails if Walk does not set it.
  bool malformed = true;
  auto messages = Walk(packet, &malformed);
  EXPECT_FALSE(malformed);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].first, MessageKind::Call);
  EXPECT_EQ(messages[1].second, Bytes{});
}

TEST(WireTest, BrokenEnvelopesStopTheWalkAfterTheGoodMessages) {
  struct Case {
    const char* what;
    Bytes packet;
    std::size_t good;
  };
  Bytes overLimit{8, 0xFF, 0xFF};
  // All 65535 announced bytes are really there after the 3-byte header, so the length does not run
  // past the end and the message cap is what rejects it.
  overLimit.resize(3 + 0xFFFF);
  // In the second entry, 8 1 0 7 is complete, while the next header promises five bytes and one
  // follows. The first message is still delivered.
  const std::vector<Case> cases = {
      {"header cut short", {8, 1}, 0},
      {"length past the end", {8, 1, 0, 7, 8, 5, 0, 1}, 1},
      {"unknown kind", {0x63, 0, 0}, 0},
      {"kind zero", {0, 0, 0}, 0},
      {"body over the message cap", overLimit, 0},
      {"packet over the packet cap", Bytes(kMaxPacketBytes + 1, 0), 0},
  };
  for (const Case& c : cases) {
    bool malformed = false;
    EXPECT_EQ(Walk(c.packet, &malformed).size(), c.good) << c.what;
    EXPECT_TRUE(malformed) << c.what;
  }
}

// A refused body leaves the writer usable and adds nothing to the output: five messages are
// counted at the end, not six. The five largest allowed bodies must spread over two packets, each
// within the cap, with no message split between them.
TEST(WireTest, WriterRefusesOversizedBodiesAndSplitsFullPackets) {
  std::vector<Bytes> packets;
  PacketWriter writer([&](Bytes&& p) { packets.push_back(std::move(p)); });
  EXPECT_FALSE(writer.Add(MessageKind::Call, Bytes(kMaxMessageBytes + 1)));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(writer.Add(MessageKind::Call, Bytes(kMaxMessageBytes)));
  writer.Flush();
  ASSERT_EQ(packets.size(), 2u);
  for (const Bytes& p : packets) EXPECT_LE(p.size(), kMaxPacketBytes);
  EXPECT_EQ(Walk(packets[0]).size() + Walk(packets[1]).size(), 5u);
}

}  // namespace
}  // namespace platform
