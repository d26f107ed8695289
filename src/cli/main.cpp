// vypisovna-cli: the conversion core on the command line, for automation and checks.
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "cli/cli.h"
#include "core/decimal.h"
#include "core/errors.h"

namespace {

void print_usage(std::ostream& out) {
    out << "Použití: vypisovna-cli PŘÍKAZ [VOLBY] ...\n\nPříkazy:\n";
    for (const auto& command : vyp::cli::commands()) {
        out << "  " << command.name << " " << command.usage << "\n      " << command.summary
            << "\n";
    }
}

// The "error_kind" of a failure in the JSON report.
const char* failure_kind(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const vyp::ConversionError&) {
        return "conversion";
    } catch (const vyp::DecimalOverflow&) {
        // An amount of the statement out of range: the input's fault like any other.
        return "conversion";
    } catch (const std::system_error&) {
        // File errors, std::filesystem::filesystem_error included.
        return "os";
    } catch (const std::invalid_argument&) {
        return "date";
    } catch (...) {
        return "unexpected";
    }
}

int report_failure(const vyp::cli::Command& command, const std::string& message, const char* kind) {
    std::cerr << message << "\n";
    if (command.json_errors) {
        nlohmann::ordered_json error;
        error["error"] = message;
        error["error_kind"] = kind;
        std::cout << error.dump(2) << "\n";
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
        print_usage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 2 : 0;
    }
    const vyp::cli::Command* command = nullptr;
    for (const auto& candidate : vyp::cli::commands()) {
        if (candidate.name == args[0]) {
            command = &candidate;
        }
    }
    if (command == nullptr) {
        std::cerr << "vypisovna-cli: neznámý příkaz " << args[0] << "\n\n";
        print_usage(std::cerr);
        return 2;
    }
    args.erase(args.begin());
    try {
        return command->run(args);
    } catch (const vyp::cli::UsageError& error) {
        std::cerr << "vypisovna-cli " << command->name << ": " << error.what() << "\n"
                  << "Použití: vypisovna-cli " << command->name << " " << command->usage << "\n";
        return 2;
    } catch (...) {
        // Whatever else fails is told with the message the windows would show, so nothing
        // ends the tool without a sentence.
        const std::exception_ptr failure = std::current_exception();
        return report_failure(*command, vyp::failure_message(failure), failure_kind(failure));
    }
}
