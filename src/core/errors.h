#pragma once

#include <stdexcept>
#include <string>

namespace vyp {

// The conversion core's one failure kind: what() is a complete Czech sentence
// that the windows show unchanged. An underlying failure may be nested.
class ConversionError : public std::invalid_argument {
  public:
    explicit ConversionError(const std::string& message) : std::invalid_argument(message) {}
};

// A violated internal invariant (for example a GPC record of the wrong length).
class InternalError : public std::logic_error {
  public:
    explicit InternalError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace vyp
