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
  // Implicit both ways, so a call returns its value or its error as they are.
  ServiceResult(T value) : outcome_(std::move(value)) {}
  ServiceResult(ServiceError error) : outcome_(std::move(error)) {}

  bool Ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return Ok(); }
  // Only when Ok().
  const T& Value() const { return std::get<0>(outcome_); }
  // Only when not Ok().
  const ServiceError& Error() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, ServiceError> outcome_;
};

}  // namespace platform
