/*
 * Checks how Komerční banka statements are read, from PDF fixtures through whole conversions down
 * to the helpers that split a single line. Many tests put a fixed header before a few transaction
 * lines, parse the text and compare fields joined by "|". A block opens with a start line holding
 * date, body and amount; a value-date line may then bring the identifier, type and symbols. Other
 * tests read the same text twice, because an OcrTextReading object changes how the parser reads
 * while it is in scope, with no argument passed. The text-layer expectation therefore has to be
 * evaluated before that object exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/convert.h"
#include "core/tokens.h"
#include "layouts/kb_detail.h"
#include "layouts/layout_checks.h"
#include "layouts/layouts.h"
#include "layouts/pipeline.h"
#include "output/files.h"
#include "support/test_support.h"

namespace vyp {
namespace {

using test::describe;
using test::describe_header;

// Holds what the parser demands before any transaction: period, account with IBAN, owner above the
// address label and two balances. It prints no transaction count, so the tests may append any
// number of rows. The heading names no VS, SS or KS column, so it gives no column distances for
// placing symbols. The final line break makes the appended text start on a line of its own.
const std::string KB_HEADER =
    "Komerční banka, a.s.\n"
    "Výpis z účtu 1. 3. 2025 - 31. 3. 2025\n"
    "Číslo účtu 43-2784000277/0100 IBAN CZ3901000000432784000277\n"
    "\n"
    "Ing. Petra Dvořáková\n"
    "Trvalý pobyt: Slezská 2127/13, 120 00 Praha 2\n"
    "Česká koruna      1 000,00 Kč      1 000,00 Kč\n"
    "Datum provedení   Kód transakce\n";

// Goes straight to the text parser, without a PDF or layout detection. Both balances in the header
// are 1 000,00 while the appended rows rarely sum to zero, so these tests also rely on the parser
// not comparing balances with movements.
Statement parse_kb(const std::string& transactions) {
    return _parse_kb_statement_text("vypis.pdf", KB_HEADER + transactions);
}

// ---- the whole road: fixture PDF -> text layer -> detection -> parser -> totals check ----

TEST(KbLayout, FixtureStatementsConvertFromPdf) {
    // Each case gives the file, the header line and the full list of transactions. The totals must
    // agree with the balances: 48512.35 - 26063.50 + 49100.00 = 71548.85, and -1250.40 - 10941.30
    // + 43500.00 = 31308.30. In a transaction the three fields after the account are the variable,
    // constant and specific symbol. A printed dash stays "-", which is different from an empty
    // field, and a lone "/" means that no account was found.
    const test::FixtureStatement cases[] = {
        {"kb/brezen-2025.pdf",
         "2025|3|2025-03-01..2025-03-31|43-2784000277/0100|Ing. Petra Dvořáková|CZK|48512.35.."
         "71548.85|-26063.50 +49100.00|CZ390100",
         {
             "2025-03-03|Příchozí úhrada|000312500001|45200.00|2000145399/0800|032025|0138|-|"
             "ACME SOFTWARE s.r.o.|MZDA 03/2025|2025-03-03",
             "2025-03-04|Nákup u obchodníka|000412200017|-1245.60|/||||ALBERT 0412, PRAHA|"
             "Částka v původní měně 1 245,60 CZK|2025-03-03",
             "2025-03-05|Trvalý příkaz|000505100003|-12500.00|2900123456/2010|2127|0308|-|"
             "Bytové družstvo Slezská|NÁJEM BŘEZEN 2025|2025-03-05",
             "2025-03-07|Výběr hotovosti z bankomatu|000707400021|-3000.00|/||||"
             "BANKOMAT KB, VINOHRADSKÁ 48||2025-03-07",
             // The page break falls between the start line and the value-date line.
             "2025-03-10|Nákup na internetu|001010200044|-2499.00|/||||"
             "ALZA.CZ A.S. JANKOVCOVA 1522/53, PRAHA 7||2025-03-08",
             "2025-03-12|Mobilní platba na|001212300009|-850.00|19-107123457/0100|1203|||"
             "Jan Novák|Za lístky do divadla|2025-03-12",
             "2025-03-14|Odchozí úhrada|001417100012|-4300.00|77628031/0710|8501011234|1148|-|"
             "Finanční úřad pro hl. m. Prahu Územní pracoviště pro Prahu 2|"
             "ZÁLOHA NA DAŇ Z PŘÍJMŮ|2025-03-14",
             "2025-03-20|Příchozí úhrada|002020500031|2400.00|670100-2201234567/6210|202503|-|-|"
             "Marie Svobodová|Vrácení zálohy chata Lipno|2025-03-20",
             "2025-03-24|Nákup na internetu|002422200051|-389.90|/||||ROHLIK.CZ||2025-03-22",
             "2025-03-25|Odchozí úhrada|002517100006|-1180.00|35-4544990227/0100|4112098765|"
             "0308|-|ČEZ Prodej, a.s.|Záloha elektřina|2025-03-25",
             "2025-03-28|Pojistné plnění|002828500002|1500.00|2226222/0800|4400123|3558|-|"
             "Kooperativa pojišťovna, a.s.||2025-03-28",
             "2025-03-31|Poplatek za tarif|003125900001|-99.00|/||||KB tarif Můj účet Plus||"
             "2025-03-31",
         }},
        {"kb/cerven-2024.pdf",
         "2024|6|2024-06-01..2024-06-30|2784000218/0100|Martin Horák - HORÁK SERVIS|CZK|-1250.40.."
         "31308.30|-10941.30 +43500.00|CZ300100",
         {
             "2024-06-03|Příchozí úhrada|240603-0000184|38500.00|115-2470810237/0100|20240517|||"
             "Novák Stavby s.r.o.|Faktura 2024/0517|2024-06-03",
             "2024-06-05|Nákup u obchodníka|240605-0000212|-1712.30|/||||SHELL 4021 BRNO||"
             "2024-06-04",
             "2024-06-10|Nákup na internetu|240610-0000033|0.00|/||||Ověření platební karty|"
             "Ověření karty obchodníkem|2024-06-10",
             "2024-06-14|Trvalý příkaz|240614-0000095|-6890.00|266111073/0300|3301558|0558|-|"
             "ČSOB Leasing, a.s. Leasingová smlouva 3301558||2024-06-14",
             "2024-06-20|Vklad hotovosti v pokladně|240620-0000140|5000.00|/|-|-|-|"
             "Vklad hotovosti Brno, Jánská||2024-06-20",
             "2024-06-28|Odchozí úhrada|240628-0000311|-2300.00|2108452001/5500|1234|-|-|"
             "Karel Dvořák|Půjčka vrácena Díky!|2024-06-28",
             "2024-06-30|Poplatek za tarif|240630-0000001|-39.00|/||||KB tarif Můj účet Gaming||"
             "2024-06-30",
         }},
    };
    for (const auto& c : cases) {
        test::expect_fixture_statement(c, Layout::KB);
    }
}

TEST(KbLayout, FixtureStatementsConvertIntoEveryOutputFormat) {
    for (const char* pdf : {"kb/brezen-2025.pdf", "kb/cerven-2024.pdf"}) {
        test::expect_converts_into_every_format(test::fixture_pdf(pdf));
    }
}

// The bank's own GPC variant ends the account record with the IBAN's first 8 characters.
TEST(KbLayout, KbGpcHeaderCarriesTheIbanPrefix) {
    test::TempDir out;
    for (const auto& [pdf, tail] : {std::pair{"kb/brezen-2025.pdf", "CZ390100PB    "},
                                    std::pair{"kb/cerven-2024.pdf", "CZ300100PB    "}}) {
        SCOPED_TRACE(pdf);
        const auto written =
            convert_file(test::fixture_pdf(pdf), out.path(), FORMAT_KB, OCR_NEVER).written;
        // The record is 128 characters and a line end, so 130 characters are read. The tail starts
        // at offset 114: 8 characters of IBAN prefix, "PB" and 4 spaces make 14, and 114 + 14 + 2
        // = 130. If the file were shorter than 114 characters, the later substr(114) would throw
        // instead of comparing.
        const std::string header = test::read_file(written).substr(0, 130);
        EXPECT_EQ(header.substr(0, 3), "074");
        EXPECT_EQ(header.substr(114), std::string(tail) + "\r\n");
    }
}

// ---- rules of one transaction block ----

TEST(KbLayout, TransactionBlocks) {
    // The expected string runs: booking date, label, identifier, amount, account/bank, variable,
    // constant and specific symbol, counterparty, message, value date. The statement itself prints
    // the specific symbol before the constant one, so "1 2 3" on a value-date line appears here as
    // "1|3|2". A block with no value-date line shows its counterparty as the label, its position
    // as the identifier and the booking date as the value date.
    const struct {
        const char* name;
        std::string lines;
        std::string expected;  // the first transaction
    } cases[] = {
        {"account token in the body",
         "2. 3. 2025 Jan Novák 19-123/0100 -100,00 Kč\n"
         "2. 3. 2025 ID1 Odchozí úhrada 1 2 3\n",
         "2025-03-02|Odchozí úhrada|ID1|-100.00|19-123/0100|1|3|2|Jan Novák||2025-03-02"},
        {"white space around the slash", "2. 3. 2025   Jan   Novák 123 / 0100 Nájem   -100,00 Kč\n",
         "2025-03-02|Jan Novák Nájem|1|-100.00|123/0100||||Jan Novák Nájem||2025-03-02"},
        {"masked card number and VISA removed, the space before them kept",
         "2. 3. 2025 Nákup 123456**1234 VISA Albert -10,00 Kč\n",
         "2025-03-02|Nákup  Albert|1|-10.00|/||||Nákup  Albert||2025-03-02"},
        {"card number kept when an account token is present",
         "2. 3. 2025 Nákup 123456**1234 VISA 123/0100 -10,00 Kč\n",
         "2025-03-02|Nákup 123456**1234 VISA|1|-10.00|123/0100||||Nákup 123456**1234 VISA||"
         "2025-03-02"},
        {"VISA followed by a comma goes with the card number, the comma stays",
         "2. 3. 2025 Nákup 123456**1234 VISA,Plzeň -10,00 Kč\n",
         "2025-03-02|Nákup ,Plzeň|1|-10.00|/||||Nákup ,Plzeň||2025-03-02"},
        {"VISA as the start of a longer word stays",
         "2. 3. 2025 Nákup 123456**1234 VISAPLUS Albert -10,00 Kč\n",
         "2025-03-02|Nákup  VISAPLUS Albert|1|-10.00|/||||Nákup  VISAPLUS Albert||2025-03-02"},
        {"VISA at the end of the body goes with the card number",
         "2. 3. 2025 Nákup Albert 123456**1234 VISA -10,00 Kč\n",
         "2025-03-02|Nákup Albert|1|-10.00|/||||Nákup Albert||2025-03-02"},
        {"card number inside a longer word stays", "2. 3. 2025 Nákup X123456**1234 -10,00 Kč\n",
         "2025-03-02|Nákup X123456**1234|1|-10.00|/||||Nákup X123456**1234||2025-03-02"},
        {"only a card number: the label falls back to Transakce",
         "2. 3. 2025 123456*1234 -10,00 Kč\n", "2025-03-02|Transakce|1|-10.00|/||||||2025-03-02"},
        {"the lazy body leaves the longest amount", "2. 3. 2025 Platba 12 345,00 Kč\n",
         "2025-03-02|Platba|1|12345.00|/||||Platba||2025-03-02"},
        {"plus sign and dotted decimals", "2. 3. 2025 Vklad +1 500.00 Kč\n",
         "2025-03-02|Vklad|1|1500.00|/||||Vklad||2025-03-02"},
        {"lines before the value-date line extend the counterparty, whatever they say",
         "2. 3. 2025 Jan -1,00 Kč\n"
         "   Novák\n"
         "Zpráva pro příjemce: ahoj\n"
         "internetu\n"
         "2. 3. 2025 X\n"
         "3. 3. 2025 ID7 Nákup na\n",
         "2025-03-02|Nákup na|ID7|-1.00|/||||Jan Novák Zpráva pro příjemce: ahoj internetu "
         "2. 3. 2025 X||2025-03-03"},
        {"type-completion word after the value-date line",
         "2. 3. 2025 Alza -1,00 Kč\n3. 3. 2025 ID Nákup na\n    INTERNETU\n",
         "2025-03-02|Nákup na INTERNETU|ID|-1.00|/||||Alza||2025-03-03"},
        {"a completion word after an empty type starts the label without a space",
         "2. 3. 2025 Alza -1,00 Kč\n3. 3. 2025 ID 1 2 3\ninternetu\n",
         "2025-03-02|internetu|ID|-1.00|/|1|3|2|Alza||2025-03-03"},
        {"recipient messages in any case, other lines as messages",
         "2. 3. 2025 Firma -1,00 Kč\n"
         "2. 3. 2025 ID Odchozí úhrada\n"
         "ZPRÁVA PRO PŘÍJEMCE:   Faktura: 12  \n"
         "poznámka   navíc\n",
         "2025-03-02|Odchozí úhrada|ID|-1.00|/||||Firma|Faktura: 12 poznámka navíc|2025-03-02"},
        {"a second value-date line replaces the fields, messages stay",
         "2. 3. 2025 Firma -1,00 Kč\n"
         "2. 3. 2025 A Nákup na\n"
         "internetu\n"
         "zpráva pro příjemce: první\n"
         "4. 3. 2025 B Příchozí úhrada 7\n",
         "2025-03-02|Příchozí úhrada|B|-1.00|/|7|||Firma|první|2025-03-04"},
        {"page counter and a bare account are noise, a prefixed account is not",
         "2. 3. 2025 Firma -1,00 Kč\n"
         "  2 / 3\n"
         "123/0100\n"
         "19-123/0100\n"
         "Komerční banka, a.s., Praha\n"
         "Transakce celkem\n"
         "2. 3. 2025 ID Odchozí úhrada\n",
         "2025-03-02|Odchozí úhrada|ID|-1.00|/||||Firma 19-123/0100||2025-03-02"},
        {"the OCR page marker never joins a detail",
         "2. 3. 2025 Firma -1,00 Kč\n--- OCR STRANA 2/3 ---\n",
         "2025-03-02|Firma|1|-1.00|/||||Firma||2025-03-02"},
        {"compact dates are read too", "2.3.2025 Firma -1,00 Kč\n5.3.2025 ID Poplatek za tarif\n",
         "2025-03-02|Poplatek za tarif|ID|-1.00|/||||Firma||2025-03-05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Statement s = parse_kb(c.lines);
        // front() on an empty vector is undefined, so the check has to stop the test. It leaves
        // the whole test function, which means that the cases after a failing one are not run.
        ASSERT_FALSE(s.transactions.empty());
        EXPECT_EQ(describe(s.transactions.front()), c.expected);
    }
}

TEST(KbLayout, DefaultIdentifierIsThePositionInTheStatement) {
    // The position counts all transactions from 1, including those with a printed identifier. The
    // first block has "X7", yet the second still gets "2" and not "1", so adding a printed
    // identifier to one block does not renumber the others.
    const Statement s = parse_kb(
        "2. 3. 2025 A -1,00 Kč\n"
        "2. 3. 2025 X7 Odchozí úhrada\n"
        "3. 3. 2025 B 2,00 Kč\n"
        "4. 3. 2025 C 0,00 Kč\n");
    ASSERT_EQ(s.transactions.size(), 3u);
    EXPECT_EQ(s.transactions[0].identifier, "X7");
    EXPECT_EQ(s.transactions[1].identifier, "2");
    EXPECT_EQ(s.transactions[2].identifier, "3");
    // Zero amounts enter neither total.
    EXPECT_EQ(s.debit_total.to_string(), "1.00");
    // The totals are kept as magnitudes: the movement of -1.00 gives a debit total of "1.00",
    // without its sign.
    EXPECT_EQ(s.credit_total.to_string(), "2.00");
}

// OCR reads the type's wrapped word without its mark, or with a capital: alone on its line,
// it is that word as the bank prints it, while the text layer reads what it prints.
TEST(KbLayout, OcrTextCompletesTheTypeWithAMisreadWrappedWord) {
    // Four blocks, each with a different second line under the type: the wrapped word without its
    // mark, with a capital, a different word, and the right word followed by a stray dash. The
    // "Částka" line after the first shows that message lines are still collected once the type has
    // been completed.
    const std::string rows =
        "2. 3. 2025 ALBERT 0412 -1,00 Kč\n"
        "2. 3. 2025 ID1 Nákup u\n"
        "obchodnika\n"
        "Částka v původní měně 1,00 CZK\n"
        "3. 3. 2025 ALZA -2,00 Kč\n"
        "3. 3. 2025 ID2 Nákup na\n"
        "Internetu\n"
        "4. 3. 2025 KB -3,00 Kč\n"
        "4. 3. 2025 ID3 Odchozí úhrada\n"
        "obchodnikem\n"
        "5. 3. 2025 ROHLIK -4,00 Kč\n"
        "5. 3. 2025 ID4 Nákup na\n"
        "internetu -\n";
    // Label and message are both shown because a wrapped word that is not accepted does not
    // vanish: it moves from the label to the message. An empty message leaves two bars in a row.
    const auto fields = [](const Statement& s) {
        std::string out;
        for (const Transaction& t : s.transactions) {
            out += t.label + "|" + t.message + "|";
        }
        return out;
    };
    EXPECT_EQ(fields(parse_kb(rows)),
              "Nákup u|obchodnika Částka v původní měně 1,00 CZK|Nákup na Internetu||"
              "Odchozí úhrada|obchodnikem|Nákup na|internetu -|");
    // From here to the end of the test the same rows are read as OCR text. The capital in
    // "Internetu" was accepted before too, but kept as read; now the label takes the bank's
    // spelling. "obchodnikem" is near "obchodníka" but is another word, so it remains a message in
    // both readings.
    const OcrTextReading recognised_text;
    EXPECT_EQ(fields(parse_kb(rows)),
              "Nákup u obchodníka|Částka v původní měně 1,00 CZK|Nákup na internetu||"
              "Odchozí úhrada|obchodnikem|Nákup na internetu||");
}

TEST(KbLayout, OcrTextKnowsTheRecipientsMessageLabelReadWithoutMarks) {
    // The label has lost its marks and its colon has become a semicolon. Read as a text layer, the
    // line is an ordinary message and keeps the label; read as OCR text, the label is cut off and
    // only what follows is stored.
    const std::string rows =
        "28.6.2024 Karel Dvořák -2 300,00 Kč\n"
        "28.6.2024 240628-0000311 Odchozí úhrada 1234 - -\n"
        "ZPRAVA PRO PRIJEMCE; Půjčka vrácena\n";
    EXPECT_EQ(parse_kb(rows).transactions.at(0).message, "ZPRAVA PRO PRIJEMCE; Půjčka vrácena");
    const OcrTextReading recognised_text;
    EXPECT_EQ(parse_kb(rows).transactions.at(0).message, "Půjčka vrácena");
}

// OCR may read specks among the asterisks of a card mask; in OCR text the mask still
// leaves the counterparty, while the text layer reads what it prints.
TEST(KbLayout, OcrTextLeavesACardMaskReadWithSpecksOutOfTheCounterparty) {
    // Plus signs among the asterisks, and a letter for the first digit, keep these masks from
    // matching the text-layer rule, which does remove a clean one such as "123456**1234 VISA".
    // White space is squeezed in either case, so the two spaces before the first mask come out as
    // one.
    const std::string rows =
        "4. 3. 2025 ALBERT 0412, PRAHA  516844**+**+*1234 VISA -1 245,60 Kč\n"
        "3. 3. 2025 000412200017 Nákup u\n"
        "24. 3. 2025 ROHLIK.CZ S16844*****+1234 VISA -389,90 Kč\n"
        "22. 3. 2025 002422200051 Nákup na\n";
    const auto counterparties = [](const Statement& s) {
        std::string out;
        for (const Transaction& t : s.transactions) {
            out += t.counterparty + "|";
        }
        return out;
    };
    EXPECT_EQ(counterparties(parse_kb(rows)),
              "ALBERT 0412, PRAHA 516844**+**+*1234 VISA|ROHLIK.CZ S16844*****+1234 VISA|");
    {
        // The inner braces end the OCR reading here. Without them it would last to the end of the
        // test, and the text-layer expectations in the loop below would be evaluated as OCR text.
        const OcrTextReading recognised_text;
        EXPECT_EQ(counterparties(parse_kb(rows)), "ALBERT 0412, PRAHA|ROHLIK.CZ|");
    }
    // A digit of the number misread as a letter or mark, or read twice, specks among the
    // asterisks, brackets about it: the mask still tells it. Too few asterisks or digits tell
    // none.
    const struct {
        // The mask stands at the end of the start line's body. One letter among six digits
        // ("51684d") or a seventh digit is tolerated, but three letters ("516ddd") are not, nor
        // are just two asterisks beside a speck ("516844**°1234"). The last case guards ordinary
        // names that happen to contain asterisks and digits.
        const char* mask;
        const char* counterparty;  // in OCR text
    } cases[] = {
        {"51684d******1234 VISA", "ALBERT 0412, PRAHA"},
        {"5§16844******1234 VISA", "ALBERT 0412, PRAHA"},
        {"5168447***=**1234 VISA", "ALBERT 0412, PRAHA"},
        {"516844°*¢°***1234 VISA", "ALBERT 0412, PRAHA"},
        {"(516844******1234 VISA", "ALBERT 0412, PRAHA"},
        {"425125******778]", "ALBERT 0412, PRAHA"},
        {"516ddd******1234 VISA", "ALBERT 0412, PRAHA 516ddd******1234 VISA"},
        {"516844**°1234 VISA", "ALBERT 0412, PRAHA 516844**°1234 VISA"},
        {"Sklad**12", "ALBERT 0412, PRAHA Sklad**12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // The value-date line closes the counterparty, so the result depends on the start line
        // alone. Each mask is first read as a text layer, where it must survive unchanged, which
        // shows that the removal afterwards comes from the OCR rule and not from the general one.
        const std::string row = std::string("4. 3. 2025 ALBERT 0412, PRAHA  ") + c.mask +
                                " -1 245,60 Kč\n3. 3. 2025 000412200017 Nákup u\n";
        EXPECT_EQ(parse_kb(row).transactions.at(0).counterparty,
                  std::string("ALBERT 0412, PRAHA ") + c.mask);
        const OcrTextReading recognised_text;
        EXPECT_EQ(parse_kb(row).transactions.at(0).counterparty, c.counterparty);
    }
}

// OCR may space the hyphen of an identifier; in OCR text it is read whole, while the
// text layer reads what it prints.
TEST(KbLayout, OcrTextJoinsASpacedIdentifier) {
    // Three identifiers: one with a spaced hyphen, one printed whole and one without a hyphen. The
    // last two must come out alike in both readings, so that the joining does not touch an
    // identifier that was already complete.
    const std::string rows =
        "2. 3. 2025 A -1,00 Kč\n"
        "2. 3. 2025 240605 - 0000212 Nákup u\n"
        "3. 3. 2025 B 1,00 Kč\n"
        "3. 3. 2025 240606-0000213 Nákup\n"
        "4. 3. 2025 C 0,00 Kč\n"
        "4. 3. 2025 XK7 Vklad\n";
    const auto fields = [](const Statement& s) {
        std::string out;
        for (const Transaction& t : s.transactions) {
            out += t.identifier + " " + t.label + "|";
        }
        return out;
    };
    EXPECT_EQ(fields(parse_kb(rows)), "240605 - 0000212 Nákup u|240606-0000213 Nákup|XK7 Vklad|");
    const OcrTextReading recognised_text;
    // The same rows again as OCR text: the spaces about the hyphen are gone and the label starts
    // right after the identifier. The rows that follow add a hyphen spaced on one side only, and a
    // lone "P" or "»" before the digits that must not be taken for the identifier itself.
    EXPECT_EQ(fields(parse_kb(rows)), "240605-0000212 Nákup u|240606-0000213 Nákup|XK7 Vklad|");
    // A speck read alone before the identifier is no identifier.
    EXPECT_EQ(fields(parse_kb("5. 3. 2025 D -2 300,00 Kč\n"
                              "5. 3. 2025   P 240628 -0000311    Odchozí úhrada\n"
                              "6. 3. 2025 E 0,00 Kč\n"
                              "6. 3. 2025 » 240629-0000312 Vklad\n")),
              "240628-0000311 Odchozí úhrada|240629-0000312 Vklad|");
}

// OCR may misread the value date of the line under a start line; the identifier and type
// after it still make it that line. A date whose marks alone were misread is read; one
// misread otherwise stays unread, and so does one that falls after the booking or more than
// a week before it.
TEST(KbLayout, OcrTextReadsAValueDateLineWithItsDateMisread) {
    struct Case {
        const char* line;
        const char* value_date;  // empty: unread
    };
    // The start line is booked on 12. 3. 2025, and the dates are judged against it. "10. 3, 2025"
    // lies two days before and is read; "13, 3." lies after it and "2, 3." ten days before it, so
    // both stay unread although they are real dates. "32, 3." is no date at all, and here it is
    // left unread instead of ending the parse with an error.
    const Case cases[] = {
        {"34 32025 000412200017 Nákup u", ""},
        {"5139: 2025 000412200017 Trvalý příkaz 2127 - 0308", ""},
        {"720 De 2025 000412200017 Výběr hotovosti z", ""},
        {"7..3.72025 000412200017 Odchozí úhrada", ""},
        {"12, 3. 2025 000412200017 Mobilní platba na 1203", "2025-03-12"},
        {"10. 3, 2025 000412200017 Příchozi úhrada 032025 - 0138", "2025-03-10"},
        {"12. 3. 2025.- 000412200017 Nákup u", "2025-03-12"},
        {"13, 3. 2025 000412200017 Nákup u", ""},
        {"2, 3. 2025 000412200017 Nákup u", ""},
        {"32, 3. 2025 000412200017 Nákup u", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The message line below is what proves the point. Had the misread line not been taken as
        // the value-date line, both it and the "Zpráva pro příjemce" line would have been added to
        // the counterparty, and the message would be empty.
        const std::string rows = std::string("12. 3. 2025 Jan Novák -1,00 Kč\n") + c.line +
                                 "\nZpráva pro příjemce: Nájem\n";
        const OcrTextReading recognised_text;
        const Statement s = parse_kb(rows);
        ASSERT_EQ(s.transactions.size(), 1U);
        const Transaction& t = s.transactions[0];
        EXPECT_EQ(t.identifier, "000412200017");
        EXPECT_EQ(t.counterparty, "Jan Novák");
        EXPECT_EQ(t.message, "Nájem");
        // An unread date leaves value_date without a value; it is not quietly filled with the
        // booking date. The empty string stands for that state, so the optional must be tested
        // before it is dereferenced.
        EXPECT_EQ(t.value_date ? iso_date(*t.value_date) : "", c.value_date);
    }
    // Without an identifier and a type it is a line of the counterparty; a text layer
    // prints the date as it is.
    const std::string rows =
        "12. 3. 2025 Jan Novák -1,00 Kč\n"
        "34 32025 Praha 2\n"
        "12. 3. 2025 000412200017 Nákup u\n";
    // The optional lets one loop body run with and without the OCR reading. Its object is
    // destroyed at the end of each pass, so nothing carries over to the check after the loop.
    for (const bool ocr : {false, true}) {
        std::optional<OcrTextReading> recognised_text;
        if (ocr) {
            recognised_text.emplace();
        }
        EXPECT_EQ(parse_kb(rows).transactions.at(0).counterparty, "Jan Novák 34 32025 Praha 2");
    }
    // No OCR reading is in scope here, so a line with a misread date is not a value-date line even
    // with an identifier and a type, and the whole of it joins the counterparty.
    EXPECT_EQ(parse_kb("12. 3. 2025 Jan Novák -1,00 Kč\n"
                       "34 32025 000412200017 Nákup u\n")
                  .transactions.at(0)
                  .counterparty,
              "Jan Novák 34 32025 000412200017 Nákup u");
}

TEST(KbLayout, DetailFields) {
    // After a known type the first three symbols count and a fourth is dropped: "11 - 33 44" gives
    // 11, - and 33. After an unknown type up to three symbols are taken from the right and the
    // rest stays in the label: "Poplatek 1 2 3 4" gives "Poplatek 1" with 2, 3 and 4. A number of
    // 11 digits is not a symbol. A known type is matched as a prefix in any case, even inside a
    // word, and is returned in its own spelling, so "Nákup uvnitř" gives "Nákup u".
    const struct {
        const char* rest;
        const char* label;
        std::array<std::string, 3> symbols;  // variable, specific, constant
    } cases[] = {
        {"PŘÍCHOZÍ ÚHRADA 11 22 33", "Příchozí úhrada", {"11", "22", "33"}},
        {"Příchozí úhrada 11 - 33 44", "Příchozí úhrada", {"11", "-", "33"}},
        {"Příchozí   úhrada  x 12345678901 5", "Příchozí úhrada", {"5", "", ""}},
        {"Nákup na", "Nákup na", {"", "", ""}},
        {"Nákup uvnitř 5", "Nákup u", {"5", "", ""}},
        {"Mobilní platba na 1", "Mobilní platba na", {"1", "", ""}},
        {"Poplatek 1 2 3 4", "Poplatek 1", {"2", "3", "4"}},
        {"Úhrada 123", "Úhrada", {"123", "", ""}},
        {"1 2 3", "", {"1", "2", "3"}},
        {"Platba - x 5", "Platba - x", {"5", "", ""}},
        {"Splátka 12345678901", "Splátka 12345678901", {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        const auto [label, symbols] = _kb_detail_fields(c.rest);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(symbols, c.symbols);
    }
}

// OCR text reads a type with its marks lost or a letter misread: it is still the type,
// while the text layer reads what it prints.
TEST(KbLayout, OcrTextKnowsATypeReadWithoutItsMarks) {
    using Fields = std::pair<std::string, std::array<std::string, 3>>;
    // The symbols are the same in both columns of the table: an unrecognised type still has its
    // symbols read from the right, so what the OCR reading changes here is the label. "Odchozí
    // platba" shares its first word with a known type but must not be pulled towards it.
    const struct {
        const char* rest;
        Fields as_text_layer;
        Fields as_ocr;
    } cases[] = {
        {"PRICHOZI UHRADA 20240517",
         {"PRICHOZI UHRADA", {"20240517", "", ""}},
         {"Příchozí úhrada", {"20240517", "", ""}}},
        {"Odchozi uhrada 1234 - 0308",
         {"Odchozi uhrada", {"1234", "-", "0308"}},
         {"Odchozí úhrada", {"1234", "-", "0308"}}},
        {"Trvalý přikaz 2127 - 0308",
         {"Trvalý přikaz", {"2127", "-", "0308"}},
         {"Trvalý příkaz", {"2127", "-", "0308"}}},
        // A speck read as a quote before it.
        {"„Odchozí úhrada 1234 - -",
         {"„Odchozí úhrada", {"1234", "-", "-"}},
         {"Odchozí úhrada", {"1234", "-", "-"}}},
        // Another word stays what it is.
        {"Odchozí platba 12",
         {"Odchozí platba", {"12", "", ""}},
         {"Odchozí platba", {"12", "", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        // The lambda parses anew on each call, so the second call, made after recognised_text is
        // created, gives the OCR result. Storing the first result and reusing it would compare the
        // same reading twice.
        const auto fields = [&] {
            const auto [label, symbols] = _kb_detail_fields(c.rest);
            return Fields{label, symbols};
        };
        EXPECT_EQ(fields(), c.as_text_layer);
        const OcrTextReading recognised_text;
        EXPECT_EQ(fields(), c.as_ocr);
    }
}

// A stain above a later page's column headings reads as words; they are no movement's.
TEST(KbLayout, OcrNoiseAmongALaterPagesHeadingIsLeftOut) {
    // Three pages cover three situations: a first page, whose lines above the headings are needed
    // for the account and must stay; a later page with a header and a stain above its headings;
    // and a later page with no heading at all.
    const std::string text =
        "--- OCR STRANA 1/2 ---\n"
        "Číslo účtu 123/0100\n"
        "Datum provedení Kód\n"
        "5.3.2025 Nájem\n"
        "--- OCR STRANA 2/2 ---\n"
        "Komerční banka, a.s.    Výpis z účtu 1.3.2025 - 31.3.2025\n"
        "; 2 A? :\n"
        "Datum provedení Protistrana\n"
        "Datum provedení Kód\n"
        "6.3.2025 Vklad\n"
        "--- OCR STRANA 3/3 ---\n"
        "no headings follow\n";
    // On the second page the lines between the page marker and the first heading lose their text
    // but keep their line breaks, so the number of lines does not change. Both heading lines
    // remain. The third page has no heading to mark where its top part ends, so its text is left
    // alone.
    EXPECT_EQ(blank_later_ocr_page_headings(text, "Datum provedení", 12),
              "--- OCR STRANA 1/2 ---\n"
              "Číslo účtu 123/0100\n"
              "Datum provedení Kód\n"
              "5.3.2025 Nájem\n"
              "--- OCR STRANA 2/2 ---\n"
              "\n"
              "\n"
              "Datum provedení Protistrana\n"
              "Datum provedení Kód\n"
              "6.3.2025 Vklad\n"
              "--- OCR STRANA 3/3 ---\n"
              "no headings follow\n");
}

// OCR reads a speck beside the type as a dash; only one hugging the type, with more
// symbols than columns after it, is taken for the speck.
TEST(KbLayout, SpeckDashBesideTheTypeInOcrText) {
    // In the first case the dash is one space from the type and three symbols follow it, four in
    // all, so it is dropped and 1148 gets its place. In the second the dash stands clear of the
    // type, so it counts and 1148 is the one cut off. In the third it is close to the type, but
    // the symbols number just three, so nothing has to go.
    const struct {
        const char* rest;
        std::array<std::string, 3> as_text_layer;
        std::array<std::string, 3> as_ocr;
    } cases[] = {
        {"Odchozí úhrada -    8501011234    -        1148",
         {"-", "8501011234", "-"},
         {"8501011234", "-", "1148"}},
        {"Odchozí úhrada    -    8501011234    -        1148",
         {"-", "8501011234", "-"},
         {"-", "8501011234", "-"}},
        {"Odchozí úhrada -    8501011234    -", {"-", "8501011234", "-"}, {"-", "8501011234", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(_kb_detail_fields(c.rest).second, c.as_text_layer);
        const OcrTextReading recognised_text;
        const auto [label, symbols] = _kb_detail_fields(c.rest);
        EXPECT_EQ(label, "Odchozí úhrada");
        EXPECT_EQ(symbols, c.as_ocr);
    }
}

// A table rule OCR reads stuck to a symbol ("|-") leaves it a symbol, and so does the dash
// of an empty symbol read as a colon.
TEST(KbLayout, SymbolsOfOcrTextWithATableRuleStuckToThem) {
    // The bar is both the separator of this string and the stray mark under test. The first
    // expected value reads as the label "Vklad hotovosti v pokladně |-", then the symbols "-", "-"
    // and an empty one: in a text layer the stuck bar makes the first dash part of the label.
    const auto fields = [](const char* rest) {
        const auto [label, symbols] = _kb_detail_fields(rest);
        return label + "|" + symbols[0] + "|" + symbols[1] + "|" + symbols[2];
    };
    EXPECT_EQ(fields("Vklad hotovosti v pokladně |- - -"), "Vklad hotovosti v pokladně |-|-|-|");
    EXPECT_EQ(fields("Příchozí úhrada 032025 |- 0138|"), "Příchozí úhrada|032025||");
    const OcrTextReading recognised_text;
    EXPECT_EQ(fields("Vklad hotovosti v pokladně |- - -"), "Vklad hotovosti v pokladně|-|-|-");
    EXPECT_EQ(fields("Příchozí úhrada 032025 |- 0138|"), "Příchozí úhrada|032025|-|0138");
    // A bar standing alone is no symbol and does not hold a column, so 0138 moves into second
    // place. In the line before, the bar was stuck to a dash, which stayed as the second symbol.
    EXPECT_EQ(fields("Příchozí úhrada 032025 | 0138"), "Příchozí úhrada|032025|0138|");
    EXPECT_EQ(fields("Vklad hotovosti v pokladně   :   -   -"), "Vklad hotovosti v pokladně|-|-|-");
    // A dash read twice over, as an equals sign, among dashes; before a symbol it is a
    // speck.
    EXPECT_EQ(fields("Vklad hotovosti v pokladně   -   -   ="), "Vklad hotovosti v pokladně|-|-|-");
    EXPECT_EQ(fields("Vklad hotovosti v pokladně   -   =   -"), "Vklad hotovosti v pokladně|-|-|-");
    // Among dashes an equals sign counts as a dash. Here a number follows it, and counting it
    // would push 20240517 out of the variable symbol, so it is dropped.
    EXPECT_EQ(fields("Příchozí úhrada = 20240517"), "Příchozí úhrada|20240517||");
}

// OCR loses the dash of an empty symbol; the column heading tells which column the symbols
// left stand in.
TEST(KbLayout, SymbolsOfOcrTextKeepTheirColumnsWhenOneIsLost) {
    // The distances run from the start of one heading to the start of the next: "VS" and 10 spaces
    // make 12, "SS" and 7 spaces make 9. The constant column therefore starts 21 characters after
    // the variable one.
    const std::optional<KbSymbolColumns> columns = _kb_symbol_columns(
        "Transakce\n"
        "Datum provedení   Kód transakce     Typ transakce        VS          SS       KS\n"
        "3.3.2025    000312500001      Příchozí úhrada      032025      -        0138\n");
    ASSERT_TRUE(columns.has_value());
    EXPECT_EQ(columns->variable_to_specific, 12u);
    EXPECT_EQ(columns->specific_to_constant, 9u);
    EXPECT_FALSE(_kb_symbol_columns("Datum provedení   Kód transakce\n").has_value());

    // With two symbols left, the distance between their starts shows the column of the second.
    // 032025 and 15 spaces make 21, which is 12 + 9, so 9138 is the constant symbol and a dash
    // fills the gap. 8501011234 and 8 spaces make 18, nearer to 21 than to 12, with the same
    // result. 032025 and 6 spaces make 12, the specific column, so nothing is inserted.
    const struct {
        const char* rest;
        std::array<std::string, 3> as_text_layer;
        std::array<std::string, 3> as_ocr;
    } cases[] = {
        {"Příchozí úhrada      032025               9138",
         {"032025", "9138", ""},
         {"032025", "-", "9138"}},
        {"Odchozí úhrada      8501011234        1148",
         {"8501011234", "1148", ""},
         {"8501011234", "-", "1148"}},
        {"Příchozí úhrada      032025      0138", {"032025", "0138", ""}, {"032025", "0138", ""}},
        {"Příchozí úhrada      -               0138", {"-", "0138", ""}, {"-", "0138", ""}},
        {"Příchozí úhrada      1203", {"1203", "", ""}, {"1203", "", ""}},
        // A type the reader does not know ends in the symbols it reads from the right.
        {"Pojistné plnéni      4400123              3558",
         {"4400123", "3558", ""},
         {"4400123", "-", "3558"}},
        {"Pojistné plnéni      4400123     3558", {"4400123", "3558", ""}, {"4400123", "3558", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(_kb_detail_fields(c.rest, columns).second, c.as_text_layer);
        const OcrTextReading recognised_text;
        EXPECT_EQ(_kb_detail_fields(c.rest, columns).second, c.as_ocr);
        // OCR reading is still on, but no columns are passed, and the symbols stay as read.
        // Filling the gap needs both the OCR reading and the distances from the heading.
        EXPECT_EQ(_kb_detail_fields(c.rest).second, c.as_text_layer);
    }
}

TEST(KbLayout, SymbolsOfOcrTextGetTheDashOcrLost) {
    // The statement prints one symbol or all three: of two read, the second a dash, OCR
    // lost the third, a dash too; a dash joined to the symbol before it is the next
    // column's. The text layer reads what it prints.
    using Symbols = std::array<std::string, 3>;
    // No columns are passed here, so the repairs rest on the symbols alone. "1234-" is split into
    // 1234 and a dash for the next column; that makes two symbols with a dash second, so a third
    // dash is added. Splitting "-0138" after 032025 gives exactly three, so its dash counts.
    // Splitting "-1234 - -" would give four, so there the leading dash is dropped as a speck.
    const struct {
        const char* rest;
        Symbols as_text_layer;
        Symbols as_ocr;
    } cases[] = {
        {"Příchozí úhrada      032025      -", {"032025", "-", ""}, {"032025", "-", "-"}},
        {"Vklad hotovosti v pokladně   -   -", {"-", "-", ""}, {"-", "-", "-"}},
        {"Odchozí úhrada 1234-", {"", "", ""}, {"1234", "-", "-"}},
        // A dash stuck to the front of one: the column's, or a speck where the symbols
        // would be too many.
        {"Příchozí úhrada 032025 -0138", {"032025", "", ""}, {"032025", "-", "0138"}},
        {"Odchozí úhrada -1234 - -", {"-", "-", ""}, {"1234", "-", "-"}},
        {"Odchozí úhrada     -1234   -   -", {"-", "-", ""}, {"1234", "-", "-"}},
        // A speck that ends the line after a type the reader does not know.
        {"Vklad hotovosti v pokladně - - .", {"", "", ""}, {"-", "-", "-"}},
        // A dash or a symbol read with a speck beside it.
        {"Trvalý příkaz 3301558 '- 0558", {"3301558", "0558", ""}, {"3301558", "-", "0558"}},
        {"Trvalý příkaz 3301558 -. ‘-", {"3301558", "", ""}, {"3301558", "-", "-"}},
        {"Příchozí úhrada  032025  -  0138'", {"032025", "-", ""}, {"032025", "-", "0138"}},
        {"Příchozí úhrada  032025:  -  0138", {"-", "0138", ""}, {"032025", "-", "0138"}},
        // One symbol, three, or a dash before a number stay as read.
        {"Mobilní platba na 1203", {"1203", "", ""}, {"1203", "", ""}},
        {"Odchozí úhrada 1234 - 0308", {"1234", "-", "0308"}, {"1234", "-", "0308"}},
        {"Odchozí úhrada - 1148", {"-", "1148", ""}, {"-", "1148", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(_kb_detail_fields(c.rest).second, c.as_text_layer);
        const OcrTextReading recognised_text;
        EXPECT_EQ(_kb_detail_fields(c.rest).second, c.as_ocr);
    }
}

TEST(KbLayout, EmptyTypeFallsBackToCounterparty) {
    // The value-date line has an identifier and symbols but no words, which leaves the type empty.
    // The label then takes the counterparty; when that is empty too, as in the block above holding
    // only a card number, it becomes "Transakce".
    const Statement s = parse_kb("2. 3. 2025 Jan Novák -1,00 Kč\n2. 3. 2025 ID 1 2 3\n");
    EXPECT_EQ(describe(s.transactions.front()),
              "2025-03-02|Jan Novák|ID|-1.00|/|1|3|2|Jan Novák||2025-03-02");
}

// Lines judged as noise are dropped from a block; otherwise page footers and headings would end up
// in the counterparty or the message. The second list shows the limits: a page counter or bare
// account must fill the whole line, an account with a prefix is kept because it may belong to the
// other party, and the fixed phrases must match in case and punctuation.
TEST(KbLayout, PageNoise) {
    for (const char* line :
         {"2 / 3", "12/12", "123/0100", "Datum provedení Kód", "Výpis z účtu",
          "Komerční banka, a.s.", "Zapsaná v obchodním rejstříku", "Celkový počet transakcí 5",
          "Transakce", "Transakce celkem", "--- OCR STRANA 2/3 ---"}) {
        EXPECT_TRUE(_is_kb_page_noise(line)) << line;
    }
    for (const char* line :
         {"19-123/0100", "2 / 3 strana", "Komerční banka a.s.", "výpis z účtu", "Strana 2 / 3"}) {
        EXPECT_FALSE(_is_kb_page_noise(line)) << line;
    }
    // OCR loses the slash of the page counter.
    EXPECT_FALSE(_is_kb_page_noise("22"));
    // Without its slash, "22" stands for page 2 of 2, "1 3" for 1 of 3 and "12" for 1 of 2. The
    // same "22" is checked before this object is created, since in a text layer it is ordinary
    // content.
    const OcrTextReading recognised_text;
    for (const char* line : {"22", "1 3", "12"}) {
        EXPECT_TRUE(_is_kb_page_noise(line)) << line;
    }
    // A counter needs a page number of at least 1 that does not exceed the page count. "21" would
    // be page 2 of 1 and "0 1" page 0, so neither is noise, and a single digit or a longer number
    // such as 2025 is kept as well.
    for (const char* line : {"21", "2025", "0 1", "7", "22 Kč"}) {
        EXPECT_FALSE(_is_kb_page_noise(line)) << line;
    }
}

TEST(KbLayout, StartLinePattern) {
    // Group 2 is the body and group 3 the amount. The body is lazy and stops at the first place
    // where the rest of the line reads as an amount, which is why grouped thousands normally go to
    // the amount whole. White space is allowed at both ends of the line, but no other text may
    // follow "Kč".
    const auto& re = KB_TX_RE();
    EXPECT_TRUE(re.match("  1. 3. 2025   Platba   1 234,56 Kč  "));
    EXPECT_TRUE(re.match("1.3.2025 Platba -0,50 Kč"));
    EXPECT_FALSE(re.match("1. 3. 2025 Platba 1 234,56"));  // no "Kč"
    // The body takes at least one character, so a grouped amount alone loses its first group.
    const auto short_body = re.match("1. 3. 2025 1 234,56 Kč");
    ASSERT_TRUE(short_body);
    EXPECT_EQ(short_body->view(2), "1");
    EXPECT_EQ(short_body->view(3), "234,56");
    EXPECT_FALSE(re.match("1. 3. 25 Platba 1 234,56 Kč"));      // two-digit year
    EXPECT_FALSE(re.match("1. 3. 2025 Platba 1 234,56 Kč x"));  // text after the currency
    // The parts of a date may be separated by any white space, even a line break, because labels
    // and values in the header can wrap.
    EXPECT_EQ(_kb_date(" 1. 12.\n2025 "), make_date(2025, 12, 1));
}

TEST(KbLayout, HeaderFields) {
    // Labels and values may wrap; the period takes an en dash or a compact form.
    const Statement s =
        _parse_kb_statement_text("x.pdf",
                                 "Výpis\nz účtu 1.6.2024–30.6.2024\n"
                                 "Číslo účtu 2784000218 / 0100\nIBAN CZ3001000000002784000218\n"
                                 "  Jan Novák  \n\n   \n  Trvalý   pobyt: Brno\n"
                                 "Česká koruna -1 250,40 Kč\n2 000,00 Kč\n"
                                 "1.6.2024 Vklad 3 250,40 Kč\n");
    // The owner is the nearest line with text above the address label; blank lines between them
    // are skipped and the indent is trimmed. Spaces around the slash of the account number are
    // removed. The figures agree, -1250.40 + 3250.40 = 2000.00, and with no debit movement the
    // total is shown as "-0".
    EXPECT_EQ(describe_header(s),
              "2024|6|2024-06-01..2024-06-30|2784000218/0100|Jan Novák|CZK|-1250.40..2000.00|-0 "
              "+3250.40|CZ300100");
}

// The texts are put together from valid pieces, with one piece missing or altered in each case
// after the first, so a message can be traced to a single cause. The first case lacks all of them
// and is reported for its period, which shows that the period is checked before the others. A
// printed count of 0 does not excuse an empty statement: finding no transactions is an error of
// its own.
TEST(KbLayout, Failures) {
    const std::string period = "Výpis z účtu 1. 3. 2025 - 31. 3. 2025\n";
    const std::string account = "Číslo účtu 123/0100 IBAN CZ6501000000000000000123\n";
    const std::string owner = "Jan Novák\nTrvalý pobyt: Praha\n";
    const std::string balances = "Česká koruna 1,00 Kč 1,00 Kč\n";
    const std::string tx = "2. 3. 2025 Platba -1,00 Kč\n";
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"other bank", "Fio banka\n" + tx, "V PDF chybí údaj: období"},
        {"no IBAN", period + "Číslo účtu 123/0100\n" + owner + balances + tx,
         "V PDF chybí údaj: číslo účtu a IBAN"},
        {"short IBAN", period + "Číslo účtu 123/0100 IBAN CZ650100\n" + owner + balances + tx,
         "V PDF chybí údaj: číslo účtu a IBAN"},
        {"owner beside the label",
         period + account + "Jan Novák Trvalý pobyt: Praha\n" + balances + tx,
         "V PDF chybí údaj: majitel účtu"},
        {"owner label at the very start",
         "Trvalý pobyt: Praha\n" + period + account + balances + tx,
         "V PDF chybí údaj: majitel účtu"},
        {"no balances", period + account + owner + "Česká koruna 1,00 Kč\n" + tx,
         "V PDF chybí údaj: počáteční a konečný zůstatek"},
        {"no transactions although the count is printed",
         period + account + owner + balances + "Celkový počet transakcí 0\n",
         "Ve výpisu Komerční banky nebyly rozpoznány žádné transakce."},
        {"count differs", period + account + owner + balances + "Celkový počet\ntransakcí 5\n" + tx,
         "Výpis uvádí 5 transakcí, rozpoznáno bylo 1."},
        {"printed digits stay as printed",
         period + account + owner + balances + "Celkový počet transakcí 05\n" + tx + tx,
         "Výpis uvádí 05 transakcí, rozpoznáno bylo 2."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole message is compared, since it is the text that tells the user which item is
        // lacking. Counts are compared as numbers but quoted as printed: "05" against two rows
        // fails and is reported as 05, while "01" with one row passes below.
        EXPECT_EQ(test::conversion_message(_parse_kb_statement_text, c.text), c.message);
    }
    // A matching count, also with leading zeros, passes.
    EXPECT_EQ(_parse_kb_statement_text("x.pdf", period + account + owner + balances +
                                                    "Celkový počet transakcí 01\n" + tx)
                  .transactions.size(),
              1u);
}

TEST(KbLayout, ImpossibleDatesAreValueErrors) {
    // The period is left out of this piece so that the first text can supply an impossible one of
    // its own.
    const std::string head =
        "Číslo účtu 123/0100 IBAN CZ6501000000000000000123\n"
        "Jan Novák\nTrvalý pobyt: Praha\nČeská koruna 1,00 Kč 1,00 Kč\n";
    const std::string period = "Výpis z účtu 1. 4. 2025 - 30. 4. 2025\n";
    // These dates have the right shape, so their lines are recognised, and the error comes when
    // the digits are turned into a date. The texts cover the end of the period, a booking date, a
    // value date with day 0, month 13 and year 0. Such a line must stop the parse, not be skipped,
    // or a movement would go missing without notice.
    test::expect_impossible_dates(
        _parse_kb_statement_text,
        {
            "Výpis z účtu 1. 4. 2025 - 31. 4. 2025\n" + head + "2. 4. 2025 A 1,00 Kč\n",
            period + head + "31. 4. 2025 A 1,00 Kč\n",
            period + head + "2. 4. 2025 A 1,00 Kč\n0. 4. 2025 ID Odchozí úhrada\n",
            period + head + "2. 13. 2025 A 1,00 Kč\n",
            period + head + "2. 4. 0000 A 1,00 Kč\n",
        });
}

}  // namespace
}  // namespace vyp
