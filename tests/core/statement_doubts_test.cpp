// Doubtful fields for the editor: running balances that do not follow, words OCR was unsure
// of, and the one amount that explains the differences of the totals check.
#include "core/statement_doubts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "layouts/registry.h"
#include "support/test_support.h"

namespace vyp {
namespace {

Decimal money(const char* text) {
    return *Decimal::parse(text);
}

Transaction movement(const char* amount, const char* balance = "0") {
    Transaction t;
    t.date = make_date(2024, 4, 10);
    t.amount = money(amount);
    t.balance = money(balance);
    return t;
}

// Rows of no amount with these identifiers.
std::vector<Transaction> identified_rows(const std::vector<const char*>& identifiers) {
    std::vector<Transaction> rows;
    for (const char* identifier : identifiers) {
        rows.push_back(movement("0"));
        rows.back().identifier = identifier;
    }
    return rows;
}

// A statement whose printed totals agree with `actual` amounts, holding `read` amounts.
Statement statement_of(const char* opening, const std::vector<Transaction>& read,
                       const std::vector<const char*>& actual) {
    Statement s;
    s.period_start = make_date(2024, 4, 1);
    s.period_end = make_date(2024, 4, 30);
    s.account = "2000145399";
    s.bank_code = "0300";
    s.opening_balance = money(opening);
    s.closing_balance = s.opening_balance;
    for (const char* a : actual) {
        const Decimal amount = money(a);
        s.closing_balance += amount;
        if (amount.is_negative()) {
            s.debit_total = s.debit_total + amount.abs();
        } else {
            s.credit_total = s.credit_total + amount.abs();
        }
    }
    s.transactions = read;
    return s;
}

std::vector<std::pair<std::size_t, std::string>> fields_of(const StatementDoubts& doubts) {
    std::vector<std::pair<std::size_t, std::string>> fields;
    for (const DoubtfulField& f : doubts.fields) {
        fields.emplace_back(f.transaction.value_or(999), f.field);
    }
    return fields;
}

TEST(RunningBalance, PutsABreakDownToTheAmountOrTheBalance) {
    struct Case {
        const char* name;
        std::vector<Transaction> transactions;
        std::vector<std::pair<std::size_t, std::string>> fields;
        std::vector<AmountProposal> proposals;
    };
    const std::vector<Case> cases = {
        {"every balance follows",
         {movement("-10", "90"), movement("-15", "75"), movement("5", "80")},
         {},
         {}},
        {"a misread amount",
         {movement("-10", "90"), movement("-51", "75"), movement("5", "80")},
         {{1, "amount"}},
         {{1, money("-15")}}},
        {"a misread amount on the first row",
         {movement("-1", "90"), movement("-15", "75"), movement("5", "80")},
         {{0, "amount"}},
         {{0, money("-10")}}},
        {"a misread balance, the next one follows",
         {movement("-10", "90"), movement("-15", "57"), movement("5", "80")},
         {{1, "balance"}},
         {}},
        {"a misread last balance, the closing balance follows",
         {movement("-10", "90"), movement("-15", "75"), movement("5", "08")},
         {{2, "balance"}},
         {}},
        {"no balances printed", {movement("-10"), movement("-51"), movement("5")}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Statement s = statement_of("100", c.transactions, {"-10", "-15", "5"});
        const StatementDoubts doubts = running_balance_doubts(s);
        EXPECT_EQ(fields_of(doubts), c.fields);
        EXPECT_EQ(doubts.proposals, c.proposals);
    }
}

// A balance the balances on either side of it tell is put right; a break put down to the
// amount stays for a person.
TEST(RunningBalance, AMisreadBalanceIsPutRight) {
    Statement s = statement_of(
        "100",
        {movement("-10", "90"), movement("-15", "57"), movement("5", "80"), movement("5", "58")},
        {"-10", "-15", "5", "5"});
    std::vector<DoubtfulField> doubtful = {{1, "balance", "nenavazuje"}, {1, "message", "šum"}};
    settle_misread_balances(s, doubtful);
    EXPECT_EQ(s.transactions[1].balance, money("75"));
    EXPECT_EQ(s.transactions[3].balance, money("85"));
    EXPECT_TRUE(running_balance_doubts(s).fields.empty());
    ASSERT_EQ(doubtful.size(), 3U);
    EXPECT_EQ(doubtful[0].field, "message");
    EXPECT_EQ(doubtful[1].reason, BALANCE_SETTLED);
    EXPECT_EQ(doubtful[2].transaction, 3U);
    EXPECT_EQ(doubtful[2].reason, BALANCE_SETTLED);

    Statement amount_misread =
        statement_of("100", {movement("-10", "90"), movement("-51", "75"), movement("5", "80")},
                     {"-10", "-15", "5"});
    std::vector<DoubtfulField> none;
    settle_misread_balances(amount_misread, none);
    EXPECT_EQ(amount_misread.transactions[1].balance, money("75"));
    EXPECT_TRUE(none.empty());
}

// An opening balance the reading did not find reads as zero; the first row is then no
// break, and the rows after it are still checked.
TEST(RunningBalance, WithoutAnOpeningBalanceStartsAtTheFirstBalance) {
    Statement s =
        statement_of("100", {movement("-10", "90"), movement("-51", "75")}, {"-10", "-15"});
    s.opening_balance = Decimal();
    EXPECT_EQ(fields_of(running_balance_doubts(s)),
              (std::vector<std::pair<std::size_t, std::string>>{{0, "amount"}, {1, "amount"}}));
    const StatementDoubts doubts = running_balance_doubts(s, false);
    EXPECT_EQ(fields_of(doubts), (std::vector<std::pair<std::size_t, std::string>>{{1, "amount"}}));
    EXPECT_EQ(doubts.proposals, (std::vector<AmountProposal>{{1, money("-15")}}));
}

TEST(StatementDoubts, MarksWordsReadWithLowConfidence) {
    Transaction t = movement("-10");
    t.variable_symbol = "2024023";
    const Statement s = statement_of("100", {t, movement("5")}, {"-10", "5"});
    TransactionEvidence unsure;
    unsure.amount_confidence = 41.6F;
    unsure.date_confidence = 96;
    unsure.symbol_confidence = 52;
    unsure.message_confidence = 69;
    TransactionEvidence sure;
    sure.amount_confidence = 93;
    sure.symbol_confidence = 10;  // no symbol printed: nothing to doubt
    sure.label_confidence = 70;
    sure.counterparty_confidence = 12;
    const StatementDoubts doubts = find_statement_doubts(s, {unsure, sure});
    EXPECT_EQ(fields_of(doubts),
              (std::vector<std::pair<std::size_t, std::string>>{
                  {0, "amount"}, {0, "variable_symbol"}, {0, "message"}, {1, "counterparty"}}));
    EXPECT_EQ(doubts.fields[0].reason, "OCR si čtením částky není jisté (jistota 42 %).");
    EXPECT_EQ(doubts.fields[2].reason, "OCR si čtením některého slova není jisté (jistota 69 %).");
    // A text layer has no evidence.
    EXPECT_TRUE(find_statement_doubts(s, {}).fields.empty());
}

TEST(StatementDoubts, MarksADateThatCouldNotBeRead) {
    Transaction unread = movement("-10");
    unread.date = Date{};
    const Statement s = statement_of("100", {movement("5"), unread}, {"5", "-10"});
    const StatementDoubts doubts = find_statement_doubts(s, {});
    EXPECT_EQ(fields_of(doubts), (std::vector<std::pair<std::size_t, std::string>>{{1, "date"}}));
    EXPECT_EQ(doubts.fields[0].reason,
              "Datum se nepodařilo přečíst. Doplňte je podle stránky PDF.");
}

TEST(StatementDoubts, PutsHeaderFieldsFirstAndEachFieldOnce) {
    Statement s =
        statement_of("100", {movement("-10", "90"), movement("-51", "75")}, {"-10", "-15"});
    s.account = "2000145398";  // fails the mod-11 check
    TransactionEvidence unsure;
    unsure.amount_confidence = 20;
    const StatementDoubts doubts = find_statement_doubts(s, {TransactionEvidence{}, unsure});
    EXPECT_EQ(fields_of(doubts),
              (std::vector<std::pair<std::size_t, std::string>>{{999, "account"}, {1, "amount"}}));
    // The balance says more than the confidence.
    EXPECT_EQ(doubts.fields[1].reason, "Zůstatek nenavazuje na předchozí zůstatek a částku.");
}

TEST(StatementDoubts, MarksIdentifiersWhereOcrConfusesLettersAndDigits) {
    struct Case {
        const char* identifier;
        bool doubtful;
    };
    const Case cases[] = {
        {"SEPA88412OPQ", true},  // a letter O beside a digit
        {"SEPA884120PQ", true},  // the same identifier as OCR misread it
        {"LOAN0004471", true},   // a zero beside a letter
        {"INV2I5", true},        // a capital I between digits
        {"RF1l7", true},         // a small l beside a digit
        {"8123457103", false},   // digits alone
        {"240603 - 0000184", false},
        {"PLATBA", false},   // letters alone
        {"INV2025", false},  // letters and digits, none of them confusable at the seam
        {"", false},
    };
    for (const Case& c : cases) {
        Transaction t = movement("5");
        t.identifier = c.identifier;
        const Statement s = statement_of("100", {movement("1"), t}, {"1", "5"});
        const std::vector<DoubtfulField> fields = confusable_identifier_doubts(s);
        if (c.doubtful) {
            ASSERT_EQ(fields.size(), 1U) << c.identifier;
            EXPECT_EQ(fields[0].transaction, std::optional<std::size_t>(1)) << c.identifier;
            EXPECT_EQ(fields[0].field, "identifier");
        } else {
            EXPECT_TRUE(fields.empty()) << c.identifier;
        }
    }
}

// A zero between letters of an identifier that mixes both reads as an "O", an "O" between
// digits as a zero; the doubt over such an identifier stays.
TEST(StatementDoubts, ConfusableCharactersOfAnIdentifierReadAsTheirNeighbours) {
    const struct {
        const char* identifier;
        const char* read;
    } cases[] = {
        {"L0AN0004471", "LOAN0004471"},
        {"PAY12O4", "PAY1204"},
        // At the seam between letters and digits, beside another zero or "O", at an end, or
        // in letters alone, a character stays.
        {"SEPA88412OPQ", "SEPA88412OPQ"},
        {"SEPA0O017ABC", "SEPA0O017ABC"},
        {"0AB1O", "0AB1O"},
        {"BOB", "BOB"},
        {"80O", "80O"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        Transaction t = movement("5");
        t.identifier = c.identifier;
        Statement s = statement_of("100", {t}, {"5"});
        read_confusable_identifier_characters(s);
        EXPECT_EQ(s.transactions[0].identifier, c.read);
    }
}

// A row's identifier against those of the other rows: a character identifiers are not made
// of, or digits in another pattern than most others have, is a misread one.
TEST(StatementDoubts, MarksIdentifiersOfAnotherShapeThanTheOthers) {
    struct Case {
        std::vector<const char*> identifiers;
        std::vector<std::size_t> doubtful;
    };
    const Case cases[] = {
        // A digit read twice, and a speck read for the whole identifier.
        {{"000312500001", "0000412200017", "000505100003", "000707400021"}, {1}},
        {{"000312500001", "~*", "000505100003", "000707400021"}, {1}},
        {{"240603-0000184", "240605-6000212", "2406100-000033"}, {2}},
        {{"240603 - 0000184", "240605 - 0000212", "240610 - 0000033"}, {}},
        // A leading digit misread where every other one begins alike; numbers that run
        // over a thousand share less.
        {{"000312500001", "000412200017", "000505100003", "000707400021", "602828500002"}, {4}},
        {{"000312500001", "600412200017", "000505100003", "000707400021", "001010200044",
          "001212300009", "001417100012", "002020500031", "602828500002"},
         {1, 8}},
        {{"26998811234", "26998903311", "26999120087", "27001122334", "27001299001"}, {}},
        {{"8123457101", "8123457102", "8123457103", "8123457104", "8123457105"}, {}},
        // Rows without a reference of their own are numbered by their place.
        {{"8123456701", "2", "8123456703", "8123456704"}, {}},
        // Too few to compare, or no pattern most of them share.
        {{"000312500001", "0000412200017"}, {}},
        {{"5012", "50131", "501", "5014"}, {}},
        // Identifiers with letters follow patterns of their own.
        {{"SEPA88412OPQ", "PAY0000112", "3", "SEPA90031KLM", "PAY0000131"}, {}},
        {{"27103348512", "27103412877", "2710349912", "27103520054", "27103677311"}, {2}},
    };
    for (const Case& c : cases) {
        const Statement s = statement_of("100", identified_rows(c.identifiers), {});
        std::vector<std::size_t> doubtful;
        for (const DoubtfulField& field : identifier_shape_doubts(s)) {
            EXPECT_EQ(field.field, "identifier");
            doubtful.push_back(*field.transaction);
        }
        EXPECT_EQ(doubtful, c.doubtful) << c.identifiers.at(1);
    }
    // A conversion names them with what no further reading settles.
    const std::vector<Transaction> rows =
        identified_rows({"27103348512", "271034128777", "27103499120"});
    std::vector<DoubtfulField> fields;
    add_related_doubts(statement_of("100", rows, {}), fields);
    EXPECT_TRUE(names_field(fields, 1, "identifier"));
}

// Where most references open with their movement's date, one that does not has a digit
// misread, though it starts as the others do.
TEST(StatementDoubts, MarksAReferenceThatDoesNotOpenWithItsDate) {
    struct Case {
        const char* name;
        std::vector<const char*> identifiers;  // of rows on 3, 5, 10, 14 and 20 April 2024
        std::vector<std::size_t> doubtful;
    };
    const Case cases[] = {
        {"a digit of the date misread",
         {"240403-0000184", "240405-0000212", "240419-0000033", "240414-0000095", "240420-0000140"},
         {2}},
        {"the year written in full",
         {"20240403-184", "20240405-212", "20240410-133", "20240414-195", "20240410-140"},
         {4}},
        {"every one dated", {"240403-01", "240405-02", "240410-03", "240414-04", "240420-05"}, {}},
        {"too few dated", {"240403-01", "240405-02", "240409-03", "240409-04", "240409-05"}, {}},
    };
    const std::array<unsigned, 5> days = {3, 5, 10, 14, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Transaction> rows = identified_rows(c.identifiers);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].date = make_date(2024, 4, days[i]);
        }
        std::vector<std::size_t> doubtful;
        for (const DoubtfulField& field : identifier_shape_doubts(statement_of("100", rows, {}))) {
            doubtful.push_back(*field.transaction);
        }
        EXPECT_EQ(doubtful, c.doubtful);
    }
    // A reference that opens with the value date is dated too.
    std::vector<Transaction> rows =
        identified_rows({"240403-01", "240405-02", "240408-03", "240414-04", "240420-05"});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].date = make_date(2024, 4, days[i]);
    }
    rows[2].value_date = make_date(2024, 4, 8);
    EXPECT_TRUE(identifier_shape_doubts(statement_of("100", rows, {})).empty());
}

// An identifier of the wrong shape is taken from another reading that read the same
// movement with one of the statement's shape, where no such reading reads another.
TEST(StatementDoubts, SettlesAMisshapenIdentifierFromOtherReadings) {
    const std::vector<const char*> right = {"000312500001", "000412200017", "000505100003",
                                            "000707400021", "001010200044"};
    struct Case {
        const char* name;
        const char* read;                 // row 1 as read
        std::vector<const char*> others;  // row 1 as other readings read it
        const char* settled;
    };
    const Case cases[] = {
        {"read right by two others",
         "600412200017",
         {"000412200017", "600412200017", "000412200017"},
         "000412200017"},
        {"a digit read twice", "0000412200017", {"000412200017", "000412200017"}, "000412200017"},
        {"read right by one other alone", "600412200017", {"000412200017"}, "000412200017"},
        {"misread elsewhere too", "600412200017", {"0000412200017", "6", "6"}, "600412200017"},
        {"two readings disagree",
         "600412200017",
         {"000412200017", "000412200017", "000412200018"},
         "600412200017"},
        {"another movement", "600412200017", {"000412200017", "000412200017"}, "600412200017"},
        {"another row's identifier", "600412200017", {"000505100003"}, "600412200017"},
        {"a row lost before it", "600412200017", {"000412200017", "000412200017"}, "000412200017"},
        {"numbered by its place", "600412200017", {"2", "2"}, "600412200017"},
        // Another reading that misread the row's date has it by its amount and counter
        // account; without a counter account, the amount alone tells too little.
        {"its date misread there",
         "600412200017",
         {"000412200017", "000412200017"},
         "000412200017"},
        {"its date misread, no account",
         "600412200017",
         {"000412200017", "000412200017"},
         "600412200017"},
        // Of readings that disagree, the one that fills in only the character identifiers
        // are not made of.
        {"a speck filled in", "0004@2200017", {"000412200017", "000472200018"}, "000412200017"},
        {"a speck filled in twice otherwise",
         "0004@2200017",
         {"000412200017", "000472200017"},
         "0004@2200017"},
    };
    // Movements of one day told apart by their amounts.
    const auto statement_with_row = [&](const char* row) {
        std::vector<const char*> identifiers = right;
        identifiers[1] = row;
        std::vector<Transaction> rows = identified_rows(identifiers);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].amount = money(std::to_string(i + 1).c_str());
        }
        rows[1].counter_account = "19-123457";
        rows[1].bank_code = "0100";
        return statement_of("100", rows, {});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view name = c.name;
        Statement s = statement_with_row(c.read);
        if (name == "its date misread, no account") {
            s.transactions[1].counter_account.clear();
        }
        std::vector<ReadStatement> others;
        for (const char* other_row : c.others) {
            others.push_back({others.size(), statement_with_row(other_row)});
            std::vector<Transaction>& rows = others.back().statement.transactions;
            if (std::string_view(c.name) == "another movement") {
                rows[1].amount = money("12");
            }
            if (std::string_view(c.name) == "a row lost before it") {
                rows.erase(rows.begin());
            }
            if (name.starts_with("its date misread")) {
                rows[1].date = make_date(2024, 4, 28);
                rows[1].counter_account = s.transactions[1].counter_account;
            }
        }
        const std::vector<DoubtfulField> taken_once = settle_misshapen_identifiers(s, others);
        EXPECT_EQ(s.transactions[1].identifier, c.settled);
        // Taken from one reading alone, it is named.
        const bool once = std::string_view(c.name) == "read right by one other alone" ||
                          std::string_view(c.name) == "a speck filled in";
        EXPECT_EQ(taken_once.size(), once ? 1U : 0U);
    }
    // What the misread identifier spilled into the counterparty goes with it; other words
    // stay.
    for (const auto& [read, kept] : std::vector<std::pair<const char*, const char*>>{
             {"Nájem pi le", "Nájem"}, {"Nájem s.r.o. Brno", "Nájem s.r.o. Brno"}}) {
        Statement s = statement_with_row("600412200017");
        s.transactions[1].counterparty = read;
        Statement other = statement_with_row("000412200017");
        other.transactions[1].counterparty = "Nájem";
        settle_misshapen_identifiers(s, {{0, other}, {1, other}});
        EXPECT_EQ(s.transactions[1].counterparty, kept);
    }
}

// A zero of the statement's start read as a 6, 8 or 9 in every reading is put back; other
// digits, and an identifier another row holds, stay.
TEST(StatementDoubts, MendsZerosOfAnIdentifiersStart) {
    const struct {
        const char* read;
        const char* mended;
    } cases[] = {
        {"602828500002", "002828500002"},   {"902828500002", "002828500002"},
        {"682828500002", "002828500002"},   {"702828500002", "702828500002"},
        {"600505100003", "600505100003"},    // then the third row's
        {"6028285000021", "6028285000021"},  // a digit more: the shape stays wrong
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        Statement s = statement_of("100",
                                   identified_rows({"000312500001", "000412200017", "000505100003",
                                                    "000707400021", "001010200044", c.read}),
                                   {});
        for (std::size_t i = 0; i < s.transactions.size(); ++i) {
            s.transactions[i].amount = money(std::to_string(i + 1).c_str());
        }
        std::vector<DoubtfulField> doubtful = {{5, "identifier", "začíná jinak"}};
        mend_zeros_of_identifier_starts(s, "", doubtful);
        EXPECT_EQ(s.transactions[5].identifier, c.mended);
        ASSERT_EQ(doubtful.size(), 1U);
        EXPECT_EQ(doubtful[0].reason == IDENTIFIER_ZEROS_MENDED,
                  std::string_view(c.read) != c.mended);
    }
}

// Where the taken reading misread the leading digits of so many identifiers that they share
// no start, the start other readings share shows them, and they read them right.
TEST(StatementDoubts, SettlesIdentifiersByTheStartOtherReadingsShare) {
    const std::vector<const char*> right = {"000312500001", "000412200017", "000505100003",
                                            "000707400021", "001010200044", "001212300009"};
    const std::vector<const char*> misread = {"900312500001", "000412200017", "800505100003",
                                              "900707400021", "601010200044", "001212300009"};
    // Movements of one day told apart by their amounts.
    const auto statement_with = [](const std::vector<const char*>& identifiers) {
        std::vector<Transaction> rows = identified_rows(identifiers);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].amount = money(std::to_string(i + 1).c_str());
        }
        return statement_of("100", rows, {});
    };
    struct Case {
        const char* name;
        std::vector<std::vector<const char*>> others;
        const char* start;
    };
    const Case cases[] = {
        {"read right by another", {right}, "00"},
        {"others misread some too",
         {right,
          {"000312500001", "600412200017", "000505100003", "000707400021", "001010200044",
           "001212300009"}},
         "00"},
        {"others share no start either", {misread}, ""},
        {"too few identifiers", {{"000312500001", "000412200017", "000505100003"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statement s = statement_with(misread);
        std::vector<ReadStatement> others;
        for (const std::vector<const char*>& other : c.others) {
            others.push_back({others.size() + 1, statement_with(other)});
        }
        const std::string start = identifier_start_of_readings(s, others);
        EXPECT_EQ(start, c.start);
        settle_misshapen_identifiers(s, others, start);
        std::vector<std::string> read;
        for (const Transaction& t : s.transactions) {
            read.push_back(t.identifier);
        }
        const std::vector<const char*>& expected = start.empty() ? misread : right;
        EXPECT_EQ(read, std::vector<std::string>(expected.begin(), expected.end()));
    }
    // Its own statement shows nothing; with the start of the others, every one misread.
    const Statement s = statement_with(misread);
    EXPECT_TRUE(identifier_shape_doubts(s).empty());
    std::vector<std::size_t> doubtful;
    for (const DoubtfulField& field : identifier_shape_doubts(s, "00")) {
        doubtful.push_back(*field.transaction);
    }
    EXPECT_EQ(doubtful, (std::vector<std::size_t>{0, 2, 3, 4}));
    // A start of its own stands: the others' start is not asked of it.
    Statement own = statement_with(right);
    own.transactions[1].identifier = "600412200017";
    EXPECT_EQ(identifier_shape_doubts(own, "0004").size(), 1U);
    // Two misread starts hide the third: "0" is the start three quarters share, until they
    // are put right and "00" shows.
    const std::vector<const char*> eight = {"000312500001", "000412200017", "000505100003",
                                            "000707400021", "001010200044", "001212300009",
                                            "001417100012", "002020500031"};
    std::vector<const char*> hidden = eight;
    hidden[2] = "900505100003";
    hidden[3] = "800707400021";
    hidden[5] = "061212300009";
    Statement settled = statement_with(hidden);
    EXPECT_EQ(identifier_shape_doubts(settled).size(), 2U);
    settle_misshapen_identifiers(settled, {{1, statement_with(eight)}, {2, statement_with(eight)}});
    std::vector<std::string> read;
    for (const Transaction& t : settled.transactions) {
        read.push_back(t.identifier);
    }
    EXPECT_EQ(read, std::vector<std::string>(eight.begin(), eight.end()));
}

// A prepared image fills an "O" out into a zero's shape: the first reading's identifier is
// taken where it differs in that alone.
TEST(StatementDoubts, TakesTheLetterOTheFirstReadingRead) {
    struct Case {
        const char* name;
        const char* taken;
        std::vector<const char*> first;  // what the first reading's texts read
        const char* kept;
    };
    const Case cases[] = {
        {"an O read as a zero", "SEPA884120PQ", {"SEPA88412OPQ", "SEPA88412OPQ"}, "SEPA88412OPQ"},
        {"a zero read as an O", "SEPA884O2OPQ", {"SEPA88402OPQ"}, "SEPA88402OPQ"},
        {"among zeros", "LOAN0004471", {"LOANO004471"}, "LOAN0004471"},
        {"zeros read as O among zeros", "PAY00OO112", {"PAY0000112"}, "PAY0000112"},
        {"its texts disagree", "SEPA884120PQ", {"SEPA88412OPQ", "SEPA884120PQ"}, "SEPA884120PQ"},
        {"another letter too", "SEPA884120PQ", {"SEPA88412OPO"}, "SEPA884120PQ"},
        {"digits alone", "8123456700", {"81234567OO"}, "8123456700"},
        {"no such row", "SEPA884120PQ", {}, "SEPA884120PQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Transaction> rows = identified_rows({"1", c.taken});
        rows[1].amount = money("2");
        Statement s = statement_of("100", rows, {});
        std::vector<ReadStatement> first;
        for (const char* identifier : c.first) {
            Statement other = s;
            other.transactions[1].identifier = identifier;
            first.push_back({0, other});
        }
        take_first_reading_letters_o(s, first);
        EXPECT_EQ(s.transactions[1].identifier, c.kept);
        EXPECT_EQ(s.transactions[0].identifier, "1");
    }
}

// A payment numbered by its place among rows with references of their own lost the line
// that held its reference (and, in some layouts, its counterparty and message).
TEST(StatementDoubts, MarksAPaymentWhoseReferenceLineWasLost) {
    struct Case {
        std::vector<const char*> identifiers;
        std::vector<const char*> counter_accounts;
        std::vector<std::string> doubtful;  // "row field"
    };
    const Case cases[] = {
        // The payment's line is lost; the interest row never had a reference.
        {{"7300112233", "2", "7300112235", "7300112236", "5"},
         {"", "2107654321/5500", "", "1234567890/5500", ""},
         {"1 identifier", "1 counterparty", "1 message"}},
        // Most rows have no reference: a row numbered by its place is no sign of a loss.
        {{"1", "2", "3", "8123456704"}, {"19-123457/0100", "2107654321/5500", "", ""}, {}},
        {{"8123456701", "8123456702", "8123456703"}, {"19-123457/0100", "", ""}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Transaction> rows = identified_rows(c.identifiers);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].counter_account = c.counter_accounts.at(i);
        }
        std::vector<std::string> doubtful;
        for (const DoubtfulField& field : lost_reference_doubts(statement_of("100", rows, {}))) {
            doubtful.push_back(std::to_string(*field.transaction) + " " + field.field);
        }
        EXPECT_EQ(doubtful, c.doubtful) << c.identifiers.at(0);
    }
    // A counterparty that was read stays as it is.
    std::vector<Transaction> rows = identified_rows({"7300112233", "2", "7300112235"});
    rows[1].counter_account = "2107654321/5500";
    rows[1].counterparty = "Kovotech s.r.o.";
    std::vector<DoubtfulField> fields;
    add_related_doubts(statement_of("100", rows, {}), fields);
    EXPECT_TRUE(names_field(fields, 1, "identifier"));
    EXPECT_TRUE(names_field(fields, 1, "message"));
    EXPECT_FALSE(names_field(fields, 1, "counterparty"));
}

// Lines of the scan that read like movements, a date and then an amount, and that no row
// was read from: the movement is missing.
TEST(StatementDoubts, FindsMovementLinesNoRowWasReadFrom) {
    Transaction misread = movement("-3480.20");  // the page prints -3 408,20
    Statement s = statement_of("100000",
                               {movement("12000.00"), movement("-4318.40"), movement("-20.00"),
                                movement("-20.00"), misread},
                               {"12000.00", "-4318.40", "-5000.00", "-18500.00", "-20.00", "-20.00",
                                "-20.00", "-3408.20", "0.00"});
    s.used_ocr = true;
    const std::string text =
        "--- OCR STRANA 1/2 ---\n"
        "Počáteční zůstatek k 1.4.2024:                100 000,00\n"
        // The one credit, so also the credit total: still its row's line, not a summary.
        "02.04. Příchozí úhrada    5012     12 000,00     112 000,00\n"
        "Faktura 2023-145.03.04. Odchozí úhrada 5013 -4 318,40.107 681,60\n"
        "--- OCR STRANA 2/2 ---\n"
        "5.4.2024    Výběr z bankomatu      -5 000,00.5.4.2024 Výběr z bankomatu: BRNO\n"
        ",   $. 4.2024   Trvalý příkaz     -18 500,00.6.4.2024\n"
        "8.4.2024    Poplatek        -20,00\n"
        "9.4.2024    Poplatek        -20,00\n"
        "10.4.2024   Poplatek        -20,00\n"
        "11.04. Úroky   Poč. úr. sazba 0,01 %\n"
        "Splatnost 25.3. a 26.3.\n"
        "12.4.2024   Odchozí úhrada     -3 408,20\n"
        "30.04. Úroky     0,00      80 713,40\n"
        "Konečný zůstatek k 30.4.2024:        80 713,40\n";
    const std::vector<UnreadMovementLine> unread = unread_movement_lines(s, text);
    ASSERT_EQ(s.closing_balance, money("80713.40"));
    ASSERT_EQ(unread.size(), 4U);
    EXPECT_EQ(unread[0].page, 2);
    EXPECT_EQ(unread[0].line,
              "5.4.2024 Výběr z bankomatu -5 000,00.5.4.2024 Výběr z bankomatu: BRNO");
    EXPECT_EQ(unread[0].amount, money("5000.00"));
    // Its date misread, only the value date after the amount is left.
    EXPECT_EQ(unread[1].line, ", $. 4.2024 Trvalý příkaz -18 500,00.6.4.2024");
    EXPECT_EQ(unread[1].amount, money("18500.00"));
    // Two fees were read, the third was not.
    EXPECT_EQ(unread[2].line, "10.4.2024 Poplatek -20,00");
    EXPECT_EQ(unread[2].amount, money("20.00"));
    // The last movement prints the closing balance beside its amount.
    EXPECT_EQ(unread[3].line, "30.04. Úroky 0,00 80 713,40");

    // Once the user adds them, every line has its row.
    s.transactions.push_back(movement("-5000.00"));
    s.transactions.push_back(movement("-18500.00"));
    s.transactions.push_back(movement("-20.00"));
    s.transactions.push_back(movement("0.00"));
    EXPECT_TRUE(unread_movement_lines(s, text).empty());
    // A text layer is the bank's own: its rows are read by its layout.
    s.transactions.pop_back();
    s.used_ocr = false;
    EXPECT_TRUE(unread_movement_lines(s, text).empty());
}

TEST(StatementDoubts, MarksTextFieldsOcrAddedTo) {
    const std::string specks =
        "OCR v textu přečetlo osamocené znaky „|-“, nejspíš šum skenu: ověřte text podle stránky "
        "PDF.";
    const std::string footer =
        "V textu je nejspíš zápatí stránky výpisu: ověřte text podle stránky PDF.";
    const std::string stuck_comma =
        "OCR v textu přečetlo čárku bez mezery za ní, nejspíš šum skenu: ověřte text podle "
        "stránky PDF.";
    const std::string unpaired =
        "OCR v textu přečetlo uvozovku bez páru, nejspíš šum skenu: ověřte text podle stránky "
        "PDF.";
    struct Case {
        const char* text;
        std::string reason;  // empty: not doubtful
    };
    const Case cases[] = {
        {"Vklad hotovosti v pokladně |-", specks},
        {"- vedení účetnictví leden 2025",
         "OCR v textu přečetlo osamocené znaky „-“, nejspíš "
         "šum skenu: ověřte text podle stránky PDF."},
        {"ČEZ Prodej, a.s. ae ye =",
         "OCR v textu přečetlo osamocené znaky „=“, nejspíš šum "
         "skenu: ověřte text podle stránky PDF."},
        {"ROHLIK.CZ «- Nákup",
         "OCR v textu přečetlo osamocené znaky „«-“, nejspíš šum skenu: "
         "ověřte text podle stránky PDF."},
        {"FV 250301 materiál 5, 3, 2025 Trvalý příkaz -18 590,00 REALITY CENTRUM s.r.o.",
         std::string(HIDDEN_MOVEMENT_REASON)},
        {"Faktura 2023-145.03.01. Odchozí úhrada 1.3.2024 -4 318,40",
         std::string(HIDDEN_MOVEMENT_REASON)},
        {"„FÚ pro Jihomoravský kraj", unpaired},
        {"Vánoční „objednávka", unpaired},
        {"Faktura 2024-220\" Úrok", unpaired},
        {"Úhrada faktury,FV2025031", stuck_comma},
        {"zapsaná v obchodním rejstříku u Městského soudu v Praze, oddíl B, vložka 1171", footer},
        {"Platba Komerční banka, a.s., se sídlem Praha 1, Na Příkopě 33", footer},
        {"Platba za vzorky VS: 778 IČO/Identification number: 64948242", footer},
        {"fa 20250130 Vážíme $1 Vasi důvěry.", footer},
        {"pojistné za únor 2025 Ceska Spořitelna, a.s. Výpis z účtu Oodobi: 1. 3. 2025",
         "V textu je nejspíš záhlaví stránky výpisu: ověřte text podle stránky PDF."},
        {"Nájem duben 2025 UniCredit Bank VYPIS Z UCTU Strana 2 / 2",
         "V textu je nejspíš záhlaví stránky výpisu: ověřte text podle stránky PDF."},
        // What banks print themselves.
        {"doprava materiálu Brno - Tišnov", ""},
        {"Martin Horák - HORÁK SERVIS", ""},
        {"Objednávka „Jaro 2025“ a \"Léto\"", ""},
        {"Platba kartou 4125 **** **** 3318", ""},
        {"Poplatky za březen 2025 Vedení účtu Business 350,00 Výpis poštou 100,00", ""},
        {"Karta: 415512XXXXXX1234 Datum transakce 5.3.2025", ""},
        {"Částka v původní měně 1 245,60 CZK", ""},
        {"Poč. ur. sazba 0,01 % Kon. ur. sazba 0,01 %", ""},
        {"Faktura 20250127 splatnost 25. 3.", ""},
        {"Poplatek za výpis z účtu poštou", ""},
        {"Výpis z účtu - poplatek", ""},
        {"Vážíme si zákazníků", ""},
        {"Praha 4, CZ, částka 1104,00 CZK", ""},
        // A comma of a legal form the text fields' tidying puts right.
        {"REALITY CENTRUM s.r.o,", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        Transaction t = movement("5");
        t.message = c.text;
        Statement s = statement_of("100", {movement("1"), t}, {"1", "5"});
        s.used_ocr = true;
        const std::vector<DoubtfulField> fields = text_field_doubts(s);
        if (c.reason.empty()) {
            EXPECT_TRUE(fields.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(fields.size(), 1U) << c.text;
        EXPECT_EQ(fields[0], (DoubtfulField{1, "message", c.reason})) << c.text;
        // A text layer prints what the bank wrote.
        s.used_ocr = false;
        EXPECT_TRUE(text_field_doubts(s).empty()) << c.text;
    }
    Statement owned = statement_of("100", {movement("1")}, {"1"});
    owned.used_ocr = true;
    owned.owner = "= NOVÁK TRADING s.r.o.";
    const std::vector<DoubtfulField> fields = text_field_doubts(owned);
    ASSERT_EQ(fields.size(), 1U);
    EXPECT_EQ(fields[0].transaction, std::nullopt);
    EXPECT_EQ(fields[0].field, "owner");
    // A name or a kind of movement without a word is another line read in its place; a
    // message may well be a number alone.
    Transaction misplaced = movement("5");
    misplaced.counterparty = "3.) 4.5) 2025";
    misplaced.label = "11.4. 2025 i";
    misplaced.message = "20250140";
    Statement s = statement_of("100", {movement("1"), misplaced}, {"1", "5"});
    s.used_ocr = true;
    const std::vector<DoubtfulField> wordless = text_field_doubts(s);
    ASSERT_EQ(wordless.size(), 3U);
    EXPECT_EQ(wordless[0].field, "label");
    EXPECT_EQ(wordless[1].field, "counterparty");
    EXPECT_EQ(wordless[2].field, "message");  // where the counterparty's line may have gone
}

// A minus and a first group of digits at the end of a text is the start of the amount that
// a wide gap split off: the text and the amount are both named. A dash within a text, a
// range or a code stays unnamed.
TEST(StatementDoubts, AnAmountsGroupSplitOffIntoTheTextIsNamed) {
    const struct {
        const char* counterparty;
        bool named;
    } cases[] = {
        {"Karel Dvořák .-2", true}, {"Karel Dvořák -12", true}, {"Brno-město", false},
        {"FV-2025-014", false},     {"Sleva -10 %", false},     {"Karel Dvořák", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counterparty);
        Transaction t = movement("300");
        t.counterparty = c.counterparty;
        Statement s = statement_of("100", {movement("1"), t}, {"1", "300"});
        s.used_ocr = true;
        const std::vector<DoubtfulField> fields = text_field_doubts(s);
        EXPECT_EQ(names_field(fields, 1, "amount"), c.named);
        EXPECT_EQ(names_field(fields, 1, "counterparty"), c.named);
    }
}

// The lines of a movement OCR joined to a row may have taken the place of the row's own.
TEST(StatementDoubts, FieldsOfARowAnotherMovementWasJoinedToAreInDoubt) {
    std::vector<Transaction> rows = {movement("1"), movement("2")};
    rows[1].message = "Faktura 2025-112 5.3.2025 5.3.2025 -TRVALÝ PŘÍKAZ 0005 --35.000,00";
    Statement s = statement_of("100", rows, {"1", "2"});
    std::vector<DoubtfulField> fields;
    add_related_doubts(s, fields);
    EXPECT_TRUE(fields.empty());  // a text layer prints what it prints
    s.used_ocr = true;
    fields = {{1, "message", "OCR v textu přečetlo osamocené znaky „-“."}};
    add_related_doubts(s, fields);
    EXPECT_EQ(fields_of({.fields = fields, .proposals = {}}),
              (std::vector<std::pair<std::size_t, std::string>>{{1, "message"},
                                                                {1, "counterparty"},
                                                                {1, "counter_account"},
                                                                {1, "identifier"},
                                                                {1, "variable_symbol"},
                                                                {1, "constant_symbol"},
                                                                {1, "specific_symbol"}}));
}

TEST(StatementDoubts, AValueDateReadLikeADoubtfulDateIsInDoubtToo) {
    std::vector<Transaction> rows = {movement("1"), movement("2"), movement("3")};
    for (Transaction& t : rows) {
        t.value_date = t.date;
    }
    rows[2].value_date = make_date(2024, 4, 11);  // printed otherwise
    rows[1].identifier = "SEPA0001";
    const Statement s = statement_of("100", rows, {"1", "2", "3"});
    std::vector<DoubtfulField> fields = {{0, "date", "OCR si čtením data není jisté."},
                                         {2, "date", "OCR si čtením data není jisté."}};
    add_related_doubts(s, fields);
    EXPECT_EQ(fields_of({.fields = fields, .proposals = {}}),
              (std::vector<std::pair<std::size_t, std::string>>{
                  {0, "date"}, {0, "value_date"}, {1, "identifier"}, {2, "date"}}));
}

// A symbol's line that went into a row's text leaves the row's symbol of that kind in doubt
// where it does not read the same; a text layer prints what it prints.
TEST(StatementDoubts, ASymbolInARowsTextPutsTheRowsSymbolInDoubt) {
    struct Case {
        const char* text;
        const char* variable_symbol;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"MLÝN PERNER s.r.o. 27103499120 VS: 2503118", "", {"variable_symbol"}},
        {"Ref: 250314 PAY0000131 WS: 2560103415 KS: 1148", "2560103415", {"constant_symbol"}},
        {"Platba za vzorky VS: 778", "778", {}},
        {"Faktura 2025-031", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Transaction> rows = {movement("1")};
        rows[0].message = c.text;
        rows[0].variable_symbol = c.variable_symbol;
        Statement s = statement_of("100", rows, {"1"});
        std::vector<DoubtfulField> fields;
        add_related_doubts(s, fields);
        EXPECT_TRUE(fields.empty());
        s.used_ocr = true;
        add_related_doubts(s, fields);
        std::vector<std::string> named;
        for (const DoubtfulField& field : fields) {
            named.push_back(field.field);
        }
        EXPECT_EQ(named, c.named);
    }
}

TEST(StatementDoubts, DatesOfARowOneMisreadDigitApartAreInDoubt) {
    struct Case {
        Date value_date;  // the row is posted on 10 April 2024
        bool doubtful;
    };
    const Case cases[] = {
        {make_date(2024, 4, 19), true},  // "0" read as "9"
        {make_date(2024, 4, 16), true},  // "0" read as "6"
        {make_date(2024, 4, 30), true},
        {make_date(2024, 4, 11), false},  // a day apart, as value dates are
        {make_date(2024, 4, 8), false},   // two digits differ
        {make_date(2024, 4, 10), false},
        {make_date(2024, 6, 10), true},  // a month read otherwise
    };
    for (const Case& c : cases) {
        Transaction row = movement("1");
        row.value_date = c.value_date;
        std::vector<DoubtfulField> fields;
        add_related_doubts(statement_of("100", {row}, {"1"}), fields);
        const unsigned day = static_cast<unsigned>(c.value_date.day());
        EXPECT_EQ(names_field(fields, 0, "value_date"), c.doubtful) << day;
        EXPECT_EQ(names_field(fields, 0, "date"), c.doubtful) << day;
    }
}

TEST(StatementDoubts, TextsOfARowReadNearlyAlikeAreInDoubt) {
    struct Case {
        const char* label;
        const char* counterparty;
        const char* message;
        bool doubtful;
    };
    const Case cases[] = {
        {"Miller GmbH", "MŮLLER GMBH", "", true},   // "Müller" printed twice, misread twice
        {"Muller GrbH", "MŮLLER GMBH", "", true},   // two letters of eleven
        {"Müller GmbH", "MÜLLER GMBH", "", false},  // the same name in capitals
        {"Platba", "ŠKODA AUTO a.s.", "ŠKODA AUTO a.s", true},
        {"Jan Novák", "Jana Nováková", "", false},  // two names, not one misread
        {"Nájem", "Nájem kanceláře", "", false},
        {"Ab", "Ac", "", false},  // too short to tell
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        Transaction row = movement("1");
        row.label = c.label;
        row.counterparty = c.counterparty;
        row.message = c.message;
        Statement s = statement_of("100", {row}, {"1"});
        s.used_ocr = true;
        std::vector<DoubtfulField> fields;
        add_related_doubts(s, fields);
        const bool label_or_counterparty =
            names_field(fields, 0, "label") || names_field(fields, 0, "counterparty");
        const bool message = names_field(fields, 0, "message");
        EXPECT_EQ(label_or_counterparty || message, c.doubtful)
            << c.label << " / " << c.counterparty;
        s.used_ocr = false;  // a text layer prints what it prints
        EXPECT_TRUE(twin_text_doubts(s).empty()) << c.label;
    }
}

TEST(StatementDoubts, NumbersATextCannotHoldAreInDoubt) {
    struct Case {
        const char* message;  // of a statement for April 2024
        bool doubtful;
    };
    const Case cases[] = {
        {"MZDA 93/2024", true},  // "03/2024", its "0" read as a "9"
        {"nájem provozovny 83/2024", true},
        {"MZDA 03/2024", false},
        {"Záloha dle objednávky 44/2024", false},  // an order number
        {"DPH za únor 2824", true},
        {"DPH za ÚNOR 2024", false},
        {"Nájem prosinec 2023", false},  // paid a month late
        {"Mzda 12/2032", true},
        {"22", true},  // a speck or a piece of a number, alone
        {"Faktura 22", false},
        {"2024118", false},  // an invoice number
        {"", false},
    };
    for (const Case& c : cases) {
        Transaction row = movement("1");
        row.message = c.message;
        Statement s = statement_of("100", {row}, {"1"});
        s.used_ocr = true;
        std::vector<DoubtfulField> fields;
        add_related_doubts(s, fields);
        EXPECT_EQ(names_field(fields, 0, "message"), c.doubtful) << c.message;
        s.used_ocr = false;
        EXPECT_TRUE(misread_number_text_doubts(s).empty()) << c.message;
    }
}

TEST(StatementDoubts, AWordWhereNoTextHasItIsInDoubt) {
    struct Case {
        const char* key;
        const char* text;
        bool doubtful;
    };
    const Case cases[] = {
        {"label", "Nákup u", true},  // "Nákup u obchodníka", the rest not read
        {"message", "Platba v", true},
        {"label", "Mobilní platba na", false},  // a bank's kind cut at its column's width
        {"label", "Nákup u obchodníka", false},
        {"message", "Tržby 8. a 9. 3.", false},
        {"counterparty", "ČEZ Prodej, a.s.", false},
        {"counterparty", "STAVBY spol. s r.o.", false},
        {"counterparty", "U", false},  // a field of one letter is no cut text
        {"label", "240628-0000311 Odchozí úhrada", true},
        {"counterparty", "2900123456/2010 Petr Svoboda", true},
        {"label", "7 Trvalý příkaz", false},
        {"label", "Jan Dvořák 20250314", false},
        // A value date or specks read for the name.
        {"counterparty", "17; 2: 202", true},
        {"counterparty", "Sse) 2025", true},
        {"counterparty", "O2 TV", false},
        {"counterparty", "ALBERT 0412, PRAHA", false},
        {"message", "12/2023", false},
        {"message", "20250112 Úhrada faktury", false},  // a message may open with a number
        {"message", "KOVO MORAVA a.s. Úhrada faktury 20250112", true},
        {"message", "KOVO MORAVA a.s.", false},  // the name alone is its own message
        {"message", "KOVO MORAVA a.s.Úhrada", false},
    };
    // An account misread in the label: the row has none, and the name read by it is lost.
    for (const auto& [label, account, doubtful] :
         std::vector<std::tuple<const char*, const char*, bool>>{
             {"Bezhotovostní platba 6642201119'/ 0100 - 7:", "", true},
             {"Bezhotovostní platba 6642201119/0100", "6642201119", false},
             {"Platba 12/2024", "", false}}) {
        SCOPED_TRACE(label);
        Transaction row = movement("1");
        row.label = label;
        row.counter_account = account;
        Statement s = statement_of("100", {row}, {"1"});
        s.used_ocr = true;
        const std::vector<DoubtfulField> fields = misplaced_word_text_doubts(s);
        for (const char* key : {"label", "counter_account", "bank_code", "counterparty"}) {
            EXPECT_EQ(names_field(fields, 0, key), doubtful) << key;
        }
    }
    // A value date and reference read into the text: the row's lines were read as one.
    for (const auto& [counterparty, doubtful] : std::vector<std::pair<const char*, bool>>{
             {"Jan Novák 12.3.2025.001212300009 Mobilní platba na 12603", true},
             {"Nákup: MAKRO Brno, dne 1.3.2025, částka 1286.00 CZK", false}}) {
        SCOPED_TRACE(counterparty);
        Transaction row = movement("1");
        row.counterparty = counterparty;
        Statement s = statement_of("100", {row}, {"1"});
        s.used_ocr = true;
        const std::vector<DoubtfulField> fields = misplaced_word_text_doubts(s);
        for (const char* key : {"identifier", "variable_symbol", "constant_symbol"}) {
            EXPECT_EQ(names_field(fields, 0, key), doubtful) << key;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Transaction row = movement("1");
        row.counterparty = "KOVO MORAVA a.s.";  // unless the case reads another
        const std::string key = c.key;
        (key == "label"          ? row.label
         : key == "counterparty" ? row.counterparty
                                 : row.message) = c.text;
        Statement s = statement_of("100", {row}, {"1"});
        s.used_ocr = true;
        std::vector<DoubtfulField> fields;
        add_related_doubts(s, fields);
        EXPECT_EQ(names_field(fields, 0, key), c.doubtful);
        s.used_ocr = false;
        EXPECT_TRUE(misplaced_word_text_doubts(s).empty());
    }
}

TEST(StatementDoubts, OneDoubtfulSymbolPutsEverySymbolOfItsRowInDoubt) {
    // A lost "-" of an empty constant symbol moved the specific symbol into its column.
    std::vector<Transaction> rows = {movement("1"), movement("2")};
    rows[0].variable_symbol = "8501011234";
    rows[0].specific_symbol = "1148";
    rows[1].variable_symbol = "12";
    const Statement s = statement_of("100", rows, {"1", "2"});
    std::vector<DoubtfulField> fields = {
        {0, "specific_symbol", "OCR si čtením symbolu není jisté."}};
    add_related_doubts(s, fields);
    EXPECT_EQ(fields_of({.fields = fields, .proposals = {}}),
              (std::vector<std::pair<std::size_t, std::string>>{
                  {0, "specific_symbol"}, {0, "variable_symbol"}, {0, "constant_symbol"}}));
    EXPECT_EQ(fields[0].reason, "OCR si čtením symbolu není jisté.");  // its own reason stays
}

// "12 500,00" read as "12 800,00" in the row and in the credit total alike: only the closing
// balance disagrees, and the total of the doubtful amount's side is in doubt with it.
TEST(StatementDoubts, ATotalMisreadLikeADoubtfulAmountIsInDoubtToo) {
    const struct Case {
        const char* name;
        const char* credit_total;
        std::optional<std::size_t> doubtful_amount;
        const char* total_in_doubt;  // "" for none
    } cases[] = {
        {"misread alike", "12800", 1, "credit_total"},
        {"no amount in doubt", "12800", std::nullopt, ""},
        // Either could be misread with its total.
        {"the debit in doubt", "12800", 0, "debit_total"},
        {"the credit total as printed", "12500", 1, ""},  // it disagrees: the check tells
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statement s =
            statement_of("1000", {movement("-250"), movement("12800")}, {"-250", "12500"});
        s.credit_total = money(c.credit_total);
        std::vector<DoubtfulField> fields;
        if (c.doubtful_amount) {
            fields.push_back({c.doubtful_amount, "amount", "OCR si není jisté."});
        }
        add_related_doubts(s, fields);
        for (const std::string total : {"credit_total", "debit_total"}) {
            EXPECT_EQ(names_field(fields, std::nullopt, total), total == c.total_in_doubt) << total;
        }
    }
}

// "2T 780,00" for "21 780,00": the amount another reading read took its place, and the "2"
// left in the column beside it is a symbol no more to be trusted than the amount was. An
// empty symbol beside it may have gone into the amount ("555.1 100,00").
TEST(StatementDoubts, ASymbolBesideASettledAmountIsInDoubt) {
    std::vector<Transaction> rows = {movement("21780"), movement("-250")};
    rows[0].specific_symbol = "2";
    rows[1].specific_symbol = "3";
    const Statement s = statement_of("100", rows, {"21780", "-250"});
    std::vector<DoubtfulField> fields = {{0, "amount", std::string(AMOUNT_SETTLED_BY_TOTALS)},
                                         {1, "amount", "OCR si čtením částky není jisté."}};
    add_related_doubts(s, fields);
    EXPECT_TRUE(names_field(fields, 0, "specific_symbol"));
    EXPECT_FALSE(names_field(fields, 1, "specific_symbol"));  // its amount is only unsure
    const auto lost = std::find_if(fields.begin(), fields.end(), [](const DoubtfulField& field) {
        return field.transaction == 0U && field.field == "variable_symbol";
    });
    ASSERT_NE(lost, fields.end());
    EXPECT_NE(lost->reason.find("zda řádek symbol nemá"), std::string::npos) << lost->reason;
}

// A bank prints the counterparty's name as the label too: a doubt over one is a doubt over
// the other, which OCR read alike.
TEST(StatementDoubts, ANameInDoubtPutsItsTwinInDoubt) {
    Transaction row = movement("1");
    row.label = "Muller GmbH";
    row.counterparty = "MULLER GMBH";
    Transaction other = row;
    other.counterparty = "Jan Novák";
    Statement s = statement_of("100", {row, other}, {"1", "1"});
    s.used_ocr = true;
    std::vector<DoubtfulField> fields = {{0, "label", "jiné písmeno"}, {1, "label", "jiné"}};
    add_related_doubts(s, fields);
    EXPECT_TRUE(names_field(fields, 0, "counterparty"));
    EXPECT_FALSE(names_field(fields, 1, "counterparty"));  // another text
}

TEST(AmountExplainingTotals, FindsTheOneRowThatExplainsEveryDifference) {
    struct Case {
        const char* name;
        std::vector<Transaction> transactions;
        std::optional<AmountProposal> expected;
    };
    const std::vector<Case> cases = {
        {"totals agree", {movement("-3480.20"), movement("-250"), movement("12000")}, {}},
        {"a misread digit",
         {movement("-3408.20"), movement("-250"), movement("12000")},
         AmountProposal{0, money("-3480.20")}},
        {"a lost minus sign",
         {movement("3480.20"), movement("-250"), movement("12000")},
         AmountProposal{0, money("-3480.20")}},
        // Either debit could take the difference with one digit changed.
        {"no single row", {movement("-3380.20"), movement("-250"), movement("12000")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Statement s = statement_of("1000", c.transactions, {"-3480.20", "-250", "12000"});
        EXPECT_EQ(amount_explaining_totals(s, running_balance_doubts(s)), c.expected);
    }
}

// The scan fixture prints a debit as 3 408,20 while its balance and the totals say 3 480,20.
TEST(AmountExplainingTotals, AgreesWithTheBalanceOfTheScanFixture) {
    const Statement s =
        parse_statement_text("x.pdf", test::fixture_text("csob/oprava.scan.txt"), false);
    const StatementDoubts doubts = find_statement_doubts(s, {});
    ASSERT_EQ(doubts.proposals.size(), 1U);
    EXPECT_EQ(doubts.proposals[0], (AmountProposal{1, money("-3480.20")}));
    EXPECT_EQ(amount_explaining_totals(s, doubts), doubts.proposals[0]);
}

}  // namespace
}  // namespace vyp
