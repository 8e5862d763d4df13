// Errors are values: a message and an optional cause, carried through
// std::expected. A wrapped error keeps its cause; a joined error prints its
// parts one per line.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::fileserver {

class Error {
 public:
  explicit Error(std::string message, int code = 0) : message_(std::move(message)), code_(code) {}

  // before + cause.message() + after, keeping the cause attached.
  static Error wrap(std::string_view before, const Error& cause, std::string_view after = {});

  const std::string& message() const { return message_; }
  // The errno value behind a system error, or 0.
  int code() const { return code_; }
  const Error* cause() const { return cause_.get(); }
  // True when this error or one of its causes carries the errno value.
  bool is(int code) const;

 private:
  std::string message_;
  int code_ = 0;
  std::shared_ptr<const Error> cause_;
};

// The outcome of an operation: a value or an error. Marked [[nodiscard]] so
// that a dropped error is a compile-time warning; where dropping one is
// deliberate, the caller writes (void) and says why.
template <class T>
class [[nodiscard]] Result : public std::expected<T, Error> {
 public:
  using Base = std::expected<T, Error>;
  using Base::Base;
  Result() = default;
  Result(Base b) : Base(std::move(b)) {}
};
using Status = Result<void>;

inline Status ok() { return {}; }
inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error(std::move(message))); }
inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

// The system's error for errno `err`, as "<what>: <reason>" (lower case).
Error systemError(std::string_view what, int err);

// Collects independent failures; the joined message holds them in order, one
// per line.
class ErrorList {
 public:
  void add(const Status& s) {
    if (!s) errors_.push_back(s.error());
  }
  void add(Error e) { errors_.push_back(std::move(e)); }
  bool isEmpty() const { return errors_.empty(); }
  Status result() const;

 private:
  std::vector<Error> errors_;
};

}  // namespace brindle::fileserver
