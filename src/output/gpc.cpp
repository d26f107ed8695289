#include "output/gpc.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/text.h"
#include "output/gemini.h"
#include "output/gpc_detail.h"

namespace vyp {

namespace {

constexpr std::size_t RECORD_LENGTH = 128;

std::string zero_padded(const std::string& digits, std::size_t length) {
    if (digits.size() >= length) {
        return digits.substr(digits.size() - length);
    }
    return std::string(length - digits.size(), '0') + digits;
}

std::string two_digits(unsigned value) {
    return zero_padded(std::to_string(value % 100), 2);
}

// Case mapping for a search of an ASCII word: only characters whose lower case or
// case folding yields ASCII letters can take part in a match, so the mapping covers
// ASCII and those few; every other character stays as it is (it can never match).
std::string fold_for_ascii_search(std::string_view text, bool full_case_folding) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = decode_utf8(text, pos);
        if (c >= U'A' && c <= U'Z') {
            out.push_back(static_cast<char>(c - U'A' + U'a'));
            continue;
        }
        switch (c) {
            case U'\u212A':  // KELVIN SIGN
                out.push_back('k');
                continue;
            case U'\u0130':  // CAPITAL I WITH DOT ABOVE: "i" and a combining dot
                out.append("i\u0307");
                continue;
            default:
                break;
        }
        if (full_case_folding) {
            switch (c) {
                case U'\u00DF':  // SHARP S
                case U'\u1E9E':  // CAPITAL SHARP S
                    out.append("ss");
                    continue;
                case U'\u017F':  // LONG S
                    out.push_back('s');
                    continue;
                case U'\uFB05':  // LIGATURE LONG S T
                case U'\uFB06':  // LIGATURE ST
                    out.append("st");
                    continue;
                case U'\uFB00':
                    out.append("ff");
                    continue;
                case U'\uFB01':
                    out.append("fi");
                    continue;
                case U'\uFB02':
                    out.append("fl");
                    continue;
                case U'\uFB03':
                    out.append("ffi");
                    continue;
                case U'\uFB04':
                    out.append("ffl");
                    continue;
                case U'\u0149':  // N PRECEDED BY APOSTROPHE
                    out.append("\u02BCn");
                    continue;
                case U'\u1E9A':  // A WITH RIGHT HALF RING
                    out.append("a\u02BE");
                    continue;
                default:
                    break;
            }
        }
        append_utf8(out, c);
    }
    return out;
}

bool lower_contains(std::string_view text, std::string_view word) {
    return fold_for_ascii_search(text, false).find(word) != std::string::npos;
}

bool casefold_contains(std::string_view text, std::string_view word) {
    return fold_for_ascii_search(text, true).find(word) != std::string::npos;
}

}  // namespace

std::string _digits(std::string_view value, std::size_t length) {
    std::string digits;
    for (char c : value) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    return zero_padded(digits, length);
}

std::string _amount(const Decimal& value, std::size_t length) {
    const auto too_large = [&] {
        return ConversionError("Částka " + value.to_string() + " je pro GPC příliš vysoká.");
    };
    std::string digits;
    try {
        digits = int128_to_string(value.abs().hundredths_truncated());
    } catch (const DecimalOverflow&) {
        std::throw_with_nested(too_large());
    }
    if (digits.size() > length) {
        throw too_large();
    }
    return zero_padded(digits, length);
}

std::string _safe_text(std::string_view value, std::size_t length) {
    std::u32string text = to_u32(collapse_white_space(value));
    if (text.size() > length) {
        text.resize(length);
    }
    text.append(length - text.size(), U' ');
    return to_utf8(text);
}

std::string _gpc_account(std::string_view value) {
    const std::size_t dash = value.find('-');
    if (dash == std::string_view::npos) {
        return _digits({}, 6) + _digits(value, 10);
    }
    return _digits(value.substr(0, dash), 6) + _digits(value.substr(dash + 1), 10);
}

std::string _kb_internal_account(std::string_view value) {
    // Output position i takes the standard field's character at ORDER[i] (1-based).
    static constexpr int ORDER[16] = {16, 14, 15, 12, 7, 8, 9, 10, 11, 13, 1, 2, 3, 4, 5, 6};
    const std::string standard = _gpc_account(value);
    std::string out;
    for (int position : ORDER) {
        out.push_back(standard[position - 1]);
    }
    return out;
}

std::string _line(std::initializer_list<std::string_view> parts) {
    std::string record;
    for (std::string_view part : parts) {
        record.append(part);
    }
    const std::size_t length = code_point_count(record);
    if (length != RECORD_LENGTH) {
        throw InternalError("Interní chyba: GPC řádek má " + std::to_string(length) +
                            " namísto 128 znaků");
    }
    return record;
}

std::string _ddmmyy(const Date& date) {
    const int year = static_cast<int>(date.year());
    return two_digits(static_cast<unsigned>(date.day())) +
           two_digits(static_cast<unsigned>(date.month())) +
           two_digits(static_cast<unsigned>(((year % 100) + 100) % 100));
}

std::string _standard_data_code(const Transaction& transaction) {
    return lower_contains(transaction.label, "vklad") || lower_contains(transaction.label, "inkas")
               ? "1102"
               : "1101";
}

std::string _kb_data_code(const Transaction& transaction) {
    const bool other_bank = !transaction.bank_code.empty() && transaction.bank_code != "0100";
    const bool direct_debit = casefold_contains(transaction.label, "inkas");
    return std::string("1") + (other_bank ? "7" : "0") + (direct_debit ? "02" : "01");
}

std::string statement_to_gpc(const Statement&, std::string_view) {
    throw ConversionError("Zápis výstupních souborů zatím není k dispozici.");
}

}  // namespace vyp
