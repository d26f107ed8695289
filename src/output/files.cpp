#include "output/files.h"

#include "core/errors.h"
#include "core/pipeline.h"
#include "output/gpc.h"

namespace vyp {

std::string output_name(const Statement&, std::string_view) {
    throw ConversionError("Zápis výstupních souborů zatím není k dispozici.");
}

std::filesystem::path write_statement(const Statement& statement, const std::filesystem::path&,
                                      std::string_view output_format) {
    validate_statement(statement);
    statement_to_gpc(statement, output_format);
    return {};
}

ConversionResult convert_file(const std::filesystem::path& pdf,
                              const std::filesystem::path& target_dir,
                              std::string_view output_format, std::string_view ocr_mode) {
    const Statement statement = parse_statement(pdf, ocr_mode);
    return {write_statement(statement, target_dir, output_format), statement.transactions.size(),
            statement.used_ocr};
}

}  // namespace vyp
