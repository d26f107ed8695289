// Locating a scan's transactions and header fields in the recognised words. Most cases are
// small hand-made pages; one reads a real scan through the engine.
#include "core/ocr_evidence.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "core/text.h"
#include "layouts/pipeline.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// Rows are 50 apart and 30 high, so neighbouring lines leave a gap of 20 and a blank row between
// them widens it to 70. The cases about gaps depend on this difference.
constexpr int LINE_PITCH = 50;
constexpr int LINE_HEIGHT = 30;
constexpr int FIRST_TOP = 100;
constexpr int LETTER_WIDTH = 20;
constexpr float CONFIDENCE = 90;

// A page from its printed lines: each character as wide as a letter, so that words stand
// at their columns; a word "text@41" read with confidence 41 (90 otherwise), the suffix
// taking no room. An empty string is a blank line: it takes its place on the page but gives
// no OCR line, as the engine reports none.
OcrPage page_of(const std::vector<std::string>& printed) {
    OcrPage page{.width = 2480, .height = 3508, .dpi = 300, .words = {}};
    // Counts only the rows that hold words, while row counts all of them. After a blank row the
    // two part: the top of a box comes from row, its line number from line.
    int line = 0;
    for (std::size_t row = 0; row < printed.size(); ++row) {
        const std::string_view text = printed[row];
        int column = 0;
        std::size_t end_of_previous = 0;
        for (std::string_view word : split_words(text)) {
            // The words are views into text, so the difference of the two pointers is the offset
            // of the word in bytes. This holds only as long as both point into the same string.
            const auto start = static_cast<std::size_t>(word.data() - text.data());
            // Advances by the spaces before the word, counted in characters and not in bytes, so
            // that several spaces in a case become a real gap on the page: five spaces are 100
            // pixels.
            column += static_cast<int>(
                code_point_count(text.substr(end_of_previous, start - end_of_previous)));
            // Taken while the word still has its "@41" suffix, so the suffix is skipped in the
            // text but never added to the column.
            end_of_previous = start + word.size();
            float confidence = CONFIDENCE;
            // The last "@" separates the confidence. A number must follow it, since std::stof
            // throws on anything else.
            if (const std::size_t at = word.rfind('@'); at != std::string_view::npos) {
                confidence = std::stof(std::string(word.substr(at + 1)));
                word = word.substr(0, at);
            }
            const int letters = static_cast<int>(code_point_count(word));
            page.words.push_back({.line = line,
                                  .left = 100 + column * LETTER_WIDTH,
                                  .top = FIRST_TOP + static_cast<int>(row) * LINE_PITCH,
                                  .width = letters * LETTER_WIDTH,
                                  .height = LINE_HEIGHT,
                                  .confidence = confidence,
                                  .text = std::string(word)});
            column += letters;
        }
        // A blank row uses up no line number but has already moved the next row down by one pitch.
        if (!trim(printed[row]).empty()) {
            ++line;
        }
    }
    return page;
}

// Each inner list is one page, in order, so the first is page 1 in the evidence. Only the words
// are filled in; the recognised text of the document stays empty, and the functions under test
// have to manage with the words.
OcrText ocr_of(const std::vector<std::vector<std::string>>& pages) {
    OcrText ocr;
    for (const auto& printed : pages) {
        ocr.pages.push_back(page_of(printed));
    }
    return ocr;
}

int top_of_row(int row) {
    return FIRST_TOP + row * LINE_PITCH;
}

// The amount must be text that Decimal::parse accepts, as its result is dereferenced unchecked.
// Fields not given here, such as the label and the message, stay empty and so have nothing to be
// searched for.
Transaction transaction(const char* amount, Date date, std::string variable_symbol = {},
                        std::string constant_symbol = {}) {
    Transaction t;
    t.date = date;
    t.amount = *Decimal::parse(amount);
    t.variable_symbol = std::move(variable_symbol);
    t.constant_symbol = std::move(constant_symbol);
    return t;
}

// The period is always April 2024. Account, owner and balances keep their defaults unless a case
// sets them afterwards.
Statement statement_of(std::vector<Transaction> transactions) {
    Statement s;
    s.period_start = make_date(2024, 4, 1);
    s.period_end = make_date(2024, 4, 30);
    s.transactions = std::move(transactions);
    return s;
}

// The page and the rows (0-based printed lines) of a transaction's line boxes.
struct Where {
    // Zero together with no rows stands for a transaction that was not found, since found ones
    // have pages from 1. A default Where is therefore the expected value for a missing one.
    int page = 0;
    std::vector<int> rows;
    bool operator==(const Where&) const = default;
};

// GoogleTest prints a mismatch through this operator; without it a failure would show only the raw
// bytes of the value.
std::ostream& operator<<(std::ostream& out, const Where& w) {
    out << "page " << w.page << " rows";
    for (int row : w.rows) {
        out << " " << row;
    }
    return out;
}

std::vector<Where> where(const std::vector<TransactionEvidence>& evidence) {
    std::vector<Where> out;
    for (const TransactionEvidence& e : evidence) {
        Where w{.page = e.page, .rows = {}};
        for (const OcrBox& box : e.lines) {
            // Reverses the placement done in page_of: a top of 650 gives (650 - 100) / 50 = row
            // 11. Blank rows are included in this number, so it is an index into the printed list
            // and not the OCR line number.
            w.rows.push_back((box.top - FIRST_TOP) / LINE_PITCH);
        }
        out.push_back(w);
    }
    return out;
}

// The blank strings at rows 4, 9 and 21 count as rows. The one after row 20 also separates the fee
// from the footer, which would otherwise follow it like detail lines.
const std::vector<std::string> CSOB_PAGE = {
    "VÝPIS Z ÚČTU",
    "Období: 1. 4. 2024 - 30. 4. 2024 Strana: 1/1",
    "Účet: 19-2000145399/0300",
    "Název účtu: NOVÁK TRADING s.r.o.",
    "",
    "Počáteční zůstatek: 41 099,50",
    "Celkové příjmy: 12 000,00",
    "Celkové výdaje: 18 730,20",
    "Konečný zůstatek: 34 369,30",
    "",
    "Datum Označení platby Identifikace Částka Zůstatek",
    "03.04. Příchozí úhrada Petr Dvořák 6201 12 000,00 53 099,50",  // row 11
    "2000145399/0800 2024041 0308",
    "Faktura 2024-041",
    "09.04. Odchozí úhrada ELEKTRO PLUS s.r.o. 6202 -3 408,20 49 619,30",  // row 14
    "19-123457/0100 2024023",
    "Úhrada faktury FV-2024-023",
    "15.04. Trvalý příkaz elektronicky Nájem kanceláře 6203 -15 000,00 34 619,30",  // row 17
    "35-9876543210/2010 10424",
    "Nájem duben 2024",
    "30.04. Za vedení účtu, výpisy a transakce 6204 -250,00 34 369,30",  // row 20
    "",
    "Prosíme Vás o včasné překontrolování zúčtovaných položek.",
    "Československá obchodní banka, a. s., Radlická 333/150, 150 57 Praha 5",
};

// The values as a layout would have read them from CSOB_PAGE. Outgoing payments are negative while
// debit_total is positive, as in the printed summary. The fee has no symbol, so that its
// confidence must stay empty.
Statement csob_statement() {
    Statement s = statement_of({
        transaction("12000.00", make_date(2024, 4, 3), "2024041", "0308"),
        transaction("-3408.20", make_date(2024, 4, 9), "2024023"),
        transaction("-15000.00", make_date(2024, 4, 15), "10424"),
        transaction("-250.00", make_date(2024, 4, 30)),
    });
    s.account = "19-2000145399";
    s.bank_code = "0300";
    s.owner = "NOVÁK TRADING s.r.o.";
    s.opening_balance = *Decimal::parse("41099.50");
    s.closing_balance = *Decimal::parse("34369.30");
    s.credit_total = *Decimal::parse("12000.00");
    s.debit_total = *Decimal::parse("18730.20");
    return s;
}

TEST(OcrEvidenceTransactions, FoundOnTheirLinesInOrder) {
    // The summary prints the first amount too, but without its date, above the table.
    const auto evidence = locate_transactions(csob_statement(), ocr_of({CSOB_PAGE}));
    // Each transaction owns its first line and the lines below it up to the next transaction. The
    // fee keeps row 20 alone because a blank row follows.
    EXPECT_EQ(
        where(evidence),
        (std::vector<Where>{{1, {11, 12, 13}}, {1, {14, 15, 16}}, {1, {17, 18, 19}}, {1, {20}}}));
    // A line's box is the union of its words.
    const OcrBox& first = evidence[0].lines[0];
    EXPECT_EQ(first.left, 100);
    EXPECT_EQ(first.top, top_of_row(11));
    EXPECT_EQ(first.height, LINE_HEIGHT);
    // Holds because row 11 starts at column 0, has single spaces and carries no "@" suffix, so its
    // length in characters is exactly its width in letters.
    EXPECT_EQ(first.width, static_cast<int>(code_point_count(CSOB_PAGE[11])) * LETTER_WIDTH);
    for (const TransactionEvidence& e : evidence) {
        EXPECT_EQ(e.amount_confidence, CONFIDENCE);
        EXPECT_EQ(e.date_confidence, CONFIDENCE);
    }
    EXPECT_EQ(evidence[0].symbol_confidence, CONFIDENCE);
    // No symbol to look for gives no value at all, which is different from a symbol read with
    // confidence 0.
    EXPECT_EQ(evidence[3].symbol_confidence, std::nullopt);
}

TEST(OcrEvidenceTransactions, AmountsAndDatesInEveryPrintedForm) {
    const struct {
        const char* line;
    } cases[] = {
        {"09.04. Platba -3 408,20 100,00"},
        {"9.4.2024 Platba 3408,20"},
        {"9. 4. 2024 Platba -3.408,20"},
        {"2024-04-09 Platba 3 408.20 CZK"},
        {"09.04.2024 Platba +3 408,20 Kč"},
        // Gaps that OCR leaves around the decimal comma and in the sign.
        {"09.04. Platba 3 408 ,20"},
        {"09.04. Platba 3408, 20"},
        {"09.04. Platba - 3 408,20"},
        // The value date stands for the date.
        {"10.04. Platba 3 408,20"},
        // An identifier before the amount does not join its digit groups.
        {"09.04. Platba 6202 3 408,20"},
    };
    // The amount is negative although several of the lines print it without a sign or with a plus,
    // so the sign does not decide whether a line matches.
    Transaction t = transaction("-3408.20", make_date(2024, 4, 9));
    t.value_date = make_date(2024, 4, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The heading takes row 0. A match must therefore report row 1, which tells a real find
        // from a default first row.
        const auto evidence =
            locate_transactions(statement_of({t}), ocr_of({{"Hlavička", c.line}}));
        ASSERT_EQ(evidence.size(), 1u);
        EXPECT_EQ(where(evidence), (std::vector<Where>{{1, {1}}}));
        EXPECT_EQ(evidence[0].amount_confidence, CONFIDENCE);
        EXPECT_EQ(evidence[0].date_confidence, CONFIDENCE);
    }
}

// The digits must match as a whole number: 13 408,20 ends in the wanted amount and 3 408,201
// begins with it, yet neither counts. A line with the right date and another amount, or with two
// amounts and another date, is not accepted either.
TEST(OcrEvidenceTransactions, NotFoundWithoutItsAmountOrDate) {
    const struct {
        const char* line;
    } cases[] = {
        {"09.04. Platba 3 408,21"},
        {"09.04. Platba 13 408,20"},
        {"09.04. Platba 3 408,201"},
        {"09.04. Platba 3 408"},
        // Two amounts and another date: the line is someone else's.
        {"08.04. Platba 3 408,20 5 000,00"},
        {"09.05. Platba 3 408,20 5 000,00"},
        {""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto evidence = locate_transactions(
            statement_of({transaction("-3408.20", make_date(2024, 4, 9))}), ocr_of({{c.line}}));
        ASSERT_EQ(evidence.size(), 1u);
        // The entry stays in the list even when nothing is found, with page 0, no boxes and no
        // confidences, so indices still agree with the statement.
        EXPECT_EQ(evidence[0].page, 0);
        EXPECT_TRUE(evidence[0].lines.empty());
        EXPECT_EQ(evidence[0].amount_confidence, std::nullopt);
        EXPECT_EQ(evidence[0].date_confidence, std::nullopt);
        EXPECT_EQ(evidence[0].symbol_confidence, std::nullopt);
    }
}

TEST(OcrEvidenceTransactions, ConfidenceIsTheLowestOfTheValuesOwnWords) {
    // The amount is put together from "-3", "408" and ",20", so its confidence is the lowest of
    // 70, 85 and 95. The date comes from three words too, which gives 60. The balance at 3 and the
    // label at 5 belong to neither value and must not pull them down, nor may the lone 2024 at 1
    // count as part of a symbol.
    const auto evidence = locate_transactions(
        statement_of({transaction("-3408.20", make_date(2024, 4, 9), "2024023", "0308")}),
        ocr_of({{
            "09.@80 4.@60 2024@99 Platba@5 -3@70 408@85 ,20@95 100,00@3",
            "19-123457/0100@4 VS:2024023@55 0308@77 2024@1",
            "Úhrada faktury 2024023@66",
        }}));
    ASSERT_EQ(evidence.size(), 1u);
    EXPECT_EQ(evidence[0].amount_confidence, 70);
    EXPECT_EQ(evidence[0].date_confidence, 60);
    // Both symbols, wherever they stand in the transaction's lines.
    EXPECT_EQ(evidence[0].symbol_confidence, 55);
}

// A text field is as sure as the least sure of its words on the transaction's lines;
// words tidied after OCR are not found and words of other rows do not count.
TEST(OcrEvidenceTransactions, TextFieldsTakeTheLowestConfidenceOfTheirWords) {
    // The first label matches four words, the least sure of them at 12. "S.r.0." and "Najem"
    // differ from the tidied fields and are passed over, so the counterparty takes its 88 and the
    // message its 94 from the one word that still matches.
    Transaction t = transaction("-5.00", make_date(2024, 4, 9));
    t.label = "Vedení účtu a -né";
    t.counterparty = "NOVÁK s.r.o.";
    t.message = "Nájem kanceláře";
    Transaction other = transaction("7.00", make_date(2024, 4, 10));
    other.message = "a";
    const auto evidence = locate_transactions(statement_of({t, other}),
                                              ocr_of({{
                                                  "09.04. Vedení@93 účtu@95 a@31 -né@12 -5,00",
                                                  "NOVÁK@88 S.r.0.@40",
                                                  "Najem@61 kanceláře@94",
                                                  "10.04. Vklad 7,00 a@5",
                                              }}));
    ASSERT_EQ(evidence.size(), 2u);
    EXPECT_EQ(evidence[0].label_confidence, 12);
    EXPECT_EQ(evidence[0].counterparty_confidence, 88);
    EXPECT_EQ(evidence[0].message_confidence, 94);
    // The second transaction has no label, so there is nothing to rate. Its message "a" takes the
    // 5 from its own row and not the 31 of the same word in the row of the first one.
    EXPECT_EQ(evidence[1].label_confidence, std::nullopt);
    EXPECT_EQ(evidence[1].message_confidence, 5);
}

// A stain or a fold reads as words OCR is unsure of, apart from the text on its line; they
// leave a field's ends, and nothing else does.
TEST(OcrEvidenceNoise, UnsureWordsFarFromTheTextLeaveTheEndsOfTextFields) {
    const struct {
        const char* line;     // the transaction's line, its message on the next
        const char* label;    // as the layout read it
        const char* dropped;  // the label without the noise
        const char* taken;    // what was taken out, none when nothing was
    } cases[] = {
        {"09.04. Vedení účtu     a@40 -né@0      -5,00", "Vedení účtu a -né", "Vedení účtu",
         "a -né"},
        // Punctuation at the cut goes with the noise; a word read unsure in the text stays.
        {"09.04. Kreditní úrok@0 -@30      ites@35 ag@21   -5,00", "Kreditní úrok - ites ag",
         "Kreditní úrok", "- ites ag"},
        {"09.04. Vklad hotovosti v pokladně    |-@37   -5,00", "Vklad hotovosti v pokladně |-",
         "Vklad hotovosti v pokladně", "|-"},
        {"09.04. ee@15     Nájem kanceláře   -5,00", "ee Nájem kanceláře", "Nájem kanceláře", "ee"},
        // Near the text, read with confidence, or the whole field unsure: text, as read.
        {"09.04. Nájem kanceláře@40   -5,00", "Nájem kanceláře", "Nájem kanceláře", nullptr},
        {"09.04. Nájem kanceláře a@30   -5,00", "Nájem kanceláře a", "Nájem kanceláře a", nullptr},
        {"09.04. Platba      Brno   -5,00", "Platba Brno", "Platba Brno", nullptr},
        {"09.04. Najem@50      xx@20   -5,00", "Najem xx", "Najem xx", nullptr},
        // A field of a few specks OCR was unsure of is noise as a whole; a short word read
        // sure, or a longer one, is not.
        {"09.04. 2@30 A?@12   -5,00", "2 A?", "", "2 A?"},
        {"09.04. 2@95 A?@12   -5,00", "2 A?", "2 A?", nullptr},
        {"09.04. OK@92   -5,00", "OK", "OK", nullptr},
        {"09.04. Nájem@30   -5,00", "Nájem", "Nájem", nullptr},
        {"09.04. ee@15 Nájem kanceláře   -5,00", "ee Nájem kanceláře", "ee Nájem kanceláře",
         nullptr},
        // A word OCR read otherwise (tidied since) is text.
        {"09.04. Kreditní úrok      ltes@35   -5,00", "Kreditní úrok ites", "Kreditní úrok ites",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Transaction t = transaction("-5.00", make_date(2024, 4, 9));
        t.label = c.label;
        t.message = "Faktura 2024-041";
        Statement s = statement_of({t});
        const std::vector<DoubtfulField> changed =
            drop_ocr_noise_words(s, ocr_of({{c.line, "Faktura 2024-041    eee@17 tos@7"}}));
        EXPECT_EQ(s.transactions[0].label, c.dropped);
        EXPECT_EQ(s.transactions[0].message, "Faktura 2024-041");
        if (c.taken == nullptr) {
            EXPECT_TRUE(changed.empty());
            continue;
        }
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].transaction, 0u);
        EXPECT_EQ(changed[0].field, "label");
        EXPECT_NE(changed[0].reason.find(std::string("„") + c.taken + "“"), std::string::npos)
            << changed[0].reason;
    }
}

// The owner's line in the header holds noise alike ("NOVÁK TRADING s.r.o.    ir").
TEST(OcrEvidenceNoise, UnsureWordsFarFromTheOwnerLeaveIt) {
    const struct {
        const char* line;
        const char* owner;  // as the layout read it
        const char* dropped;
    } cases[] = {
        {"Název účtu: NOVAK TRADING s.r.o.        ir@21", "NOVAK TRADING s.r.o.        ir",
         "NOVAK TRADING s.r.o."},
        {"Název účtu: NOVAK TRADING s.r.o.        Praha@93", "NOVAK TRADING s.r.o.   Praha",
         "NOVAK TRADING s.r.o.   Praha"},
        {"Název účtu: NOVAK TRADING s.r.o. ir@21", "NOVAK TRADING s.r.o. ir",
         "NOVAK TRADING s.r.o. ir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Statement s = statement_of({transaction("-5.00", make_date(2024, 4, 9))});
        s.owner = c.owner;
        const std::vector<DoubtfulField> changed =
            drop_ocr_noise_words(s, ocr_of({{c.line, "09.04. Platba -5,00"}}));
        EXPECT_EQ(s.owner, c.dropped);
        EXPECT_EQ(changed.size(), std::string_view(c.owner) == c.dropped ? 0U : 1U);
        for (const DoubtfulField& field : changed) {
            EXPECT_EQ(field.transaction, std::nullopt);
            EXPECT_EQ(field.field, "owner");
        }
    }
}

// A message runs on over a page break, and so does the noise that follows it: it is found
// on the top lines of the next page.
TEST(OcrEvidenceNoise, NoiseOnTheNextPageLeavesWithTheNoiseBeforeIt) {
    // Both transactions have the same amount, date and message, so only the order of the pages
    // tells them apart: the first belongs to page 1, the second to page 3.
    Transaction t = transaction("-5.00", make_date(2024, 4, 9));
    t.message = "Platba za vzorky eee tos sní aa";
    Transaction other = transaction("-5.00", make_date(2024, 4, 9));
    other.message = "Platba za vzorky eee tos sní aa";
    Statement s = statement_of({t, other});
    // For the first transaction the noise goes on to page 2, below a heading that is not part of
    // the message, and all four words leave together. For the second, "aa" at 95 closes the field
    // with a word read well, so the unsure words before it are no longer at its end.
    drop_ocr_noise_words(
        s,
        ocr_of({{"09.04. Platba -5,00", "Platba za vzorky      eee@17 tos@7"},
                {"Výpis z účtu", "sní@17", "aa@43"},
                {"09.04. Platba -5,00", "Platba za vzorky      eee@17 tos@7", "sní@17", "aa@95"}}));
    EXPECT_EQ(s.transactions[0].message, "Platba za vzorky");
    // A word read with confidence after the noise is text.
    EXPECT_EQ(s.transactions[1].message, "Platba za vzorky eee tos sní aa");
}

// The words are matched one by one; a field longer than a few lines is left as read.
TEST(OcrEvidenceNoise, AFieldOfManyWordsIsLeftAsRead) {
    // The limit is 64 words and includes the noise word: with 64 the "ee" is still removed, with
    // 65 the field is returned as it was.
    for (const int words : {63, 64, 65}) {
        SCOPED_TRACE(words);
        std::string message;
        for (int i = 0; i < words - 1; ++i) {
            message += "slovo ";
        }
        Transaction t = transaction("-5.00", make_date(2024, 4, 9));
        t.message = message + "ee";
        Statement s = statement_of({t});
        // The message already ends in a space, so "ee" stands six spaces off, 120 pixels, and at
        // 15 it would count as noise on a shorter field.
        drop_ocr_noise_words(s, ocr_of({{"09.04. Platba -5,00", message + "     ee@15"}}));
        EXPECT_EQ(s.transactions[0].message, words > 64 ? t.message : trim(message));
    }
}

TEST(OcrEvidenceNoise, LoneMarksAtTheEndsOfATextFieldAreDropped) {
    const struct {
        const char* read;
        const char* kept;
        const char* taken;  // empty: the field is not named
    } cases[] = {
        {"- Hotovost pobočka Anděl", "Hotovost pobočka Anděl", "„-“"},
        {"DPH 02/2025 -", "DPH 02/2025", "„-“"},
        {"Okamžitá odchozí platba .", "Okamžitá odchozí platba", "„.“"},
        {"» Faktura 2025-031 ' :", "Faktura 2025-031", "„»“, „:“, „'“"},
        {"Vánoční objednávka --------©", "Vánoční objednávka", "„--------©“"},
        {"doučování prosinec -©-©-©-©", "doučování prosinec", "„-©-©-©-©“"},
        // A dash stuck to the first or last word of letters.
        {"-FÚ pro Jihomoravský kraj", "FÚ pro Jihomoravský kraj", "„-“"},
        {"Materiál prosinec-", "Materiál prosinec", "„-“"},
        {"Brno-město -10 %", "Brno-město -10 %", ""},
        {"-10 % sleva, typ A-", "-10 % sleva, typ A-", ""},
        // A lone asterisk before the first word, a quote stuck to it that none closes.
        {"* konzultace listopad", "konzultace listopad", "„*“"},
        {"„ACME a.s.", "ACME a.s.", "„„“"},
        {"‘JAN DVOŘÁK", "JAN DVOŘÁK", "„‘“"},
        {"„Zámek“ Hluboká", "„Zámek“ Hluboká", ""},
        {"** 1234 x\n*Karta", "** 1234 x\n*Karta", ""},
        // Marks within a text, marks that are printed, stuck marks and a field of a mark
        // alone stay.
        {"Platba - faktura 12", "Platba - faktura 12", ""},
        {"Sleva 10 %", "Sleva 10 %", ""},
        {"Karta ****1234 & spol.", "Karta ****1234 & spol.", ""},
        {"hl. m. Prahu", "hl. m. Prahu", ""},
        {"-", "-", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        Transaction t = transaction("-5.00", make_date(2024, 4, 9));
        t.message = c.read;
        Statement s = statement_of({t});
        const std::vector<DoubtfulField> changed = drop_lone_marks_at_ends(s);
        EXPECT_EQ(s.transactions[0].message, c.kept);
        if (*c.taken == '\0') {
            EXPECT_TRUE(changed.empty());
        } else {
            ASSERT_EQ(changed.size(), 1U);
            EXPECT_EQ(changed[0].field, "message");
            EXPECT_NE(changed[0].reason.find(c.taken), std::string::npos) << changed[0].reason;
        }
    }
    // The owner's name too.
    Statement s = statement_of({});
    s.owner = "Lucie Nováková -";
    const std::vector<DoubtfulField> changed = drop_lone_marks_at_ends(s);
    EXPECT_EQ(s.owner, "Lucie Nováková");
    ASSERT_EQ(changed.size(), 1U);
    EXPECT_EQ(changed[0].transaction, std::nullopt);
    EXPECT_EQ(changed[0].field, "owner");
    // A name of marks alone goes, and so does a party's name of a small letter or two; a
    // mask and other short names stay.
    for (const auto& [read, kept] :
         std::vector<std::pair<const char*, const char*>>{{"---------©", ""},
                                                          {" - ", ""},
                                                          {"*****", "*****"},
                                                          {"*", ""},
                                                          {"%", ""},
                                                          {"- -", ""},
                                                          {"an", ""},
                                                          {"x", ""},
                                                          {"Ab", "Ab"},
                                                          {"7", "7"}}) {
        SCOPED_TRACE(read);
        Transaction t = transaction("-5.00", make_date(2024, 4, 9));
        t.counterparty = read;
        Statement named = statement_of({t});
        const std::vector<DoubtfulField> dropped = drop_lone_marks_at_ends(named);
        EXPECT_EQ(named.transactions[0].counterparty, kept);
        EXPECT_EQ(dropped.size(), *kept == '\0' ? 1U : 0U);
    }
}

TEST(OcrEvidenceNoise, ASpeckDotAfterANameIsDropped) {
    const struct {
        const char* read;
        const char* kept;
    } cases[] = {
        {"Marie Svobodová.", "Marie Svobodová"},
        {"Finanční úřad pro hl. m. Prahu. ", "Finanční úřad pro hl. m. Prahu"},
        {"Finanční úřad pro hl. m. Prahu. Územní pracoviště pro Prahu 2",
         "Finanční úřad pro hl. m. Prahu Územní pracoviště pro Prahu 2"},
        {"Marie Svobodová. Praha 4", "Marie Svobodová Praha 4"},
        // Abbreviations and legal forms end in their dot.
        {"Novák a spol.", "Novák a spol."},
        {"KOVO MORAVA a.s.", "KOVO MORAVA a.s."},
        {"Truhlářství Dvořák, v.o.s.", "Truhlářství Dvořák, v.o.s."},
        {"Petr Novák, Ing.", "Petr Novák, Ing."},
        {"Služby s.r.o..", "Služby s.r.o.."},
        // So does a closing quote where one opened.
        {"Tomáš Krejčí“", "Tomáš Krejčí"},
        {"Hotel „Zámek“", "Hotel „Zámek“"},
        // So does a colon, and a quote within it that none closes.
        {"Vklad hotovosti v pokladně:", "Vklad hotovosti v pokladně"},
        {"Novák: 12", "Novák: 12"},
        {"Hotel \"Zámek Náměšť s.r.o.", "Hotel Zámek Náměšť s.r.o."},
        {"Hotel „Zámek Náměšť“ s.r.o.", "Hotel „Zámek Náměšť“ s.r.o."},
        // And a dash or dollar sign that opens a word within it; joining dashes, a star before
        // a merchant's name and a minus before a number stay.
        {"Finanční -úřad pro hl. m. Prahu", "Finanční úřad pro hl. m. Prahu"},
        {"Stavebniny Pokorný $s.r.o.", "Stavebniny Pokorný s.r.o."},
        {"OSSZ Brno-město", "OSSZ Brno-město"},
        {"PAYPAL *NETFLIX", "PAYPAL *NETFLIX"},
        {"Sleva -10 %", "Sleva -10 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        Transaction t = transaction("-5.00", make_date(2024, 4, 9));
        t.counterparty = c.read;
        t.message = c.read;
        Statement s = statement_of({t});
        const std::vector<DoubtfulField> changed = drop_lone_marks_at_ends(s);
        EXPECT_EQ(s.transactions[0].counterparty, c.kept);
        // A message is a sentence, which ends in a dot.
        EXPECT_EQ(s.transactions[0].message, c.read);
        ASSERT_EQ(changed.size(), std::string(c.read) == c.kept ? 0U : 1U);
        if (!changed.empty()) {
            EXPECT_EQ(changed[0].field, "counterparty");
            EXPECT_NE(changed[0].reason.find("nejspíš šum skenu"), std::string::npos);
        }
    }
}

// The symbol must make up a whole number by itself: "3" is not found inside 35-6754793745 or 0308,
// nor "1148" inside 11480. Punctuation around it is ignored, so "2025," and "(1148)" do match. The
// year of a date and the middle of FV-2025-014 do not count.
TEST(OcrEvidenceTransactions, SymbolsAreWholeNumbersOutsideDatesAndAmounts) {
    const struct {
        const char* symbol;
        const char* details;
        std::optional<float> confidence;
    } cases[] = {
        {"3", "35-6754793745/0800@10 3@40", 40},
        {"3", "35-6754793745/0800@10 0308@20", std::nullopt},
        {"2025", "KS:@5 2025,@30", 30},
        {"2025", "1.3.2025@10 FV-2025-014@20", std::nullopt},
        {"1148", "77628031/0710@10 (1148)@45", 45},
        {"1148", "11480@10", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.details);
        const auto evidence = locate_transactions(
            statement_of({transaction("-5.00", make_date(2024, 4, 9), c.symbol)}),
            ocr_of({{"09.04. Platba -5,00", c.details}}));
        ASSERT_EQ(evidence.size(), 1u);
        // The second line belongs to the transaction in every case, so a missing confidence comes
        // from the matching of the symbol and not from a line that was left out.
        EXPECT_EQ(evidence[0].lines.size(), 2u);
        EXPECT_EQ(evidence[0].symbol_confidence, c.confidence);
    }
}

TEST(OcrEvidenceTransactions, TransactionOverAPageBreakKeepsItsFirstPage) {
    // The text of the first transaction continues on page 2, but its evidence names a single page
    // and keeps only rows 1 and 2 of page 1. Row 5 of page 2 begins with a date as well; having no
    // amount, it stays a detail line of the second transaction.
    const auto evidence = locate_transactions(statement_of({
                                                  transaction("-2499.00", make_date(2024, 4, 10)),
                                                  transaction("-850.00", make_date(2024, 4, 12)),
                                              }),
                                              ocr_of({{
                                                          "Transakce",
                                                          "10. 4. 2024 ALZA.CZ A.S. -2 499,00 Kč",
                                                          "JANKOVCOVA 1522/53, PRAHA 7",
                                                      },
                                                      {
                                                          "Komerční banka, a.s. Výpis z účtu",
                                                          "8. 4. 2024 001010200044 Nákup na",
                                                          "internetu",
                                                          "",
                                                          "12. 4. 2024 Jan Novák -850,00 Kč",
                                                          "12. 4. 2024 001212300009 Mobilní platba",
                                                      }}));
    EXPECT_EQ(where(evidence), (std::vector<Where>{{1, {1, 2}}, {2, {4, 5}}}));
}

TEST(OcrEvidenceTransactions, MissingTransactionLeavesTheOthersInPlace) {
    Statement s = csob_statement();
    // A transaction that is printed nowhere is placed second. Searching for it in vain must not
    // use up any lines, or the three after it would no longer be found.
    s.transactions.insert(s.transactions.begin() + 1,
                          transaction("-777.00", make_date(2024, 4, 5)));
    const auto evidence = locate_transactions(s, ocr_of({CSOB_PAGE}));
    EXPECT_EQ(where(evidence),
              (std::vector<Where>{
                  {1, {11, 12, 13}}, {0, {}}, {1, {14, 15, 16}}, {1, {17, 18, 19}}, {1, {20}}}));
}

// Words at the far ends of the coordinate range, two on a line and lines far apart.
OcrText wild_boxes() {
    // Sums such as left + width go past the end of int for these words, and signed overflow is
    // undefined in C++. Right and bottom edges therefore cannot be worked out in plain int when
    // the words of a line are joined.
    constexpr int MAX = std::numeric_limits<int>::max();
    constexpr int MIN = std::numeric_limits<int>::min();
    OcrPage page;
    for (const auto& [line, left, top, width] : std::vector<std::array<int, 4>>{
             {0, MIN, MIN, MAX}, {0, MAX, MAX, MAX}, {1, 0, MAX, MAX}, {2, MIN, MIN, 0}}) {
        page.words.push_back({.line = line,
                              .left = left,
                              .top = top,
                              .width = width,
                              .height = MAX,
                              .confidence = 50,
                              .text = "slovo"});
    }
    return OcrText{.text = {}, .pages = {page}};
}

TEST(OcrEvidenceTransactions, OddInputFindsNothingAndNeverFails) {
    const Statement csob = csob_statement();
    const struct {
        const char* name;
        Statement statement;
        OcrText ocr;
    } cases[] = {
        {"no pages", csob, OcrText{}},
        {"blank pages", csob, ocr_of({{}, {""}})},
        {"another statement", csob, ocr_of({{"01.01. Platba 1,00", "Konec 99 999,99"}})},
        {"words without text", csob,
         OcrText{.text = {},
                 .pages = {OcrPage{.width = 0,
                                   .height = 0,
                                   .dpi = 0,
                                   .words = {OcrWord{.line = -3,
                                                     .left = -5,
                                                     .top = 7,
                                                     .width = -1,
                                                     .height = 0,
                                                     .confidence = -1,
                                                     .text = " "}}}}}},
        {"wild boxes", csob, wild_boxes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto evidence = locate_transactions(c.statement, c.ocr);
        // One entry for each transaction is due even when there is no page at all, whereas the
        // header list holds only what was found and so must be empty.
        ASSERT_EQ(evidence.size(), c.statement.transactions.size());
        for (const TransactionEvidence& e : evidence) {
            EXPECT_EQ(e.page, 0);
            EXPECT_TRUE(e.lines.empty());
        }
        EXPECT_TRUE(locate_header_fields(c.statement, c.ocr).empty());
    }
    // The other way round, a full page gives no evidence when the statement has no transactions.
    EXPECT_TRUE(locate_transactions(statement_of({}), ocr_of({CSOB_PAGE})).empty());
}

TEST(OcrEvidenceTransactions, FurtherLinesStopAtTheNextTransactionAGapOrAFewLines) {
    // Row 0 is the first transaction, rows 1 to 12 its details and row 13 the second one, so there
    // are more details than one transaction may take.
    std::vector<std::string> page = {"01.04. Platba 1,00"};
    for (int i = 0; i < 12; ++i) {
        page.push_back("podrobnost " + std::to_string(i));
    }
    page.insert(page.end(), {"02.04. Platba 2,00", "podrobnost", "", "Pokračování na straně 2"});
    const auto evidence = locate_transactions(statement_of({
                                                  transaction("1.00", make_date(2024, 4, 1)),
                                                  transaction("2.00", make_date(2024, 4, 2)),
                                              }),
                                              ocr_of({page}));
    // The first stops after eight lines, its own included, though the details run on to row 12.
    // The second stops at row 14, because the blank row 15 sets the text below it apart.
    EXPECT_EQ(where(evidence), (std::vector<Where>{{1, {0, 1, 2, 3, 4, 5, 6, 7}}, {1, {13, 14}}}));

    // A page with more blank lines than plain ones still tells a blank line from a plain one.
    const auto spaced = locate_transactions(statement_of({
                                                transaction("1.00", make_date(2024, 4, 1)),
                                                transaction("2.00", make_date(2024, 4, 2)),
                                                transaction("3.00", make_date(2024, 4, 3)),
                                            }),
                                            ocr_of({{
                                                "01.04. Platba 1,00",
                                                "podrobnost",
                                                "",
                                                "02.04. Platba 2,00",
                                                "podrobnost",
                                                "",
                                                "03.04. Platba 3,00",
                                                "podrobnost",
                                                "",
                                                "Banka, a.s., se sídlem Praha 1",
                                                "",
                                                "Zapsaná v obchodním rejstříku",
                                            }}));
    EXPECT_EQ(where(spaced), (std::vector<Where>{{1, {0, 1}}, {1, {3, 4}}, {1, {6, 7}}}));
}

TEST(OcrEvidenceTransactions, LineWithTheAmountAloneStandsInForAMissingDate) {
    // Fees printed under one dated heading, each on a line of its own without a date. The
    // heading and the closing balance under them belong to no transaction.
    Transaction payment = transaction("9680.00", make_date(2024, 4, 28));
    // Printed alone on row 2, the value date belongs to the payment and does not begin another
    // transaction.
    payment.value_date = make_date(2024, 4, 27);
    Statement s = statement_of({
        payment,
        transaction("-159.00", make_date(2024, 4, 30)),
        transaction("-20.00", make_date(2024, 4, 30)),
        transaction("-35.00", make_date(2024, 4, 30)),
    });
    s.closing_balance = *Decimal::parse("232539.30");
    // Row 0 holds two of the amounts without a date and must not be taken for the fees. Row 4
    // carries the date of the fees, which ends the details of the payment at row 3. The fees then
    // match rows 5 to 7 by amount alone.
    const auto evidence = locate_transactions(s, ocr_of({{
                                                     "Obraty -159,00 -20,00",
                                                     "28. 4. 2024 Příchozí úhrada 9 680,00",
                                                     "27. 4. 2024",
                                                     "fa 20250130",
                                                     "30. 4. 2024 Ceny za služby",
                                                     "Vedení účtu -159,00",
                                                     "Odchozí úhrada okamžitá 2x -20,00",
                                                     "Výpis poštou -35,00",
                                                     "Konečný zůstatek: 232 539,30",
                                                 }}));
    EXPECT_EQ(where(evidence), (std::vector<Where>{{1, {1, 2, 3}}, {1, {5}}, {1, {6}}, {1, {7}}}));
    EXPECT_EQ(evidence[1].amount_confidence, CONFIDENCE);
    // The line that was matched has no date on it, and the one in the heading is not borrowed, so
    // the date has no confidence while the amount has one.
    EXPECT_EQ(evidence[1].date_confidence, std::nullopt);
}

TEST(OcrEvidenceTransactions, RepeatedTransactionsTakeOneLineEachGoingForward) {
    // Many equal transactions: each takes the next line, none a line above the previous one.
    constexpr int COUNT = 3000;
    std::vector<std::string> page;
    std::vector<Transaction> transactions;
    for (int i = 0; i < COUNT; ++i) {
        page.push_back("30.04. Poplatek -250,00");
        transactions.push_back(transaction("-250.00", make_date(2024, 4, 30)));
    }
    // And as many that are printed nowhere, among them.
    for (int i = 0; i < COUNT; ++i) {
        // Inserting at 2 * i interleaves the two kinds: even indices hold the ones dated 1 May,
        // which are printed nowhere, and odd indices the printed ones in their order.
        transactions.insert(transactions.begin() + 2 * i,
                            transaction("-250.00", make_date(2024, 5, 1)));
    }
    // A vain search must leave the position where it was. If it moved on to the end of the page,
    // the printed transaction right after it would find no line.
    const auto evidence = locate_transactions(statement_of(transactions), ocr_of({page}));
    ASSERT_EQ(evidence.size(), 2u * COUNT);
    int row = 0;
    for (std::size_t k = 0; k < evidence.size(); ++k) {
        if (k % 2 == 0) {
            EXPECT_EQ(where({evidence[k]})[0], (Where{})) << k;
        } else {
            // Every printed transaction takes the row after the one before it, so row goes up once
            // for each odd index and ends at 3000. The rows run far below the page height of 3508,
            // which does not matter to the search.
            EXPECT_EQ(where({evidence[k]})[0], (Where{1, {row++}})) << k;
        }
    }
}

TEST(OcrEvidenceHeader, FieldsFoundAboveTheTransactions) {
    const OcrText ocr = ocr_of({CSOB_PAGE});
    std::vector<std::string> found;
    for (const FieldEvidence& f : locate_header_fields(csob_statement(), ocr)) {
        found.push_back(f.field);
        EXPECT_EQ(f.page, 1);
        EXPECT_EQ(f.confidence, CONFIDENCE);
        EXPECT_EQ(f.box.height, LINE_HEIGHT);
        // The credit total is also the first transaction's amount: the summary holds it.
        const int row = (f.box.top - FIRST_TOP) / LINE_PITCH;
        // Row 11 is the first transaction. Its 12 000,00 equals the credit total, so a search that
        // went on into the table could report the wrong place.
        EXPECT_LT(row, 11) << f.field;
    }
    // The list has a fixed order, which is not that of the page: the summary prints the credit
    // total on row 6, above the debit total on row 7. The bank code is set in the statement but
    // gets no entry of its own.
    EXPECT_EQ(found, (std::vector<std::string>{"period_start", "period_end", "account", "owner",
                                               "opening_balance", "closing_balance", "debit_total",
                                               "credit_total"}));

    // The box is the value's words only: "-3 408,20" spans two words of the line.
    Statement s = statement_of({});
    // Neither the period nor any other value of this statement is printed on the page, so exactly
    // one field may come back.
    s.opening_balance = *Decimal::parse("-3408.20");
    const auto fields =
        locate_header_fields(s, ocr_of({{"Počáteční zůstatek: -3@40 408,20@50 Kč@10"}}));
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].field, "opening_balance");
    // The lower of 40 and 50. The currency at 10 is not part of the value and counts neither here
    // nor in the width of the box.
    EXPECT_EQ(fields[0].confidence, 40);
    // "Počáteční zůstatek: " takes 20 characters, so the value starts at 100 + 20 * 20 = 500. "-3
    // 408,20" with its inner space is 9 characters, 180 pixels; the "@40" takes no room.
    EXPECT_EQ(fields[0].box.left, 100 + 20 * LETTER_WIDTH);
    EXPECT_EQ(fields[0].box.width, 9 * LETTER_WIDTH);
}

TEST(OcrEvidenceHeader, EqualValuesTakeDifferentTokensAndAccountsStandWhole) {
    Statement s = statement_of({});
    // The same digits stand in all of the first three rows. In the IBAN they are only the end of a
    // longer number, and in 19-2000145399 the prefix makes it another account, so only row 2 may
    // match.
    s.account = "2000145399";
    s.debit_total = *Decimal::parse("0.00");
    s.credit_total = *Decimal::parse("0.00");
    // Opening and closing balance are equal, as are the two totals. A word already used for one
    // field is not used again, so the second field has to move on to the next equal number in the
    // row.
    s.opening_balance = *Decimal::parse("5.00");
    s.closing_balance = *Decimal::parse("5.00");
    const auto fields = locate_header_fields(s, ocr_of({{
                                                    "IBAN CZ6503000000192000145399",
                                                    "Účet 19-2000145399/0300",
                                                    "Účet: 2000145399/0300",
                                                    "Zůstatky 5,00 5,00",
                                                    "Obraty 0,00 0,00",
                                                }}));
    std::vector<std::pair<std::string, int>> found;  // field, left of its box
    for (const FieldEvidence& f : fields) {
        // Packs row and left edge into one number, row * 1000 + left. The lefts stay below 1000
        // here, so the two cannot mix: the account at row 2, column 6 gives 2000 + 220.
        found.emplace_back(f.field, (f.box.top - FIRST_TOP) / LINE_PITCH * 1000 + f.box.left);
    }
    EXPECT_EQ(found, (std::vector<std::pair<std::string, int>>{
                         {"account", 2000 + 100 + 6 * LETTER_WIDTH},
                         {"opening_balance", 3000 + 100 + 9 * LETTER_WIDTH},
                         {"closing_balance", 3000 + 100 + 14 * LETTER_WIDTH},
                         {"debit_total", 4000 + 100 + 7 * LETTER_WIDTH},
                         {"credit_total", 4000 + 100 + 12 * LETTER_WIDTH},
                     }));
}

// A real scan through the engine: every transaction is found on its page, its line boxes
// lie inside the page and run downwards.
TEST(OcrEvidenceScan, EveryTransactionOfTheScanIsFound) {
    const StatementReading reading =
        read_statement(test::fixture_pdf("csob/brezen-2024.scan.pdf"), OCR_ALWAYS);
    // Both are asserted before use, since dereferencing an empty optional or taking page 0 of an
    // empty list is undefined.
    ASSERT_TRUE(reading.ocr.has_value());
    ASSERT_EQ(reading.ocr->pages.size(), 1u);
    const OcrPage& page = reading.ocr->pages[0];
    const auto evidence = locate_transactions(reading.statement, *reading.ocr);
    ASSERT_EQ(evidence.size(), reading.statement.transactions.size());
    ASSERT_EQ(evidence.size(), 4u);
    // Not reset between transactions, so the boxes must run downwards over the whole statement and
    // not just within one transaction. Starting at -1 still allows a first box at the very top of
    // the page.
    int previous_top = -1;
    for (std::size_t k = 0; k < evidence.size(); ++k) {
        SCOPED_TRACE(k);
        const TransactionEvidence& e = evidence[k];
        EXPECT_EQ(e.page, 1);
        ASSERT_FALSE(e.lines.empty());
        for (const OcrBox& box : e.lines) {
            EXPECT_GE(box.left, 0);
            EXPECT_GT(box.top, previous_top);
            EXPECT_GT(box.width, 0);
            EXPECT_GT(box.height, 0);
            EXPECT_LE(box.left + box.width, page.width);
            EXPECT_LE(box.top + box.height, page.height);
            previous_top = box.top;
        }
        // Asserted because the next two lines dereference it. Real confidences vary with the
        // engine, so only their range is checked, not their value.
        ASSERT_TRUE(e.amount_confidence.has_value());
        EXPECT_GT(*e.amount_confidence, 0);
        EXPECT_LE(*e.amount_confidence, 100);
        EXPECT_TRUE(e.date_confidence.has_value());
    }
    // The fixture prints three detail lines under the first three and none under the fee.
    EXPECT_EQ(evidence[0].lines.size(), 3u);
    EXPECT_EQ(evidence[3].lines.size(), 1u);
    EXPECT_TRUE(evidence[0].symbol_confidence.has_value());

    std::vector<std::string> header;
    for (const FieldEvidence& f : locate_header_fields(reading.statement, *reading.ocr)) {
        header.push_back(f.field);
        EXPECT_EQ(f.page, 1);
        // The header must lie above the first line of the first transaction, the same rule as on
        // the hand-made page, here measured against the boxes found in the scan.
        EXPECT_LT(f.box.top, evidence[0].lines[0].top) << f.field;
    }
    EXPECT_EQ(header, (std::vector<std::string>{"period_start", "period_end", "account", "owner",
                                                "opening_balance", "closing_balance", "debit_total",
                                                "credit_total"}));
}

// A poor scan (200 dpi, a stain, strong JPEG): OCR reads the stain beside two fees as
// words, and they leave the labels.
TEST(OcrEvidenceScan, NoiseBesideTheLabelsOfAPoorScanLeavesThem) {
    test::TempDir dir;
    const std::filesystem::path scan =
        test::make_scan_pdf(test::fixture_text("rb/duben-2025.scan.txt"), dir.path() / "poor.pdf",
                            {"--level", "poor", "--seed", "1"});
    const StatementReading reading = read_statement(scan, OCR_ALWAYS);
    const std::vector<Transaction>& transactions = reading.statement.transactions;
    ASSERT_EQ(transactions.size(), 7u);
    EXPECT_EQ(transactions[5].label, "Vedení účtu");
    EXPECT_EQ(transactions[6].label, "Kreditní úrok");
    // The editor marks them, and the owner read as "NOVAK", a word with marks or without;
    // the conversion names them to no one.
    std::vector<std::pair<std::size_t, std::string>> changed;
    for (const DoubtfulField& field : reading.dropped_noise) {
        changed.emplace_back(field.transaction.value_or(99), field.field);
    }
    EXPECT_EQ(changed, (std::vector<std::pair<std::size_t, std::string>>{
                           {99, "owner"}, {5, "label"}, {6, "label"}}));
    for (const DoubtfulField& doubt : reading.doubtful) {
        EXPECT_NE(doubt.field, "label");
    }
}

}  // namespace
}  // namespace vyp
