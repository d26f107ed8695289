#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

namespace vyp {

// The output formats, one row each in output_format_table().
enum class OutputFormat { CSOB, CSAS, RB, FIO, KB, UCB };

inline constexpr OutputFormat FORMAT_CSOB = OutputFormat::CSOB;
inline constexpr OutputFormat FORMAT_CSAS = OutputFormat::CSAS;
inline constexpr OutputFormat FORMAT_RB = OutputFormat::RB;
inline constexpr OutputFormat FORMAT_FIO = OutputFormat::FIO;
inline constexpr OutputFormat FORMAT_KB = OutputFormat::KB;
inline constexpr OutputFormat FORMAT_UCB = OutputFormat::UCB;
// In the order of the window's drop-down.
inline constexpr std::array<OutputFormat, 6> OUTPUT_FORMATS = {
    FORMAT_CSOB, FORMAT_CSAS, FORMAT_RB, FORMAT_FIO, FORMAT_KB, FORMAT_UCB};

// The five variants of the GPC writer, and the Gemini writer.
enum class GpcVariant { CSOB, CSAS, RB, FIO, KB };
struct GeminiWriter {};
using OutputWriter = std::variant<GpcVariant, GeminiWriter>;

// How the output file is named.
enum class FileNaming {
    AccountDated,       // {account}_{period end YYYYMMDD}_{number, 3 digits}{suffix}
    YearNumberAccount,  // {YY}{number, 3 digits}_{last 10 of account}_{currency}{suffix}
};

struct OutputFormatRow {
    OutputFormat format;
    std::string_view name;      // shown in the window; the CLI takes it too
    std::string_view cli_name;  // the CLI's short name
    FileNaming naming;
    std::string_view file_suffix;
    OutputWriter writer;
};

// Every format in OUTPUT_FORMATS order.
std::span<const OutputFormatRow> output_format_table();
const OutputFormatRow& output_format_row(OutputFormat format);
// The displayed name, e.g. "ČSOB GPC".
std::string_view format_name(OutputFormat format);
// The format with this displayed name.
std::optional<OutputFormat> output_format_named(std::string_view name);
// As output_format_named; an unknown name throws ConversionError
// "Neznámý výstupní formát: {name}".
OutputFormat parse_output_format(std::string_view name);

}  // namespace vyp
