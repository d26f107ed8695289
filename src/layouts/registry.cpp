/*
 * Keeps the table of bank layouts and picks the row that reads a statement's text: the first row
 * whose markers all occur in it, or the last row, which has none. The strict road runs that row's
 * reader once and can then check the totals. The lenient road reads with the layout the caller
 * names or the markers settle; with neither, it tries the rows from last to first and keeps the
 * reading with the highest score. Both roads and the lookups by layout share one table, built at
 * first use and not changed afterwards, so references into it stay valid.
 */
#include "layouts/registry.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

#include "core/errors.h"
#include "core/ocr_labels.h"
#include "core/regex.h"
#include "core/tokens.h"
#include "core/totals.h"
#include "layouts/fio_detail.h"
#include "layouts/layouts.h"

namespace vyp {

namespace {

// `labels` followed by `more`: a layout's own labels and those its unit keeps.
std::vector<std::string_view> with_labels(std::vector<std::string_view> labels,
                                          std::span<const std::string_view> more) {
    // The views are appended without copying their characters. The result ends up in the static
    // table, so the texts behind `more` have to live as long as the program does.
    labels.insert(labels.end(), more.begin(), more.end());
    return labels;
}

// A new bank is one unit under layouts/ and one row here.
const std::vector<LayoutRow>& layouts() {
    // Marker words are joined by at least one white-space character (WS_RUN) or by possibly none
    // (WS_OPT): "Spisová značka: 12 / 2024" and "Spisová značka:12/2024" both match the second Fio
    // marker.
    static const std::string WS_RUN = std::string(WS) + "+";
    static const std::string WS_OPT = std::string(WS) + "*";
    // Row order matters. Detection stops at the first match, and a row without markers matches any
    // text, so it has to stay last or the rows below it would not be detected. A row with two
    // markers needs both: a payment that mentions "Komerční banka" does not make another bank's
    // statement a KB one unless the column heading is found too.
    static const std::vector<LayoutRow> rows = {
        {Layout::KB,
         "Komerční banka",
         "0100",
         {"Komerční" + WS_RUN + "banka",
          // A scan may show the table's rule between the columns as a bar or a dash.
          "Datum" + WS_RUN + "provedení" + WS_RUN + "(?:[-–|]" + WS_RUN + ")?Kód" + WS_RUN +
              "transakce"},
         _parse_kb_statement_text,
         {"Komerční banka",
          "Datum provedení Kód transakce",
          "Datum provedení",
          "Kód transakce",
          "Výpis z účtu",
          "Číslo účtu",
          "IBAN",
          "Trvalý pobyt:",
          "Česká koruna",
          "Celkový počet transakcí",
          "Zapsaná v obchodním",
          "Transakce",
          "Mobilní platba na",
          "Výběr hotovosti z",
          "Poplatek za tarif",
          "Příchozí úhrada",
          "Odchozí úhrada",
          "Trvalý příkaz",
          "Nákup na",
          "Nákup u",
          "zpráva pro příjemce:"},
         /*totals_from_movements=*/true},
        {Layout::Fio,
         "Fio banka",
         "2010",
         {"Fio" + WS_RUN + "banka",
          "Spisová" + WS_RUN + "značka:" + WS_OPT + "[0-9]+" + WS_OPT + "/" + WS_OPT + "[0-9]{4}"},
         _parse_fio_statement_text,
         with_labels(
             {"Fio banka", "Spisová značka:", "Výpis za období",
              "Číslo účtu:", "Majitel účtu:", "Starý zůstatek", "Nový zůstatek", "Suma příjmů",
              "Suma výdajů", "Výpis operací", "Datum účtování", "Datum transakce", "ID operace",
              "Zpráva pro příjemce", "Uživatelský symbol", "Bezhotovostní vklad", "konec sestavy"},
             fio_movement_kinds())},
        {Layout::UniCredit,
         "UniCredit Bank",
         "2700",
         {"UniCredit" + WS_RUN + "Bank",
          "Číslo" + WS_RUN + "výpisu" + WS_OPT + "/" + WS_OPT + "rok"},
         _parse_unicredit_statement_text,
         {"UniCredit Bank",
          "Číslo výpisu / rok",
          "Období výpisu",
          "Číslo účtu IBAN",
          "Číslo účtu",
          "Majitel účtu",
          "Měna",
          "Frekvence výpisu",
          "Počáteční zůstatek",
          "Datum výpisu",
          "Příjmy",
          "Typ účtu",
          "Výdaje",
          "Konečný zůstatek",
          "Strana",
          "Datum Valuta Transakce",
          "Obchodní rejstřík/Commercial Register",
          "IČO/Identification number",
          "M_MODUL_",
          "Plátce:",
          "Příjemce:",
          "Popis:",
          "Ref1:",
          "VS:",
          "KS:",
          "SS:",
          "Příchozí úhrada",
          "Odchozí úhrada",
          "Trvalý příkaz",
          "MO/TO transakce"}},
        {Layout::RB,
         "Raiffeisenbank",
         "5500",
         {"Pořadové" + WS_RUN + "č\\." + WS_OPT + "výpisu:[^\\n]*za období:"},
         _parse_rb_statement_text,
         {"Raiffeisenbank", "Výpis z běžného účtu",
          "Pořadové č. výpisu:", "za období:", "Číslo účtu:", "Název účtu:", "Počáteční zůstatek:",
          "Konečný zůstatek:", "Příjmy celkem:", "Výdaje celkem:", "Zpráva pro klienta",
          "V rámci souhrnné položky", "Vysvětlení k vybraným položkám", "Vklad na tomto účtu"}},
        {Layout::CSAS,
         "Česká spořitelna",
         "0800",
         {"Číslo" + WS_RUN + "účtu" + WS_OPT + "/" + WS_OPT + "kód" + WS_RUN + "banky"},
         _parse_csas_statement_text,
         {"Česká spořitelna",
          "Číslo účtu/kód banky:",
          "Období:",
          "Název účtu:",
          "Číslo výpisu:",
          "Měna účtu:",
          "Počáteční zůstatek:",
          "Konečný zůstatek:",
          "Celkem přišlo:",
          "Celkem odešlo:",
          "Pokračování",
          "Výpis z účtu",
          "Podnikatelský účet",
          "Zaúčtováno",
          "Provedeno",
          "Ceny za služby",
          "SHRNUTÍ POHYBŮ",
          "Obraty za období",
          "Obraty od začátku roku",
          "Počet položek",
          "Počet čekajících",
          "SLUŽBY K ÚČTU",
          "Pokud nebudete",
          "Vážíme si",
          "Vážíme si Vaší důvěry",
          "zapsaná v obchodním"}},
        // ČSOB prints no marker of its own: it reads whatever no other layout claims.
        {Layout::CSOB,
         "ČSOB",
         "0300",
         {},
         _parse_csob_statement_text,
         {"VÝPIS  Z  ÚČTU",
          "Československá obchodní banka",
          "Období:",
          "Účet:",
          "Název účtu:",
          "Strana:",
          "Rok/č. výpisu:",
          "Souhrnné informace",
          "Přehled pohybů",
          "IBAN:",
          "BIC:",
          "Měna:",
          "Počáteční zůstatek:",
          "Konečný zůstatek:",
          "Celkové příjmy:",
          "Celkové výdaje:",
          "Datum Označení platby",
          "Valuta Protiúčet",
          "Prosíme Vás",
          "Pokud při zúčtování",
          "Poč. úr. sazba",
          "Kon. úr. sazba",
          "Příchozí úhrada",
          "Odchozí úhrada",
          "Trvalý příkaz elektronicky",
          "Vklad hotovosti na účet",
          "Za vedení účtu, výpisy a transakce"}},
    };
    return rows;
}

// The compiled markers of every row, in registry order.
const std::vector<std::vector<std::unique_ptr<Regex>>>& compiled_markers() {
    // The lambda runs once, at the first call, so the patterns are compiled a single time however
    // many texts are examined.
    static const auto compiled = [] {
        std::vector<std::vector<std::unique_ptr<Regex>>> rows;
        for (const LayoutRow& row : layouts()) {
            // A row without markers still gets its own empty list here; skipping it would shift
            // the index that detect_row uses for both tables.
            auto& patterns = rows.emplace_back();
            for (const std::string& pattern : row.marker_patterns) {
                patterns.push_back(std::make_unique<Regex>(pattern, Regex::Caseless));
            }
        }
        return rows;
    }();
    return compiled;
}

// A text that holds the markers of two layouts goes to the upper row. Markers are looked for
// anywhere in the text, the movements included, and without regard to case.
const LayoutRow& detect_row(std::string_view text) {
    const auto& rows = layouts();
    const auto& markers = compiled_markers();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // For an empty marker list std::all_of is true, which is how the ČSOB row takes a text
        // that the rows above it left.
        const bool all_found =
            std::all_of(markers[i].begin(), markers[i].end(),
                        [&](const std::unique_ptr<Regex>& p) { return p->contains(text); });
        if (all_found) {
            return rows[i];
        }
    }
    return rows.back();
}

}  // namespace

std::span<const LayoutRow> layout_registry() {
    return layouts();
}

bool totals_from_movements(Layout layout) {
    const std::vector<LayoutRow>& rows = layouts();
    // A layout without a row gives false, the same answer as a row that does not set the flag.
    return std::any_of(rows.begin(), rows.end(), [&](const LayoutRow& row) {
        return row.layout == layout && row.totals_from_movements;
    });
}

std::vector<std::string_view> all_ocr_labels() {
    std::vector<std::string_view> labels;
    for (const LayoutRow& row : layouts()) {
        for (const std::string_view label : row.ocr_labels) {
            // Labels are compared by their exact text and the first occurrence keeps its place:
            // "Odchozí úhrada" stands in the KB, UniCredit and ČSOB rows but is returned once, at
            // KB's position, while "Číslo účtu" and "Číslo účtu:" both stay.
            if (std::find(labels.begin(), labels.end(), label) == labels.end()) {
                labels.push_back(label);
            }
        }
    }
    return labels;
}

std::string_view issuer_bank_code(Layout layout) {
    const std::vector<LayoutRow>& rows = layouts();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const LayoutRow& r) { return r.layout == layout; });
    // An empty view means that the layout has no row; RB, for one, gives "5500".
    return row == rows.end() ? std::string_view() : row->bank_code;
}

// Text without any known marker still gets an answer, the last row's layout, so ČSOB here may mean
// no more than that nothing else matched.
Layout detect_layout(std::string_view text) {
    return detect_row(text).layout;
}

Statement parse_statement_text(const std::filesystem::path& pdf, std::string_view text,
                               bool validate) {
    // The layout is settled by the markers alone; a failure of the chosen reader goes to the
    // caller and no other row is tried.
    Statement statement = detect_row(text).read(pdf, text);
    if (validate) {
        // Without this step the statement is returned as read, and comparing its totals is left to
        // the caller.
        validate_statement(statement);
    }
    return statement;
}

Statement _parse_statement_text(const std::filesystem::path& pdf, std::string_view text,
                                bool validate) {
    return parse_statement_text(pdf, text, validate);
}

// Turns the name a layout looks a field up by into the statement fields it fills. One lookup may
// fill several: "období" stands for both period_start and period_end.
std::vector<std::string_view> header_keys_of_field(std::string_view name) {
    // The names the layouts give _find, and the one each layout gives its own account.
    static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> fields = {
        {"období", {"period_start", "period_end"}},
        {"číslo účtu", {"account", "bank_code"}},
        {"číslo účtu a IBAN", {"account", "bank_code"}},
        {"IBAN", {"account", "bank_code"}},
        {"číslo výpisu", {"number"}},
        {"měna", {"currency"}},
        {"název účtu", {"owner"}},
        {"majitel účtu", {"owner"}},
        {"počáteční zůstatek", {"opening_balance"}},
        {"starý zůstatek", {"opening_balance"}},
        {"konečný zůstatek", {"closing_balance"}},
        {"nový zůstatek", {"closing_balance"}},
        {"počáteční a konečný zůstatek", {"opening_balance", "closing_balance"}},
        {"celkové příjmy", {"credit_total"}},
        {"suma příjmů", {"credit_total"}},
        {"celkové výdaje", {"debit_total"}},
        {"suma výdajů", {"debit_total"}},
    };
    for (const auto& [field, keys] : fields) {
        // The match is exact, case and diacritics included. A name that is not in the table gives
        // an empty list, and a missing field of that name is then left out of the lenient
        // reading's missing_fields, so a new name used by a layout needs a row here.
        if (field == name) {
            return keys;
        }
    }
    return {};
}

namespace {

// One layout's lenient reading and how much it read: the fields found and the transactions.
struct ScoredReading {
    LenientStatement read;
    std::size_t score = 0;
};

ScoredReading read_leniently_with(const LayoutRow& row, const std::filesystem::path& pdf,
                                  std::string_view text) {
    // Has to exist before row.read runs: the reader is not handed this object, yet the fields it
    // finds and misses are taken from it below.
    LenientReading reading;
    ScoredReading scored{
        .read = {.statement = row.read(pdf, text), .layout = row.layout, .missing_fields = {}},
        .score = 0};
    // Seven fields found and 12 transactions score 19, so a layout that recognises the movements
    // outweighs one that matches just a few header labels.
    scored.score = reading.found_fields() + scored.read.statement.transactions.size();
    static constexpr std::string_view HEADER_ORDER[] = {
        "account",         "bank_code",   "number",      "currency",
        "period_start",    "period_end",  "owner",       "opening_balance",
        "closing_balance", "debit_total", "credit_total"};
    // Going through the keys on the outside lists the missing fields in this fixed order, whatever
    // order the layout looked them up in.
    for (const std::string_view key : HEADER_ORDER) {
        for (const std::string& name : reading.missing_fields()) {
            const std::vector<std::string_view> keys = header_keys_of_field(name);
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
                scored.read.missing_fields.emplace_back(key);
                // Several missing names can lead to one key, as "číslo účtu" and "IBAN" both do to
                // "account"; stopping at the first adds the key once.
                break;
            }
        }
    }
    return scored;
}

}  // namespace

LenientStatement read_statement_text_leniently(const std::filesystem::path& pdf,
                                               std::string_view read_text,
                                               std::optional<Layout> layout) {
    // In OCR text, a movement whose date OCR misread into digits is still read, without
    // its date, rather than lost.
    std::string marked;
    // `marked` is declared outside this block because `text` views it until the function returns.
    if (reading_ocr_text()) {
        marked = mark_unreadable_dates(read_text);
    }
    const std::string_view text = reading_ocr_text() ? std::string_view(marked) : read_text;
    const auto& rows = layouts();
    const LayoutRow* row = &detect_row(text);
    if (layout) {
        // The caller's layout overrides the detected one, even when the markers of another bank
        // are in the text. It must be a layout that has a row in the registry.
        row = &*std::find_if(rows.begin(), rows.end(),
                             [&](const LayoutRow& r) { return r.layout == *layout; });
    }
    // A detected row that has markers was chosen because they were all found, so it is read
    // without a contest, and its failure goes straight to the caller.
    if (layout || !row->marker_patterns.empty()) {
        return read_leniently_with(*row, pdf, text).read;
    }
    // No layout's markers were found: the layout that reads the most wins, the last row
    // (the one detection falls back to) on a tie. A layout that stops is out.
    std::optional<ScoredReading> best;
    std::exception_ptr fallback_failure;
    // Going backwards puts the fallback row first, and the strict comparison below lets a later
    // reading replace it only with a higher score: with ČSOB at 5, a CSAS reading of 5 changes
    // nothing and an RB reading of 6 wins.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        try {
            ScoredReading scored = read_leniently_with(*it, pdf, text);
            if (!best || scored.score > best->score) {
                best = std::move(scored);
            }
        } catch (const std::invalid_argument&) {
            // Of the failures, the fallback row's is the one kept, since that is the layout
            // detection chose for this text; those of the other rows just drop them from the
            // contest.
            if (it == rows.rbegin()) {
                fallback_failure = std::current_exception();
            }
        }
    }
    // A best score of 0 means that neither a field nor a transaction was read, which counts as no
    // reading at all. The fallback's own failure is then reported if it had one, otherwise the
    // general message.
    if (!best || best->score == 0) {
        if (fallback_failure) {
            std::rethrow_exception(fallback_failure);
        }
        throw ConversionError("Text nelze přečíst jako výpis žádné banky.");
    }
    return std::move(best->read);
}

}  // namespace vyp
