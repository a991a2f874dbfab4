// The relay framing: what it writes reads back, and short or padded frames read as nothing.
#include <gtest/gtest.h>

#include "services/lobby/relay_protocol.h"

namespace services::lobby {
namespace {

TEST(RelayProtocolTest, BindReadsBackAndRejectsBrokenFrames) {
  // These sizes make a frame of 1 + 16 + (1 + 32) + (1 + 16) = 67 bytes.
  BindRequest request{Bytes(16, 7), Bytes(32, 9), Bytes(16, 3)};
  Bytes frame = RelayProtocol::Bind(request);
  auto read = RelayProtocol::ReadBind(frame);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->allocationId, request.allocationId);
  EXPECT_EQ(read->key, request.key);
  EXPECT_EQ(read->hostConnectionData, request.hostConnectionData);

  Bytes padded = frame;
  padded.push_back(0);
  Bytes wrongType = frame;
  wrongType[0] = static_cast<std::uint8_t>(RelayMessage::Data);
  // Each frame fails a different check: no type byte, 10 bytes where at least 17 are needed, a
  // last field one byte short of its length, one byte left over at 68, and a type other than Bind.
  for (const Bytes& broken : {Bytes{}, Bytes(frame.begin(), frame.begin() + 10),
                              Bytes(frame.begin(), frame.end() - 1), padded, wrongType}) {
    EXPECT_FALSE(RelayProtocol::ReadBind(broken)) << broken.size();
  }
}

TEST(RelayProtocolTest, FramesNamingAClientCarryItsIdLittleEndian) {
  Bytes payload{1, 2, 3};
  Bytes frame = RelayProtocol::Naming(RelayMessage::Data, 0x01020304, payload);
  // The type comes first, then the id with its lowest byte first, then the payload with no length
  // before it.
  EXPECT_EQ(frame, (Bytes{0x10, 4, 3, 2, 1, 1, 2, 3}));
  auto read = RelayProtocol::ReadNaming(frame);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->clientId, 0x01020304u);
  EXPECT_EQ(Bytes(read->payload.begin(), read->payload.end()), payload);

  struct Case {
    Bytes frame;
    bool valid;
  };
  // Data with an empty payload and a bare kick are valid. A kick with a sixth byte, a notice with
  // a three-byte id, a Bind type and an empty frame are not.
  for (const auto& c : {Case{{0x10, 1, 0, 0, 0}, true}, Case{{0x11, 1, 0, 0, 0}, true},
                        Case{{0x11, 1, 0, 0, 0, 9}, false}, Case{{0x20, 1, 0, 0}, false},
                        Case{{0x01, 1, 0, 0, 0}, false}, Case{{}, false}}) {
    EXPECT_EQ(RelayProtocol::ReadNaming(c.frame).has_value(), c.valid) << c.frame.size();
  }
  EXPECT_EQ(RelayProtocol::ReadBindAccepted(RelayProtocol::BindAccepted(7)), 7u);
  EXPECT_FALSE(RelayProtocol::ReadClientData(Bytes{0x11}));
}

}  // namespace
}  // namespace services::lobby
