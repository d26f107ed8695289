#pragma once

#include <nlohmann/json.hpp>

#include "core/statement.h"

namespace vyp::cli {

// The statement with its sixteen fields by name; amounts as plain-notation strings
// keeping their scale, dates as YYYY-MM-DD, an absent value date as null.
nlohmann::ordered_json statement_to_json(const Statement& statement);
// The reverse; a malformed document throws ConversionError.
Statement statement_from_json(const nlohmann::json& json);

}  // namespace vyp::cli
