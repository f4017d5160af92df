#pragma once
// Raised by library operations that a caller used in a way they do not
// support (registering a listener twice, removing one that is not there).

#include <stdexcept>

namespace vantrel {

class NotSupportedError : public std::logic_error {
 public:
  NotSupportedError() : std::logic_error("") {}
};

}  // namespace vantrel
