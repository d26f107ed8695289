#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/statement.h"
#include "output/formats.h"

namespace vyp {

// The bare output file name of a statement in a format.
std::string output_name(const Statement& statement, OutputFormat output_format = FORMAT_CSOB);

// Checks the totals, renders, encodes in Windows-1250 and atomically replaces the
// target file in `target_dir`; returns the written path. File-system failures throw
// std::filesystem::filesystem_error carrying the operating system's error code; an
// existing target file is left whole by every failure.
std::filesystem::path write_statement(const Statement& statement,
                                      const std::filesystem::path& target_dir,
                                      OutputFormat output_format = FORMAT_CSOB);

}  // namespace vyp
