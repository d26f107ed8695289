#pragma once

#include <string>
#include <string_view>

namespace vyp {

// Encodes UTF-8 text in the Windows-1250 code page. Every character the code page
// cannot represent (and every invalid UTF-8 sequence) becomes one "?"; nothing else
// changes, line ends included.
std::string encode_cp1250(std::string_view utf8);

}  // namespace vyp
