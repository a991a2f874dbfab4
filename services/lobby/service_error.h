// What a failed service operation answers: an HTTP status and a plain message, carried as a value.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace services::lobby {

struct ServiceError {
  int status = 500;
  std::string message;

  static ServiceError BadRequest(std::string m) { return {400, std::move(m)}; }
  static ServiceError Unauthorized(std::string m) { return {401, std::move(m)}; }
  static ServiceError Forbidden(std::string m) { return {403, std::move(m)}; }
  static ServiceError NotFound(std::string m) { return {404, std::move(m)}; }
  static ServiceError MethodNotAllowed(std::string m) { return {405, std::move(m)}; }
  static ServiceError Conflict(std::string m) { return {409, std::move(m)}; }
  static ServiceError TooMany(std::string m) { return {429, std::move(m)}; }
  static ServiceError Unavailable(std::string m) { return {503, std::move(m)}; }
};

// The value of an operation that answers nothing but success.
struct Done {};

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(ServiceError error) : value_(std::move(error)) {}

  bool Ok() const { return std::holds_alternative<T>(value_); }
  const T& Value() const { return std::get<T>(value_); }
  T& Value() { return std::get<T>(value_); }
  const ServiceError& Error() const { return std::get<ServiceError>(value_); }

 private:
  std::variant<T, ServiceError> value_;
};

}  // namespace services::lobby
