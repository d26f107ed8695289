/*
 * Turns the words after a subcommand's name into options and positional arguments for the run
 * functions. parse_args checks option words against the caller's two lists and throws UsageError
 * for those it does not know; has and value then look names up in the recorded pairs.
 */
#include <algorithm>

#include "cli/cli.h"
#include "core/statement.h"

namespace vyp::cli {

bool ParsedArgs::has(std::string_view name) const {
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& option) { return option.first == name; });
}

std::string ParsedArgs::value(std::string_view name, std::string fallback) const {
    // Searched from the back, so the last of repeated options wins: "-f csob -f kb" gives kb.
    for (auto it = options.rbegin(); it != options.rend(); ++it) {
        if (it->first == name) {
            return it->second;
        }
    }
    return fallback;
}

ParsedArgs parse_args(const std::vector<std::string>& args,
                      const std::vector<std::string_view>& with_value,
                      const std::vector<std::string_view>& flags) {
    ParsedArgs parsed;
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is too short for an option and stays positional, which lets run_write take it
        // for standard input. After "--", even "-x.pdf" is a file name.
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool inline_value = false;
        // Only long options are split at '=': "--ocr-mode=auto" gives a name and a value, while
        // "-f=csob" stays whole and ends as unknown.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inline_value = true;
        }
        // Tested after the split, so "--password=x" is refused too.
        if (name == "--password") {
            throw UsageError(
                "heslo se na příkazový řádek nepíše, ostatní uživatelé počítače ho "
                "tam vidí; použijte " +
                std::string(PASSWORD_FILE_OPTION) + " SOUBOR nebo proměnnou prostředí " +
                std::string(PASSWORD_VARIABLE));
        }
        if (std::find(with_value.begin(), with_value.end(), name) != with_value.end()) {
            if (!inline_value) {
                if (i + 1 >= args.size()) {
                    throw UsageError("volba " + name + " potřebuje hodnotu");
                }
                // Takes the next word whatever it looks like: "-o -f" makes "-f" the value.
                value = args[++i];
            }
            parsed.options.emplace_back(name, value);
        } else if (std::find(flags.begin(), flags.end(), name) != flags.end() && !inline_value) {
            parsed.options.emplace_back(name, "");
        } else {
            throw UsageError("neznámá volba " + arg);
        }
    }
    return parsed;
}

std::string_view ocr_mode_from_option(std::string_view option) {
    if (option == "auto") {
        return OCR_AUTO;
    }
    if (option == "always") {
        return OCR_ALWAYS;
    }
    if (option == "never") {
        return OCR_NEVER;
    }
    throw UsageError("neznámý režim OCR " + std::string(option) + " (auto, always, never)");
}

}  // namespace vyp::cli
