#pragma once
// The error a service raises for a misuse that cannot produce a value (a
// store that was never configured, a sound that was never registered).

#include <stdexcept>

namespace vantrel {

class InvalidOperationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace vantrel
