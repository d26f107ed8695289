/*
 * Maps each output format to its table row and back. The enum value doubles as the row's index, so
 * a lookup by format is a plain array access, while a lookup by displayed name scans the rows. A
 * compile-time check ties the table to the enum order, and parsing turns a failed scan into a
 * ConversionError.
 */
#include "output/formats.h"

#include <string>

#include "core/errors.h"

namespace vyp {

namespace {

// A new format is one row here (and a writer, when none of the existing ones fits).
constexpr OutputFormatRow FORMATS[] = {
    {FORMAT_CSOB, "ČSOB GPC", "csob", FileNaming::AccountDated, "_CSOB.GPC", GpcVariant::CSOB},
    {FORMAT_CSAS, "Česká spořitelna GPC", "csas", FileNaming::AccountDated, "_CSAS.GPC",
     GpcVariant::CSAS},
    {FORMAT_RB, "Raiffeisenbank GPC", "rb", FileNaming::YearNumberAccount, ".GPC", GpcVariant::RB},
    {FORMAT_FIO, "Fio banka GPC", "fio", FileNaming::AccountDated, "_FIO.GPC", GpcVariant::FIO},
    {FORMAT_KB, "Komerční banka GPC", "kb", FileNaming::AccountDated, "_KB.GPC", GpcVariant::KB},
    {FORMAT_UCB, "UniCredit Bank Gemini", "ucb", FileNaming::AccountDated, "_UCB.ACE",
     GeminiWriter{}},
};

constexpr bool table_follows_enum() {
    if (std::size(FORMATS) != OUTPUT_FORMATS.size()) {
        return false;
    }
    for (std::size_t i = 0; i < OUTPUT_FORMATS.size(); ++i) {
        // The first comparison keeps the rows in OUTPUT_FORMATS order; the second makes the enum
        // value usable as an index.
        if (FORMATS[i].format != OUTPUT_FORMATS[i] ||
            static_cast<std::size_t>(FORMATS[i].format) != i) {
            return false;
        }
    }
    return true;
}
static_assert(table_follows_enum(), "one row per output format, in enum order");

}  // namespace

std::span<const OutputFormatRow> output_format_table() {
    return FORMATS;
}

// There is no range check, so the format must be a declared enumerator.
const OutputFormatRow& output_format_row(OutputFormat format) {
    return FORMATS[static_cast<std::size_t>(format)];
}

std::string_view format_name(OutputFormat format) {
    return output_format_row(format).name;
}

// The match is exact and ignores the short CLI name: "csob" gives nothing.
std::optional<OutputFormat> output_format_named(std::string_view name) {
    for (const OutputFormatRow& row : FORMATS) {
        if (row.name == name) {
            return row.format;
        }
    }
    return std::nullopt;
}

OutputFormat parse_output_format(std::string_view name) {
    if (const auto format = output_format_named(name)) {
        return *format;
    }
    throw ConversionError("Neznámý výstupní formát: " + std::string(name));
}

}  // namespace vyp
