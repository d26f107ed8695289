#pragma once

// Texts the engine module hands to the program: the program releases them with
// vyp_ocr_free_text.

#include <string>

namespace vyp {

// A copy of `text`, ended by a zero byte, for the caller to release with vyp_ocr_free_text.
char* copy_for_caller(const std::string& text);

}  // namespace vyp
