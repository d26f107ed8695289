#pragma once

#include <span>
#include <string_view>

#include "core/regex.h"

namespace vyp {

// The Fio banka start line: a d.m.yyyy booking date at the line start (day, month,
// year), the body and the amount that ends the line.
const Regex& FIO_TX_RE();

// True when a trimmed detail line is page furniture: a page count or a known heading.
bool _is_fio_page_noise(std::string_view detail);

// The bank's kinds of movement, which open a row's line and make its label.
std::span<const std::string_view> fio_movement_kinds();

}  // namespace vyp
