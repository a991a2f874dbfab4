// What a read from disk gives: the value, or why there is none.
#pragma once

#include <optional>
#include <string>

namespace platform {

template <class T>
struct ReadResult {
  std::optional<T> value;
  // Empty when `value` is present; otherwise one line that names the file and the reason.
  std::string error;
  // The file does not exist, which callers often treat as "nothing stored yet" rather than a fault.
  bool missing = false;

  explicit operator bool() const { return value.has_value(); }
};

}  // namespace platform
