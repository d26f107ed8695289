#pragma once

#include <string>
#include <string_view>

#include "core/statement.h"
#include "output/formats.h"

namespace vyp {

// The text of the output file for `output_format`: one of the five GPC variants, or
// the Gemini text for FORMAT_UCB. Records end with CR LF.
std::string statement_to_gpc(const Statement& statement, OutputFormat output_format = FORMAT_CSOB);

}  // namespace vyp
