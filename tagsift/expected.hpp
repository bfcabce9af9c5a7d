#pragma once
// Fallible results carry an error text. std::expected where the standard library has it;
// a minimal stand-in otherwise, so the library also builds with clang 14 (the fuzzing
// compiler), whose libstdc++ <expected> is switched off.
#include <string>
#include <utility>
#include <version>

#if defined(__cpp_lib_expected)
#include <expected>
#else
#include <cstdlib>
#include <variant>
#endif

namespace tagsift {

#if defined(__cpp_lib_expected)

template <class T>
using Expected = std::expected<T, std::string>;

inline std::unexpected<std::string> Unexpected(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

#else

struct UnexpectedText {
  std::string message;
};

inline UnexpectedText Unexpected(std::string message) { return {std::move(message)}; }

template <class T>
class Expected {
 public:
  Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Expected(UnexpectedText e) : v_(std::in_place_index<1>, std::move(e.message)) {}

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& value() & { return check(), std::get<0>(v_); }
  const T& value() const& { return check(), std::get<0>(v_); }
  T&& value() && { return check(), std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<1>(v_); }

 private:
  void check() const {
    if (!has_value()) std::abort();
  }
  std::variant<T, std::string> v_;
};

#endif

}  // namespace tagsift
