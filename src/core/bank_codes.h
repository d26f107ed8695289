#pragma once

#include <span>
#include <string_view>

namespace vyp {

// One participant of the Czech payment system: its four-digit bank code and name.
struct CzechBank {
    std::string_view code;
    std::string_view name;
};

// The Czech bank codes the program knows, ordered by code.
std::span<const CzechBank> czech_banks();

// Whether `code` is one of those four-digit codes.
bool known_czech_bank_code(std::string_view code);

}  // namespace vyp
