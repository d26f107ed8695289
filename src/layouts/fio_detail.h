#pragma once

#include <string_view>

#include "core/regex.h"

namespace vyp {

// The Fio banka start line: a d.m.yyyy booking date at the line start (day, month,
// year), the body and the amount that ends the line.
const Regex& FIO_TX_RE();

// True when a trimmed detail line is page furniture: a page count or a known heading.
bool _is_fio_page_noise(std::string_view detail);

}  // namespace vyp
