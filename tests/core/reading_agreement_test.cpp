// A statement read from one reading of a scan, compared field by field with what the other
// readings read.
#include "core/reading_agreement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/totals.h"
#include "layouts/registry.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// Six movements: two credits of 12 000,00, two payments and two fees on the same day.
Statement read_statement() {
    return parse_statement_text("výpis.pdf", test::fixture_text("csas/unor-2025.txt"));
}

using Fields = std::vector<std::pair<std::size_t, std::string>>;  // 999: the header

Fields fields_of(const std::vector<DoubtfulField>& doubtful) {
    Fields fields;
    for (const DoubtfulField& f : doubtful) {
        fields.emplace_back(f.transaction.value_or(999), f.field);
    }
    return fields;
}

TEST(ReadingAgreement, FieldsNoOtherReadingReadAlikeAreInDoubt) {
    const Statement statement = read_statement();
    ASSERT_EQ(statement.transactions.size(), 6u);
    const auto reading = [&](const std::function<void(OtherReading&)>& misread) {
        OtherReading other{.statement = statement, .missing_fields = {}};
        misread(other);
        return other;
    };
    const struct Case {
        const char* name;
        std::vector<OtherReading> others;
        Fields unconfirmed;
        std::size_t found;
    } cases[] = {
        {"read alike", {reading([](OtherReading&) {})}, {}, 6},
        {"the period missing from the other",
         {reading([](OtherReading& o) {
             o.missing_fields = {"period_start", "period_end"};
         })},
         {{999, "period_start"}, {999, "period_end"}},
         6},
        {"a row lost and a symbol misread in the other",
         {reading([](OtherReading& o) {
             o.statement.transactions.erase(o.statement.transactions.begin() + 1);
             o.statement.transactions[1].variable_symbol = "7451231284";  // the third row
         })},
         // The lost row's fields that hold something; the rows after it keep their match.
         {{1, "date"},
          {1, "amount"},
          {1, "counter_account"},
          {1, "bank_code"},
          {1, "variable_symbol"},
          {2, "variable_symbol"}},
         5},
        {"each of two others bears out a part of a row",
         {reading([](OtherReading& o) { o.statement.transactions[0].amount = Decimal(12900); }),
          reading([](OtherReading& o) {
              o.statement.transactions[0].date = make_date(2025, 2, 8);
              o.statement.opening_balance = Decimal(0);
          })},
         {},
         6},
        {"no other reading",
         {},
         {{999, "account"},
          {999, "bank_code"},
          {999, "number"},
          {999, "currency"},
          {999, "period_start"},
          {999, "period_end"},
          {999, "opening_balance"},
          {999, "closing_balance"},
          {999, "debit_total"},
          {999, "credit_total"},
          {0, "date"},
          {0, "amount"},
          {0, "identifier"}},  // "5" is not its place
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statement read = statement;
        if (c.others.empty()) {
            read.transactions = {read.transactions[4]};  // one fee alone
        }
        const ReadingAgreement agreement = compare_with_other_readings(read, c.others);
        EXPECT_EQ(fields_of(agreement.unconfirmed), c.unconfirmed);
        EXPECT_EQ(agreement.transactions_found, c.found);
        for (const DoubtfulField& f : agreement.unconfirmed) {
            EXPECT_TRUE(f.reason.ends_with(": žádné další čtení skenu nepřečetlo stejnou hodnotu."))
                << f.reason;
        }
    }
}

TEST(ReadingAgreement, AmountsAnotherReadingReadOtherwiseSettleTheTotals) {
    const Statement printed = read_statement();
    ASSERT_EQ(printed.transactions.size(), 6u);
    // `amounts` of rows (by index) put in place of the printed ones.
    const auto misread = [&](std::vector<std::pair<std::size_t, const char*>> amounts) {
        Statement s = printed;
        for (const auto& [row, amount] : amounts) {
            s.transactions[row].amount = *Decimal::parse(amount);
        }
        return s;
    };
    const auto amounts_of = [](const Statement& s) {
        std::vector<std::string> amounts;
        for (const Transaction& t : s.transactions) {
            amounts.push_back(t.amount.to_string());
        }
        return amounts;
    };
    const auto other = [](Statement s) {
        return OtherReading{.statement = std::move(s), .missing_fields = {}};
    };
    const struct Case {
        const char* name;
        Statement read;
        std::vector<OtherReading> others;
        std::vector<std::size_t> settled;
    } cases[] = {
        {"a digit another reading read right", misread({{0, "12900.00"}}), {other(printed)}, {0}},
        {"two rows, from two readings",
         misread({{0, "12900.00"}, {2, "-6880.00"}}),
         {other(misread({{2, "-6880.00"}})), other(misread({{0, "12900.00"}}))},
         {0, 2}},
        {"a sign lost", misread({{3, "3500.00"}}), {other(printed)}, {3}},
        {"the other reading misread it too",
         misread({{0, "12900.00"}}),
         {other(misread({{0, "12600.00"}}))},
         {}},
        {"two choices would agree: neither is taken",
         misread({{0, "12900.00"}}),
         {other(misread({{1, "11100.00"}})), other(printed)},
         {}},
        // The fees carry no number but their date: no other row is surely the same one.
        {"a fee", misread({{4, "-90.00"}}), {other(printed)}, {}},
        {"totals that agree", printed, {other(misread({{0, "12900.00"}}))}, {}},
        {"no other reading", misread({{0, "12900.00"}}), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statement read = c.read;
        EXPECT_EQ(settle_amounts_by_totals(read, c.others), c.settled);
        // Put right, or as it was.
        EXPECT_EQ(amounts_of(read), amounts_of(c.settled.empty() ? c.read : printed));
    }
}

TEST(ReadingAgreement, TotalsSummedFromTheRowsFollowTheAmountsSettled) {
    // Komerční banka prints no debit and credit totals: its reader sums them from the rows
    // read, a misread amount included, so only the balances tell the amount.
    const Statement printed =
        parse_statement_text("výpis.pdf", test::fixture_text("kb/brezen-2025.txt"));
    ASSERT_GT(printed.transactions.size(), 9u);
    Statement read = printed;
    read.transactions[9].amount = *Decimal::parse("-1190.00");
    const MovementTotals sums = movement_totals(read.transactions);
    read.debit_total = sums.debit;
    read.credit_total = sums.credit;
    const std::vector<OtherReading> others{{.statement = printed, .missing_fields = {}}};

    Statement as_printed_totals = read;
    EXPECT_TRUE(settle_amounts_by_totals(as_printed_totals, others).empty());
    EXPECT_EQ(as_printed_totals.transactions[9].amount.to_string(), "-1190.00");

    EXPECT_EQ(settle_amounts_by_totals(read, others, true), std::vector<std::size_t>{9});
    EXPECT_EQ(read.transactions[9].amount.to_string(), "-1180.00");
    EXPECT_EQ(read.debit_total, printed.debit_total);
    EXPECT_EQ(read.credit_total, printed.credit_total);
    EXPECT_TRUE(statement_validation_errors(read).empty());

    // Where no amount read otherwise settles the balances, the sums stay as read.
    Statement unsettled = printed;
    unsettled.transactions[9].amount = *Decimal::parse("-1190.00");
    unsettled.debit_total = sums.debit;
    unsettled.credit_total = sums.credit;
    EXPECT_TRUE(
        settle_amounts_by_totals(unsettled, {{.statement = unsettled, .missing_fields = {}}}, true)
            .empty());
    EXPECT_EQ(unsettled.debit_total, sums.debit);
}

TEST(ReadingAgreement, ARowNumberBearsOutNoReference) {
    // This layout numbers its rows by place: two readings that found no reference agree.
    Statement statement = read_statement();
    OtherReading other{.statement = statement, .missing_fields = {}};
    EXPECT_TRUE(compare_with_other_readings(statement, {other}).unconfirmed.empty());

    // A layout that prints references: every reading found them.
    for (Statement* s : {&statement, &other.statement}) {
        for (std::size_t i = 0; i < s->transactions.size(); ++i) {
            s->transactions[i].identifier = "250217004" + std::to_string(i);
        }
    }
    EXPECT_TRUE(compare_with_other_readings(statement, {other}).unconfirmed.empty());
    const auto reasons = [](const ReadingAgreement& agreement) {
        std::vector<std::string> out;
        for (const DoubtfulField& f : agreement.unconfirmed) {
            out.push_back(std::to_string(*f.transaction) + " " + f.field + ": " + f.reason);
        }
        return out;
    };

    // A reference read otherwise, and a row numbered by its place where the other rows have
    // references: it lost its own, even where every reading lost it.
    statement.transactions[2].identifier = "2502170045";
    statement.transactions[4].identifier = "5";
    other.statement.transactions[4].identifier = "5";
    EXPECT_EQ(reasons(compare_with_other_readings(statement, {other})),
              (std::vector<std::string>{
                  "2 identifier: Identifikace: žádné další čtení skenu nepřečetlo stejnou hodnotu.",
                  "4 identifier: Identifikaci transakce se ve skenu nepodařilo najít."}));

    // Where half the rows print no reference (card payments, fees), such a row read alike
    // by every reading lost nothing.
    Statement half = read_statement();
    for (std::size_t i = 0; i < half.transactions.size(); i += 2) {
        half.transactions[i].identifier = "SEPA0001" + std::to_string(i);
    }
    EXPECT_TRUE(compare_with_other_readings(half, {{.statement = half, .missing_fields = {}}})
                    .unconfirmed.empty());

    // A statement that found no reference at all, where another reading found them: each
    // row lost its own.
    Statement numbered = read_statement();
    EXPECT_EQ(reasons(compare_with_other_readings(numbered, {other})),
              (std::vector<std::string>{
                  "0 identifier: Identifikaci transakce se ve skenu nepodařilo najít.",
                  "1 identifier: Identifikaci transakce se ve skenu nepodařilo najít.",
                  "2 identifier: Identifikaci transakce se ve skenu nepodařilo najít.",
                  "3 identifier: Identifikaci transakce se ve skenu nepodařilo najít.",
                  "5 identifier: Identifikaci transakce se ve skenu nepodařilo najít."}));
}

// Two readings may misread a digit of a reference alike; where a third reads it otherwise,
// the reference is disputed, though it is not unconfirmed.
TEST(ReadingAgreement, AReferenceOtherReadingsReadInDifferentWaysIsDisputed) {
    Statement statement = read_statement();
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        statement.transactions[i].identifier = "270012990" + std::to_string(i) + "2";
    }
    statement.transactions[3].identifier = "27001299062";
    OtherReading alike{.statement = statement, .missing_fields = {}};
    OtherReading otherwise = alike;
    otherwise.statement.transactions[3].identifier = "27001299032";
    OtherReading lost = alike;
    lost.statement.transactions[3].identifier = "4";  // numbered by its place
    const ReadingAgreement agreement = compare_with_other_readings(statement, {alike, otherwise});
    EXPECT_TRUE(agreement.unconfirmed.empty());
    EXPECT_EQ(fields_of(agreement.disputed), (Fields{{3, "identifier"}}));
    EXPECT_EQ(agreement.disputed.at(0).reason, IDENTIFIER_DISPUTED);
    // Read alike by all, or lost by one: nothing disputed.
    EXPECT_TRUE(compare_with_other_readings(statement, {alike, alike}).disputed.empty());
    EXPECT_TRUE(compare_with_other_readings(statement, {alike, lost}).disputed.empty());
}

// A text field that another reading read with the same letters is doubtful where a digit or
// a sign differs; marks, case and spacing are what readings of differently prepared images
// differ in anyway, and a field read with other words is no misread digit.
TEST(ReadingAgreement, ATextReadWithOtherDigitsOrSignsIsNamed) {
    Statement statement = read_statement();
    // A name the first reading read with one letter otherwise, in a label or counterparty;
    // a word in small letters, a message or a letter another prepared image read otherwise
    // is left.
    const struct LetterCase {
        const char* ours;
        const char* first;
        std::size_t other_reading;
        bool named;
    } letter_cases[] = {
        {"Muller GmbH", "Miller GmbH", 0, true},
        {"Muller GmbH", "Miller GmbH", 2, false},
        {"Platba kartou", "Platba kartov", 0, false},
        {"Muller GmbH", "Milner GmbH", 0, false},  // two letters
        {"Muller GmbH", "Mueller GmbH", 0, false},
    };
    for (const LetterCase& c : letter_cases) {
        SCOPED_TRACE(c.ours);
        Statement named_twice = statement;
        named_twice.transactions[2].counterparty = c.ours;
        ReadStatement other{.reading = c.other_reading, .statement = named_twice};
        other.statement.transactions[2].counterparty = c.first;
        const std::vector<DoubtfulField> named = texts_read_otherwise(named_twice, 1, {other});
        ASSERT_EQ(named.size(), c.named ? 1u : 0u);
        if (c.named) {
            EXPECT_EQ(named[0].field, "counterparty");
            EXPECT_EQ(named[0].reason, LETTER_READ_BY_FIRST_READING);
        }
        // In a message, a word of a name is one of many.
        named_twice.transactions[2].message = c.ours;
        other.statement.transactions[2].message = c.first;
        other.statement.transactions[2].counterparty = c.ours;
        EXPECT_TRUE(texts_read_otherwise(named_twice, 1, {other}).empty());
    }
    statement.transactions[2].message = "Faktura 2025-631";
    const auto reading = [&](std::size_t index, std::string message) {
        ReadStatement other{.reading = index, .statement = statement};
        other.statement.transactions[2].message = std::move(message);
        return other;
    };
    const struct Case {
        const char* name;
        std::vector<ReadStatement> others;  // the statement is of reading 1
        Fields named;
    } cases[] = {
        {"a digit read otherwise", {reading(2, "Faktura 2025-031")}, {{2, "message"}}},
        {"a dash read for a blank", {reading(2, "Faktura 2025 631")}, {{2, "message"}}},
        {"a dot more", {reading(2, "Faktura. 2025-631")}, {{2, "message"}}},
        {"read alike", {reading(2, "Faktura 2025-631")}, {}},
        {"marks, case and blanks only", {reading(2, "FAKTÚRA 2025 -631")}, {}},
        {"other words", {reading(2, "Faktury 2025-031")}, {}},
        {"nothing read", {reading(2, "")}, {}},
        // Its own reading's other text tells nothing.
        {"the statement's own reading", {reading(1, "Faktura 2025-031")}, {}},
        // A prepared image misread it, another read it alike: it stands.
        {"read alike by another",
         {reading(2, "Faktura 2025-031"), reading(3, "Faktura 2025-631")},
         {}},
        // The image as it is read it otherwise: that weighs more than another prepared one.
        {"the first reading otherwise",
         {reading(0, "Faktura 2025-031"), reading(2, "Faktura 2025-631")},
         {{2, "message"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DoubtfulField> named = texts_read_otherwise(statement, 1, c.others);
        EXPECT_EQ(fields_of(named), c.named);
        for (const DoubtfulField& field : named) {
            EXPECT_EQ(field.reason, TEXT_READ_OTHERWISE);
        }
    }
    // Marks the first reading read and this one lacks are named; marks it lacks are not.
    statement.transactions[2].message = "DREVOSTAV Jihlava";
    const struct MarksCase {
        const char* name;
        ReadStatement other;
        bool named;
    } marks_cases[] = {
        {"marks of the first reading", reading(0, "DŘEVOSTAV Jihlava"), true},
        {"marks of a prepared image", reading(2, "DŘEVOSTAV Jihlava"), false},
        {"fewer marks in the first reading", reading(0, "DREVOSTAV Jihlava"), false},
    };
    for (const MarksCase& c : marks_cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DoubtfulField> named = texts_read_otherwise(statement, 1, {c.other});
        ASSERT_EQ(named.size(), c.named ? 1u : 0u);
        if (c.named) {
            EXPECT_EQ(named[0].reason, MARKS_READ_BY_FIRST_READING);
        }
    }
    statement.transactions[2].message = "Faktura 2025-631";
    // The row is found as the same movement wherever it stands, and not where its numbers
    // differ.
    ReadStatement shifted = reading(2, "Faktura 2025-031");
    shifted.statement.transactions.erase(shifted.statement.transactions.begin());
    EXPECT_EQ(fields_of(texts_read_otherwise(statement, 1, {shifted})), (Fields{{2, "message"}}));
    ReadStatement unlike = reading(2, "Faktura 2025-031");
    for (Transaction& t : unlike.statement.transactions) {
        t.amount += Decimal(1);
        t.date = Date{};
        t.value_date.reset();
        for (std::string* number : {&t.counter_account, &t.bank_code, &t.variable_symbol,
                                    &t.constant_symbol, &t.specific_symbol}) {
            *number = "9";
        }
        t.message = "Faktura 2025-031";
    }
    EXPECT_TRUE(texts_read_otherwise(statement, 1, {unlike}).empty());
}

// A symbol or reference only other readings read was lost with its line: it is named; a
// dash, a symbol read alike and a row no other reading has tell nothing.
TEST(ReadingAgreement, NumbersOnlyOtherReadingsReadAreNamed) {
    Statement right = read_statement();
    ASSERT_EQ(right.transactions[2].variable_symbol, "7451231234");
    right.transactions[2].identifier = "250217001";
    Statement lost = right;
    lost.transactions[2].variable_symbol.clear();
    lost.transactions[2].constant_symbol.clear();
    lost.transactions[2].identifier = "3";  // its place: the reference's line lost too
    OtherReading other{.statement = right, .missing_fields = {}};
    other.statement.transactions[2].constant_symbol = "-";
    EXPECT_EQ(fields_of(numbers_only_others_read(lost, {other, other})),
              (Fields{{2, "variable_symbol"}, {2, "identifier"}}));
    EXPECT_TRUE(numbers_only_others_read(right, {other}).empty());
    OtherReading elsewhere = other;
    for (Transaction& t : elsewhere.statement.transactions) {
        t.amount += Decimal(7);
        t.counter_account = "19";
        t.date = make_date(2025, 1, 1);
    }
    EXPECT_TRUE(numbers_only_others_read(lost, {elsewhere}).empty());
}

// A counterparty of the statement's fourth row (reading 1's) as read, as other readings
// read it, and as a step that takes texts from them leaves it.
struct TakenText {
    const char* name;
    const char* ours;
    std::vector<std::pair<std::size_t, const char*>> theirs;  // reading, counterparty
    const char* taken;
};

using TakeTexts = std::vector<DoubtfulField> (*)(Statement&, std::size_t,
                                                 const std::vector<ReadStatement>&);

void expect_counterparties_taken(const std::vector<TakenText>& cases, TakeTexts take,
                                 std::string_view reason) {
    const Statement statement = read_statement();
    for (const TakenText& c : cases) {
        SCOPED_TRACE(c.name);
        Statement ours = statement;
        ours.transactions[3].counterparty = c.ours;
        std::vector<ReadStatement> others;
        for (const auto& [reading, counterparty] : c.theirs) {
            others.push_back({.reading = reading, .statement = statement});
            others.back().statement.transactions[3].counterparty = counterparty;
        }
        const std::vector<DoubtfulField> named = take(ours, 1, others);
        EXPECT_EQ(ours.transactions[3].counterparty, c.taken);
        const bool taken = std::string_view(c.taken) != c.ours;
        const Fields expected = taken ? Fields{{3, "counterparty"}} : Fields{};
        EXPECT_EQ(fields_of(named), expected);
        for (const DoubtfulField& field : named) {
            EXPECT_EQ(field.reason, reason);
        }
    }
}

TEST(ReadingAgreement, MarksOnCapitalsTheFirstReadingReadAreTaken) {
    expect_counterparties_taken(
        {
            {"a word in capitals",
             "DREVOSTAV Jihlava s.r.o.",
             {{0, "DŘEVOSTAV Jihlava s.r.o."}},
             "DŘEVOSTAV Jihlava s.r.o."},
            {"a speck beside it there",
             "STAVBY HORAK s.r.o.",
             {{0, "STAVBY HORÁK s.r.o.   -"}},
             "STAVBY HORÁK s.r.o."},
            {"both texts of the first reading",
             "STAVBY HORAK",
             {{0, "STAVBY HORÁK"}, {0, "STAVBY HORÁK"}},
             "STAVBY HORÁK"},
            {"its texts disagree",
             "STAVBY HORAK",
             {{0, "STAVBY HORÁK"}, {0, "STAVBY HÓRAK"}},
             "STAVBY HORAK"},
            // Small letters, short words, other letters and other readings stay.
            {"small letters", "Jan Novak", {{0, "Ján Novák"}}, "Jan Novak"},
            {"two capitals", "FU Brno", {{0, "FÚ Brno"}}, "FU Brno"},
            {"another letter", "STAVBY HORAK", {{0, "STAVBY HOŘEK"}}, "STAVBY HORAK"},
            {"marks of its own", "STAVBY HÓRAK", {{0, "STAVBY HORÁK"}}, "STAVBY HÓRAK"},
            {"a word more", "STAVBY HORAK", {{0, "STAVBY HORÁK CZ"}}, "STAVBY HORAK"},
            {"a prepared image", "STAVBY HORAK", {{2, "STAVBY HORÁK"}}, "STAVBY HORAK"},
        },
        take_first_reading_marks_on_capitals, MARKS_TAKEN_FROM_FIRST_READING);
    const Statement statement = read_statement();
    // The first reading's own statement, and the owner.
    Statement first = statement;
    first.owner = "STAVBY HORAK s.r.o.";
    ReadStatement marked{.reading = 0, .statement = statement};
    marked.statement.owner = "STAVBY HORÁK s.r.o.";
    EXPECT_TRUE(take_first_reading_marks_on_capitals(first, 0, {marked}).empty());
    EXPECT_EQ(fields_of(take_first_reading_marks_on_capitals(first, 2, {marked})),
              (Fields{{999, "owner"}}));
    EXPECT_EQ(first.owner, "STAVBY HORÁK s.r.o.");
}

TEST(ReadingAgreement, ALegalFormAnotherReadingReadIsTakenForOtherSigns) {
    expect_counterparties_taken(
        {
            {"signs for the form",
             "NOVÁK TRADING SSE",
             {{2, "NOVAK TRADING s.r.o."}},
             "NOVÁK TRADING s.r.o."},
            // The other reading's form as the program tidies it; the line after it stays.
            {"inside the field",
             "ČSOB Leasing, 8.5. Leasingová smlouva",
             {{0, "CSOB Leasing, a.5. Leasingova smlouva"}},
             "ČSOB Leasing, a.s. Leasingová smlouva"},
            {"digits and signs",
             "STAVEBNINY HORÁK S9F30;",
             {{0, "STAVEBNINY HORAK s.r.o."}},
             "STAVEBNINY HORÁK s.r.o."},
            {"its own reading's other text",
             "NOVÁK TRADING SSE",
             {{1, "NOVÁK TRADING s.r.o."}},
             "NOVÁK TRADING SSE"},
            {"another word apart too",
             "NOVÁK TRADIMG SSE",
             {{2, "NOVAK TRADING s.r.o."}},
             "NOVÁK TRADIMG SSE"},
            {"a word more",
             "NOVÁK TRADING SSE",
             {{2, "NOVAK TRADING CZ s.r.o."}},
             "NOVÁK TRADING SSE"},
            {"lost at the end",
             "ELEKTRO PLUS",
             {{2, "ELEKTRO PLUS s.r.o."}},
             "ELEKTRO PLUS s.r.o."},
            {"lost where a form stands",
             "ELEKTRO a.s.",
             {{2, "ELEKTRO a.s. s.r.o."}},
             "ELEKTRO a.s."},
            {"lost, a word apart", "ELEKTRO PLIS", {{2, "ELEKTRO PLUS s.r.o."}}, "ELEKTRO PLIS"},
            {"a long word is no form misread",
             "NOVÁK TRADING Holding",
             {{2, "NOVAK TRADING a.s."}},
             "NOVÁK TRADING Holding"},
            {"a form read otherwise",
             "NOVÁK TRADING a.s.",
             {{2, "NOVAK TRADING s.r.o."}},
             "NOVÁK TRADING a.s."},
            {"readings that disagree",
             "NOVÁK TRADING SSE",
             {{0, "NOVAK TRADING s.r.o."}, {2, "NOVAK TRADING a.s."}},
             "NOVÁK TRADING SSE"},
            {"one reading with signs too",
             "NOVÁK TRADING SSE",
             {{0, "NOVAK TRADING 5:80"}, {2, "NOVAK TRADING s.r.o."}},
             "NOVÁK TRADING s.r.o."},
            {"a lone word", "SSE", {{2, "s.r.o."}}, "SSE"},
        },
        take_legal_forms_read_otherwise, LEGAL_FORM_READ_OTHERWISE);
    const Statement statement = read_statement();
    // The owner, a header field, in the same way.
    Statement ours = statement;
    ours.owner = "STAVEBNINY DVOŘÁK 5:80";
    ReadStatement other{.reading = 0, .statement = statement};
    other.statement.owner = "STAVEBNINY DVORAK S.r.0.";
    EXPECT_EQ(fields_of(take_legal_forms_read_otherwise(ours, 2, {other})),
              (Fields{{999, "owner"}}));
    EXPECT_EQ(ours.owner, "STAVEBNINY DVOŘÁK s.r.o.");
}

// A date read "19." for "10." breaks the order of the rows; another reading that read the
// row in order puts it right, and only then.
TEST(ReadingAgreement, ADateOutOfOrderIsPutRightFromAnotherReading) {
    const Statement right = read_statement();
    ASSERT_EQ(right.transactions.size(), 6u);
    ASSERT_EQ(right.transactions[1].date, make_date(2025, 2, 10));
    Statement misread = right;
    misread.transactions[1].date = make_date(2025, 2, 19);
    const auto other = [&](const std::function<void(Statement&)>& change) {
        Statement o = right;
        change(o);
        return o;
    };
    const struct Case {
        const char* name;
        std::vector<Statement> others;
        bool settled;
    } cases[] = {
        {"read in order by another", {misread, right}, true},
        {"with its amount misread there",
         {other([](Statement& o) { o.transactions[1].amount = *Decimal::parse("12900.00"); })},
         true},
        {"read alike by all", {misread, misread}, false},
        {"two dates in order read",
         {right, other([](Statement& o) { o.transactions[1].date = make_date(2025, 2, 11); })},
         false},
        {"another movement there",
         {other([](Statement& o) {
             o.transactions[1].amount = *Decimal::parse("12900.00");
             o.transactions[1].counter_account = "9128827058";
             o.transactions[1].identifier = "";
         })},
         false},
        {"out of order there too",
         {other([](Statement& o) { o.transactions[1].date = make_date(2025, 2, 18); })},
         false},
        {"a row lost there",
         {other([](Statement& o) { o.transactions.erase(o.transactions.begin()); })},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statement statement = misread;
        const DoubtfulField symbol{5, "variable_symbol", "Jiná pochybnost."};
        std::vector<DoubtfulField> doubtful = check_plausibility(statement);
        ASSERT_EQ(fields_of(doubtful), (Fields{{1, "date"}, {2, "date"}}));
        doubtful.push_back(symbol);
        EXPECT_EQ(settle_misordered_dates(statement, c.others, doubtful), c.settled);
        EXPECT_EQ(statement.transactions[1].date,
                  c.settled ? make_date(2025, 2, 10) : make_date(2025, 2, 19));
        const Fields left = c.settled ? Fields{{5, "variable_symbol"}}
                                      : Fields{{1, "date"}, {2, "date"}, {5, "variable_symbol"}};
        EXPECT_EQ(fields_of(doubtful), left);
    }

    // A value date read as the same misread date goes with it.
    Statement both = misread;
    both.transactions[1].value_date = make_date(2025, 2, 19);
    Statement read_in_order = right;
    read_in_order.transactions[1].value_date = make_date(2025, 2, 10);
    std::vector<DoubtfulField> doubtful;
    EXPECT_TRUE(settle_misordered_dates(both, {read_in_order}, doubtful));
    EXPECT_EQ(both.transactions[1].value_date, make_date(2025, 2, 10));
    EXPECT_TRUE(doubtful.empty());
    // Where that reading read another value date, it stays as read and is named to check.
    both.transactions[1].date = make_date(2025, 2, 19);
    both.transactions[1].value_date = make_date(2025, 2, 19);
    read_in_order.transactions[1].value_date = make_date(2025, 2, 19);
    EXPECT_TRUE(settle_misordered_dates(both, {read_in_order}, doubtful));
    EXPECT_EQ(both.transactions[1].date, make_date(2025, 2, 10));
    EXPECT_EQ(both.transactions[1].value_date, make_date(2025, 2, 19));
    EXPECT_EQ(fields_of(doubtful), (Fields{{1, "value_date"}}));
}

}  // namespace
}  // namespace vyp
