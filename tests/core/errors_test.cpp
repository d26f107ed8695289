/*
 * Checks how a caught failure of any type becomes one sentence for the user. failure_message takes
 * an exception pointer and chooses by the type inside: known errors keep their own text, an amount
 * overflow gets a fixed sentence, and the rest falls back to a general one.
 */
#include "core/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/decimal.h"

namespace vyp {
namespace {

template <typename Error>
std::string message_of(const Error& error) {
    // The pointer holds a copy of the static type Error, so the object must be passed as its real
    // type and not through a base reference. It need not be an exception class, which lets the
    // table pass the number 42.
    return failure_message(std::make_exception_ptr(error));
}

TEST(FailureMessage, EveryKindOfFailureGetsASentence) {
    const std::filesystem::filesystem_error file_error(
        "cannot create directories", "/x", std::make_error_code(std::errc::permission_denied));
    const struct {
        const char* name;
        std::string message;
        std::string expected;
    } cases[] = {
        {"conversion", message_of(ConversionError("V PDF chybí údaj: období")),
         "V PDF chybí údaj: období"},
        {"unreadable PDF", message_of(PdfUnreadable("PDF nelze načíst: soubor je prázdný")),
         "PDF nelze načíst: soubor je prázdný"},
        {"impossible date", message_of(std::invalid_argument("Neplatné datum: 31.11.2024")),
         "Neplatné datum: 31.11.2024"},
        {"file", message_of(file_error), file_error.what()},
        {"amount out of range", message_of(DecimalOverflow("decimal overflow")),
         "Částka je příliš velká, program s ní neumí počítat."},
        {"anything else", message_of(std::runtime_error("boom")), "Neočekávaná chyba: boom"},
        {"not even an exception", message_of(42), "Neočekávaná chyba."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, c.expected);
    }
}

TEST(FailureMessage, AnOverflowingSumIsTold) {
    // The unscaled 10^38 fits by itself, but twice that is beyond the limit of about 1.7 * 10^38.
    const Decimal big = Decimal::from_unscaled(Decimal::pow10(38), 2);
    try {
        (void)(big + big);
        // FAIL returns from the test and does not throw by default, so the catch below does not
        // swallow it.
        FAIL() << "no overflow";
    } catch (...) {
        EXPECT_EQ(failure_message(std::current_exception()), std::string(AMOUNT_TOO_LARGE));
    }
}

}  // namespace
}  // namespace vyp
