#pragma once

#include <filesystem>
#include <functional>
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
// existing target file is left whole by every failure. Several writers of one target
// at once are safe: each has its own temporary file and the last rename wins.
std::filesystem::path write_statement(const Statement& statement,
                                      const std::filesystem::path& target_dir,
                                      OutputFormat output_format = FORMAT_CSOB);

namespace detail {

// A fresh name for the temporary file of one write, next to the target:
// "{target name}.{12 random hex digits}.tmp".
std::filesystem::path temporary_name(const std::filesystem::path& target);

using TemporaryNames = std::function<std::filesystem::path(const std::filesystem::path& target)>;

// Replaces `target` with `bytes` through a temporary file that this call creates
// exclusively (never through a link) under a name from `next_name`, asking again while a
// name is taken; the temporary file is gone again after success and after any failure.
void replace_file(const std::filesystem::path& target, const std::string& bytes,
                  const TemporaryNames& next_name = temporary_name);

}  // namespace detail

}  // namespace vyp
