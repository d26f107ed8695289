#pragma once

// Where OCR read a scan's transactions and header fields: the page, the boxes of the lines
// and the engine's confidence in the words that hold a value. The layouts keep no
// positions, so the values of the parsed statement are looked up again in the recognised
// words. Pure functions; nothing here reads a file or runs the engine.

#include <optional>
#include <string>
#include <vector>

#include "core/ocr.h"
#include "core/plausibility.h"
#include "core/statement.h"

namespace vyp {

// A rectangle in pixels of the page image that OCR read (see OcrPage::dpi).
struct OcrBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const OcrBox&) const = default;
};

// The smallest box holding every box of `boxes`; an empty box for none.
OcrBox bounding_box(const std::vector<OcrBox>& boxes);

// Where one transaction stands on the scan.
struct TransactionEvidence {
    int page = 0;               // 1-based; 0 when the transaction could not be found
    std::vector<OcrBox> lines;  // its lines on that page, top to bottom
    // The lowest confidence (0 to 100) of the words that print its amount, its date and
    // its variable, constant and specific symbols; none where no such word was found.
    std::optional<float> amount_confidence;
    std::optional<float> date_confidence;
    std::optional<float> symbol_confidence;
    // The lowest confidence of the words on its lines that print a word of its label, its
    // counterparty and its message; none where no such word was found.
    std::optional<float> label_confidence;
    std::optional<float> counterparty_confidence;
    std::optional<float> message_confidence;
};

// One transaction evidence per transaction of `statement`, in the same order. The
// transactions are looked for in the order they are printed: a transaction's first line is
// the next line that holds its amount and its date (or value date); a line that prints no
// date and no other amount does without the date. Its further lines follow up to the
// next transaction, a blank gap, the end of the page, a line that prints one of the
// statement's balances or totals, or one that starts with the next transaction's date
// (a heading over a group); a few lines at most.
std::vector<TransactionEvidence> locate_transactions(const Statement& statement,
                                                     const OcrText& ocr);

// The owner and the transactions' text fields (label, counterparty, message) without the
// noise that OCR read at their ends: words it was unsure of (a stain, a fold, a table
// rule), set apart from the text by a wide gap. A field keeps everything else as read, and
// a field that holds no word read with confidence, or more words than a few lines hold,
// stays as it is. Returns the fields it changed, each with what was taken out, for the
// person who checks them on the page.
std::vector<DoubtfulField> drop_ocr_noise_words(Statement& statement, const OcrText& ocr);

// The owner and the transactions' text fields without the marks OCR read alone at their
// ends, one or two characters of no letter or digit ("- Hotovost pobočka Anděl", "DPH
// 02/2025 -", "platba .", "Lucie Nováková -") or at the end a longer run of them
// ("Vánoční objednávka --------©"), or a dash stuck to the first or last word of letters
// ("-FÚ pro", "prosinec-"): specks, where no bank prints a lone mark. A percent sign,
// asterisks and an ampersand stay, and so does a message that is one mark only, but a
// name (the owner, a label, a counterparty) of marks alone goes: no name is; nor a
// party's name of a small letter or two ("an"). A name (the
// owner, a label, a counterparty) loses a dot stuck to a word of five letters or more at
// its end or before a capital ("Marie Svobodová.", "Prahu. Územní pracoviště"), where no
// abbreviation or legal form is that long, and a closing quote stuck to its last word
// where no quote opened ("Tomáš Krejčí“"), and a dash or dollar sign stuck to the start of
// a word within it ("Finanční -úřad", "Pokorný $s.r.o."). Returns the fields it changed,
// each with what was taken out.
std::vector<DoubtfulField> drop_lone_marks_at_ends(Statement& statement);

// Where one header field is printed.
struct FieldEvidence {
    std::string field;  // the field's JSON key, e.g. "opening_balance"
    int page = 0;       // 1-based
    OcrBox box;         // the words that print the value
    std::optional<float> confidence;
};

// The header fields found on the lines above the first transaction (on every line when
// no transaction was found), each at its first occurrence: account, owner, period_start,
// period_end, opening_balance, closing_balance, debit_total and credit_total. Fields
// that are not found are left out.
std::vector<FieldEvidence> locate_header_fields(const Statement& statement, const OcrText& ocr);

}  // namespace vyp
