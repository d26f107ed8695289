#pragma once

#include <string>
#include <vector>

namespace vyp::cli {

int run_text(const std::vector<std::string>& args);
int run_parse(const std::vector<std::string>& args);
int run_parse_text(const std::vector<std::string>& args);

}  // namespace vyp::cli
