/*
 * Builds and inspects the error values: wrapping one error in a message while keeping it as the
 * cause, searching a cause chain for an errno value, turning an errno into a readable message, and
 * folding collected failures into one status.
 */
#include "common/error.h"

#include <cctype>
#include <cstring>

namespace brindle::fileserver {

// The wrapper takes the cause's code, so code() still reports the errno after wrapping.
Error Error::wrap(std::string_view before, const Error& cause, std::string_view after) {
  std::string message;
  message.reserve(before.size() + cause.message().size() + after.size());
  message.append(before).append(cause.message()).append(after);
  Error e(std::move(message), cause.code());
  // A copy of the cause is held through a shared pointer, so copying the wrapper stays cheap and
  // the chain cannot change.
  e.cause_ = std::make_shared<const Error>(cause);
  return e;
}

bool Error::is(int code) const {
  // Walks this error, then each cause in turn, until the chain ends.
  for (const Error* e = this; e != nullptr; e = e->cause()) {
    if (e->code_ == code) return true;
  }
  return false;
}

Error systemError(std::string_view what, int err) {
  std::string reason = std::strerror(err);
  // Lowers the first letter, so "No such file or directory" reads "no such file or directory"
  // after "open x: ".
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  std::string message(what);
  if (!message.empty()) message += ": ";
  message += reason;
  return Error(std::move(message), err);
}

Status ErrorList::result() const {
  if (errors_.empty()) return ok();
  if (errors_.size() == 1) return fail(errors_.front());
  std::string message;
  for (const Error& e : errors_) {
    if (!message.empty()) message += '\n';
    message += e.message();
  }
  // Two or more errors are joined one per line; the joined error has code 0, so is() on it finds
  // no errno.
  return fail(Error(std::move(message)));
}

}  // namespace brindle::fileserver
