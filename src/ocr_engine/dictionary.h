#pragma once

// The Czech spelling dictionary of the engine module: loaded once per file for the life
// of the process and used under one lock, so every engine thread may ask it.

#include <string>
#include <string_view>

namespace vyp {

// Whether `c` is a letter of Czech words: a to z in either case, or one with a mark.
bool is_czech_letter(char32_t c);

// The letter without its mark ("Ř" gives "R"); other characters as they are.
char32_t plain_letter(char32_t c);

// Whether the dictionary at `dictionary` (its path without ".aff" and ".dic") knows `word`
// as written, in lower case or capitalised. False when it cannot be loaded.
bool dictionary_knows(const std::string& dictionary, std::u32string_view word);

// Whether it knows a form of `word`, which is of plain letters only, with one or two
// diacritic marks put on, in the case of each letter as written, in lower case or
// capitalised: OCR may have dropped them. False when it cannot be loaded.
bool dictionary_knows_marked_form(const std::string& dictionary, std::u32string_view word);

}  // namespace vyp
