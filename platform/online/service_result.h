// What an online call gives: its value, or the error the service (or the way to it) answered.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform {

struct ServiceError {
  // The HTTP status the service answered; 0 when no answer came (unreachable, timed out, garbled).
  int status = 0;
  // The service's own message, or one line saying why there was no answer.
  std::string message;
};

// The value of a call that answers nothing but success.
struct Done {};

template <class T>
class ServiceResult {
 public:
  ServiceResult(T value) : outcome_(std::move(value)) {}  // NOLINT: a value reads as success
  ServiceResult(ServiceError error) : outcome_(std::move(error)) {}  // NOLINT

  bool Ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return Ok(); }
  // Only when Ok().
  const T& Value() const& { return std::get<0>(outcome_); }
  T&& Value() && { return std::get<0>(std::move(outcome_)); }
  // Only when not Ok().
  const ServiceError& Error() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, ServiceError> outcome_;
};

}  // namespace platform
