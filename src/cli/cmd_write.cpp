/*
 * Runs the write subcommand: a statement in JSON, from a file or standard input, becomes an output
 * file whose path is printed on stdout. The input is read and parsed in full before
 * write_statement is called, so malformed JSON writes nothing.
 */
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli.h"
#include "cli/commands_impl.h"
#include "cli/statement_json.h"
#include "core/errors.h"
#include "output/files.h"

namespace vyp::cli {

namespace {

// The JSON text of a file, or of standard input for "-".
std::string read_input(const std::string& argument) {
    std::ostringstream content;
    if (argument == "-") {
        content << std::cin.rdbuf();
        return content.str();
    }
    std::ifstream in(path_from_utf8(argument), std::ios::binary);
    if (!in) {
        throw ConversionError("Soubor nelze otevřít: " + argument);
    }
    content << in.rdbuf();
    return content.str();
}

}  // namespace

int run_write(const std::vector<std::string>& args) {
    const ParsedArgs parsed = parse_args(args, {"-f", "-o"}, {});
    if (parsed.positional.size() != 1) {
        throw UsageError("čekám právě jeden soubor s výpisem v JSON");
    }
    // Both are required here, unlike in run_convert, which falls back to csob and the current
    // folder.
    if (!parsed.has("-f") || !parsed.has("-o")) {
        throw UsageError("chybí formát (-f) nebo cílová složka (-o)");
    }
    const OutputFormat format = output_format_from_option(parsed.value("-f"));
    const std::string& input = parsed.positional[0];
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(read_input(input));
    } catch (const nlohmann::json::parse_error&) {
        // Replaces only syntax errors, keeping the parser's exception nested inside. A file that
        // cannot be opened passes through with read_input's own message.
        std::throw_with_nested(ConversionError("Soubor " + input + " není platný JSON."));
    }
    const Statement statement = statement_from_json(json);
    std::cout << path_to_utf8(
                     write_statement(statement, path_from_utf8(parsed.value("-o")), format))
              << "\n";
    return 0;
}

}  // namespace vyp::cli
