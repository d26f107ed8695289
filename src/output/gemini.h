#pragma once

#include <string>

#include "core/statement.h"

namespace vyp {

// The text of a UniCredit Bank Gemini 4.1 file (MT940-style), lines ending in CR LF.
std::string statement_to_gemini(const Statement& statement);

}  // namespace vyp
