#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vyp::cli {

// A wrong command line: reported with the usage text, exit status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Command {
    std::string_view name;
    std::string_view usage;  // one line: arguments after the command name
    std::string_view summary;
    // Runs the command; returns the exit status. Core failures are thrown.
    std::function<int(const std::vector<std::string>& args)> run;
    // Whether a failure is also reported as JSON on stdout.
    bool json_errors = false;
};

// Every subcommand of the tool, in the order the help lists them.
const std::vector<Command>& commands();

// Small helpers for the subcommands' argument parsing.
struct ParsedArgs {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;  // name -> value ("" for flags)
    bool has(std::string_view name) const;
    std::string value(std::string_view name, std::string fallback = {}) const;
};
// `with_value` lists the options that take a value (for example "-o", "--ocr-mode").
ParsedArgs parse_args(const std::vector<std::string>& args,
                      const std::vector<std::string_view>& with_value,
                      const std::vector<std::string_view>& flags);

// The OCR mode named on the command line ("auto", "always", "never").
std::string_view ocr_mode_from_option(std::string_view option);

// A PDF's password never stands on the command line, where other users of the machine can
// read it: it comes from the first line of a file or from the environment.
inline constexpr std::string_view PASSWORD_FILE_OPTION = "--password-file";
inline constexpr std::string_view PASSWORD_VARIABLE = "VYPISOVNA_PDF_PASSWORD";
// The password the command line points to: from --password-file, else from the environment
// variable, else none. Throws ConversionError when the file cannot be read.
std::string pdf_password(const ParsedArgs& parsed);

}  // namespace vyp::cli
