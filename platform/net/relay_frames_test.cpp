// The relay's frames, as the relay and the game's relay transport write and read them: the bytes
// of each frame, and each side reading strictly, so short, padded or misdirected frames read as nothing.
#include <gtest/gtest.h>

#include "platform/net/relay_frames.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(RelayFramesTest, BindReadsBackAndRejectsBrokenFrames) {
  // The fill bytes differ because the id and the host data are both 16 bytes long, so their sizes
  // would not reveal a swap.
  const RelayBind bind{Bytes(16, 7), Bytes(32, 9), Bytes(16, 3)};
  const Bytes frame = RelayFrames::Bind(bind);
  auto read = RelayFrames::ReadBind(frame);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->allocationId, bind.allocationId);
  EXPECT_EQ(read->key, bind.key);
  EXPECT_EQ(read->hostConnectionData, bind.hostConnectionData);

  Bytes padded = frame;
  padded.push_back(0);
  Bytes wrongType = frame;
  // The rest of the frame stays intact, so only the type byte can cause the refusal.
  wrongType[0] = static_cast<std::uint8_t>(RelayFrameType::Data);
  // The whole frame is 1 + 16 + 1 + 32 + 1 + 16 = 67 bytes. Ten bytes end inside the allocation
  // id, and 66 leave the host data one short of its stated 16.
  for (const Bytes& broken : {Bytes{}, Bytes(frame.begin(), frame.begin() + 10),
                              Bytes(frame.begin(), frame.end() - 1), padded, wrongType}) {
    EXPECT_FALSE(RelayFrames::ReadBind(broken)) << broken.size();
  }

  // An empty key and empty host data are allowed, so the id's size alone causes this refusal.
  EXPECT_TRUE(RelayFrames::Bind({Bytes(15, 0), {}, {}}).empty()) << "an allocation id is 16 bytes";
  // 256 is the smallest length that does not fit, and the id is valid this time.
  EXPECT_TRUE(RelayFrames::Bind({Bytes(16, 0), Bytes(256, 1), {}}).empty()) << "a key's length is one byte";
}

TEST(RelayFramesTest, FramesCarryClientIdsLittleEndian) {
  const Bytes id(16, 0xab);
  struct Case {
    std::string what;
    Bytes frame;
    Bytes bytes;
  };
  // The expected bytes are spelled out instead of read back, so a writer and a reader that are
  // wrong in the same way are still caught. The id 0x01020304 has four different bytes and must go
  // out as 4, 3, 2, 1.
  const std::vector<Case> cases = {
      {"bind", RelayFrames::Bind({id, Bytes{1, 2}, Bytes{3}}),
       {0x01, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 2, 1, 2,
        1, 3}},
      {"host data", RelayFrames::HostData(0x01020304, Bytes{1, 2, 3}), {0x10, 4, 3, 2, 1, 1, 2, 3}},
      {"host data, one byte", RelayFrames::HostData(0x01020304, Bytes{5}), {0x10, 4, 3, 2, 1, 5}},
      {"client data", RelayFrames::ClientData(Bytes{5}), {0x10, 5}},
      {"kick", RelayFrames::Kick(7), {0x11, 7, 0, 0, 0}},
      {"notice", RelayFrames::Notice(RelayFrameType::ClientKicked, 0x0102), {0x22, 2, 1, 0, 0}},
      {"accepted", RelayFrames::BindAccepted(7), {0x02, 7, 0, 0, 0}},
      {"refused", RelayFrames::BindRefused("no"), {0x03, 'n', 'o'}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.frame, c.bytes) << c.what;

  // The frame needs a variable of its own: the payload read from it points into it, and a
  // temporary would be gone before the checks below.
  const Bytes hostData = RelayFrames::HostData(0x01020304, Bytes{1, 2, 3});
  auto read = RelayFrames::ReadForHost(hostData);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->clientId, 0x01020304u);
  EXPECT_EQ(Bytes(read->payload.begin(), read->payload.end()), (Bytes{1, 2, 3}));
  const Bytes accepted = RelayFrames::BindAccepted(7);
  // A client's reader must keep the id of a bind answer, although it gives 0 for Data.
  read = RelayFrames::ReadForClient(accepted);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->type, RelayFrameType::BindAccepted);
  EXPECT_EQ(read->clientId, 7u);
}

TEST(RelayFramesTest, EachSideReadsOnlyWhatTravelsItsWay) {
  // One value for each reader that returns a RelayFrame; ReadBind returns another type and has its
  // own test.
  enum class Reader { ForHost, ForClient, FromHost, FromClient };
  struct Case {
    std::string what;
    Bytes frame;
    Reader reader;
    std::optional<RelayFrameType> type;  // none: the frame reads as nothing
    // Compared only when the frame is expected to read; in the other cases it is a filler, like
    // the payload.
    std::uint32_t clientId;
    Bytes payload;
  };
  // The reader decides what the bytes mean. After 0x10 a host needs a four-byte id, so 1, 2 is too
  // short, while a client takes 9, 8 as plain data. In the full host frame 1, 2, 0, 0 is the id
  // 0x201 and 9, 8 the payload.
  const std::vector<Case> cases = {
      {"accepted", {0x02, 5, 0, 0, 0}, Reader::ForClient, RelayFrameType::BindAccepted, 5, {}},
      {"accepted, short", {0x02, 5, 0}, Reader::ForHost, std::nullopt, 0, {}},
      {"accepted, trailing", {0x02, 0, 0, 0, 0, 1}, Reader::ForHost, std::nullopt, 0, {}},
      {"refused", {0x03, 'n', 'o'}, Reader::ForHost, RelayFrameType::BindRefused, 0, {'n', 'o'}},
      {"host data", {0x10, 1, 2, 0, 0, 9, 8}, Reader::ForHost, RelayFrameType::Data, 0x201, {9, 8}},
      {"host data, no id", {0x10, 1, 2}, Reader::ForHost, std::nullopt, 0, {}},
      {"client data", {0x10, 9, 8}, Reader::ForClient, RelayFrameType::Data, 0, {9, 8}},
      {"connected", {0x20, 3, 0, 0, 0}, Reader::ForHost, RelayFrameType::ClientConnected, 3, {}},
      {"connected, short", {0x20, 1, 0, 0}, Reader::ForHost, std::nullopt, 0, {}},
      {"kicked", {0x22, 3, 0, 0, 0}, Reader::ForHost, RelayFrameType::ClientKicked, 3, {}},
      {"notice to a client", {0x20, 3, 0, 0, 0}, Reader::ForClient, std::nullopt, 0, {}},
      {"kick to a host", {0x11, 3, 0, 0, 0}, Reader::ForHost, std::nullopt, 0, {}},
      {"unknown type", {0x7f}, Reader::ForHost, std::nullopt, 0, {}},
      {"empty", {}, Reader::ForClient, std::nullopt, 0, {}},
      {"data from a host, empty", {0x10, 1, 0, 0, 0}, Reader::FromHost, RelayFrameType::Data, 1, {}},
      {"kick from a host", {0x11, 1, 0, 0, 0}, Reader::FromHost, RelayFrameType::Kick, 1, {}},
      {"kick from a host, trailing", {0x11, 1, 0, 0, 0, 9}, Reader::FromHost, std::nullopt, 0, {}},
      {"notice from a host", {0x20, 1, 0, 0, 0}, Reader::FromHost, std::nullopt, 0, {}},
      {"bind from a bound host", {0x01, 1, 0, 0, 0}, Reader::FromHost, std::nullopt, 0, {}},
      {"empty from a host", {}, Reader::FromHost, std::nullopt, 0, {}},
      {"data from a client", {0x10, 9, 8}, Reader::FromClient, RelayFrameType::Data, 0, {9, 8}},
      {"kick from a client", {0x11}, Reader::FromClient, std::nullopt, 0, {}},
  };
  for (const Case& c : cases) {
    std::optional<RelayFrame> frame;
    switch (c.reader) {
      case Reader::ForHost: frame = RelayFrames::ReadForHost(c.frame); break;
      case Reader::ForClient: frame = RelayFrames::ReadForClient(c.frame); break;
      case Reader::FromHost: frame = RelayFrames::ReadFromHost(c.frame); break;
      case Reader::FromClient: frame = RelayFrames::ReadFromClient(c.frame); break;
    }
    // A failed ASSERT leaves the test, so the lines below dereference the two optionals only when
    // both hold a value.
    ASSERT_EQ(frame.has_value(), c.type.has_value()) << c.what;
    // Both are empty here, which is the expected outcome for a refused frame.
    if (!frame) continue;
    EXPECT_EQ(frame->type, *c.type) << c.what;
    EXPECT_EQ(frame->clientId, c.clientId) << c.what;
    // The payload points into c.frame, which `cases` keeps alive. It is copied into Bytes because
    // std::span has no equality operator.
    EXPECT_EQ(Bytes(frame->payload.begin(), frame->payload.end()), c.payload) << c.what;
  }
}

}  // namespace
}  // namespace platform
