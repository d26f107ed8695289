/*
 * Judges the fields of a parsed statement, singly and against the other rows, and puts right the
 * few misreadings whose true value can be worked out. check_plausibility only reads the statement:
 * header doubts go into one list first, then row by row those of dates, counter account and
 * symbols. mend_misread_years and settle_own_bank_code change the statement and edit a list of
 * doubts handed to them, finding entries by row index, field key or reason text, so that list must
 * describe the same rows in the same order. fill_unread_value_dates returns its own doubts,
 * because a filled row no longer looks unread to a later check.
 */
#include "core/plausibility.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <numeric>
#include <string>

#include "core/text.h"

namespace vyp {

namespace {

// Longest parts of an account number, and the longest symbol.
constexpr std::size_t MAX_PREFIX_DIGITS = 6;
constexpr std::size_t MIN_NUMBER_DIGITS = 2;
// passes_mod_11 has a weight for ten digits; raising this limit without extending that table would
// index past its end.
constexpr std::size_t MAX_NUMBER_DIGITS = 10;
constexpr std::size_t MAX_SYMBOL_DIGITS = 10;
constexpr std::size_t MAX_CONSTANT_SYMBOL_DIGITS = 4;
// Value dates of card payments may precede the statement period by weeks.
constexpr std::chrono::days VALUE_DATE_SLACK{31};

// True for empty text as well, so callers that need a digit must check the length themselves. Only
// ASCII digits count.
bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Weights run from the last digit leftwards: "19" gives 9·1 + 1·2 = 11, which passes, while "18"
// gives 10 and fails. Empty input sums to 0 and passes, which lets an account without a prefix
// through. The caller must already have limited the input to ten digits; nothing here checks that.
bool passes_mod_11(std::string_view digits) {
    static constexpr std::array<int, 10> WEIGHTS = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    int sum = 0;
    std::size_t position = 0;
    for (auto c = digits.rbegin(); c != digits.rend(); ++c, ++position) {
        sum += (*c - '0') * WEIGHTS[position];
    }
    return sum % 11 == 0;
}

// The form is settled before the checksum, so `checksum` implies that both parts are well formed.
enum class AccountFault { none, form, checksum };

// Splits at the first dash. A second dash stays in the number, where all_digits rejects it as a
// fault of form.
AccountFault account_fault(std::string_view account) {
    std::string_view prefix;
    std::string_view number = account;
    if (const auto dash = account.find('-'); dash != std::string_view::npos) {
        prefix = account.substr(0, dash);
        number = account.substr(dash + 1);
        // An empty prefix is a fault only when a dash was written, as in "-19"; without a dash
        // this block is skipped and the prefix stays empty.
        if (prefix.empty() || prefix.size() > MAX_PREFIX_DIGITS || !all_digits(prefix)) {
            return AccountFault::form;
        }
    }
    if (number.size() < MIN_NUMBER_DIGITS || number.size() > MAX_NUMBER_DIGITS ||
        !all_digits(number) || number.find_first_not_of('0') == std::string_view::npos) {
        return AccountFault::form;
    }
    // The length and digit tests above must come first, as they keep passes_mod_11 within its
    // weights and its digit arithmetic meaningful.
    return passes_mod_11(prefix) && passes_mod_11(number) ? AccountFault::none
                                                          : AccountFault::checksum;
}

// Digits with at most one dash: the Czech form, even when its parts are malformed.
// Anything else (an IBAN, a foreign account) is not ours to judge.
bool looks_czech(std::string_view account) {
    // The last condition asks for at least one digit, so a lone "-" standing for no account is not
    // taken for a malformed Czech one.
    return !account.empty() && std::count(account.begin(), account.end(), '-') <= 1 &&
           std::all_of(account.begin(), account.end(),
                       [](char c) { return c == '-' || (c >= '0' && c <= '9'); }) &&
           account.find_first_of("0123456789") != std::string_view::npos;
}

// `subject` starts the sentence: "Číslo účtu" or "Číslo protiúčtu".
std::optional<std::string> account_doubt(std::string_view account, std::string_view subject) {
    switch (account_fault(account)) {
        case AccountFault::none:
            return std::nullopt;
        case AccountFault::form:
            return std::string(subject) +
                   " nemá platný tvar: předčíslí nejvýš 6 číslic, číslo 2 až 10 číslic, "
                   "ne samé nuly.";
        case AccountFault::checksum:
            return std::string(subject) + " neprojde kontrolou podle modulo 11.";
    }
    return std::nullopt;
}

std::optional<std::string> bank_code_doubt(std::string_view code) {
    if (code.size() != 4 || !all_digits(code)) {
        return "Kód banky musí mít čtyři číslice.";
    }
    if (!known_czech_bank_code(code)) {
        return "Kód banky " + std::string(code) + " není v seznamu českých bank.";
    }
    return std::nullopt;
}

// `name` starts the sentence: "Variabilní symbol" etc.
std::optional<std::string> symbol_doubt(std::string_view symbol, std::string_view name) {
    // An empty symbol and a lone dash both mean that the row has none, which is no reason for
    // doubt.
    if (symbol.empty() || symbol == "-") {
        return std::nullopt;
    }
    if (!all_digits(symbol)) {
        return std::string(name) + " smí obsahovat jen číslice.";
    }
    if (symbol.size() > MAX_SYMBOL_DIGITS) {
        return std::string(name) + " musí mít nejvýš 10 číslic.";
    }
    return std::nullopt;
}

// Named constants because mend_misread_years finds the doubts it may remove by comparing these
// very texts; check_dates has to raise them unchanged.
constexpr std::string_view DATE_OUTSIDE_PERIOD = "Datum leží mimo období výpisu.";
constexpr std::string_view VALUE_DATE_OUTSIDE_PERIOD =
    "Datum valuty leží víc než 31 dní mimo období výpisu.";

// Both ends belong to the period. One obtained from statement_period has start no later than end.
struct Period {
    std::chrono::sys_days start;
    std::chrono::sys_days end;
};

// The statement period when it is one; otherwise the dates cannot be judged.
std::optional<Period> statement_period(const Statement& statement) {
    // Validity is tested before the conversion to sys_days, which gives no meaningful day for a
    // date such as 31 February. A period of a single day is accepted.
    if (!statement.period_start.ok() || !statement.period_end.ok() ||
        statement.period_end < statement.period_start) {
        return std::nullopt;
    }
    return Period{statement.period_start, statement.period_end};
}

// `date` with one of the period's years in place of a year OCR misread, where `fits` takes it.
template <typename Fits>
std::optional<Date> with_period_year(const Date& date, const Period& period, Fits fits) {
    const Date start{period.start};
    const Date end{period.end};
    // A period across New Year offers two years, the starting one first; within one year both
    // tries are the same. Day and month are kept, so the candidate can be invalid: 29.2.2028 tried
    // with 2023 gives no real day, and ok() drops it before `fits` sees it.
    for (const std::chrono::year year : {start.year(), end.year()}) {
        const Date candidate{year, date.month(), date.day()};
        if (year != date.year() &&
            years_one_digit_apart(static_cast<int>(year), static_cast<int>(date.year())) &&
            candidate.ok() && fits(std::chrono::sys_days(candidate))) {
            return candidate;
        }
    }
    return std::nullopt;
}

// The statement's own account and bank code are judged whatever they look like, so an empty one is
// doubted too. Counter accounts are treated more leniently in check_counter_account.
void check_header(const Statement& statement, std::vector<DoubtfulField>& out) {
    if (auto doubt = account_doubt(trim(statement.account), "Číslo účtu")) {
        out.push_back({std::nullopt, "account", std::move(*doubt)});
    }
    if (auto doubt = bank_code_doubt(trim(statement.bank_code))) {
        out.push_back({std::nullopt, "bank_code", std::move(*doubt)});
    }
    if (statement.period_start.ok() && statement.period_end.ok() &&
        statement.period_end < statement.period_start) {
        out.push_back({std::nullopt, "period_end", "Konec období výpisu leží před jeho začátkem."});
    }
}

// An invalid date is doubted even without a usable period; only the comparisons with the period
// depend on having one. The booking date and the value date are judged independently, so one row
// can yield two doubts.
void check_dates(const Transaction& transaction, std::size_t index,
                 const std::optional<Period>& period, std::vector<DoubtfulField>& out) {
    if (!transaction.date.ok()) {
        out.push_back({index, "date", "Datum není platné."});
    } else if (period) {
        const std::chrono::sys_days date = transaction.date;
        if (date < period->start || date > period->end) {
            out.push_back({index, "date", std::string(DATE_OUTSIDE_PERIOD)});
        }
    }
    if (!transaction.value_date) {
        return;
    }
    if (!transaction.value_date->ok()) {
        out.push_back({index, "value_date", "Datum valuty není platné."});
    } else if (period) {
        const std::chrono::sys_days value_date = *transaction.value_date;
        // The slack applies on both sides: for a period of 1 to 31 January 2024, value dates from
        // 1 December 2023 to 2 March 2024 pass.
        if (value_date < period->start - VALUE_DATE_SLACK ||
            value_date > period->end + VALUE_DATE_SLACK) {
            out.push_back({index, "value_date", std::string(VALUE_DATE_OUTSIDE_PERIOD)});
        }
    }
}

void check_counter_account(const Transaction& transaction, std::size_t index,
                           std::vector<DoubtfulField>& out) {
    const std::string_view account = trim(transaction.counter_account);
    const std::string_view bank_code = trim(transaction.bank_code);
    const bool czech = looks_czech(account);
    if (czech) {
        if (auto doubt = account_doubt(account, "Číslo protiúčtu")) {
            out.push_back({index, "counter_account", std::move(*doubt)});
        }
    }
    // A foreign account may come with a bank identifier of another form; four digits
    // are a Czech code whatever the account.
    const bool four_digits = bank_code.size() == 4 && all_digits(bank_code);
    // With "2010" the code is checked even beside an IBAN, while a longer identifier beside an
    // IBAN is left alone. Beside a Czech account any code that is present must be a known one.
    if (!bank_code.empty() && (czech || four_digits)) {
        if (auto doubt = bank_code_doubt(bank_code)) {
            out.push_back({index, "bank_code", std::move(*doubt)});
        }
    }
}

void check_symbols(const Transaction& transaction, std::size_t index,
                   std::vector<DoubtfulField>& out) {
    // The entries refer to the transaction's own strings and pair each with its field key and the
    // name that starts the sentence, so one loop serves all three symbols.
    const struct {
        const std::string& value;
        const char* field;
        const char* name;
    } symbols[] = {
        {transaction.variable_symbol, "variable_symbol", "Variabilní symbol"},
        {transaction.constant_symbol, "constant_symbol", "Konstantní symbol"},
        {transaction.specific_symbol, "specific_symbol", "Specifický symbol"},
    };
    for (const auto& symbol : symbols) {
        if (auto doubt = symbol_doubt(trim(symbol.value), symbol.name)) {
            out.push_back({index, symbol.field, std::move(*doubt)});
        }
    }
    // A payment's constant symbol has four digits, and GPC keeps no more: a longer one is
    // misread (OCR reads a speck into one: "06308").
    const std::string_view constant = trim(transaction.constant_symbol);
    // The upper bound keeps a symbol of more than ten digits from being doubted twice, since
    // symbol_doubt has already named it in the loop above.
    if (all_digits(constant) && constant.size() > MAX_CONSTANT_SYMBOL_DIGITS &&
        constant.size() <= MAX_SYMBOL_DIGITS) {
        out.push_back({index, "constant_symbol", "Konstantní symbol má nejvýš 4 číslice."});
    }
}

}  // namespace

// The text is judged as given, without trimming; a caller holding raw text has to strip blanks
// first, as check_header does.
bool valid_czech_account(std::string_view account) {
    return account_fault(account) == AccountFault::none;
}

// Looks for the one adjacent pair whose dates run backwards, then asks of each row in it whether
// the neighbours would be in order without it. For days 5, 19, 10, 12 the pair is 19 and 10: 5
// before 10 fits, 19 before 12 does not, so the row with 19 is returned. Equal dates are in order.
std::vector<std::size_t> misordered_rows(const std::vector<Transaction>& transactions) {
    using Day = std::optional<std::chrono::sys_days>;
    // An index past the end and an invalid date both come back as no day, so the code below can
    // ask for neighbours without testing bounds, and an unreadable date never counts as a break.
    const auto date_at = [&](std::size_t index) -> Day {
        if (index >= transactions.size() || !transactions[index].date.ok()) {
            return std::nullopt;
        }
        return std::chrono::sys_days(transactions[index].date);
    };
    std::optional<std::size_t> break_at;  // a row dated after the row below it
    for (std::size_t index = 0; index + 1 < transactions.size(); ++index) {
        const Day date = date_at(index);
        const Day next = date_at(index + 1);
        if (date && next && *next < *date) {
            // A second break means the list does not follow this date, for instance one running
            // newest first, so no row can be singled out.
            if (break_at) {
                return {};
            }
            break_at = index;
        }
    }
    if (!break_at) {
        return {};
    }
    // A missing day counts as in order, as there is nothing to contradict it.
    const auto in_order = [](Day earlier, Day later) {
        return !earlier || !later || *earlier <= *later;
    };
    const std::size_t upper = *break_at;
    const Day before = upper == 0 ? std::nullopt : date_at(upper - 1);
    const Day after = date_at(upper + 2);
    // A row is out of place when its neighbours are in order without it. At the first or
    // the last row only one side can tell, and it tells for both.
    bool upper_misplaced = in_order(before, date_at(upper + 1));
    bool lower_misplaced = in_order(date_at(upper), after);
    // With no row after, the lower row would look misplaced merely for want of evidence, so the
    // upper side decides: days 5, 19, 10 blame 19, but 12, 19, 10 blame 10. The other branch
    // mirrors this at the top, where 19, 10, 12 blame 19.
    if (before && !after) {
        lower_misplaced = !upper_misplaced;
    } else if (after && !before) {
        upper_misplaced = !lower_misplaced;
    }
    // Days 5, 11, 10, 12 read in order without either row of the pair, so both are named. The same
    // happens when neither neighbour has a day.
    if (upper_misplaced && lower_misplaced) {
        return {upper, upper + 1};
    }
    if (upper_misplaced) {
        return {upper};
    }
    if (lower_misplaced) {
        return {upper + 1};
    }
    // Reached when dropping either row leaves the order broken, as with days 10, 20, 5, 15.
    return {};
}

bool years_one_digit_apart(int a, int b) {
    const std::string x = std::to_string(a);
    const std::string y = std::to_string(b);
    // The equal lengths also matter to inner_product, which walks the second text for as long as
    // the first.
    if (x.size() != 4 || y.size() != 4) {
        return false;
    }
    // Adding up the unequal positions counts the differing digits: "2624" against "2024" gives 1.
    return std::inner_product(x.begin(), x.end(), y.begin(), 0, std::plus<>(),
                              std::not_equal_to<>()) == 1;
}

// Expects the doubts raised over this same statement, with row indices still matching. The booking
// date is mended first, because the value date is then measured against it rather than against the
// period.
void mend_misread_years(Statement& statement, std::vector<DoubtfulField>& doubtful) {
    const std::optional<Period> period = statement_period(statement);
    if (!period) {
        return;
    }
    // The reason must match as well as the row and field, so a doubt raised over the same field
    // for another cause stays.
    const auto settled = [&](std::size_t row, std::string_view field, std::string_view reason) {
        std::erase_if(doubtful, [&](const DoubtfulField& doubt) {
            return doubt.transaction == row && doubt.field == field && doubt.reason == reason;
        });
    };
    const auto inside_period = [&](std::chrono::sys_days day) {
        return day >= period->start && day <= period->end;
    };
    for (std::size_t row = 0; row < statement.transactions.size(); ++row) {
        Transaction& transaction = statement.transactions[row];
        if (!transaction.date.ok()) {
            // Without a valid booking date there is nothing to measure the value date against, so
            // the whole row is left alone.
            continue;
        }
        if (!inside_period(transaction.date)) {
            if (const auto mended = with_period_year(transaction.date, *period, inside_period)) {
                transaction.date = *mended;
                settled(row, "date", DATE_OUTSIDE_PERIOD);
            }
        }
        if (!transaction.value_date || !transaction.value_date->ok()) {
            continue;
        }
        // Taken after the mending above: with a period in June 2024, a booking date of 10.6.2624
        // becomes 10.6.2024, and a value date of 12.6.2624 is then near it once given the year
        // 2024.
        const std::chrono::sys_days booked = transaction.date;
        const auto near_booking = [&](std::chrono::sys_days day) {
            return day >= booked - VALUE_DATE_SLACK && day <= booked + VALUE_DATE_SLACK;
        };
        if (!near_booking(*transaction.value_date)) {
            if (const auto mended =
                    with_period_year(*transaction.value_date, *period, near_booking)) {
                transaction.value_date = *mended;
                settled(row, "value_date", VALUE_DATE_OUTSIDE_PERIOD);
            }
        }
    }
}

namespace {

// The rows without a value date where other rows have one.
std::vector<std::size_t> rows_with_value_date_unread(const Statement& statement) {
    // A value date that is present but invalid still counts as read here; check_dates names it
    // instead.
    const std::vector<Transaction>& rows = statement.transactions;
    const bool any_dated = std::any_of(
        rows.begin(), rows.end(), [](const Transaction& t) { return t.value_date.has_value(); });
    std::vector<std::size_t> unread;
    // When no row has a value date the loop does not run, as the layout evidently prints none.
    for (std::size_t row = 0; any_dated && row < rows.size(); ++row) {
        if (!rows[row].value_date) {
            unread.push_back(row);
        }
    }
    return unread;
}

}  // namespace

std::vector<DoubtfulField> fill_unread_value_dates(Statement& statement) {
    std::vector<DoubtfulField> filled;
    // The list of rows is complete before the first one is filled, so filling does not affect
    // which rows are chosen. Calling this a second time finds nothing left to fill.
    for (const std::size_t row : rows_with_value_date_unread(statement)) {
        Transaction& transaction = statement.transactions[row];
        transaction.value_date = transaction.date;
        filled.push_back({row, "value_date", std::string(VALUE_DATE_UNREAD)});
    }
    return filled;
}

bool settle_own_bank_code(Statement& statement, std::string_view issuer_code,
                          std::vector<DoubtfulField>& doubtful) {
    const std::string_view code = trim(statement.bank_code);
    // A code that belongs to some Czech bank is kept even if it differs from the issuer's, as it
    // may be right. The equal lengths are needed by the digit comparison below.
    if (code.size() != issuer_code.size() || !all_digits(code) || known_czech_bank_code(code)) {
        return false;
    }
    // Counts the positions that differ: "2018" against "2010" gives 1 and is mended, "2118" gives
    // 2 and is left for the checks to name.
    const auto apart = std::inner_product(code.begin(), code.end(), issuer_code.begin(),
                                          std::size_t{0}, std::plus<>(), std::not_equal_to<>());
    if (apart != 1) {
        return false;
    }
    statement.bank_code = std::string(issuer_code);
    // Rows use the same "bank_code" key for their counter account's bank, so only doubts without a
    // transaction index may go.
    std::erase_if(doubtful, [](const DoubtfulField& doubt) {
        return !doubt.transaction && doubt.field == "bank_code";
    });
    // Inserted at the front to keep header doubts ahead of those of the rows.
    doubtful.insert(doubtful.begin(),
                    {std::nullopt, "bank_code", std::string(OWN_BANK_CODE_MISREAD)});
    return true;
}

std::vector<DoubtfulField> check_plausibility(const Statement& statement) {
    const std::vector<std::size_t> value_date_unread = rows_with_value_date_unread(statement);
    std::vector<DoubtfulField> doubtful;
    check_header(statement, doubtful);
    const std::optional<Period> period = statement_period(statement);
    const std::vector<std::size_t> misordered = misordered_rows(statement.transactions);
    for (std::size_t index = 0; index < statement.transactions.size(); ++index) {
        const Transaction& transaction = statement.transactions[index];
        // Marks where this row's doubts begin, so that a date doubted in an earlier row is not
        // mistaken for one in this row.
        const std::size_t before = doubtful.size();
        check_dates(transaction, index, period, doubtful);
        const bool date_doubted =
            std::any_of(doubtful.begin() + static_cast<std::ptrdiff_t>(before), doubtful.end(),
                        [](const DoubtfulField& doubt) { return doubt.field == "date"; });
        // A date already doubted as invalid or outside the period gets no second doubt for
        // breaking the order.
        if (!date_doubted &&
            std::find(misordered.begin(), misordered.end(), index) != misordered.end()) {
            doubtful.push_back({index, "date", "Datum nezapadá do pořadí ostatních řádků výpisu."});
        }
        // This cannot double a value date doubt from check_dates, which returns early when the row
        // has no value date.
        if (std::find(value_date_unread.begin(), value_date_unread.end(), index) !=
            value_date_unread.end()) {
            doubtful.push_back({index, "value_date", std::string(VALUE_DATE_UNREAD)});
        }
        check_counter_account(transaction, index, doubtful);
        check_symbols(transaction, index, doubtful);
    }
    return doubtful;
}

}  // namespace vyp
