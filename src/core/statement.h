#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"

namespace vyp {

using Date = std::chrono::year_month_day;

// Builds a calendar date; a day, month and year that form no real date, or a year
// outside 1 to 9999, throw std::invalid_argument (deliberately not a ConversionError).
Date make_date(int year, int month, int day);
// "YYYY-MM-DD".
std::string iso_date(const Date& date);

// One movement line of a statement.
struct Transaction {
    Date date{};
    std::string label{};
    std::string identifier{};
    Decimal amount{};   // negative = debit
    Decimal balance{};  // running balance as printed, 0 where none is printed
    std::string counter_account{};
    std::string bank_code{};
    std::string variable_symbol{};
    std::string constant_symbol{};
    std::string specific_symbol{};
    std::string counterparty{};
    std::string message{};
    std::optional<Date> value_date{};
};

// One parsed statement; owns its transactions.
struct Statement {
    std::filesystem::path source{};
    int year = 0;
    int number = 0;
    Date period_start{};
    Date period_end{};
    std::string account{};
    std::string bank_code{};
    std::string owner{};
    std::string currency{};
    Decimal opening_balance{};
    Decimal closing_balance{};
    Decimal debit_total{};
    Decimal credit_total{};
    std::vector<Transaction> transactions{};
    bool used_ocr = false;
    std::string iban_prefix{};
};

// OCR modes, also display texts.
inline constexpr std::string_view OCR_AUTO = "Automaticky";
inline constexpr std::string_view OCR_ALWAYS = "Vždy použít OCR";
inline constexpr std::string_view OCR_NEVER = "Bez OCR";
inline constexpr std::array<std::string_view, 3> OCR_MODES = {OCR_AUTO, OCR_ALWAYS, OCR_NEVER};

// Paths from UTF-8 text and back, so Czech file names work on every platform.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace vyp
