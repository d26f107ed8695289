#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vyp {

// The conversion core's one failure kind: what() is a complete Czech sentence
// that the windows show unchanged. An underlying failure may be nested.
class ConversionError : public std::invalid_argument {
  public:
    explicit ConversionError(const std::string& message) : std::invalid_argument(message) {}
};

// The PDF file cannot be opened at all: missing, empty, not a PDF, damaged or locked by a
// password. Another reader of the same file would fail the same way.
class PdfUnreadable : public ConversionError {
  public:
    using ConversionError::ConversionError;
};

// The PDF is locked by a password: none was given, or the one given does not open it.
// The message never contains the password.
class PdfLocked : public PdfUnreadable {
  public:
    PdfLocked(const std::string& message, bool password_given)
        : PdfUnreadable(message), password_given_(password_given) {}
    bool password_given() const { return password_given_; }

  private:
    bool password_given_;
};

// A violated internal invariant (for example a GPC record of the wrong length).
class InternalError : public std::logic_error {
  public:
    explicit InternalError(const std::string& message) : std::logic_error(message) {}
};

// What the user reads when an amount or a sum leaves the range of exact amounts.
inline constexpr std::string_view AMOUNT_TOO_LARGE =
    "Částka je příliš velká, program s ní neumí počítat.";

// The message a user sees for a failure caught while converting or checking a
// statement: our own Czech sentences and file errors as they are, an amount out of range
// as AMOUNT_TOO_LARGE, anything unexpected after "Neočekávaná chyba: ".
std::string failure_message(const std::exception_ptr& failure);

}  // namespace vyp
