// Plausibility checks: Czech account numbers, bank codes, and the doubtful fields of a
// statement, including those of the fixture statements.
#include "core/plausibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "layouts/pipeline.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// Each entry passes modulo 11 on the number and, where there is one, on the prefix. For 2000145399
// the weights 6, 3, 7, 9, 10, 5, 8, 4, 2, 1 give 12 + 10 + 20 + 40 + 12 + 18 + 9 = 121 = 11 * 11;
// the prefix 19 gives 1 * 2 + 9 = 11. The list also covers the edges of the form: leading zeros, a
// prefix of zeros and the two-digit number 19. The two misread tests below derive their wrong
// numbers from it, so an entry that failed the check itself would weaken them.
const std::vector<std::string> VALID_ACCOUNTS = {
    "2000145399",        "19-2000145399",     "19-123457",  "123457",
    "1803729684",        "2139027119",        "7010379415", "43-2784000277",
    "2784000218",        "1020304057",        "77628031",   "2226222",
    "670100-2201234566", "000019-2000145399", "0000123457", "19",
    "115-5638829718",    "0-2000145399",      "000000-19",  "35-2212345675",
};

TEST(CzechAccount, AcceptsValidNumbers) {
    // The trace names the account in a failure message, as the assertion alone would print just
    // the expression.
    for (const std::string& account : VALID_ACCOUNTS) {
        SCOPED_TRACE(account);
        EXPECT_TRUE(valid_czech_account(account));
    }
}

// The weights are distinct and prime to 11, so mod 11 catches every single wrong digit
// and every swap of two different neighbours: the usual OCR misreads.
TEST(CzechAccount, RejectsEveryOneDigitMisread) {
    for (const std::string& account : VALID_ACCOUNTS) {
        for (std::size_t i = 0; i < account.size(); ++i) {
            // The dash is no digit and carries no weight. Its misplacement is a matter of form,
            // which RejectsWrongForms covers.
            if (account[i] == '-') {
                continue;
            }
            for (char digit = '0'; digit <= '9'; ++digit) {
                // Putting the same digit back would give the valid account again, and the
                // expectation below would fail.
                if (digit == account[i]) {
                    continue;
                }
                std::string misread = account;
                // One digit changed by d under weight w shifts the sum by d * w. Neither factor is
                // divisible by 11, so the sum can't stay a multiple of 11. Reading 19 as 18 gives
                // 2 + 8 = 10, which is refused.
                misread[i] = digit;
                SCOPED_TRACE(account + " read as " + misread);
                EXPECT_FALSE(valid_czech_account(misread));
            }
        }
    }
}

TEST(CzechAccount, RejectsSwappedNeighbours) {
    for (const std::string& account : VALID_ACCOUNTS) {
        // The bound is i + 1 < size because the body reads and swaps the character at i + 1.
        for (std::size_t i = 0; i + 1 < account.size(); ++i) {
            // Swapping equal digits changes nothing and leaves a valid account. A swap with the
            // dash would move digits between prefix and number, which is another kind of error
            // than the one tested here.
            if (account[i] == '-' || account[i + 1] == '-' || account[i] == account[i + 1]) {
                continue;
            }
            std::string swapped = account;
            // Swapping digits a and b under weights v and w shifts the sum by (a - b) * (w - v),
            // which is not a multiple of 11 when both differ. The account 19 becomes 91, with the
            // sum 9 * 2 + 1 = 19, and is refused.
            std::swap(swapped[i], swapped[i + 1]);
            SCOPED_TRACE(account + " read as " + swapped);
            EXPECT_FALSE(valid_czech_account(swapped));
        }
    }
}

// Several cases would pass the weighted sum and so prove that the form is checked apart from it:
// zeros sum to 0, which 11 divides, and an extra leading zero adds nothing. The function takes the
// text as it stands, so blanks around the number are refused here, although check_plausibility
// accepts them around a counter account.
TEST(CzechAccount, RejectsWrongForms) {
    const struct {
        const char* account;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"-", "dash alone"},
        {"19-", "no number"},
        {"-2000145399", "dash without prefix"},
        {"0000019-2000145399", "prefix of 7 digits, though it passes mod 11"},
        {"02000145399", "number of 11 digits, though it passes mod 11"},
        {"0", "number of 1 digit"},
        {"00", "number of zeros"},
        {"19-0000000000", "number of zeros after a prefix"},
        {"19-20-00145399", "two dashes"},
        {"19 2000145399", "space for the dash"},
        {"19/2000145399", "slash for the dash"},
        {" 2000145399", "leading space"},
        {"2000145399 ", "trailing space"},
        {"2000145399/0800", "bank code attached"},
        {"2OOO145399", "letters O for zeros"},
        {"CZ6508000000192000145399", "IBAN"},
        {"1-2000145399", "prefix failing mod 11"},
        {"19-2000145398", "number failing mod 11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + ": " + c.why);
        EXPECT_FALSE(valid_czech_account(c.account));
    }
}

// These codes must stay in the table that czech_banks returns, or statements naming them would get
// a doubt about the bank code.
TEST(CzechBankCodes, KnowsTheCommonBanks) {
    for (const char* code : {"0100", "0300", "0600", "0710", "0800", "2010", "2700", "3030", "5500",
                             "6210", "6100", "2100", "8060"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(known_czech_bank_code(code));
    }
}

// The lookup is exact. A missing leading zero is not filled in (100), an extra one is not dropped
// (01000), blanks are not stripped and the letter O does not pass for a zero.
TEST(CzechBankCodes, RejectsUnknownCodesAndOtherForms) {
    for (const char* code : {"1234", "0000", "9999", "0101", "0810", "5050", "100", "01000", "",
                             " 0100", "O100", "0100 "}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(known_czech_bank_code(code));
    }
}

TEST(CzechBankCodes, TableIsOrderedFourDigitCodesWithNames) {
    const auto banks = czech_banks();
    // ASSERT stops the test here, since the loop below would pass without checking anything on an
    // empty table.
    ASSERT_FALSE(banks.empty());
    for (std::size_t i = 0; i < banks.size(); ++i) {
        SCOPED_TRACE(std::string(banks[i].code));
        EXPECT_EQ(banks[i].code.size(), 4u);
        EXPECT_TRUE(std::all_of(banks[i].code.begin(), banks[i].code.end(),
                                [](char c) { return c >= '0' && c <= '9'; }));
        EXPECT_FALSE(banks[i].name.empty());
        if (i > 0) {
            // Strictly less rules out a duplicate code as well as a wrong order. As the codes are
            // four digits each, their order as text is also their numeric order.
            EXPECT_LT(banks[i - 1].code, banks[i].code);
        }
    }
}

// A statement of January 2024 whose every field is plausible.
Statement plausible_statement() {
    // Tests change one or two fields of this statement and expect doubts about those alone, so
    // each value here has to stay plausible. A new check in check_plausibility that objects to one
    // of them makes PlausibleStatementHasNoDoubts fail first of all places to look.
    Statement statement;
    statement.year = 2024;
    statement.number = 1;
    statement.period_start = make_date(2024, 1, 1);
    statement.period_end = make_date(2024, 1, 31);
    statement.account = "19-2000145399";
    statement.bank_code = "0300";
    statement.currency = "CZK";
    Transaction transaction;
    // The date lies in the middle of the period, and no value date is set. Tests of value dates
    // rely on this, because one row with a value date makes its absence in another row doubtful.
    transaction.date = make_date(2024, 1, 15);
    transaction.counter_account = "19-123457";
    transaction.bank_code = "0100";
    transaction.variable_symbol = "2024117";
    transaction.constant_symbol = "0558";
    // A lone dash stands for an absent symbol and raises no doubt, while a dash among digits does.
    transaction.specific_symbol = "-";
    statement.transactions = {transaction};
    return statement;
}

// Fields of the statement itself have no transaction index and come out as "account: reason".
// Fields of a row get its index, counted from 0, as in "#0 bank_code: reason". The index is read
// only when it is set.
std::string describe(const DoubtfulField& doubt) {
    return (doubt.transaction ? "#" + std::to_string(*doubt.transaction) + " " : "") + doubt.field +
           ": " + doubt.reason;
}

// The order of the doubts is kept, so tests that compare the whole vector also fix the order in
// which check_plausibility reports them.
std::vector<std::string> described_doubts(const Statement& statement) {
    std::vector<std::string> described;
    for (const DoubtfulField& doubt : check_plausibility(statement)) {
        described.push_back(describe(doubt));
    }
    return described;
}

TEST(Plausibility, PlausibleStatementHasNoDoubts) {
    EXPECT_TRUE(check_plausibility(plausible_statement()).empty());
}

TEST(Plausibility, ReportsFieldIndexAndReason) {
    Statement statement = plausible_statement();
    // The row is doubled so that the wrong account sits at index 1. A check that reported index 0
    // for everything would otherwise go unnoticed. Both rows share one date, which keeps the order
    // of rows plausible.
    statement.transactions.push_back(statement.transactions.front());
    // The prefix 19 is still right, but the last digit makes the sum of the number 76 instead of
    // 77, and 76 is not a multiple of 11.
    statement.transactions[1].counter_account = "19-123456";
    const std::vector<DoubtfulField> expected = {
        {1, "counter_account", "Číslo protiúčtu neprojde kontrolou podle modulo 11."}};
    EXPECT_EQ(check_plausibility(statement), expected);
}

TEST(Plausibility, ChecksAccountsBankCodesAndSymbols) {
    using Change = void (*)(Statement&);
    // Each lambda captures nothing and so converts to the plain function pointer Change. The
    // doubts are the complete expected list in order; an empty list means that the change must
    // raise none.
    const struct {
        const char* name;
        Change change;
        std::vector<std::string> doubts;
    } cases[] = {
        {"own account misread",
         [](Statement& s) { s.account = "19-2000145398"; },
         {"account: Číslo účtu neprojde kontrolou podle modulo 11."}},
        {"own account prefix misread",
         [](Statement& s) { s.account = "18-2000145399"; },
         {"account: Číslo účtu neprojde kontrolou podle modulo 11."}},
        {"own account of a wrong form",
         [](Statement& s) { s.account = "19-20001453990"; },
         {"account: Číslo účtu nemá platný tvar: předčíslí nejvýš 6 číslic, číslo 2 až 10 "
          "číslic, ne samé nuly."}},
        {"own account without prefix", [](Statement& s) { s.account = "2000145399"; }, {}},
        {"own bank code unknown",
         [](Statement& s) { s.bank_code = "0310"; },
         {"bank_code: Kód banky 0310 není v seznamu českých bank."}},
        {"own bank code of three digits",
         [](Statement& s) { s.bank_code = "300"; },
         {"bank_code: Kód banky musí mít čtyři číslice."}},
        {"counter account misread",
         [](Statement& s) { s.transactions[0].counter_account = "19-123447"; },
         {"#0 counter_account: Číslo protiúčtu neprojde kontrolou podle modulo 11."}},
        {"counter account of 11 digits",
         [](Statement& s) { s.transactions[0].counter_account = "12000145399"; },
         {"#0 counter_account: Číslo protiúčtu nemá platný tvar: předčíslí nejvýš 6 číslic, "
          "číslo 2 až 10 číslic, ne samé nuly."}},
        {"counter account and bank code both wrong",
         [](Statement& s) {
             // The sum drops from 121 to 112, which leaves 2 after division by 11. A wrong account
             // must not hide the wrong bank code of the same row, so two doubts are expected, the
             // account first.
             s.transactions[0].counter_account = "2000145390";
             s.transactions[0].bank_code = "0880";
         },
         {"#0 counter_account: Číslo protiúčtu neprojde kontrolou podle modulo 11.",
          "#0 bank_code: Kód banky 0880 není v seznamu českých bank."}},
        {"counter bank code of five digits",
         [](Statement& s) { s.transactions[0].bank_code = "01000"; },
         {"#0 bank_code: Kód banky musí mít čtyři číslice."}},
        {"blanks around counter account and bank code",
         [](Statement& s) {
             // valid_czech_account and known_czech_bank_code both refuse blanks around the value,
             // so check_plausibility has to look past them itself for this case to stay without
             // doubts.
             s.transactions[0].counter_account = "2000145399 ";
             s.transactions[0].bank_code = " 0800";
         },
         {}},
        {"Czech counter account without bank code",
         [](Statement& s) { s.transactions[0].bank_code = ""; },
         {}},
        {"no counter account (card payment, fee)",
         [](Statement& s) {
             s.transactions[0].counter_account = "";
             s.transactions[0].bank_code = "";
         },
         {}},
        {"placeholders for counter account and bank code",
         [](Statement& s) {
             // A dash is treated like an empty field. Taken literally, it would fail the form of
             // an account number and of a bank code.
             s.transactions[0].counter_account = "-";
             s.transactions[0].bank_code = "-";
         },
         {}},
        {"IBAN with a BIC",
         [](Statement& s) {
             // A foreign account is not held against the Czech form, nor its bank identifier
             // against the rule of four digits.
             s.transactions[0].counter_account = "DE89370400440532013000";
             s.transactions[0].bank_code = "COBADEFFXXX";
         },
         {}},
        {"foreign account with an unknown four-digit code",
         [](Statement& s) {
             // The account itself is left alone here too, but a code of exactly four digits is
             // looked up among the Czech banks whatever account stands next to it.
             s.transactions[0].counter_account = "SK3112000000198742637541";
             s.transactions[0].bank_code = "1200";
         },
         {"#0 bank_code: Kód banky 1200 není v seznamu českých bank."}},
        {"empty symbols",
         [](Statement& s) {
             s.transactions[0].variable_symbol = "";
             s.transactions[0].constant_symbol = "";
             s.transactions[0].specific_symbol = "";
         },
         {}},
        {"placeholder and ten-digit symbols",
         [](Statement& s) {
             // Ten digits is the longest symbol accepted; the case after this one has eleven.
             // Leading zeros count as digits and are no fault.
             s.transactions[0].variable_symbol = "1234567890";
             s.transactions[0].constant_symbol = "-";
             s.transactions[0].specific_symbol = "0000000001";
         },
         {}},
        {"variable symbol of 11 digits",
         [](Statement& s) { s.transactions[0].variable_symbol = "12345678901"; },
         {"#0 variable_symbol: Variabilní symbol musí mít nejvýš 10 číslic."}},
        {"constant symbol of five digits",
         [](Statement& s) { s.transactions[0].constant_symbol = "06308"; },
         {"#0 constant_symbol: Konstantní symbol má nejvýš 4 číslice."}},
        {"letters in the symbols",
         [](Statement& s) {
             // The letter O replaces a zero in the first two symbols, and the third has a dash
             // inside. The reason given is the wrong character rather than the length, and the
             // symbols are reported in the order variable, constant, specific.
             s.transactions[0].variable_symbol = "2O24117";
             s.transactions[0].constant_symbol = "O558";
             s.transactions[0].specific_symbol = "12-3";
         },
         {"#0 variable_symbol: Variabilní symbol smí obsahovat jen číslice.",
          "#0 constant_symbol: Konstantní symbol smí obsahovat jen číslice.",
          "#0 specific_symbol: Specifický symbol smí obsahovat jen číslice."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh statement for each case keeps one change from leaking into the next.
        Statement statement = plausible_statement();
        c.change(statement);
        EXPECT_EQ(described_doubts(statement), c.doubts);
    }
}

// The plausible statement over a year's end, 15 December of `year` to 14 January of the
// next, with its one movement of `date` and `value_date`.
Statement over_the_year_end(int year, Date date, std::optional<Date> value_date) {
    // The year and number of the plausible statement stay as they are, 2024 and 1, whichever year
    // is passed; just the period and the first row's dates are replaced.
    Statement statement = plausible_statement();
    statement.period_start = make_date(year, 12, 15);
    statement.period_end = make_date(year + 1, 1, 14);
    statement.transactions[0].date = date;
    statement.transactions[0].value_date = value_date;
    return statement;
}

// Both ends of the period belong to it: 15 December and 14 January pass, a day outside either does
// not. The margin for value dates is counted from the period: 14 November is 31 days before 15
// December and passes, 13 November is 32 days before and does not. Likewise 14 February is 31 days
// after 14 January. Date and value date are judged separately, so one row can have two doubts.
TEST(Plausibility, DatesLieInThePeriodAndValueDatesNearIt) {
    // A statement over the year end: 15 December 2023 to 14 January 2024.
    const struct {
        Date date;
        // Without a value date the row is judged by its booking date alone.
        std::optional<Date> value_date;
        std::vector<std::string> doubts;
    } cases[] = {
        {make_date(2023, 12, 15), std::nullopt, {}},
        {make_date(2024, 1, 14), std::nullopt, {}},
        {make_date(2023, 12, 31), make_date(2023, 12, 31), {}},
        {make_date(2024, 1, 5), make_date(2024, 1, 4), {}},
        {make_date(2023, 12, 14), std::nullopt, {"#0 date: Datum leží mimo období výpisu."}},
        {make_date(2024, 1, 15), std::nullopt, {"#0 date: Datum leží mimo období výpisu."}},
        // The year of a "dd.mm." date read wrongly.
        {make_date(2023, 1, 5), std::nullopt, {"#0 date: Datum leží mimo období výpisu."}},
        {make_date(2024, 12, 20), std::nullopt, {"#0 date: Datum leží mimo období výpisu."}},
        // Value dates: 31 days either side are fine, 32 are not.
        {make_date(2023, 12, 15), make_date(2023, 11, 14), {}},
        {make_date(2023, 12, 15),
         make_date(2023, 11, 13),
         {"#0 value_date: Datum valuty leží víc než 31 dní mimo období výpisu."}},
        {make_date(2024, 1, 14), make_date(2024, 2, 14), {}},
        {make_date(2024, 1, 14),
         make_date(2024, 2, 15),
         {"#0 value_date: Datum valuty leží víc než 31 dní mimo období výpisu."}},
        {make_date(2022, 12, 20),
         make_date(2022, 12, 20),
         {"#0 date: Datum leží mimo období výpisu.",
          "#0 value_date: Datum valuty leží víc než 31 dní mimo období výpisu."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(iso_date(c.date) + " value " + (c.value_date ? iso_date(*c.value_date) : "-"));
        const Statement statement = over_the_year_end(2023, c.date, c.value_date);
        EXPECT_EQ(described_doubts(statement), c.doubts);
    }
}

// A row without a value date among rows with one had it misread: it is named, and takes
// its booking date. Statements without value dates stay as they are.
TEST(Plausibility, AValueDateUnreadAmongOthersTakesTheBookingDate) {
    Statement statement = plausible_statement();
    // The copy is made before the first row gets its value date, so the second row is left without
    // one.
    statement.transactions.push_back(statement.transactions[0]);
    statement.transactions[0].value_date = make_date(2024, 1, 14);
    // The rows get different booking dates so that the value filled in can be told apart: 16
    // January must come from the row's own booking date, not from the 14 January of its neighbour.
    statement.transactions[1].date = make_date(2024, 1, 16);
    const std::string unread = "#1 value_date: " + std::string(VALUE_DATE_UNREAD);
    EXPECT_EQ(described_doubts(statement), std::vector<std::string>{unread});
    // The call changes the statement and returns the doubts for the rows it filled. They have to
    // be kept by the caller, because a later check_plausibility finds a complete value date and
    // reports nothing, as the last expectation of this block shows.
    const std::vector<DoubtfulField> filled = fill_unread_value_dates(statement);
    ASSERT_EQ(filled.size(), 1U);
    EXPECT_EQ(describe(filled[0]), unread);
    EXPECT_EQ(statement.transactions[1].value_date, make_date(2024, 1, 16));
    EXPECT_EQ(statement.transactions[0].value_date, make_date(2024, 1, 14));
    EXPECT_TRUE(check_plausibility(statement).empty());

    // With no value date in any row there is nothing to compare with, so neither the check nor the
    // filling may touch the statement.
    Statement undated = plausible_statement();
    undated.transactions.push_back(undated.transactions[0]);
    EXPECT_TRUE(check_plausibility(undated).empty());
    EXPECT_TRUE(fill_unread_value_dates(undated).empty());
    EXPECT_FALSE(undated.transactions[1].value_date.has_value());
}

// An own bank code that no Czech bank has, one digit apart from the code of the bank whose
// layout the statement follows, is put right; any other code stays.
TEST(Plausibility, AnOwnBankCodeMisreadInOneDigitIsTheIssuersCode) {
    // A code is settled when, blanks aside, it has four digits, is unknown and differs from the
    // issuer's in one place: 2018 against 2010 differs in the last digit. 0800 is also one digit
    // from 0300 but belongs to a known bank, so it might be right. 201 is too short, and 20l0
    // holds a letter instead of a digit.
    const struct Case {
        const char* read;
        const char* issuer;
        bool settled;
    } cases[] = {
        {"2018", "2010", true},  {"9100", "0100", true},
        {" 2706", "2700", true}, {"0300", "0300", false},  // read right
        {"0800", "0300", false},                           // another bank's code, known
        {"2088", "2010", false},                           // two digits apart
        {"201", "2010", false},  {"20l0", "2010", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        Statement statement = plausible_statement();
        statement.bank_code = c.read;
        // The doubts are taken before the correction, because settle_own_bank_code works on this
        // list as well as on the statement.
        std::vector<DoubtfulField> doubtful = check_plausibility(statement);
        // The count is saved now, as the call below may change the list.
        const std::size_t doubts = doubtful.size();
        EXPECT_EQ(settle_own_bank_code(statement, c.issuer, doubtful), c.settled);
        EXPECT_EQ(statement.bank_code, c.settled ? c.issuer : c.read);
        if (c.settled) {
            // The doubt about the unknown code gives way to one saying that it was misread. The
            // user is still told of the correction, though the statement now holds a valid code
            // and a new check finds nothing.
            EXPECT_EQ(describe(doubtful.at(0)), "bank_code: " + std::string(OWN_BANK_CODE_MISREAD));
            EXPECT_EQ(doubtful.size(), 1U);
            EXPECT_TRUE(check_plausibility(statement).empty());
        } else {
            // A code that is not settled keeps its doubts: none for 0300 and 0800, which are
            // known, and one for 2088, 201 and 20l0.
            EXPECT_EQ(doubtful.size(), doubts);
        }
    }
}

// A year OCR misread in one digit takes the period's year where that puts the date in the
// period, and a value date near its booking date; other dates stay.
TEST(Plausibility, YearsMisreadInOneDigitArePutRight) {
    // A statement over the year end: 15 December 2024 to 14 January 2025.
    const struct {
        Date date;
        std::optional<Date> value_date;
        // For dates that must stay, the mended values repeat the ones read.
        Date mended_date;
        std::optional<Date> mended_value_date;
    } cases[] = {
        {make_date(2624, 12, 31), make_date(2624, 12, 31), make_date(2024, 12, 31),
         make_date(2024, 12, 31)},
        {make_date(2625, 1, 5), make_date(2055, 1, 4), make_date(2025, 1, 5),
         make_date(2025, 1, 4)},
        {make_date(2024, 12, 20), make_date(2924, 11, 28), make_date(2024, 12, 20),
         make_date(2024, 11, 28)},
        // Two digits off, or a day the period's year puts outside the period, stay.
        {make_date(2655, 1, 5), std::nullopt, make_date(2655, 1, 5), std::nullopt},
        {make_date(2624, 11, 30), std::nullopt, make_date(2624, 11, 30), std::nullopt},
        {make_date(2025, 1, 15), std::nullopt, make_date(2025, 1, 15), std::nullopt},
        // A value date the period's year would put months from its booking date stays.
        {make_date(2025, 1, 2), make_date(2024, 12, 30), make_date(2025, 1, 2),
         make_date(2024, 12, 30)},
        {make_date(2025, 1, 2), make_date(2026, 6, 30), make_date(2025, 1, 2),
         make_date(2026, 6, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(iso_date(c.date) + " value " + (c.value_date ? iso_date(*c.value_date) : "-"));
        Statement statement = over_the_year_end(2024, c.date, c.value_date);
        std::vector<DoubtfulField> doubtful = check_plausibility(statement);
        // The year is taken from the end of the period that fits: 2624-12-31 becomes 2024-12-31,
        // and 2625-01-05 becomes 2025-01-05. Its value date 2055-01-04 becomes 2025-01-04, one day
        // before the mended booking date but 600 years from the misread one. 2655 differs from
        // 2025 in two digits, and 30 November 2024 lies before the period, so those stay.
        mend_misread_years(statement, doubtful);
        EXPECT_EQ(statement.transactions[0].date, c.mended_date);
        EXPECT_EQ(statement.transactions[0].value_date, c.mended_value_date);
        // The doubts over a date put right go; those over one left stay.
        EXPECT_EQ(doubtful, check_plausibility(statement));
    }
}

// A row is doubtful when leaving it out puts the rest in order. In 5, 19, 10, 14 dropping 19
// leaves 5, 10, 14, while dropping 10 leaves 19 before 14, so row 1 is named. In 1, 20, 10, 30
// dropping either works, so both are named. In 10, 20, 5, 8 no single row will do, and nothing is
// reported rather than a guess.
TEST(Plausibility, ADateThatAloneBreaksTheOrderOfTheRows) {
    const struct {
        // Days run from 1 to 31 so that each date lies in the period and the order is the sole
        // possible doubt.
        std::vector<int> days;  // of January 2024, row by row
        std::vector<std::string> doubts;
    } cases[] = {
        {{5, 19, 10, 14}, {"#1 date: Datum nezapadá do pořadí ostatních řádků výpisu."}},
        {{5, 6, 1, 14}, {"#2 date: Datum nezapadá do pořadí ostatních řádků výpisu."}},
        {{20, 5, 6}, {"#0 date: Datum nezapadá do pořadí ostatních řádků výpisu."}},
        {{1, 2, 3, 1}, {"#3 date: Datum nezapadá do pořadí ostatních řádků výpisu."}},
        // No telling which of two rows was misread: both.
        {{1, 20, 10, 30},
         {"#1 date: Datum nezapadá do pořadí ostatních řádků výpisu.",
          "#2 date: Datum nezapadá do pořadí ostatních řádků výpisu."}},
        {{10, 5},
         {"#0 date: Datum nezapadá do pořadí ostatních řádků výpisu.",
          "#1 date: Datum nezapadá do pořadí ostatních řádků výpisu."}},
        // In order, equal dates, more than one break, or a block out of order.
        {{1, 1, 2, 31}, {}},
        {{5, 20, 1, 25, 2}, {}},
        {{1, 10, 5, 20, 15}, {}},
        {{10, 20, 5, 8}, {}},
    };
    for (const auto& c : cases) {
        Statement statement = plausible_statement();
        // The row is copied, not referenced, because clear() on the next line destroys the
        // original.
        const Transaction row = statement.transactions[0];
        statement.transactions.clear();
        std::string days;
        for (const int day : c.days) {
            Transaction transaction = row;
            transaction.date = make_date(2024, 1, day);
            statement.transactions.push_back(transaction);
            days += std::to_string(day) + " ";
        }
        SCOPED_TRACE(days);
        EXPECT_EQ(described_doubts(statement), c.doubts);
    }
    // A date outside the period is doubtful for that; the order adds nothing to it.
    Statement statement = plausible_statement();
    const Transaction row = statement.transactions[0];
    statement.transactions = {row, row, row};
    // 15 February between two rows of 15 January also breaks the order on its own, so this row
    // would qualify for both doubts; the one about the period is expected alone.
    statement.transactions[1].date = make_date(2024, 2, 15);
    EXPECT_EQ(described_doubts(statement),
              std::vector<std::string>{"#1 date: Datum leží mimo období výpisu."});
}

TEST(Plausibility, InvertedPeriodIsDoubtfulAndLeavesDatesUnjudged) {
    Statement statement = plausible_statement();
    // The row of 15 January lies after the end and before the start of this period. Judging it
    // would add a doubt caused by the period rather than the date, so just the period is reported.
    statement.period_start = make_date(2024, 1, 31);
    statement.period_end = make_date(2024, 1, 1);
    EXPECT_EQ(described_doubts(statement),
              std::vector<std::string>{"period_end: Konec období výpisu leží před jeho začátkem."});
}

// The fixture statements were typed by hand, and many of their accounts fail mod 11;
// this table documents each doubtful field with its value, so a new fixture or a layout
// change that reads another value shows up here.
const std::map<std::string, std::vector<std::string>> FIXTURE_DOUBTS = {
    {"csas/brezen-2025.pdf",
     {"#8 counter_account 1-9327954077", "#11 counter_account 30016-5523455429",
      "#12 counter_account 1011-7700024011"}},
    {"csob/leden-2024.pdf",
     {"#2 counter_account 35-9876543210", "#4 counter_account 123456789",
      "#8 counter_account 2900123456 "}},
    {"csob/prosinec-leden.pdf",
     {"account 217654321", "#0 counter_account 2801234567", "#2 counter_account 1002003004"}},
    {"fio/prosinec-2024.pdf", {"#4 counter_account 670100-2209384756"}},
    {"kb/brezen-2025.pdf",
     {"#2 counter_account 2900123456", "#7 counter_account 670100-2201234567",
      "#9 counter_account 35-4544990227"}},
    {"kb/cerven-2024.pdf",
     {"#0 counter_account 115-2470810237", "#3 counter_account 266111073",
      "#5 counter_account 2108452001"}},
    {"rb/brezen-2025.pdf",
     {"account 1234567890", "#2 counter_account 35-9876543210", "#5 counter_account 35-4053050287",
      "#6 counter_account 670100-2212345678", "#9 counter_account 2900123456",
      "#10 counter_account 123456789"}},
    {"rb/prosinec-2024-eur.pdf",
     {"account 2105123456", "#1 counter_account 2107654321", "#3 counter_account 1234567890",
      "#4 counter_account 2109988776"}},
    {"ucb/brezen-2025.pdf",
     {"#2 counter_account 2900123456", "#4 counter_account 670100-2201234567",
      "#6 counter_account 2108452001"}},
    {"ucb/leden-2025.pdf", {"#0 counter_account 2108452001", "#3 counter_account 35-9876543210"}},
};

// The value a doubtful field holds, for the fixture table.
std::string field_value(const Statement& statement, const DoubtfulField& doubt) {
    // A doubt without an index concerns the statement. A field not handled here, such as
    // period_end, yields "?", which still shows up as a mismatch in the fixture test instead of
    // vanishing.
    if (!doubt.transaction) {
        if (doubt.field == "account") {
            return statement.account;
        }
        if (doubt.field == "bank_code") {
            return statement.bank_code;
        }
        return "?";
    }
    // at() throws on an index beyond the rows, so a wrong index in a doubt fails the test rather
    // than reading past the end.
    const Transaction& t = statement.transactions.at(*doubt.transaction);
    if (doubt.field == "date") {
        return iso_date(t.date);
    }
    if (doubt.field == "value_date") {
        return t.value_date ? iso_date(*t.value_date) : "-";
    }
    // The map holds pointers into the row, which lives in the caller's statement, so they stay
    // valid for this call. The text is returned untrimmed, which is why one entry of the fixture
    // table ends in a blank.
    const std::map<std::string, const std::string*> text_fields = {
        {"counter_account", &t.counter_account},
        {"bank_code", &t.bank_code},
        {"variable_symbol", &t.variable_symbol},
        {"constant_symbol", &t.constant_symbol},
        {"specific_symbol", &t.specific_symbol}};
    const auto found = text_fields.find(doubt.field);
    return found == text_fields.end() ? "?" : *found->second;
}

TEST(Plausibility, FixtureStatementsHaveTheDocumentedDoubts) {
    const std::filesystem::path texts = test::fixture_text_path("");
    std::vector<std::string> fixtures;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(texts)) {
        const std::string name = entry.path().filename().string();
        // A name ending in .scan.txt also has the extension .txt, so it needs a test of its own to
        // be left out.
        if (entry.path().extension() != ".txt" || name.ends_with(".scan.txt")) {
            continue;
        }
        // The path relative to the text folder, with the extension changed, becomes the key of the
        // table: csob/leden-2024.txt turns into csob/leden-2024.pdf. generic_string() keeps
        // forward slashes on Windows, where the keys would not match otherwise.
        std::filesystem::path pdf = entry.path().lexically_relative(texts);
        pdf.replace_extension(".pdf");
        fixtures.push_back(pdf.generic_string());
    }
    // The directory iterator gives no fixed order; sorting makes the printed output the same from
    // run to run.
    std::sort(fixtures.begin(), fixtures.end());
    ASSERT_FALSE(fixtures.empty());

    std::vector<std::string> checked;
    for (const std::string& fixture : fixtures) {
        SCOPED_TRACE(fixture);
        Statement statement;
        try {
            statement = parse_statement(test::fixture_pdf(fixture), OCR_NEVER);
        } catch (const ConversionError& error) {
            // A fixture that does not convert is printed and passed over here. Should it be listed
            // in FIXTURE_DOUBTS, the last loop of the test fails for it, because it never reaches
            // the checked list.
            std::cout << "[ SKIPPED  ] " << fixture << " does not convert: " << error.what()
                      << "\n";
            continue;
        }
        checked.push_back(fixture);
        std::vector<std::string> doubts;
        for (const DoubtfulField& doubt : check_plausibility(statement)) {
            // The value read is recorded in place of the reason, so the table notices when a
            // layout starts to read another value that is just as doubtful.
            doubts.push_back(
                (doubt.transaction ? "#" + std::to_string(*doubt.transaction) + " " : "") +
                doubt.field + " " + field_value(statement, doubt));
            std::cout << "[ DOUBTFUL ] " << fixture << " " << describe(doubt) << "\n";
        }
        // A fixture absent from the table is expected to have no doubts at all, so a new one with
        // doubtful fields fails until they are listed.
        const auto expected = FIXTURE_DOUBTS.find(fixture);
        EXPECT_EQ(doubts,
                  expected == FIXTURE_DOUBTS.end() ? std::vector<std::string>{} : expected->second);
    }
    // Every documented fixture must still be there and convert.
    for (const auto& [fixture, doubts] : FIXTURE_DOUBTS) {
        EXPECT_NE(std::find(checked.begin(), checked.end(), fixture), checked.end()) << fixture;
    }
}

}  // namespace
}  // namespace vyp
