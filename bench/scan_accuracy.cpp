// How well the program reads degraded scans: every text fixture of the six layouts is
// typeset, read from its text layer (the expected statement), scanned at each level of
// vyp-scan-pdf (office, poor, fax) with a few seeds, and read again by OCR. Each reading
// is exact, refused by a check (a ConversionError or any other failure), flagged (a
// statement came out whose fields differ from the expected ones, and a wrong one is among
// the fields the conversion names to check) or silently different (the same, without).
// The wrong numbers that came out without being named, flagged statements included, are
// listed apart.
//
//   <build>/bench/scan_accuracy [--seeds N] [--first-seed F] [--level office|poor|fax]
//                               [--layout BANK] [--keep DIR] [--verbose] [--editor]
//                               [--further LIST]
//
//   --seeds N     seeds 1..N per level and fixture (2 by default)
//   --first-seed F  seeds F..N instead: scans worn otherwise than the default ones
//   --level L     only that level
//   --layout X    only that layout (csas csob fio kb rb ucb)
//   --keep DIR    keep the text PDFs and scans in DIR (otherwise a temporary folder)
//   --verbose     list every differing field and every refusal message
//   --editor      open every scan that is not exact as the correction editor loads it, and
//                 count those whose every wrong field is marked: doubtful, or missing and
//                 left empty (a lost or extra transaction counts as unmarked)
//   --further L   the further readings to try instead of the program's own: their image
//                 preparations (sums of the VYP_PREPARE_* steps) separated by commas, in
//                 order, e.g. "7,3,16"; empty for none
//
// Statements are read one after another; the OCR already uses every core for the pages of
// one scan. Progress goes to stderr, the tables to stdout.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/editor_load.h"
#include "core/ocr.h"
#include "core/pdf_text.h"
#include "core/reading_agreement.h"
#include "core/statement_doubts.h"
#include "layouts/pipeline.h"
#include "run_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kLayouts = {"csas", "csob", "fio", "kb", "rb", "ucb"};
const std::vector<std::string> kLevels = {"office", "poor", "fax"};

struct Options {
    int seeds = 2;
    int first_seed = 1;
    std::optional<std::string> level{};
    std::optional<std::string> layout{};
    std::optional<fs::path> keep{};
    bool verbose = false;
    bool editor = false;
    std::optional<std::vector<vyp::OcrReading>> further{};
};

// A fixture whose text PDF converts, with the statement read from its text layer.
struct Fixture {
    std::string layout{};
    std::string name{};  // file name without ".txt"
    fs::path text_pdf{};
    vyp::Statement expected{};
};

struct Difference {
    std::string field{};
    std::string expected{};
    std::string got{};
    bool number = false;  // a number, date, code or count; otherwise free text
};

// How the correction editor opens a scan: whether it opens at all, and which of the fields
// it gets wrong it leaves unmarked.
struct EditorCheck {
    bool opened = false;
    std::string failure{};
    std::vector<Difference> unmarked{};
};

// What one OCR reading of one scan gave.
struct Reading {
    std::string level{};
    std::string layout{};
    std::string fixture{};
    int seed = 0;
    std::size_t pages = 0;
    double seconds = 0;
    std::optional<std::string> refusal{};  // the failure's message
    std::vector<Difference> differences{};
    bool flagged = false;  // it came with a wrong field among those named to check
    // The wrong number fields it came with that are not named to check: a flagged
    // statement may still have some.
    std::vector<Difference> unnamed_numbers{};
    // With --editor, for a reading that is not exact: how the editor opened the scan.
    std::optional<EditorCheck> editor{};
};

std::string text_of(const vyp::Date& date) {
    return vyp::iso_date(date);
}
std::string text_of(const vyp::Decimal& value) {
    return value.to_string();
}
std::string text_of(const std::string& value) {
    return value;
}
std::string text_of(int value) {
    return std::to_string(value);
}
std::string text_of(std::size_t value) {
    return std::to_string(value);
}
std::string text_of(const std::optional<vyp::Date>& date) {
    return date ? vyp::iso_date(*date) : "(none)";
}

// Collects the fields of two statements that differ.
class Comparison {
  public:
    template <typename T>
    void number(const std::string& field, const T& expected, const T& got) {
        add(field, expected, got, true);
    }
    template <typename T>
    void text(const std::string& field, const T& expected, const T& got) {
        add(field, expected, got, false);
    }
    std::vector<Difference> differences{};

  private:
    template <typename T>
    void add(const std::string& field, const T& expected, const T& got, bool is_number) {
        if (!(expected == got)) {
            differences.push_back({.field = field,
                                   .expected = text_of(expected),
                                   .got = text_of(got),
                                   .number = is_number});
        }
    }
};

// The fields of a movement the comparison looks at.
struct MovementField {
    const char* name;
    bool number;  // see Difference::number
    std::string (*text)(const vyp::Transaction&);
};
const MovementField MOVEMENT_FIELDS[] = {
    {"date", true, [](const vyp::Transaction& t) { return text_of(t.date); }},
    {"label", false, [](const vyp::Transaction& t) { return t.label; }},
    {"identifier", true, [](const vyp::Transaction& t) { return t.identifier; }},
    {"amount", true, [](const vyp::Transaction& t) { return text_of(t.amount); }},
    {"balance", true, [](const vyp::Transaction& t) { return text_of(t.balance); }},
    {"counter_account", true, [](const vyp::Transaction& t) { return t.counter_account; }},
    {"bank_code", true, [](const vyp::Transaction& t) { return t.bank_code; }},
    {"variable_symbol", true, [](const vyp::Transaction& t) { return t.variable_symbol; }},
    {"constant_symbol", true, [](const vyp::Transaction& t) { return t.constant_symbol; }},
    {"specific_symbol", true, [](const vyp::Transaction& t) { return t.specific_symbol; }},
    {"counterparty", false, [](const vyp::Transaction& t) { return t.counterparty; }},
    {"message", false, [](const vyp::Transaction& t) { return t.message; }},
    {"value_date", true, [](const vyp::Transaction& t) { return text_of(t.value_date); }},
};

// How many fields two movements share, fields empty in both left out.
int shared_fields(const vyp::Transaction& a, const vyp::Transaction& b) {
    int shared = 0;
    for (const MovementField& field : MOVEMENT_FIELDS) {
        const std::string text = field.text(a);
        shared += !text.empty() && text != "(none)" && text == field.text(b) ? 1 : 0;
    }
    return shared;
}

// Pairs of an expected movement and a read one, in order; a side is empty for a movement
// that has no partner (lost by the reading, or read in addition).
using MovementPair = std::pair<std::optional<std::size_t>, std::optional<std::size_t>>;

// Pairs the movements in order so that the pairs share the most fields. A lost or an extra
// movement then counts once, instead of shifting every movement after it; with the same
// count and every movement sharing a field with its counterpart, movement i pairs with i.
std::vector<MovementPair> align_movements(const std::vector<vyp::Transaction>& expected,
                                          const std::vector<vyp::Transaction>& got) {
    const std::size_t n = expected.size();
    const std::size_t m = got.size();
    std::vector<std::vector<int>> best(n + 1, std::vector<int>(m + 1, 0));
    std::vector<std::vector<int>> shared(n, std::vector<int>(m, 0));
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            shared[i - 1][j - 1] = shared_fields(expected[i - 1], got[j - 1]);
            const int pair =
                shared[i - 1][j - 1] > 0 ? best[i - 1][j - 1] + shared[i - 1][j - 1] : -1;
            best[i][j] = std::max({pair, best[i - 1][j], best[i][j - 1]});
        }
    }
    std::vector<MovementPair> pairs;
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && shared[i - 1][j - 1] > 0 &&
            best[i][j] == best[i - 1][j - 1] + shared[i - 1][j - 1]) {
            pairs.push_back({--i, --j});
        } else if (i > 0 && (j == 0 || best[i][j] == best[i - 1][j])) {
            pairs.push_back({--i, std::nullopt});
        } else {
            pairs.push_back({std::nullopt, --j});
        }
    }
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

std::string movement_summary(const vyp::Transaction& t) {
    return text_of(t.date) + " " + text_of(t.amount);
}

// Every field but `source` and `used_ocr`. Movements are paired by align_movements and
// named by their index in `got`; a lost movement is "lost_transaction", an extra one
// "transactions[j].extra", and their count is a field of its own.
std::vector<Difference> compare(const vyp::Statement& expected, const vyp::Statement& got) {
    Comparison c;
    c.number("year", expected.year, got.year);
    c.number("number", expected.number, got.number);
    c.number("period_start", expected.period_start, got.period_start);
    c.number("period_end", expected.period_end, got.period_end);
    c.number("account", expected.account, got.account);
    c.number("bank_code", expected.bank_code, got.bank_code);
    c.text("owner", expected.owner, got.owner);
    c.number("currency", expected.currency, got.currency);
    c.number("opening_balance", expected.opening_balance, got.opening_balance);
    c.number("closing_balance", expected.closing_balance, got.closing_balance);
    c.number("debit_total", expected.debit_total, got.debit_total);
    c.number("credit_total", expected.credit_total, got.credit_total);
    c.number("iban_prefix", expected.iban_prefix, got.iban_prefix);
    c.number("transactions", expected.transactions.size(), got.transactions.size());
    for (const auto& [e, g] : align_movements(expected.transactions, got.transactions)) {
        if (!g) {
            c.number("lost_transaction", movement_summary(expected.transactions[*e]),
                     std::string("(none)"));
            continue;
        }
        const std::string at = "transactions[" + std::to_string(*g) + "].";
        if (!e) {
            c.number(at + "extra", std::string("(none)"), movement_summary(got.transactions[*g]));
            continue;
        }
        for (const MovementField& field : MOVEMENT_FIELDS) {
            const std::string wanted = field.text(expected.transactions[*e]);
            const std::string read = field.text(got.transactions[*g]);
            if (field.number) {
                c.number(at + field.name, wanted, read);
            } else {
                c.text(at + field.name, wanted, read);
            }
        }
    }
    return c.differences;
}

// "transactions[3].amount" -> "transactions[].amount", to count fields over movements.
std::string field_kind(const std::string& field) {
    const std::size_t open = field.find('[');
    const std::size_t close = field.find(']');
    return open == std::string::npos || close == std::string::npos
               ? field
               : field.substr(0, open + 1) + field.substr(close);
}

std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The message with every number (digits with spaces, commas or dots inside) as "#", so
// that refusals of one kind count together whatever amounts they name.
std::string numbers_masked(const std::string& text) {
    std::string masked;
    for (std::size_t i = 0; i < text.size();) {
        if (!is_digit(text[i])) {
            masked += text[i++];
            continue;
        }
        while (i < text.size() &&
               (is_digit(text[i]) || ((text[i] == ' ' || text[i] == ',' || text[i] == '.') &&
                                      i + 1 < text.size() && is_digit(text[i + 1])))) {
            ++i;
        }
        masked += '#';
    }
    return masked;
}

// The message of the exception in flight, with its nested causes after " / ".
std::string failure_text(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        std::string text = error.what();
        try {
            std::rethrow_if_nested(error);
        } catch (...) {
            text += " / " + failure_text(std::current_exception());
        }
        return text;
    } catch (...) {
        return "(unknown exception)";
    }
}

bool run_tool(const std::vector<std::string>& argv) {
    // The child inherits unwritten output and would write it a second time.
    std::cout.flush();
    std::fflush(stdout);
    return vyp::bench::run_process(argv) == 0;
}

std::vector<Fixture> typeset_fixtures(const Options& options, const fs::path& work) {
    std::vector<Fixture> fixtures;
    for (const std::string& layout : kLayouts) {
        if (options.layout && *options.layout != layout) {
            continue;
        }
        std::vector<fs::path> texts;
        for (const auto& entry : fs::directory_iterator(fs::path(VYP_FIXTURE_SRC_DIR) / layout)) {
            if (entry.path().extension() == ".txt") {
                texts.push_back(entry.path());
            }
        }
        std::sort(texts.begin(), texts.end());
        fs::create_directories(work / layout);
        for (const fs::path& text : texts) {
            const std::string name = text.stem().string();
            const fs::path pdf = work / layout / (name + ".pdf");
            if (!run_tool({VYP_FIXTURE_TOOL_PATH, text.string(), pdf.string()})) {
                std::cerr << "cannot typeset " << text << "\n";
                std::exit(1);
            }
            try {
                fixtures.push_back({.layout = layout,
                                    .name = name,
                                    .text_pdf = pdf,
                                    .expected = vyp::parse_statement(pdf, vyp::OCR_NEVER)});
            } catch (...) {
                std::cout << "skipped " << layout << "/" << name
                          << ": its text PDF does not convert: "
                          << first_line(failure_text(std::current_exception())) << "\n";
            }
        }
    }
    return fixtures;
}

// The index of "transactions[3].amount" and its field; none for a header field.
std::pair<std::optional<std::size_t>, std::string> split_field(const std::string& field) {
    const std::string prefix = "transactions[";
    if (field.rfind(prefix, 0) != 0) {
        return {std::nullopt, field};
    }
    const std::size_t close = field.find("].");
    return {std::stoul(field.substr(prefix.size(), close - prefix.size())),
            field.substr(close + 2)};
}

EditorCheck check_editor(const Fixture& fixture, const fs::path& scan) {
    EditorCheck check;
    try {
        const vyp::editor::EditorReading reading = vyp::editor::read_statement(
            scan, vyp::editor::pdf_text_readers(), vyp::editor::ReadingOrder::OcrOnly);
        const vyp::editor::ReadingPlaces places = vyp::editor::places_of(reading);
        const auto missing = [&](std::string_view key) {
            return std::find(reading.missing_fields.begin(), reading.missing_fields.end(), key) !=
                   reading.missing_fields.end();
        };
        const vyp::StatementDoubts doubts = vyp::editor::editor_doubts(
            reading.statement, places.transactions, !missing("opening_balance"), reading.doubtful);
        const auto marked = [&](std::optional<std::size_t> transaction, std::string_view key) {
            return vyp::names_field(doubts.fields, transaction, key) ||
                   (!transaction && missing(key));
        };
        // A movement OCR joined to the row above is pointed out by the text it hid in.
        const bool hidden_movement_marked = std::any_of(
            doubts.fields.begin(), doubts.fields.end(),
            [](const auto& doubt) { return doubt.reason == vyp::HIDDEN_MOVEMENT_REASON; });
        // A movement whose line no row was read from is named by the status with that line.
        const std::vector<vyp::UnreadMovementLine> unread =
            vyp::unread_movement_lines(reading.statement, reading.text);
        const auto line_names = [&](const std::string& movement) {
            const std::optional<vyp::Decimal> amount =
                vyp::Decimal::parse(movement.substr(movement.find(' ') + 1));
            return amount && std::any_of(unread.begin(), unread.end(), [&](const auto& line) {
                       return line.amount == amount->abs();
                   });
        };
        const bool movement_missing = hidden_movement_marked || !unread.empty();
        check.opened = true;
        for (const Difference& d : compare(fixture.expected, reading.statement)) {
            const auto [transaction, key] = split_field(d.field);
            bool is_marked = marked(transaction, key);
            // Fields the editor derives from others, or shows beside them.
            if (key == "year") {
                is_marked = marked(std::nullopt, "period_end");
            } else if (key == "iban_prefix") {
                is_marked = marked(std::nullopt, "account");
            } else if (key == "value_date") {
                is_marked = marked(transaction, "date");
            } else if (key == "lost_transaction") {
                is_marked = hidden_movement_marked || line_names(d.expected);
            } else if (key == "transactions") {
                is_marked = movement_missing;
            } else if (key == "identifier" && transaction && !is_marked) {
                // A number the layout made from the row's place, off by the movements lost
                // above it: the editor renumbers it once the user adds them.
                vyp::Transaction place;
                place.identifier = d.got;
                is_marked = movement_missing && vyp::made_from_place(place, *transaction);
            }
            if (!is_marked) {
                check.unmarked.push_back(d);
            }
        }
    } catch (...) {
        check.failure = failure_text(std::current_exception());
    }
    return check;
}

Reading read_scan(const Fixture& fixture, const std::string& level, int seed, const fs::path& work,
                  bool editor) {
    const fs::path scan =
        work / fixture.layout / (fixture.name + "." + level + "-" + std::to_string(seed) + ".pdf");
    if (!run_tool({VYP_SCAN_TOOL_PATH, "--level", level, "--seed", std::to_string(seed),
                   fixture.text_pdf.string(), scan.string()})) {
        std::cerr << "cannot scan " << fixture.text_pdf << "\n";
        std::exit(1);
    }
    Reading reading{.level = level,
                    .layout = fixture.layout,
                    .fixture = fixture.name,
                    .seed = seed,
                    .pages = vyp::pdf_page_count(scan).value_or(1),
                    .seconds = 0,
                    .refusal = std::nullopt,
                    .differences = {},
                    .flagged = false};
    const auto start = Clock::now();
    try {
        const vyp::StatementReading got = vyp::read_statement(scan, vyp::OCR_ALWAYS);
        reading.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        reading.differences = compare(fixture.expected, got.statement);
        // Flagged only where a field named to check is one that is wrong: the fixtures' own
        // account numbers fail their checksum, which flags most statements for nothing.
        const auto named = [&](const Difference& d) {
            const auto [transaction, key] = split_field(d.field);
            return vyp::names_field(got.doubtful, transaction, key);
        };
        reading.flagged =
            std::any_of(reading.differences.begin(), reading.differences.end(), named);
        for (const Difference& d : reading.differences) {
            if (d.number && !named(d)) {
                reading.unnamed_numbers.push_back(d);
            }
        }
    } catch (...) {
        reading.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        reading.refusal = failure_text(std::current_exception());
    }
    if (editor && (reading.refusal || !reading.differences.empty())) {
        reading.editor = check_editor(fixture, scan);
    }
    return reading;
}

bool has_number_difference(const Reading& reading) {
    return std::any_of(reading.differences.begin(), reading.differences.end(),
                       [](const Difference& d) { return d.number; });
}

// One row of the table: the readings of one level and one layout, or of one level.
struct Row {
    int statements = 0;
    int exact = 0;
    int refused = 0;
    int flagged = 0;
    int silent_numbers = 0;
    int silent_text = 0;
    int number_fields = 0;
    int text_fields = 0;
    std::size_t pages = 0;
    double seconds = 0;

    void add(const Reading& reading) {
        ++statements;
        pages += reading.pages;
        seconds += reading.seconds;
        if (reading.refusal) {
            ++refused;
        } else if (reading.differences.empty()) {
            ++exact;
        } else if (reading.flagged) {
            ++flagged;
        } else if (has_number_difference(reading)) {
            ++silent_numbers;
        } else {
            ++silent_text;
        }
        for (const Difference& difference : reading.differences) {
            ++(difference.number ? number_fields : text_fields);
        }
    }
};

void print_row(const std::string& level, const std::string& layout, const Row& row) {
    std::cout << std::left << std::setw(8) << level << std::setw(8) << layout << std::right
              << std::setw(6) << row.statements << std::setw(7) << row.exact << std::setw(9)
              << row.refused << std::setw(9) << row.flagged << std::setw(9) << row.silent_numbers
              << std::setw(7) << row.silent_text << std::setw(10) << row.number_fields
              << std::setw(8) << row.text_fields << std::setw(9) << std::fixed
              << std::setprecision(2)
              << (row.pages > 0 ? row.seconds / static_cast<double>(row.pages) : 0.0) << "\n";
}

void print_table(const std::vector<Reading>& readings) {
    std::cout << "\nlevel   layout  stmts  exact  refused  flagged  silent:  silent:  fields:  "
                 "fields:   s/page\n"
              << "                                               numbers  text     numbers  "
                 "text\n";
    for (const std::string& level : kLevels) {
        Row total;
        bool any = false;
        for (const std::string& layout : kLayouts) {
            Row row;
            for (const Reading& reading : readings) {
                if (reading.level == level && reading.layout == layout) {
                    row.add(reading);
                    total.add(reading);
                }
            }
            if (row.statements > 0) {
                print_row(level, layout, row);
                any = true;
            }
        }
        if (any) {
            print_row(level, "total", total);
        }
    }
}

// How often each field differs, over all movements, per level.
void print_fields(const std::vector<Reading>& readings) {
    std::map<std::string, std::map<std::string, int>> counts;  // field -> level -> count
    for (const Reading& reading : readings) {
        for (const Difference& difference : reading.differences) {
            ++counts[field_kind(difference.field)][reading.level];
        }
    }
    if (counts.empty()) {
        return;
    }
    std::vector<std::pair<int, std::string>> order;
    for (const auto& [field, by_level] : counts) {
        int sum = 0;
        for (const auto& [level, count] : by_level) {
            sum += count;
        }
        order.emplace_back(-sum, field);
    }
    std::sort(order.begin(), order.end());
    std::cout << "\nDiffering fields (statements that came out)    office  poor   fax\n";
    for (const auto& [negative_sum, field] : order) {
        std::cout << "  " << std::left << std::setw(45) << field << std::right;
        for (const std::string& level : kLevels) {
            const auto& by_level = counts[field];
            const auto found = by_level.find(level);
            std::cout << std::setw(6) << (found == by_level.end() ? 0 : found->second);
        }
        std::cout << "\n";
    }
}

// The refusal messages (first line, numbers masked) and how often each stopped a reading,
// per level.
void print_refusals(const std::vector<Reading>& readings) {
    for (const std::string& level : kLevels) {
        std::map<std::string, int> counts;
        for (const Reading& reading : readings) {
            if (reading.level == level && reading.refusal) {
                ++counts[numbers_masked(first_line(*reading.refusal))];
            }
        }
        if (counts.empty()) {
            continue;
        }
        std::vector<std::pair<int, std::string>> order;
        for (const auto& [message, count] : counts) {
            order.emplace_back(-count, message);
        }
        std::sort(order.begin(), order.end());
        std::cout << "\nRefusals, " << level << " (first line, # for numbers):\n";
        for (const auto& [negative_count, message] : order) {
            std::cout << std::setw(5) << -negative_count << "  " << message << "\n";
        }
    }
}

// Per level, the wrong numbers of statements that came out without being named to check,
// flagged statements included, and each of them.
void print_unnamed_numbers(const std::vector<Reading>& readings) {
    std::cout << "\nWrong numbers not named to check (statements that came out)\n";
    for (const std::string& level : kLevels) {
        std::size_t count = 0;
        for (const Reading& reading : readings) {
            count += reading.level == level ? reading.unnamed_numbers.size() : 0;
        }
        std::cout << std::left << std::setw(8) << level << std::right << std::setw(5) << count
                  << "\n";
    }
    for (const Reading& reading : readings) {
        for (const Difference& d : reading.unnamed_numbers) {
            std::cout << "    " << reading.level << " " << reading.layout << "/" << reading.fixture
                      << " " << d.field << ": " << d.expected << " → " << d.got << "\n";
        }
    }
}

void print_details(const std::vector<Reading>& readings) {
    std::cout << "\nDetails:\n";
    for (const Reading& reading : readings) {
        const std::string where = reading.level + " " + reading.layout + " " + reading.fixture +
                                  " " + std::to_string(reading.seed);
        if (reading.refusal) {
            std::cout << where << " refused: " << *reading.refusal << "\n";
        }
        for (const Difference& d : reading.differences) {
            std::cout << where << " " << d.field << ": " << d.expected << " → " << d.got << "\n";
        }
    }
}

// Per level: the statements that are not exact, how many the editor opens, and how many of
// those have every wrong field marked (numbers alone, and all fields).
void print_editor(const std::vector<Reading>& readings, bool verbose) {
    std::cout << "\nEditor on the statements that are not exact\n"
              << "level   not exact  opened  all marked:  all marked:\n"
              << "                               numbers      all fields\n";
    std::map<std::string, int> unmarked_kinds;
    for (const std::string& level : kLevels) {
        int not_exact = 0;
        int opened = 0;
        int numbers_marked = 0;
        int all_marked = 0;
        for (const Reading& reading : readings) {
            if (reading.level != level || !reading.editor) {
                continue;
            }
            ++not_exact;
            const EditorCheck& check = *reading.editor;
            if (!check.opened) {
                continue;
            }
            ++opened;
            const bool numbers = std::none_of(check.unmarked.begin(), check.unmarked.end(),
                                              [](const Difference& d) { return d.number; });
            numbers_marked += numbers ? 1 : 0;
            all_marked += check.unmarked.empty() ? 1 : 0;
            for (const Difference& d : check.unmarked) {
                ++unmarked_kinds[level + " " + field_kind(d.field)];
            }
        }
        if (not_exact > 0) {
            std::cout << std::left << std::setw(8) << level << std::right << std::setw(9)
                      << not_exact << std::setw(8) << opened << std::setw(13) << numbers_marked
                      << std::setw(13) << all_marked << "\n";
        }
    }
    std::cout << "\nUnmarked wrong fields in the editor\n";
    for (const auto& [kind, count] : unmarked_kinds) {
        std::cout << std::setw(5) << count << "  " << kind << "\n";
    }
    if (!verbose) {
        return;
    }
    for (const Reading& reading : readings) {
        if (!reading.editor) {
            continue;
        }
        std::cout << "\n[editor] " << reading.level << " " << reading.layout << "/"
                  << reading.fixture << " seed " << reading.seed << ": "
                  << (reading.editor->opened ? "opened" : "dead end: " + reading.editor->failure)
                  << "\n";
        for (const Difference& d : reading.editor->unmarked) {
            std::cout << "    unmarked " << d.field << ": expected \"" << d.expected << "\", got \""
                      << d.got << "\"\n";
        }
    }
}

std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    const auto one_of = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--seeds" && has_value) {
            options.seeds = std::atoi(argv[++i]);
            if (options.seeds < 1) {
                return std::nullopt;
            }
        } else if (arg == "--first-seed" && has_value) {
            options.first_seed = std::atoi(argv[++i]);
            if (options.first_seed < 1) {
                return std::nullopt;
            }
        } else if (arg == "--level" && has_value && one_of(kLevels, argv[i + 1])) {
            options.level = argv[++i];
        } else if (arg == "--layout" && has_value && one_of(kLayouts, argv[i + 1])) {
            options.layout = argv[++i];
        } else if (arg == "--keep" && has_value) {
            options.keep = fs::path(argv[++i]);
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--editor") {
            options.editor = true;
        } else if (arg == "--further" && has_value) {
            std::vector<vyp::OcrReading> further;
            std::istringstream list(argv[++i]);
            for (std::string step; std::getline(list, step, ',');) {
                char* end = nullptr;
                const long preparation = std::strtol(step.c_str(), &end, 10);
                if (step.empty() || *end != '\0' || preparation < 0 || preparation > 0xffff) {
                    return std::nullopt;
                }
                further.push_back({.preparation = static_cast<int>(preparation),
                                   .page_segmentation = vyp::OCR_PAGE_SEGMENTATION_MODE});
            }
            options.further = std::move(further);
        } else {
            return std::nullopt;
        }
    }
    return options;
}

const char* outcome(const Reading& reading) {
    if (reading.refusal) {
        return "refused";
    }
    if (reading.differences.empty()) {
        return "exact";
    }
    if (reading.flagged) {
        return "flagged";
    }
    return has_number_difference(reading) ? "silent (numbers)" : "silent (text)";
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse_options(argc, argv);
    if (!options) {
        std::cerr << "usage: scan_accuracy [--seeds N] [--first-seed F] [--level office|poor|fax] "
                     "[--layout csas|csob|fio|kb|rb|ucb] [--keep DIR] [--verbose] [--editor] "
                     "[--further LIST]\n";
        return 2;
    }
    if (options->further) {
        vyp::_set_further_ocr_readings(options->further);
    }
    fs::path work;
    if (options->keep) {
        work = *options->keep;
        fs::create_directories(work);
    } else {
        std::string pattern = (fs::temp_directory_path() / "vyp-scan-accuracy-XXXXXX").string();
        work = mkdtemp(pattern.data());
    }
    const auto started = Clock::now();

    const std::vector<Fixture> fixtures = typeset_fixtures(*options, work);
    std::vector<std::string> levels;
    for (const std::string& level : kLevels) {
        if (!options->level || *options->level == level) {
            levels.push_back(level);
        }
    }
    const int seeds = std::max(0, options->seeds - options->first_seed + 1);
    const std::size_t total = levels.size() * fixtures.size() * static_cast<std::size_t>(seeds);
    std::vector<Reading> readings;
    for (const std::string& level : levels) {
        for (const Fixture& fixture : fixtures) {
            for (int seed = options->first_seed; seed <= options->seeds; ++seed) {
                readings.push_back(read_scan(fixture, level, seed, work, options->editor));
                const Reading& reading = readings.back();
                std::cerr << "[" << readings.size() << "/" << total << "] " << level << " "
                          << fixture.layout << "/" << fixture.name << " seed " << seed << ": "
                          << outcome(reading) << " (" << std::fixed << std::setprecision(1)
                          << reading.seconds << " s)\n";
            }
        }
    }

    std::cout << fixtures.size() << " fixtures, " << levels.size() << " levels, " << seeds
              << " seeds\n";
    print_table(readings);
    print_fields(readings);
    print_refusals(readings);
    print_unnamed_numbers(readings);
    if (options->editor) {
        print_editor(readings, options->verbose);
    }
    if (options->verbose) {
        print_details(readings);
    }
    std::cout << "\nTotal time " << std::fixed << std::setprecision(0)
              << std::chrono::duration<double>(Clock::now() - started).count() << " s\n";
    if (!options->keep) {
        std::error_code ignored;
        fs::remove_all(work, ignored);
    }
    return 0;
}
