// A replicated list of values (numbers, texts, value records). Changes travel as the operations
// that made them, batched per frame; late joiners get the whole list.
//
//   NetworkList<PlayerData> PlayersN{this};
#pragma once

#include <algorithm>
#include <vector>

#include "platform/base/event.h"
#include "platform/net/net_codec.h"
#include "platform/net/network_variable_base.h"

namespace platform {

// One list operation, used both as the record that is sent and as the argument of OnListChanged.
// For removals Value holds the entry taken out.
template <class T>
struct NetworkListEvent {
  // These numbers travel as a byte, so both ends must agree on them. Full has to stay the highest,
  // since ReadOperation rejects anything above it.
  enum class EventType : std::uint8_t { Add = 0, Insert = 1, Remove = 2, RemoveAt = 3, Value = 4, Clear = 5, Full = 6 };
  EventType Type = EventType::Add;
  int Index = 0;
  T Value{};
  // Filled in only for Value operations, when ApplyTo replaces the entry.
  T PreviousValue{};
};

template <class T>
class NetworkList : public NetworkVariableBase {
 public:
  using Event_ = NetworkListEvent<T>;
  using Type = typename Event_::EventType;
  // Past this many operations in one frame the whole list is sent instead.
  static constexpr std::size_t kMaxOperationsPerFrame = 64;

  explicit NetworkList(NetworkBehaviour* owner,
                       NetworkVariableReadPermission read = NetworkVariableReadPermission::Everyone,
                       NetworkVariableWritePermission write = NetworkVariableWritePermission::Server)
      : NetworkVariableBase(owner, read, write) {}

  int Count() const { return static_cast<int>(items_.size()); }
  // The index is not checked; it must lie between 0 and Count() - 1.
  const T& operator[](int index) const { return items_[static_cast<std::size_t>(index)]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  bool Contains(const T& value) const { return IndexOf(value) >= 0; }
  int IndexOf(const T& value) const {
    auto it = std::find(items_.begin(), items_.end(), value);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }

  void Add(T value) { Apply(Event_{Type::Add, Count(), std::move(value), {}}, true); }
  void Insert(int index, T value) {
    if (index >= 0 && index <= Count()) Apply(Event_{Type::Insert, index, std::move(value), {}}, true);
  }
  void RemoveAt(int index) {
    if (index >= 0 && index < Count()) Apply(Event_{Type::RemoveAt, index, {}, {}}, true);
  }
  bool Remove(const T& value) {
    const int index = IndexOf(value);
    if (index < 0) return false;
    // The operation carries the index of the first match, not the value: removing 5 from [5, 7, 5]
    // sends index 0 and leaves [7, 5].
    Apply(Event_{Type::Remove, index, {}, {}}, true);
    return true;
  }
  void Set(int index, T value) {
    if (index >= 0 && index < Count()) Apply(Event_{Type::Value, index, std::move(value), {}}, true);
  }
  void Clear() { Apply(Event_{Type::Clear, 0, {}, {}}, true); }

  Event<const Event_&> OnListChanged;

  void WriteFull(ByteWriter& w) const override { NetCodec<std::vector<T>>::Encode(w, items_); }
  bool ReadFull(ByteReader& r) override {
    std::vector<T> items;
    // Decoding into a temporary keeps the current list if the input is bad. Success replaces the
    // list without invoking OnListChanged.
    if (!NetCodec<std::vector<T>>::Decode(r, items) || !r.AtEnd()) return false;
    items_ = std::move(items);
    return true;
  }

  void WriteWholeAsDelta(ByteWriter& w) const override {
    w.WriteU16(1);
    w.WriteU8(static_cast<std::uint8_t>(Type::Full));
    WriteFull(w);
  }
  void WriteDelta(ByteWriter& w) const override {
    if (sendWhole_) {
      WriteWholeAsDelta(w);
      return;
    }
    w.WriteU16(static_cast<std::uint16_t>(pending_.size()));
    for (const Event_& op : pending_) {
      w.WriteU8(static_cast<std::uint8_t>(op.Type));
      // Add and Clear need no index. A removed value is not sent either, because the receiver
      // finds it in its own list.
      if (op.Type != Type::Add && op.Type != Type::Clear) w.WriteU16(static_cast<std::uint16_t>(op.Index));
      if (op.Type == Type::Add || op.Type == Type::Insert || op.Type == Type::Value) NetCodec<T>::Encode(w, op.Value);
    }
  }

  bool ReadDelta(ByteReader& r) override {
    std::uint16_t count = 0;
    if (!r.ReadU16(count) || count > kMaxOperationsPerFrame + 1) return false;
    std::vector<Event_> ops;
    std::vector<T> trial = items_;  // checked on a copy, so a bad operation changes nothing
    for (std::uint16_t i = 0; i < count; ++i) {
      Event_ op;
      // Each operation is checked against the list as the earlier ones left it: on an empty list,
      // Add followed by RemoveAt 0 passes, while the reverse order fails the whole delta.
      if (!ReadOperation(r, trial.size(), op) || !ApplyTo(trial, op)) return false;
      ops.push_back(std::move(op));
    }
    if (!r.AtEnd()) return false;
    // Only now does the real list change, with one OnListChanged call per operation.
    for (const Event_& op : ops) Apply(op, false);
    return true;
  }

 protected:
  void ClearChanges() override {
    pending_.clear();
    sendWhole_ = false;
  }

 private:
  bool ReadOperation(ByteReader& r, std::size_t size, Event_& op) const {
    std::uint8_t type = 0;
    if (!r.ReadU8(type) || type > static_cast<std::uint8_t>(Type::Full)) return false;
    op.Type = static_cast<Type>(type);
    if (op.Type == Type::Full) {
      std::vector<T> whole;
      if (!NetCodec<std::vector<T>>::Decode(r, whole)) return false;
      op.Index = 0;
      fullState_ = std::move(whole);
      return true;
    }
    // An Add carries no index, so the current size, which is the place it will take, stands in.
    std::uint16_t index = static_cast<std::uint16_t>(size);
    if (op.Type != Type::Add && op.Type != Type::Clear && !r.ReadU16(index)) return false;
    op.Index = index;
    if (op.Type == Type::Add || op.Type == Type::Insert || op.Type == Type::Value) {
      return NetCodec<T>::Decode(r, op.Value);
    }
    return true;
  }

  // Applies one operation to `list`; false when its index does not fit.
  bool ApplyTo(std::vector<T>& list, Event_& op) const {
    // A negative index turns into a huge unsigned number and fails the range checks below.
    const auto at = static_cast<std::size_t>(op.Index);
    switch (op.Type) {
      case Type::Add:
        list.push_back(op.Value);
        op.Index = static_cast<int>(list.size()) - 1;
        return true;
      case Type::Insert:
        // Inserting at the end is allowed, so a list of 3 accepts 0 to 3 here, while removing and
        // replacing accept 0 to 2.
        if (at > list.size()) return false;
        list.insert(list.begin() + op.Index, op.Value);
        return true;
      case Type::Remove:
      case Type::RemoveAt:
        if (at >= list.size()) return false;
        // Kept before erasing, so that handlers can see which entry went.
        op.Value = list[at];
        list.erase(list.begin() + op.Index);
        return true;
      case Type::Value:
        if (at >= list.size()) return false;
        op.PreviousValue = std::exchange(list[at], op.Value);
        return true;
      case Type::Clear:
        list.clear();
        return true;
      case Type::Full:
        list = fullState_;
        return true;
    }
    return false;
  }

  void Apply(Event_ op, bool local) {
    if (!ApplyTo(items_, op)) return;
    if (local) {
      Changed();
      // Received operations come with local false and are not recorded, so they are not echoed.
      // Recording before OnListChanged matters too: if a handler changes the list again, its
      // operation is queued after this one, in the order the receiver must replay them.
      if (LocalPeerWrites()) Record(op);
    }
    OnListChanged.Invoke(op);
  }

  void Record(const Event_& op) {
    if (sendWhole_) return;
    // The first 64 operations are kept; the 65th discards them and switches to sending the whole
    // list. Later ones need no record, because WriteDelta then takes the items as they are when it
    // runs.
    if (pending_.size() >= kMaxOperationsPerFrame) {
      sendWhole_ = true;
      pending_.clear();
      return;
    }
    pending_.push_back(op);
  }

  std::vector<T> items_;
  std::vector<Event_> pending_;
  bool sendWhole_ = false;
  // Mutable because ReadOperation is const yet stores the decoded list here for ApplyTo to copy.
  mutable std::vector<T> fullState_;  // the list a Full operation carries, while it is applied
};

}  // namespace platform

