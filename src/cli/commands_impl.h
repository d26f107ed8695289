#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/formats.h"

namespace vyp::cli {

int run_text(const std::vector<std::string>& args);
int run_parse(const std::vector<std::string>& args);
int run_parse_text(const std::vector<std::string>& args);
int run_convert(const std::vector<std::string>& args);
int run_write(const std::vector<std::string>& args);

// The output format named on the command line: a display name ("ČSOB GPC") or a
// short name (csob, csas, rb, fio, kb, ucb).
OutputFormat output_format_from_option(std::string_view option);

}  // namespace vyp::cli
