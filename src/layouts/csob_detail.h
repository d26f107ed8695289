#pragma once

#include "core/regex.h"
#include "core/statement.h"

namespace vyp {

// The ČSOB start line: dd.mm., label, identifier, amount, balance.
const Regex& TX_RE();
// The date of a movement printed as dd.mm. within the statement period.
Date csob_movement_date(int day, int month, const Date& period_start, const Date& period_end);

}  // namespace vyp
