/*
 * Runs the text, parse and parse-text subcommands, which print a PDF's text or a statement as JSON
 * on stdout. Each takes exactly one input path and returns 0 on success; failures leave as
 * exceptions, which main turns into a message and an exit status.
 */
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/cli.h"
#include "cli/commands_impl.h"
#include "cli/statement_json.h"
#include "core/errors.h"
#include "core/text.h"
#include "layouts/pipeline.h"

namespace vyp::cli {

namespace {

std::filesystem::path single_path(const ParsedArgs& parsed) {
    if (parsed.positional.size() != 1) {
        throw UsageError("čekám právě jeden soubor");
    }
    return path_from_utf8(parsed.positional[0]);
}

void print_statement(const Statement& statement) {
    std::cout << statement_to_json(statement).dump(2) << "\n";
}

}  // namespace

int run_text(const std::vector<std::string>& args) {
    const ParsedArgs parsed = parse_args(args, {PASSWORD_FILE_OPTION}, {"--ocr"});
    const auto pdf = single_path(parsed);
    const std::string password = pdf_password(parsed);
    const std::string text =
        parsed.has("--ocr") ? extract_pdf_text_ocr(pdf, password) : extract_pdf_text(pdf, password);
    std::cout << text;
    // Ends the output with a newline without doubling one; empty text prints nothing.
    if (!text.empty() && text.back() != '\n') {
        std::cout << "\n";
    }
    return 0;
}

int run_parse(const std::vector<std::string>& args) {
    const ParsedArgs parsed =
        parse_args(args, {"--ocr-mode", PASSWORD_FILE_OPTION}, {"--no-validate"});
    const auto pdf = single_path(parsed);
    // The mode is checked even with --no-validate, so a wrong one is a usage error before the
    // password file or the PDF is read.
    const std::string_view mode = ocr_mode_from_option(parsed.value("--ocr-mode", "auto"));
    const std::string password = pdf_password(parsed);
    if (!parsed.has("--no-validate")) {
        const StatementReading reading = read_statement(pdf, mode, password);
        nlohmann::ordered_json json = statement_to_json(reading.statement);
        // Only a scan has words to locate; a text layer's JSON stays as it always was.
        if (reading.ocr) {
            json["ocr"] = ocr_evidence_to_json(reading.statement, *reading.ocr, reading.doubtful);
        }
        std::cout << json.dump(2) << "\n";
        return 0;
    }
    // Without the totals check: the text route the mode asks for, then the parser alone.
    const bool ocr = mode == OCR_ALWAYS;
    // Only "always" uses OCR on this route; "auto" and "never" both take extract_pdf_text. The
    // final false switches validation off, as --no-validate does in run_parse_text.
    Statement statement = parse_statement_text(
        pdf, ocr ? extract_pdf_text_ocr(pdf, password) : extract_pdf_text(pdf, password), false);
    // Set here because the parser receives just a path and text, not how the text was obtained.
    statement.used_ocr = ocr;
    print_statement(statement);
    return 0;
}

int run_parse_text(const std::vector<std::string>& args) {
    const ParsedArgs parsed = parse_args(args, {"--source"}, {"--no-validate"});
    const auto file = single_path(parsed);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ConversionError("Soubor nelze otevřít: " + path_to_utf8(file));
    }
    std::ostringstream content;
    content << in.rdbuf();
    // Checked before parsing, so a wrong encoding is reported as such; the JSON library would
    // otherwise throw when dumping a string that is not UTF-8.
    if (!is_valid_utf8(content.str())) {
        throw ConversionError("Soubor není text v kódování UTF-8: " + path_to_utf8(file));
    }
    // --source replaces only the path handed to the parser; the content still comes from the
    // positional file.
    const auto source = parsed.has("--source") ? path_from_utf8(parsed.value("--source")) : file;
    print_statement(parse_statement_text(source, content.str(), !parsed.has("--no-validate")));
    return 0;
}

}  // namespace vyp::cli
