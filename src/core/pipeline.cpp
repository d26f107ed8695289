/*
 * Turns a bank statement PDF into a Statement whose totals agree. parse_statement takes text from
 * the PDF's text layer or from OCR, detect_layout picks a parser by the markers found in that
 * text, and validate_statement compares the sums of the parsed transactions with the totals the
 * statement gives. A ConversionError from reading, parsing or checking the text layer is what
 * moves the automatic mode on to OCR.
 */
#include "core/pipeline.h"

#include <algorithm>

#include "core/errors.h"
#include "core/regex.h"
#include "core/text.h"
#include "layouts/layouts.h"

namespace vyp {

namespace {

// A marker: every pattern must be found somewhere in the text, case-insensitively.
struct LayoutMarkers {
    Layout layout;
    // Not owned: they point to the static expressions in detection_table, which live as long as
    // the table.
    std::vector<const Regex*> patterns;
};

// Rows are tried from the top and the first full match wins. The CSAS row asks only for one label
// about the account and bank code, so moving it up could let it take texts that a row above now
// claims.
const std::vector<LayoutMarkers>& detection_table() {
    // `ws` needs at least one match of WS between words, while `opt` accepts none, so both
    // "výpisu/rok" and "výpisu / rok" fit.
    static const std::string ws = std::string(WS) + "+";
    static const std::string opt = std::string(WS) + "*";
    static const Regex kb_bank("Komerční" + ws + "banka", Regex::Caseless);
    static const Regex kb_header("Datum" + ws + "provedení" + ws + "Kód" + ws + "transakce",
                                 Regex::Caseless);
    static const Regex fio_bank("Fio" + ws + "banka", Regex::Caseless);
    static const Regex fio_file(
        "Spisová" + ws + "značka:" + opt + "[0-9]+" + opt + "/" + opt + "[0-9]{4}",
        Regex::Caseless);
    static const Regex ucb_bank("UniCredit" + ws + "Bank", Regex::Caseless);
    static const Regex ucb_number("Číslo" + ws + "výpisu" + opt + "/" + opt + "rok",
                                  Regex::Caseless);
    static const Regex rb_number("Pořadové" + ws + "č\\." + opt + "výpisu:[^\\n]*za období:",
                                 Regex::Caseless);
    static const Regex csas_account("Číslo" + ws + "účtu" + opt + "/" + opt + "kód" + ws + "banky",
                                    Regex::Caseless);
    static const std::vector<LayoutMarkers> table = {
        {Layout::KB, {&kb_bank, &kb_header}},
        {Layout::Fio, {&fio_bank, &fio_file}},
        {Layout::UniCredit, {&ucb_bank, &ucb_number}},
        {Layout::RB, {&rb_number}},
        {Layout::CSAS, {&csas_account}},
    };
    return table;
}

std::string conversion_message(const ConversionError& error) {
    return error.what();
}

}  // namespace

Layout detect_layout(std::string_view text) {
    for (const LayoutMarkers& row : detection_table()) {
        const bool all_found = std::all_of(row.patterns.begin(), row.patterns.end(),
                                           [&](const Regex* p) { return p->contains(text); });
        if (all_found) {
            return row.layout;
        }
    }
    // No row matched. CSOB has no markers of its own, so any unrecognised text goes to its parser.
    return Layout::CSOB;
}

Statement parse_statement_text(const std::filesystem::path& pdf, std::string_view text,
                               bool validate) {
    // The lambda is called at once so that each case can return its parser's result directly; CSOB
    // leaves the switch for the final return.
    Statement statement = [&] {
        switch (detect_layout(text)) {
            case Layout::KB:
                return _parse_kb_statement_text(pdf, text);
            case Layout::Fio:
                return _parse_fio_statement_text(pdf, text);
            case Layout::UniCredit:
                return _parse_unicredit_statement_text(pdf, text);
            case Layout::RB:
                return _parse_rb_statement_text(pdf, text);
            case Layout::CSAS:
                return _parse_csas_statement_text(pdf, text);
            case Layout::CSOB:
                break;
        }
        return _parse_csob_statement_text(pdf, text);
    }();
    if (validate) {
        validate_statement(statement);
    }
    return statement;
}

Statement _parse_statement_text(const std::filesystem::path& pdf, std::string_view text,
                                bool validate) {
    return parse_statement_text(pdf, text, validate);
}

Statement parse_statement(const std::filesystem::path& pdf, std::string_view ocr_mode) {
    if (std::find(OCR_MODES.begin(), OCR_MODES.end(), ocr_mode) == OCR_MODES.end()) {
        throw ConversionError("Neznámý režim OCR: " + std::string(ocr_mode));
    }
    // The totals are checked inside the call, so `used_ocr` is set only on a statement that
    // passed.
    const auto parse_ocr = [&] {
        Statement statement = _parse_statement_text(pdf, extract_pdf_text_ocr(pdf), true);
        statement.used_ocr = true;
        return statement;
    };
    if (ocr_mode == OCR_ALWAYS) {
        return parse_ocr();
    }
    try {
        // Validating inside the try matters: a text layer that parses but whose totals disagree
        // also throws, and so gets a second chance through OCR.
        return _parse_statement_text(pdf, extract_pdf_text(pdf), true);
    } catch (const ConversionError& text_error) {
        if (ocr_mode == OCR_NEVER) {
            throw;
        }
        try {
            return parse_ocr();
        } catch (const ConversionError& ocr_error) {
            // Both causes are joined, because the OCR error alone would hide why the text layer
            // failed.
            throw ConversionError("Textová vrstva: " + conversion_message(text_error) +
                                  " OCR: " + conversion_message(ocr_error));
        }
    }
}

// Debits are summed as positive numbers: opening 100 with amounts -30 and 50 gives debit 30,
// credit 50 and closing 120.
CalculatedTotals statement_calculated_totals(const Statement& statement) {
    Decimal debit;
    Decimal credit;
    for (const Transaction& t : statement.transactions) {
        if (t.amount.is_negative()) {
            debit += -t.amount;
        } else if (!t.amount.is_zero()) {
            credit += t.amount;
        }
    }
    return {debit, credit, statement.opening_balance + credit - debit};
}

// Compares without tolerance and collects up to three messages. The closing balance depends on
// both sums, so one misread amount can show twice: -30 read as -3 breaks the expenses and the
// closing balance.
std::vector<std::string> statement_validation_errors(const Statement& statement) {
    const CalculatedTotals totals = statement_calculated_totals(statement);
    std::vector<std::string> errors;
    if (totals.debit != statement.debit_total) {
        errors.push_back("výdaje " + totals.debit.to_string() +
                         " != " + statement.debit_total.to_string());
    }
    if (totals.credit != statement.credit_total) {
        errors.push_back("příjmy " + totals.credit.to_string() +
                         " != " + statement.credit_total.to_string());
    }
    if (totals.closing_balance != statement.closing_balance) {
        errors.push_back("konečný zůstatek " + totals.closing_balance.to_string() +
                         " != " + statement.closing_balance.to_string());
    }
    return errors;
}

void validate_statement(const Statement& statement) {
    const std::vector<std::string> errors = statement_validation_errors(statement);
    if (!errors.empty()) {
        throw ConversionError("Kontrola součtů selhala: " + join(errors, "; "));
    }
}

}  // namespace vyp
