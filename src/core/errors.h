#pragma once

#include <exception>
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

// The message a user sees for a failure caught while converting or checking a
// statement: our own Czech sentences and file errors as they are, anything unexpected
// after "Neočekávaná chyba: ".
std::string failure_message(const std::exception_ptr& failure);

}  // namespace vyp
