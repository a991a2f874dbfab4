/*
 * Exercises a replicated list of 32-bit integers through encoded changes and through local edits.
 * The first test builds change bytes with Delta, applies them with ReadDelta to a fresh list of 1,
 * 2, 3, and compares both the verdict and the resulting items. The second edits a list directly
 * and checks the events its subscribers receive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/network_list.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Type = NetworkListEvent<std::int32_t>::EventType;

// A change as the wire carries it: operation count, then each operation.
struct Op {
  Type type;
  int index;
  std::int32_t value;
};

// Add and Clear carry no index, and only Add, Insert and Value carry a value, so RemoveAt is a
// type and an index alone. The trailing count appends zero bytes after the last operation.
Bytes Delta(const std::vector<Op>& ops, std::size_t trailing = 0) {
  Bytes bytes;
  ByteWriter w(bytes);
  w.WriteU16(static_cast<std::uint16_t>(ops.size()));
  for (const Op& op : ops) {
    w.WriteU8(static_cast<std::uint8_t>(op.type));
    if (op.type != Type::Add && op.type != Type::Clear) w.WriteU16(static_cast<std::uint16_t>(op.index));
    if (op.type == Type::Add || op.type == Type::Insert || op.type == Type::Value) w.WriteI32(op.value);
  }
  bytes.resize(bytes.size() + trailing);
  return bytes;
}

std::vector<std::int32_t> Items(const NetworkList<std::int32_t>& list) { return {list.begin(), list.end()}; }

TEST(NetworkListTest, ChangesApplyWholeOrNotAtAll) {
  struct Case {
    const char* what;
    Bytes delta;
    bool applies;
    std::vector<std::int32_t> after;
  };
  // The first case runs 1,2,3 to 1,2,3,4, then 9,1,2,3,4, then 9,5,2,3,4. Insert accepts index 3
  // on three items, while Value at 3 is refused.
  const std::vector<Case> cases = {
      {"add, insert, set", Delta({{Type::Add, 0, 4}, {Type::Insert, 0, 9}, {Type::Value, 1, 5}}), true, {9, 5, 2, 3, 4}},
      {"remove at and clear", Delta({{Type::RemoveAt, 1, 0}, {Type::Clear, 0, 0}, {Type::Add, 0, 7}}), true, {7}},
      {"insert at the end", Delta({{Type::Insert, 3, 8}}), true, {1, 2, 3, 8}},
      {"a bad index after a good operation", Delta({{Type::Add, 0, 4}, {Type::RemoveAt, 9, 0}}), false, {1, 2, 3}},
      {"set past the end", Delta({{Type::Value, 3, 1}}), false, {1, 2, 3}},
      {"trailing bytes", Delta({{Type::Add, 0, 4}}, 2), false, {1, 2, 3}},
      {"cut short", Bytes{1, 0, 0, 4}, false, {1, 2, 3}},
      {"unknown operation", Bytes{1, 0, 42}, false, {1, 2, 3}},
      {"too many operations", Bytes{0xFF, 0xFF}, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    NetworkList<std::int32_t> list(nullptr);
    list.Add(1);
    list.Add(2);
    list.Add(3);
    int events = 0;
    // Subscribing after the three adds keeps them out of the count, so a refused change must leave
    // it at zero.
    list.OnListChanged.Subscribe([&](const NetworkListEvent<std::int32_t>&) { ++events; });
    ByteReader r(c.delta);
    EXPECT_EQ(list.ReadDelta(r), c.applies) << c.what;
    EXPECT_EQ(Items(list), c.after) << c.what;
    if (!c.applies) {
      EXPECT_EQ(events, 0) << c.what;
    }
  }
}

TEST(NetworkListTest, ChangeEventsCarryIndexAndValues) {
  NetworkList<std::int32_t> list(nullptr);
  std::vector<std::string> seen;
  list.OnListChanged.Subscribe([&](const NetworkListEvent<std::int32_t>& e) {
    seen.push_back(std::to_string(static_cast<int>(e.Type)) + "@" + std::to_string(e.Index) + "=" +
                   std::to_string(e.Value) + "<" + std::to_string(e.PreviousValue));
  });
  list.Add(5);
  list.Add(6);
  list.Set(0, 7);
  EXPECT_TRUE(list.Remove(6));
  EXPECT_FALSE(list.Remove(42));
  list.Clear();
  // Entries read type@index=value<previous. Removing 6 by value is reported with its index, 1, and
  // the failed removal of 42 adds no entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"0@0=5<0", "0@1=6<0", "4@0=7<5", "2@1=6<0", "5@0=0<0"}));
}

}  // namespace
}  // namespace platform
