/*
 * Checks two paths by comparing results instead of only waiting for a crash. A relay frame is read
 * by the reader its first byte selects, and what was read is written again and compared with the
 * input. A name payload is converted to UTF-8, stored in a fixed text and read back, with the text
 * rules tested after each stage. The seed functions build their inputs with the same writers and
 * layouts, so they should pass unmutated.
 */
#include "platform/net/fuzz/net_fuzz_targets.h"

#include <optional>
#include <string>

#include "platform/base/text.h"
#include "platform/net/fixed_text.h"
#include "platform/net/relay_frames.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Count must stay last: it is the divisor that maps any first byte to a reader, so 7 becomes 7 % 5
// = 2, FromClient. Reordering the others changes what the stored corpus files mean.
enum class Reader : std::uint8_t { Bind, FromHost, FromClient, ForHost, ForClient, Count };

// The frame as its sender writes it. Data names the client on a host's side only.
Bytes Written(const RelayFrame& frame, bool hostSide) {
  switch (frame.type) {
    case RelayFrameType::Data:
      return hostSide ? RelayFrames::HostData(frame.clientId, frame.payload) : RelayFrames::ClientData(frame.payload);
    case RelayFrameType::Kick: return RelayFrames::Kick(frame.clientId);
    case RelayFrameType::BindAccepted: return RelayFrames::BindAccepted(frame.clientId);
    case RelayFrameType::BindRefused:
      return RelayFrames::BindRefused({reinterpret_cast<const char*>(frame.payload.data()), frame.payload.size()});
    // The remaining types carry nothing but a client id and share one writer.
    default: return RelayFrames::Notice(frame.type, frame.clientId);
  }
}

// Refusing a frame is a valid outcome and passes. What fails is a reader that accepts bytes it
// does not account for, such as extra ones at the end, since they would be missing from the
// rewritten frame.
bool WritesBack(const std::optional<RelayFrame>& frame, bool hostSide, std::span<const std::uint8_t> bytes) {
  if (!frame) return true;
  const Bytes written = Written(*frame, hostSide);
  return Bytes(bytes.begin(), bytes.end()) == written;
}

Bytes Selected(Reader reader, const Bytes& frame) {
  Bytes input{static_cast<std::uint8_t>(reader)};
  input.insert(input.end(), frame.begin(), frame.end());
  return input;
}

// Low byte first, one pair for each 16-bit unit, so a character outside the basic plane yields
// four bytes.
Bytes Utf16Le(std::u16string_view text) {
  Bytes bytes;
  for (char16_t c : text) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>(c >> 8)});
  return bytes;
}

}  // namespace

bool FuzzRelayFrames(std::span<const std::uint8_t> input) {
  if (input.empty()) return true;
  const std::span<const std::uint8_t> frame = input.subspan(1);
  switch (static_cast<Reader>(input[0] % static_cast<std::uint8_t>(Reader::Count))) {
    case Reader::Bind: {
      const std::optional<RelayBind> bind = RelayFrames::ReadBind(frame);
      // A bind has its own type and writer, so it is compared here and not through WritesBack.
      return !bind || RelayFrames::Bind(*bind) == Bytes(frame.begin(), frame.end());
    }
    case Reader::FromHost: return WritesBack(RelayFrames::ReadFromHost(frame), true, frame);
    case Reader::FromClient: return WritesBack(RelayFrames::ReadFromClient(frame), false, frame);
    case Reader::ForHost: return WritesBack(RelayFrames::ReadForHost(frame), true, frame);
    default: return WritesBack(RelayFrames::ReadForClient(frame), false, frame);
  }
}

std::vector<Bytes> RelayFrameSeeds() {
  const Bytes payload{0x08, 0x00, 0x00, 'h', 'i'};
  // The host's bind leaves the last field empty and the client's fills it with 40 bytes, so both
  // shapes are seeded.
  const RelayBind host{Bytes(RelayFrames::kAllocationIdBytes, 0xA1), Bytes(32, 0x5C), {}};
  const RelayBind client{Bytes(RelayFrames::kAllocationIdBytes, 0xB2), Bytes(32, 0x6D), Bytes(40, 0x7E)};
  return {
      Selected(Reader::Bind, RelayFrames::Bind(host)),
      Selected(Reader::Bind, RelayFrames::Bind(client)),
      Selected(Reader::FromHost, RelayFrames::HostData(3, payload)),
      Selected(Reader::FromHost, RelayFrames::Kick(3)),
      Selected(Reader::FromClient, RelayFrames::ClientData(payload)),
      Selected(Reader::ForHost, RelayFrames::HostData(3, payload)),
      Selected(Reader::ForHost, RelayFrames::Notice(RelayFrameType::ClientConnected, 4)),
      Selected(Reader::ForHost, RelayFrames::Notice(RelayFrameType::ClientDisconnected, 4)),
      Selected(Reader::ForHost, RelayFrames::Notice(RelayFrameType::ClientKicked, 4)),
      Selected(Reader::ForHost, RelayFrames::BindAccepted(0)),
      Selected(Reader::ForClient, RelayFrames::BindAccepted(5)),
      Selected(Reader::ForClient, RelayFrames::BindRefused("no such allocation")),
      Selected(Reader::ForClient, RelayFrames::ClientData(payload)),
  };
}

bool FuzzApprovalPayload(std::span<const std::uint8_t> input) {
  const std::string name = text::Utf16LeToUtf8(input);
  // ReplaceInvalid leaves valid UTF-8 unchanged, so any difference means the conversion let a bad
  // sequence through, for example from an unpaired surrogate.
  if (text::ReplaceInvalid(name) != name) return false;
  const std::string kept = FixedText128(name).ToString();
  // ToString replaces broken bytes, so a cut inside a character would show up as a mismatch with
  // CutUtf8. With 80 two-byte letters and room for 125 bytes, 62 whole letters remain, 124 bytes.
  return kept == text::CutUtf8(name, FixedText128::kCapacity) && text::ReplaceInvalid(kept) == kept;
}

std::vector<Bytes> ApprovalPayloadSeeds() {
  return {
      Utf16Le(u"Alice"),
      Utf16Le(u"Игрок"),
      Utf16Le(u"\U0001F47E pilot"),       // a character outside the basic plane: a surrogate pair
      Utf16Le(std::u16string(80, u'Ж')),  // 160 bytes of UTF-8, cut to 125
      {'A', 0, 0x00, 0xD8, 'B'},          // an unpaired surrogate and a stray last byte
      {},
  };
}

}  // namespace platform
