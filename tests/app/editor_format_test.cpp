// The editor's amount and date texts, header entries and totals report, and how it reads a
// PDF, without a window.
#include <QtTest>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/editor_format.h"
#include "app/editor_load.h"
#include "core/errors.h"
#include "core/reading_agreement.h"
#include "core/statement_doubts.h"
#include "core/text.h"
#include "layouts/pipeline.h"
#include "support/test_support.h"

using namespace vyp;
using namespace vyp::editor;

namespace {

// Takes point notation only and dereferences the parse result at once, so pass it literals that
// Decimal::parse is known to accept. Texts a user might type go through _parse_decimal instead.
Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// Reads the string as UTF-8. Comparing QStrings on both sides keeps Czech letters and no-break
// spaces whole, and gives QCOMPARE two values of the same type.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The message of the ConversionError that `action` throws, or "(no error)".
template <typename Action>
QString failure_of(Action action) {
    // Only ConversionError is caught. Any other exception leaves the helper and fails the test, so
    // a crash of another kind can't pass for an expected message.
    try {
        action();
    } catch (const ConversionError& error) {
        return QString::fromUtf8(error.what());
    }
    // A fixed marker rather than an empty text: header_entries_are_taken_over compares with it to
    // tell whether the entry was taken over, so the two spellings must stay the same.
    return QStringLiteral("(no error)");
}

// Parses the fixture anew at each call, so a test may change its statement without touching
// another test. The tests below rely on its contents: 12 transactions, opening balance 125430.50,
// closing balance 167312.10 and a period that is January 2024.
Statement leden() {
    return parse_statement_text("leden.pdf", test::fixture_text("csob/leden-2024.txt"), false);
}

// A reader that counts its calls and gives a fixed text.
struct CountingReader {
    // Looked up at each call and not when the reader is made, so a test can change the text after
    // handing the reader over. ocr_only_leaves_the_text_layer_alone does this to put a page marker
    // in front.
    std::string text;
    int calls = 0;

    // The function holds a pointer to this object, so the object must outlive each reader made
    // from it and stay where it is. Calls through copies of the function still count here. The
    // path is ignored: the same text comes back for whichever PDF is read.
    TextReader reader() {
        return [this](const std::filesystem::path&) {
            ++calls;
            return text;
        };
    }
};

// The real text layer, and an OCR that gives `ocr` and counts.
TextReaders text_layer_and(CountingReader& ocr) {
    // Only the OCR side is replaced. The text layer is read from the PDF on disk, so the tests
    // that use this need real fixture PDFs, while `ocr.calls` tells whether the reading got as far
    // as OCR.
    return {pdf_text_readers().text_layer, ocr_reader_of_text(ocr.reader())};
}

}  // namespace

// Qt Test runs each private slot as a test. Where a slot has a partner ending in _data, the
// partner fills a table first and the slot runs once for each row. The class has no fields and no
// init or cleanup slots, so each test builds its own statement and readers, and the tests don't
// depend on their order.
class EditorFormatTest : public QObject {
    Q_OBJECT

  private slots:
    // One amount is checked in three forms: with currency, the same with a plus sign for gains,
    // and the plain form the entries and cells use, without grouping. The column names must match
    // those that money_texts gives to QFETCH and QTEST.
    void money_texts_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("signed_money");
        QTest::addColumn<QString>("plain");
        // Thousands are joined by a no-break space, so it is spelled as an escape here; a plain
        // space in an expected text would look the same in the source and fail the comparison.
        const QString nb = QStringLiteral("\u00A0");
        QTest::newRow("millions") << "1234567.5"
                                  << "1" + nb + "234" + nb + "567,50 Kč"
                                  << "+1" + nb + "234" + nb + "567,50 Kč"
                                  << "1234567,50";
        QTest::newRow("negative") << "-1234.5"
                                  << "-1" + nb + "234,50 Kč"
                                  << "-1" + nb + "234,50 Kč"
                                  << "-1234,50";
        // Zero gets no plus sign: the signed form marks only amounts above zero, so a difference
        // of nothing reads as 0,00 Kč.
        QTest::newRow("zero") << "0"
                              << "0,00 Kč"
                              << "0,00 Kč"
                              << "0,00";
        QTest::newRow("hundreds") << "999.99"
                                  << "999,99 Kč"
                                  << "+999,99 Kč"
                                  << "999,99";
        QTest::newRow("cents") << "-0.05"
                               << "-0,05 Kč"
                               << "-0,05 Kč"
                               << "-0,05";
        // Exact halves go to the even digit. 0.125 lies midway between 0.12 and 0.13 and becomes
        // 0,12; 0.135 in the next row lies midway between 0.13 and 0.14 and becomes 0,14. Rounding
        // halves up would give 0,13 here, and binary floating point could miss the tie altogether.
        QTest::newRow("half to even down") << "0.125"
                                           << "0,12 Kč"
                                           << "+0,12 Kč"
                                           << "0,12";
        QTest::newRow("half to even up") << "0.135"
                                         << "0,14 Kč"
                                         << "+0,14 Kč"
                                         << "0,14";
        // The sign has to be judged after rounding. -0.001 rounds to zero, and taking the sign
        // from the unrounded value would show -0,00 Kč.
        QTest::newRow("rounds to zero") << "-0.001"
                                        << "0,00 Kč"
                                        << "0,00 Kč"
                                        << "0,00";
        // The smallest whole amount that needs a separator. Together with 999.99 above it pins the
        // place where grouping starts.
        QTest::newRow("exact thousand") << "1000"
                                        << "1" + nb + "000,00 Kč"
                                        << "+1" + nb + "000,00 Kč"
                                        << "1000,00";
    }
    void money_texts() {
        QFETCH(QString, amount);
        const Decimal value = dec(amount.toUtf8().constData());
        // QTEST takes the expected value from the column named in its second argument, for the
        // current row.
        QTEST(q(_money(value)), "money");
        QTEST(q(_signed_money(value)), "signed_money");
        QTEST(q(_plain_money(value)), "plain");
    }

    void parse_decimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");  // plain notation, or the failure message
        QTest::newRow("grouped with currency") << "12 345,00 Kč"
                                               << "12345.00";
        // A comma in the text makes it the decimal point, and the dots before it only separate
        // groups: 1.234,56 is 1234.56. Without a comma, as in the next row, a single dot is the
        // decimal point.
        QTest::newRow("dots as groups") << "1.234,56"
                                        << "1234.56";
        QTest::newRow("dot as point") << "1234.56"
                                      << "1234.56";
        // The comma wins even where the dot comes after it. The dot is dropped, leaving 1,23456,
        // so the text is read as 1.23456 and not as one thousand two hundred thirty-four.
        QTest::newRow("comma drops every dot") << "1,234.56"
                                               << "1.23456";
        QTest::newRow("no-break spaces and CZK")
            << QStringLiteral("-1\u00A0234,50 CZK") << "-1234.50";
        QTest::newRow("surrounding space") << "  7,5  "
                                           << "7.5";
        QTest::newRow("plain money reads back") << "-1234,50"
                                                << "-1234.50";
        QTest::newRow("letters") << "abc"
                                 << "Neplatná částka: abc";
        QTest::newRow("empty") << ""
                               << "Neplatná částka: ";
        // There is no comma here to turn the dots into group separators, so two of them can't both
        // be the decimal point and the text is refused.
        QTest::newRow("two points") << "1.2.3"
                                    << "Neplatná částka: 1.2.3";
        // Nothing is left once the currency and the spaces are gone. The message still quotes the
        // text as it was typed, with its outer spaces, and not the stripped one.
        QTest::newRow("only currency") << " Kč "
                                       << "Neplatná částka:  Kč ";
    }
    void parse_decimal() {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QString got;
        // The lambda sets `got` only when parsing succeeds. A refused text leaves it empty, and
        // the comparison below then takes the message instead. A text that is wrongly accepted
        // leaves its number in `got`, which can't equal the expected message.
        const QString failure =
            failure_of([&] { got = q(_parse_decimal(text.toStdString()).to_string()); });
        QCOMPARE(got.isEmpty() ? failure : got, value);
    }

    // Two orders are read: day.month.year with dots and year-month-day with hyphens, each with or
    // without leading zeros. Other separators, years of three digits and days the calendar doesn't
    // have are refused with the typed text in the message.
    void parse_date_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");  // ISO, or the failure message
        QTest::newRow("short day and month") << "1.2.2024"
                                             << "2024-02-01";
        QTest::newRow("two-digit year") << "01.02.24"
                                        << "2024-02-01";
        QTest::newRow("iso") << "2024-02-01"
                             << "2024-02-01";
        QTest::newRow("iso short parts") << "2024-2-1"
                                         << "2024-02-01";
        // Two-digit years split between 68 and 69: 68 becomes 2068 and 69, in the next row,
        // becomes 1969. The two rows together hold the boundary in place.
        QTest::newRow("last year of 20yy") << "1.2.68"
                                           << "2068-02-01";
        QTest::newRow("first year of 19yy") << "1.2.69"
                                            << "1969-02-01";
        QTest::newRow("surrounding space") << " 31.01.2024 "
                                           << "2024-01-31";
        QTest::newRow("slashes") << "01/02/2024"
                                 << "Neplatné datum: 01/02/2024";
        // The parts look like a date, but February 2024 has 29 days. The day must be refused and
        // not carried over into March.
        QTest::newRow("impossible day") << "30.02.2024"
                                        << "Neplatné datum: 30.02.2024";
        QTest::newRow("three-digit year") << "1.2.202"
                                          << "Neplatné datum: 1.2.202";
        QTest::newRow("empty") << ""
                               << "Neplatné datum: ";
    }
    void parse_date() {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QString got;
        // Goes through iso_date so that the expected column can be plain text. As in
        // parse_decimal, `got` stays empty on failure and the message is compared in its place.
        const QString failure =
            failure_of([&] { got = q(iso_date(_parse_date(text.toStdString()))); });
        QCOMPARE(got.isEmpty() ? failure : got, date);
    }

    void date_text_is_day_month_year() {
        QCOMPARE(q(date_text(make_date(2024, 2, 1))), QStringLiteral("01.02.2024"));
    }

    void page_count_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pages");
        // A text without page markers counts as one page, not zero.
        QTest::newRow("no markers") << "VÝPIS\nřádek" << 1;
        // The number after the slash is the page count. The spaces after the second marker show
        // that trailing blanks don't stop it from being recognised.
        QTest::newRow("two pages") << "--- OCR STRANA 1/2 ---\na\n--- OCR STRANA 2/2 ---  \nb" << 2;
        QTest::newRow("largest count wins")
            << "--- OCR STRANA 1/3 ---\n--- OCR STRANA 2/2 ---" << 3;
        // A marker counts only when it has the line to itself. Here other text stands before it,
        // so its 5 is ignored and the count falls back to 1.
        QTest::newRow("marker inside a line") << "text --- OCR STRANA 1/5 ---" << 1;
    }
    void page_count() {
        QFETCH(QString, text);
        // The column holds an int, and QTEST compares values of one type only, hence the cast.
        QTEST(static_cast<int>(ocr_page_count(text.toStdString())), "pages");
    }

    // A row without its show or read function would fail only when its entry is used.
    void every_field_row_can_show_and_read() {
        for (const HeaderField& field : HEADER_FIELDS) {
            // The key serves as the failure message through a plain char pointer, so the keys in
            // both tables must be null-terminated, as string literals are.
            QVERIFY2(field.show != nullptr && field.read != nullptr, field.key.data());
        }
        for (const TransactionField& field : TRANSACTION_FIELDS) {
            QVERIFY2(field.show != nullptr && field.read != nullptr, field.key.data());
        }
    }

    void header_entries_show_the_statement() {
        const Statement statement = leden();
        QCOMPARE(q(header_field_text(statement, "account")), QStringLiteral("19-2000145399"));
        QCOMPARE(q(header_field_text(statement, "bank_code")), QStringLiteral("0300"));
        QCOMPARE(q(header_field_text(statement, "number")), QStringLiteral("1"));
        QCOMPARE(q(header_field_text(statement, "period_start")), QStringLiteral("01.01.2024"));
        QCOMPARE(q(header_field_text(statement, "period_end")), QStringLiteral("31.01.2024"));
        // Entries show money in the plain form, without grouping or currency, which _parse_decimal
        // can read back. The debit total below is shown without a minus sign.
        QCOMPARE(q(header_field_text(statement, "opening_balance")), QStringLiteral("125430,50"));
        QCOMPARE(q(header_field_text(statement, "debit_total")), QStringLiteral("45318,40"));
    }

    // The third column has two meanings: for a text that is taken over it is what the entry shows
    // afterwards, which may be tidier than what was typed, and for a refused text it is the
    // message.
    void header_entries_are_taken_over_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");  // the entry's text afterwards, or the failure
        QTest::newRow("account spaces") << "account"
                                        << "123 456"
                                        << "123456";
        QTest::newRow("account prefix") << "account"
                                        << " 19-2000145399 "
                                        << "19-2000145399";
        QTest::newRow("account two dashes") << "account"
                                            << "12-34-56"
                                            << "Neplatné číslo účtu: 12-34-56";
        // The prefix has seven digits, and the prefix of a Czech account number has at most six.
        QTest::newRow("account long prefix") << "account"
                                             << "1234567-1"
                                             << "Neplatné číslo účtu: 1234567-1";
        // Characters other than digits are dropped instead of refused: 01 00a becomes 0100. By the
        // same rule the next row, which has no digit at all, stores an empty code without a
        // failure.
        QTest::newRow("bank code digits") << "bank_code"
                                          << "01 00a"
                                          << "0100";
        QTest::newRow("bank code empty") << "bank_code"
                                         << "abc"
                                         << "";
        QTest::newRow("number") << "number"
                                << " 7 "
                                << "7";
        QTest::newRow("number signed") << "number"
                                       << "+3"
                                       << "3";
        QTest::newRow("number letters") << "number"
                                        << "7a"
                                        << "Neplatné číslo výpisu: 7a";
        // Digits only, yet too large to be taken as a statement number. It must be refused like
        // letters and not wrap round to some other number.
        QTest::newRow("number too big") << "number"
                                        << "99999999999"
                                        << "Neplatné číslo výpisu: 99999999999";
        QTest::newRow("currency") << "currency"
                                  << " czk "
                                  << "CZK";
        QTest::newRow("period start") << "period_start"
                                      << "2.1.24"
                                      << "02.01.2024";
        QTest::newRow("period end bad") << "period_end"
                                        << "31.1."
                                        << "Neplatné datum: 31.1.";
        QTest::newRow("owner") << "owner"
                               << "  NOVÁK  "
                               << "NOVÁK";
        // The totals are kept without a sign, since the field itself says whether it is debit or
        // credit, so a typed minus is dropped. Balances keep theirs, as the closing balance row
        // shows with -10,50.
        QTest::newRow("debit total absolute") << "debit_total"
                                              << "-1 234,50"
                                              << "1234,50";
        QTest::newRow("credit total absolute") << "credit_total"
                                               << "-5"
                                               << "5,00";
        QTest::newRow("closing balance negative") << "closing_balance"
                                                  << "-10,5"
                                                  << "-10,50";
        // The middle character is the letter O, a likely slip for zero. It is refused and not
        // skipped, because skipping it would turn the amount into 10.
        QTest::newRow("opening balance bad") << "opening_balance"
                                             << "1O0"
                                             << "Neplatná částka: 1O0";
    }
    void header_entries_are_taken_over() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        Statement statement = leden();
        // A copy from before the change, so that a refused text can be shown to have left the
        // field as it was.
        const Statement before = statement;
        const std::string field = key.toStdString();
        const QString failure =
            failure_of([&] { apply_header_field(statement, field, text.toStdString()); });
        // The outcome picks the comparison. If a bad text were accepted, this branch would compare
        // the entry's text with the expected message and fail, so a row can't pass by taking the
        // wrong branch.
        if (failure == QStringLiteral("(no error)")) {
            QCOMPARE(q(header_field_text(statement, field)), stored);
        } else {
            QCOMPARE(failure, stored);
            QCOMPARE(q(header_field_text(statement, field)), q(header_field_text(before, field)));
        }
    }

    void totals_report_agrees() {
        const Statement statement = leden();
        // The second argument is the page count for the line on OCR pages. The report prints the
        // number it is given; the transaction count beside it comes from the statement.
        const TotalsReport report = totals_report(statement, 2);
        QVERIFY(report.ok);
        const QString nb = QStringLiteral("\u00A0");
        const QStringList lines = q(report.text).split('\n');
        // QCOMPARE leaves the test when it fails, so the size is checked before the lines are
        // indexed.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], QStringLiteral("VÝPIS SEDÍ – výstup lze vytvořit"));
        QCOMPARE(lines[1],
                 QStringLiteral("Účet: 19-2000145399/0300    Období: 01.01.2024–31.01.2024"));
        QCOMPARE(lines[2], QStringLiteral("Načtených stran OCR: 2    Transakcí v tabulce: 12"));
        QCOMPARE(lines[3], "Příjmy z položek: 87" + nb + "200,00 Kč    Na výpisu: 87" + nb +
                               "200,00 Kč    Rozdíl: 0,00 Kč");
        QCOMPARE(lines[4], "Výdaje z položek: 45" + nb + "318,40 Kč    Na výpisu: 45" + nb +
                               "318,40 Kč    Rozdíl: 0,00 Kč");
        // Opening balance plus credits minus debits: 125430.50 + 87200.00 = 212630.50, less
        // 45318.40 gives 167312.10, the closing balance printed on the statement. The minus
        // between the amounts is the typographic sign, not the hyphen that negative amounts carry.
        QCOMPARE(lines[5], "Výpočet zůstatku: 125" + nb + "430,50 Kč + 87" + nb + "200,00 Kč − 45" +
                               nb + "318,40 Kč = 167" + nb + "312,10 Kč");
        QCOMPARE(lines[6], "Konečný zůstatek na výpisu: 167" + nb + "312,10 Kč    Rozdíl: 0,00 Kč");
    }

    void totals_report_shows_the_differences() {
        Statement statement = leden();
        statement.transactions[0].amount = dec("12000.01");  // one heller more credit
        const TotalsReport report = totals_report(statement, 1);
        QVERIFY(!report.ok);
        const QStringList lines = q(report.text).split('\n');
        QCOMPARE(lines[0], QStringLiteral("SOUČTY NESOUHLASÍ – opravte údaje v tabulce"));
        QVERIFY2(lines[3].endsWith(QStringLiteral("Rozdíl: +0,01 Kč")), qPrintable(lines[3]));
        QVERIFY2(lines[6].endsWith(QStringLiteral("Rozdíl: +0,01 Kč")), qPrintable(lines[6]));
    }

    void table_cells_follow_the_columns() {
        Transaction t{
            .date = make_date(2024, 1, 3),
            .label = "Odchozí úhrada",
            .identifier = "5013",
            .amount = dec("-4318.4"),
            .balance = dec("133112.1"),
        };
        t.counterparty = "ELEKTRO";
        const auto cells = table_cells(t);
        // Cells and TRANSACTION_FIELDS run in parallel. The indexes below are positions in that
        // table: 0 date, 1 value date, 3 counterparty, 9 amount, 10 balance, 11 identifier. Moving
        // a column means changing them here and in transaction_fields_are_stored.
        QCOMPARE(cells.size(), TRANSACTION_FIELDS.size());
        QCOMPARE(q(cells[0]), QStringLiteral("03.01.2024"));
        QCOMPARE(q(cells[1]), QStringLiteral("03.01.2024"));  // no value date: the booking date
        QCOMPARE(q(cells[3]), QStringLiteral("ELEKTRO"));
        QCOMPARE(q(cells[9]), QStringLiteral("-4318,40"));
        QCOMPARE(q(cells[10]), QStringLiteral("133112,10"));
        QCOMPARE(q(cells[11]), QStringLiteral("5013"));
    }

    void transaction_fields_are_stored() {
        // The new row starts on 31.01.2024 with a zero amount and a balance of 167312,10, which
        // match the end of the statement's period and its closing balance.
        Transaction t = new_transaction(leden());
        QCOMPARE(q(transaction_field_text(t, "date")), QStringLiteral("31.01.2024"));
        QCOMPARE(q(transaction_field_text(t, "value_date")), QStringLiteral("31.01.2024"));
        QCOMPARE(q(transaction_field_text(t, "amount")), QStringLiteral("0,00"));
        QCOMPARE(q(transaction_field_text(t, "balance")), QStringLiteral("167312,10"));
        // The value date shown above is only the booking date standing in for it. Showing a field
        // must not store anything in the transaction.
        QVERIFY(!t.value_date.has_value());

        // One text for each field, in the order of TRANSACTION_FIELDS. It is filled with what the
        // fields show now, so that the lines below change three of them and the rest are stored
        // back as they were shown.
        std::array<std::string, TRANSACTION_FIELDS.size()> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i] = transaction_field_text(t, TRANSACTION_FIELDS[i].key);
        }
        texts[0] = "1.2.2024";     // date
        texts[2] = "  Vklad  ";    // label
        texts[9] = "1 234,56 Kč";  // amount
        store_transaction_fields(t, texts);
        QCOMPARE(t.date, make_date(2024, 2, 1));
        QCOMPARE(t.value_date, std::optional(make_date(2024, 1, 31)));
        QCOMPARE(q(t.label), QStringLiteral("Vklad"));
        QCOMPARE(t.amount.to_string(), std::string("1234.56"));

        // A bad value stores nothing, not even the readable values before it.
        const Transaction before = t;
        // This date is readable and comes before the bad balance in the array, so a function that
        // stored fields one by one would already have changed it. The date must still be 1
        // February afterwards.
        texts[0] = "2.2.2024";
        texts[10] = "x";  // balance
        QCOMPARE(failure_of([&] { store_transaction_fields(t, texts); }),
                 QStringLiteral("Neplatná částka: x"));
        QCOMPARE(t.date, before.date);
    }

    void a_row_tells_which_of_its_cells_are_in_doubt() {
        // The doubts are given in another order than the line names them, so the line can't simply
        // follow the list. The last one has no transaction and belongs to the header; neither it
        // nor the doubts of row 1 may show up for row 0.
        const std::vector<DoubtfulField> doubts{
            {.transaction = 1, .field = "identifier", .reason = "?"},
            {.transaction = 1, .field = "message", .reason = "?"},
            {.transaction = 1, .field = "amount", .reason = "?"},
            {.transaction = std::nullopt, .field = "owner", .reason = "?"}};
        QCOMPARE(q(row_doubts_line(doubts, 1)),
                 QStringLiteral("Sporné údaje řádku: Částka, Identifikace, Zpráva."));
        QVERIFY(row_doubts_line(doubts, 0).empty());
    }

    void unread_movement_lines_are_named_in_the_status() {
        QVERIFY(unread_movements_text({}).empty());
        // 34 characters before the x's and 80 of them make 114, well over the length that the
        // status quotes.
        const std::string long_line = "31.01. Úroky 5023 0,00 167 312,10 " + std::string(80, 'x');
        // A page of 0 stands for a line whose page isn't known; the status then leaves out the
        // words about the page.
        const std::vector<UnreadMovementLine> lines{
            {.page = 2, .line = "5.3.2025 Výběr z bankomatu -5 000,00", .amount = dec("5000")},
            {.page = 0, .line = long_line, .amount = dec("0")}};
        const QStringList status = q(unread_movements_text(lines)).split('\n');
        QCOMPARE(status.size(), 2);
        QCOMPARE(status[0], QStringLiteral("Řádek na straně 2 vypadá jako pohyb, který chybí mezi "
                                           "transakcemi: „5.3.2025 Výběr z bankomatu -5 000,00“. "
                                           "Pokud na výpisu je, přidejte jej."));
        // Without page markers no page is named; a long line is cut short.
        QVERIFY(status[1].startsWith(QStringLiteral(
            "Řádek vypadá jako pohyb, který chybí mezi transakcemi: „31.01. Úroky")));
        QVERIFY(status[1].contains(QStringLiteral("xxx…“. Pokud")));
        // Measures what stands between the Czech quotation marks, U+201E and U+201C. The 90
        // characters include the ellipsis, so 89 come from the line: the first 34 and 55 of the
        // x's. Counting is by character, so the two-byte Ú counts once.
        const qsizetype open = status[1].indexOf(QChar(0x201E));
        QCOMPARE(status[1].indexOf(QChar(0x201C)) - open - 1, 90);
    }

    // A movement the user adds goes to its date; numbers the layout made from the rows'
    // places follow, references stay.
    void added_transactions_take_their_place() {
        const auto identifiers = [](const Statement& statement) {
            QStringList ids;
            for (const Transaction& t : statement.transactions) {
                ids << q(t.identifier);
            }
            return ids;
        };
        // In this fixture the identifiers are the rows' places, counted from 1, and not references
        // printed by the bank. That is why they may be rewritten when rows come and go.
        Statement numbered =
            parse_statement_text("unor.pdf", test::fixture_text("csas/unor-2025.txt"), false);
        QCOMPARE(identifiers(numbered), (QStringList{"1", "2", "3", "4", "5", "6"}));
        Transaction lost = new_transaction(numbered);
        // On equal dates the added row goes behind the one already there: it shares the day of row
        // 1 and lands at index 2, the index insert_transaction returns. The rows after it move
        // down and the numbers run on to 7.
        lost.date = numbered.transactions[1].date;  // a second movement of that day
        lost.amount = dec("-3500.00");
        QCOMPARE(insert_transaction(numbered, lost), std::size_t{2});
        QCOMPARE(numbered.transactions[2].amount, dec("-3500.00"));
        QCOMPARE(identifiers(numbered), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
        // Deleting the first row moves the added one from index 2 to 1, and the numbers close up
        // to 1 to 6 again.
        remove_transaction(numbered, 0);
        QCOMPARE(identifiers(numbered), (QStringList{"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(numbered.transactions[1].amount, dec("-3500.00"));

        // References stay as printed; an added movement gets no number of a place. An
        // undated one goes last; one before the first row goes first.
        Statement referenced = leden();
        const QStringList printed = identifiers(referenced);
        Transaction undated = new_transaction(referenced);
        // An empty date isn't a valid one and can't be compared with the others, so the row goes
        // to the end. The index returned is therefore the number of rows there were before.
        undated.date = {};
        QCOMPARE(insert_transaction(referenced, undated), printed.size());
        Transaction early = new_transaction(referenced);
        early.date = make_date(2023, 12, 31);
        QCOMPARE(insert_transaction(referenced, early), std::size_t{0});
        // Both added rows have an empty identifier, the early one in front and the undated one at
        // the end. The printed references between them are unchanged.
        QCOMPARE(identifiers(referenced), QStringList{""} + printed + QStringList{""});
    }

    void the_text_layer_is_read_first_data() {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("account");
        QTest::newRow("ČSOB") << "csob/leden-2024.pdf" << 2 << "19-2000145399";
        // OCR of this one loses the layout; its text layer is exact.
        QTest::newRow("KB") << "kb/cerven-2024.pdf" << 2 << "2784000218";
    }
    void the_text_layer_is_read_first() {
        QFETCH(QString, pdf);
        const std::filesystem::path file = test::fixture_pdf(pdf.toStdString());
        // This OCR would give a complete ČSOB statement. If it were used for the KB file, the
        // account and not only the call count would give it away.
        CountingReader ocr{test::fixture_text("csob/leden-2024.txt")};
        const EditorReading reading =
            read_statement(file, text_layer_and(ocr), ReadingOrder::TextLayerFirst);
        QCOMPARE(ocr.calls, 0);
        QVERIFY(!reading.statement.used_ocr);
        QTEST(static_cast<int>(reading.page_count), "pages");
        QTEST(q(reading.statement.account), "account");
        // The same file read the way the conversion reads it, with OCR ruled out. The editor must
        // arrive at the same rows and totals.
        const Statement expected = parse_statement(file, OCR_NEVER);
        QCOMPARE(reading.statement.transactions.size(), expected.transactions.size());
        QCOMPARE(reading.statement.debit_total, expected.debit_total);
        QCOMPARE(reading.statement.period_end, expected.period_end);
    }

    // A scan has no text layer; a text layer that is no statement is left for OCR too.
    void ocr_reads_what_the_text_layer_cannot() {
        test::TempDir dir;
        const std::filesystem::path no_statement =
            test::make_pdf("Nic, co by připomínalo výpis.\n", dir / "nic.pdf");
        for (const std::filesystem::path& pdf :
             {test::fixture_pdf("csob/oprava.scan.pdf"), no_statement}) {
            // A counter for each PDF, so that the single call is checked for both: one of them has
            // no text layer, the other has one that makes no statement.
            CountingReader ocr{test::fixture_text("csob/leden-2024.txt")};
            const EditorReading reading =
                read_statement(pdf, text_layer_and(ocr), ReadingOrder::TextLayerFirst);
            QCOMPARE(ocr.calls, 1);
            QVERIFY(reading.statement.used_ocr);
            // The 12 rows come from the fixed OCR text; neither of the two PDFs holds this
            // statement.
            QCOMPARE(reading.statement.transactions.size(), std::size_t{12});
            // The PDF's page count, not the text's.
            QCOMPARE(reading.page_count, std::size_t{1});
        }

        // When OCR fails too, a text layer that was there is named beside it.
        CountingReader garbage{"Ani tady nic.\n"};
        const QString both = failure_of([&] {
            read_statement(no_statement, text_layer_and(garbage), ReadingOrder::TextLayerFirst);
        });
        QVERIFY2(both.startsWith(QStringLiteral("Textová vrstva: V PDF chybí údaj: ")),
                 qPrintable(both));
        QVERIFY2(both.contains(QStringLiteral(" OCR: V PDF chybí údaj: ")), qPrintable(both));
        // A scan has only its OCR failure to tell.
        const QString scan_failure = failure_of([&] {
            read_statement(test::fixture_pdf("csob/oprava.scan.pdf"), text_layer_and(garbage),
                           ReadingOrder::TextLayerFirst);
        });
        QVERIFY2(scan_failure.startsWith(QStringLiteral("V PDF chybí údaj: ")),
                 qPrintable(scan_failure));
        // One OCR run for each of the two failed readings above, so a failure isn't answered by
        // trying again.
        QCOMPARE(garbage.calls, 2);
    }

    // A movement whose date OCR misread into digits makes the totals disagree when the
    // strict reading folds it into the movement before; the editor keeps it as a row of its
    // own without a date. Totals that agree, and the text layer, stay as strictly read.
    void a_movement_with_a_misread_date_keeps_its_row() {
        const std::string original = test::fixture_text("fio/brezen-2025.txt");
        std::string misread = original;
        // The line break ties the match to the start of a line. Should the fixture no longer hold
        // this text, find gives npos and replace throws std::out_of_range, so the test can't
        // quietly go on with an unchanged text.
        const std::string date_line = "\n7.3.2025        Okamžitá";
        misread.replace(misread.find(date_line), date_line.size(), "\n7532025        Okamžitá");
        const Statement expected = parse_statement_text("x.pdf", original, false);
        const std::filesystem::path scan = test::fixture_pdf("csob/oprava.scan.pdf");

        CountingReader ocr{misread};
        const EditorReading reading =
            read_statement(scan, text_layer_and(ocr), ReadingOrder::OcrOnly);
        QVERIFY(reading.failure.empty());
        QVERIFY(reading.missing_fields.empty());
        QCOMPARE(reading.statement.transactions.size(), expected.transactions.size());
        // Index 4 is the movement whose date became 7532025. Its row is there with its amount, but
        // without a valid date, and the movement after it keeps its own.
        QVERIFY(!reading.statement.transactions[4].date.ok());
        QCOMPARE(reading.statement.transactions[4].amount, expected.transactions[4].amount);
        QCOMPARE(reading.statement.transactions[5].date, expected.transactions[5].date);
        const StatementDoubts doubts =
            find_statement_doubts(reading.statement, places_of(reading).transactions);
        // The empty date has to be reported as a doubt on that very row, so that the user is led
        // to the cell to fill in.
        QVERIFY(std::any_of(doubts.fields.begin(), doubts.fields.end(), [](const auto& d) {
            return d.transaction == std::size_t{4} && d.field == "date";
        }));

        // The counterpart: the same scan and the same path with the unspoiled text, where the row
        // must keep the date of the strict reading.
        CountingReader exact{original};
        const EditorReading exact_reading =
            read_statement(scan, text_layer_and(exact), ReadingOrder::OcrOnly);
        QCOMPARE(exact_reading.statement.transactions.size(), expected.transactions.size());
        QCOMPARE(exact_reading.statement.transactions[4].date, expected.transactions[4].date);
    }

    void an_unreadable_pdf_is_not_recognised() {
        test::TempDir dir;
        test::write_file(dir / "text.pdf", "jen text");
        CountingReader ocr{test::fixture_text("csob/leden-2024.txt")};
        // The file is refused before any reader has a say. OCR could have given a full statement
        // here, so falling back to it would hide that the file isn't a PDF.
        QCOMPARE(failure_of([&] {
                     read_statement(dir / "text.pdf", text_layer_and(ocr),
                                    ReadingOrder::TextLayerFirst);
                 }),
                 QStringLiteral("PDF nelze načíst: soubor není PDF"));
        QCOMPARE(failure_of([&] {
                     read_statement(dir / "chybí.pdf", text_layer_and(ocr),
                                    ReadingOrder::TextLayerFirst);
                 }),
                 QStringLiteral("PDF nelze načíst: soubor neexistuje"));
        QCOMPARE(ocr.calls, 0);

        // Only a ConversionError leads on to OCR.
        const TextReaders broken{
            [](const std::filesystem::path&) -> std::string { throw std::runtime_error("pád"); },
            ocr_reader_of_text(ocr.reader())};
        // The PDF itself is sound, so the reading gets as far as the text layer's reader and its
        // std::runtime_error. That error must come out unchanged, with OCR still at no calls.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 read_statement(test::fixture_pdf("csob/leden-2024.pdf"), broken,
                                                ReadingOrder::TextLayerFirst));
        QCOMPARE(ocr.calls, 0);
    }

    void ocr_only_leaves_the_text_layer_alone() {
        CountingReader text_layer{"nečteno"};
        CountingReader ocr{test::fixture_text("csob/leden-2024.txt")};
        // Both functions refer to the counters above, so the change of `ocr.text` further down
        // takes effect without making new readers.
        const TextReaders readers{text_layer.reader(), ocr_reader_of_text(ocr.reader())};
        const EditorReading reading = read_statement(test::fixture_pdf("csob/leden-2024.pdf"),
                                                     readers, ReadingOrder::OcrOnly);
        QCOMPARE(text_layer.calls, 0);
        QCOMPARE(ocr.calls, 1);
        QVERIFY(reading.statement.used_ocr);
        // The count comes from the PDF, which has two pages.
        QCOMPARE(reading.page_count, std::size_t{2});

        // A file that is no PDF, as tests give it: the text's page markers count.
        test::TempDir dir;
        test::write_file(dir / "text.pdf", "jen text");
        // The file can't be counted as a PDF, as pdf_pages_are_counted shows for the same
        // contents, so the number comes from the marker: 1/3 gives 3.
        ocr.text = "--- OCR STRANA 1/3 ---\n" + ocr.text;
        QCOMPARE(read_statement(dir / "text.pdf", readers, ReadingOrder::OcrOnly).page_count,
                 std::size_t{3});
    }

    // OCR opens the reading the conversion takes, with the fields the comparison of the
    // scan's readings names; the first reading stands where no reading makes a statement.
    void ocr_opens_the_reading_the_conversion_takes() {
        const std::string right = test::fixture_text("csas/unor-2025.txt");
        // The text is taken by value, so the original stays whole for the next variant. A phrase
        // that isn't in the text makes replace throw, as find then gives npos.
        const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
            return text.replace(text.find(from), from.size(), to);
        };
        const std::string period = "Období: 1. 2. 2025 - 28. 2. 2025";
        // Only the second reading reads the period; the third confirms every movement.
        const std::vector<std::string> texts{
            replaced(right, period, "Období- 1-2: 2025- 26- 2- 2025"), right,
            replaced(right, period, "Období- 1312-2025- 28.2- 2025")};
        // Counts the OCR runs and picks the text for each. `at` throws when more readings are
        // asked for than there are texts, and the comparison after the reading shows that none was
        // left over.
        std::size_t read = 0;
        const TextReaders readers{
            pdf_text_readers().text_layer,
            [&](const std::filesystem::path&, const OcrReading&, const OcrLimits&) {
                // No word positions are given with the text, so nothing here can depend on where
                // the words stand on the page.
                return OcrText{.text = texts.at(read++), .pages = {}};
            }};
        const std::filesystem::path scan = test::fixture_pdf("csob/oprava.scan.pdf");
        const EditorReading reading = read_statement(scan, readers, ReadingOrder::OcrOnly);
        QCOMPARE(read, texts.size());
        QVERIFY(reading.statement.used_ocr);
        QVERIFY(reading.missing_fields.empty());
        // The second text was opened, not the first: it is the only one of the three with a
        // readable period.
        QCOMPARE(q(reading.text), q(right));
        QCOMPARE(reading.layout, Layout::CSAS);
        // The two ends of the period are the only fields no other reading confirmed, since the
        // first and third spoil that line in different ways. The movements read alike in all three
        // and raise no doubt.
        QCOMPARE(reading.doubtful.size(), std::size_t{2});
        QCOMPARE(q(reading.doubtful[0].field), QStringLiteral("period_start"));
        QCOMPARE(q(reading.doubtful[1].reason),
                 QStringLiteral("Konec období: žádné další čtení skenu nepřečetlo stejnou "
                                "hodnotu."));
        // Doubts found by comparing readings can't be worked out again from the statement alone,
        // so they are handed in and must come out among the marked fields.
        const StatementDoubts marked = editor_doubts(reading.statement, {}, true, reading.doubtful);
        QVERIFY(names_field(marked.fields, std::nullopt, "period_end"));

        // Read with another layout, the fields compared are gone.
        QVERIFY(read_with_layout(reading, Layout::CSAS).doubtful.empty());

        // No reading gives a statement, the last one neither: the first is read leniently, as
        // without further ones.
        read = 0;
        const std::vector<std::string> broken{texts[0], texts[0], texts[0], texts[0]};
        const TextReaders unreadable{
            pdf_text_readers().text_layer,
            [&](const std::filesystem::path&, const OcrReading&, const OcrLimits&) {
                return OcrText{.text = broken.at(read++), .pages = {}};
            }};
        const EditorReading lenient = read_statement(scan, unreadable, ReadingOrder::OcrOnly);
        // Four runs were made here, against three above where a reading gave a statement. The
        // period is unreadable in each of them, so it is reported as missing and the statement
        // opens without it.
        QCOMPARE(read, broken.size());
        QVERIFY(lenient.doubtful.empty());
        QVERIFY(!lenient.missing_fields.empty());
        QCOMPARE(q(lenient.failure), QStringLiteral("V PDF chybí údaj: období"));
    }

    // Where no reading makes a statement whose totals agree, the editor opens the one with
    // the least to put right: here the only one that found every header field.
    void without_a_statement_the_reading_with_least_to_put_right_opens() {
        const std::string right = test::fixture_text("csas/unor-2025.txt");
        const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
            return text.replace(text.find(from), from.size(), to);
        };
        const std::string period = "Období: 1. 2. 2025 - 28. 2. 2025";
        // Date and amount are matched together, so that the right movement is changed: the one at
        // index 1, whose true amount is 12000.00.
        const std::string amount = "20250202                  12 000,00";
        const auto misread = [&](const char* as) {
            return replaced(right, amount, std::string("20250202                  ") + as);
        };
        const auto without_period = [&](const std::string& text) {
            return replaced(text, period, "Období- 1-2: 2025- 26- 2- 2025");
        };
        // 900 too much in this movement, so the credits can't match the printed total, though the
        // header is complete.
        const std::string misread_amount = misread("12 900,00");
        // The other readings misread the amount too, otherwise: none of them makes the
        // totals agree, the last reading neither.
        const std::string no_period = without_period(misread("12 600,00"));
        // Only the second text has a readable period; the other three lack it and have a wrong
        // amount as well. The list isn't const because the last part of the test puts other texts
        // in, which the reader sees through its reference.
        std::vector<std::string> texts{no_period, misread_amount, no_period, no_period};
        std::size_t read = 0;
        const TextReaders readers{
            pdf_text_readers().text_layer,
            [&](const std::filesystem::path&, const OcrReading&, const OcrLimits&) {
                return OcrText{.text = texts.at(read++), .pages = {}};
            }};
        const std::filesystem::path scan = test::fixture_pdf("csob/oprava.scan.pdf");
        const EditorReading reading = read_statement(scan, readers, ReadingOrder::OcrOnly);
        QCOMPARE(read, texts.size());
        QVERIFY(reading.missing_fields.empty());
        QVERIFY(reading.failure.empty());
        QCOMPARE(q(reading.text), q(misread_amount));
        // The amount stays as this reading has it, although it is wrong: nothing here settles the
        // right value, so it is left for the user and marked.
        QCOMPARE(q(reading.statement.transactions[1].amount.to_string()),
                 QStringLiteral("12900.00"));
        // What no other reading read alike is marked: the amount they read as 12 000,00, and
        // the period they could not read.
        QStringList named;
        // Turns each doubt into one text, with the row number in front for a movement and none for
        // the header, so that a single comparison checks the fields, their order and the reasons.
        for (const DoubtfulField& field : reading.doubtful) {
            named << (field.transaction ? QString::number(*field.transaction) + " " : QString()) +
                         q(field.field) + ": " + q(field.reason);
        }
        QCOMPARE(named,
                 QStringList({"period_start: Začátek období: žádné další čtení skenu nepřečetlo "
                              "stejnou hodnotu.",
                              "period_end: Konec období: žádné další čtení skenu nepřečetlo "
                              "stejnou hodnotu.",
                              "1 amount: Částka: žádné další čtení skenu nepřečetlo stejnou "
                              "hodnotu."}));

        // Where the other readings read the amount right, the totals settle which of them
        // stands: the statement opens with it, named.
        texts = {without_period(right), misread_amount, without_period(right)};
        // The reader's function uses `texts` and `read` by reference, so the new list starts from
        // its beginning. Now the first and third readings have 12 000,00 and only the second has
        // 12 900,00, but the second alone has the period.
        read = 0;
        const EditorReading settled = read_statement(scan, readers, ReadingOrder::OcrOnly);
        QCOMPARE(q(settled.statement.transactions[1].amount.to_string()),
                 QStringLiteral("12000.00"));
        // An amount taken from other readings is still marked, with a reason of its own, so the
        // user can see that it isn't what the opened reading had.
        QVERIFY(std::any_of(settled.doubtful.begin(), settled.doubtful.end(),
                            [](const DoubtfulField& f) {
                                return f.transaction == 1 && f.field == "amount" &&
                                       f.reason == AMOUNT_SETTLED_BY_TOTALS;
                            }));
    }

    // Noise that OCR read beside a field leaves it, and the editor marks the field with what
    // was taken out, in the reading the conversion takes and in a lenient one alike.
    void noise_taken_out_of_a_field_is_marked() {
        const std::string right = test::fixture_text("csas/unor-2025.txt");
        const std::string counterparty = "             KOVO MORAVA a.s.";
        const std::string noisy = std::string(right).replace(
            right.find(counterparty), counterparty.size(), counterparty + "        ee tos");
        // The words of the first movement, each character 20 pixels wide: the noise far
        // from the text and read unsure.
        const std::vector<std::string> lines{
            "3. 2. 2025   Příchozí úhrada           5638829718/0100       20250201  0308  12"
            "        12 000,00",
            "3. 2. 2025", counterparty + "        ee tos"};
        // An A4 page at 300 dpi.
        OcrPage page{.width = 2480, .height = 3508, .dpi = 300, .words = {}};
        for (std::size_t row = 0; row < lines.size(); ++row) {
            // Positions are counted in characters. In UTF-8 a letter such as ř takes two bytes,
            // and the words behind it would shift to the right.
            const std::u32string line = to_u32(lines[row]);
            for (std::size_t at = 0; at < line.size();) {
                // After the last word find gives npos, which min cuts to the length of the line;
                // `at` then passes the end and the loop stops.
                const std::size_t end = std::min(line.find(U' ', at), line.size());
                // Nothing lies between two neighbouring spaces, so a run of them yields no empty
                // words.
                if (end > at) {
                    const std::string word = to_utf8(line.substr(at, end - at));
                    // A word at character 3 starts at 100 + 3 * 20 = 160 pixels. The eight spaces
                    // before the noise become a gap of 160 pixels, against 20 between ordinary
                    // words. The noise also has confidence 17 instead of 93, so it is both far off
                    // and unsure.
                    page.words.push_back({.line = static_cast<int>(row),
                                          .left = 100 + static_cast<int>(at) * 20,
                                          .top = 1000 + static_cast<int>(row) * 50,
                                          .width = static_cast<int>(end - at) * 20,
                                          .height = 30,
                                          .confidence = word == "ee" || word == "tos" ? 17.f : 93.f,
                                          .text = word});
                }
                at = end + 1;
            }
        }
        const TextReaders readers{
            pdf_text_readers().text_layer,
            [&](const std::filesystem::path&, const OcrReading&, const OcrLimits&) {
                return OcrText{.text = noisy, .pages = {page}};
            }};
        const EditorReading reading = read_statement(test::fixture_pdf("csob/oprava.scan.pdf"),
                                                     readers, ReadingOrder::OcrOnly);
        QCOMPARE(q(reading.statement.transactions.at(0).counterparty),
                 QStringLiteral("KOVO MORAVA a.s."));
        // Only the field that lost words is marked, although the same text comes back for each
        // run: the other fields read alike.
        QCOMPARE(reading.doubtful.size(), std::size_t{1});
        QCOMPARE(reading.doubtful[0].transaction, std::optional<std::size_t>(0));
        QCOMPARE(q(reading.doubtful[0].field), QStringLiteral("counterparty"));
        QCOMPARE(q(reading.doubtful[0].reason),
                 QStringLiteral("Slova, která OCR přečetlo nejistě a stranou textu, byla z pole "
                                "vynechána: „ee tos“. Ověřte pole podle stránky PDF."));
        const StatementDoubts marked = editor_doubts(reading.statement, {}, true, reading.doubtful);
        QVERIFY(names_field(marked.fields, 0, "counterparty"));

        // Read with another layout's rules, the field is read and tidied anew.
        const EditorReading again = read_with_layout(reading, Layout::CSAS);
        QCOMPARE(q(again.statement.transactions.at(0).counterparty),
                 QStringLiteral("KOVO MORAVA a.s."));
        // The doubt must be raised again along with the tidying; otherwise changing the layout
        // would drop the words without telling the user.
        QVERIFY(names_field(again.doubtful, 0, "counterparty"));
    }

    // The reading's doubts go with the fields the user changes and follow the rows.
    void reading_doubts_are_settled_by_changes_data() {
        QTest::addColumn<int>("transaction");  // -1: the header
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("a header field")
            << -1 << "period_end" << false
            << QStringList{"period_start", "1 amount", "1 date", "3 amount"};
        QTest::newRow("a field of a row")
            << 1 << "amount" << false
            << QStringList{"period_start", "period_end", "1 date", "3 amount"};
        // An empty key stands for the whole row: both doubts of row 1 go. The row itself stays, so
        // the doubt on row 3 keeps its number.
        QTest::newRow("a whole row")
            << 1 << "" << false << QStringList{"period_start", "period_end", "3 amount"};
        // Deleting row 1 takes its doubts away and moves the later rows up, so the doubt on row 3
        // now belongs to row 2. Left at 3, it would mark another movement.
        QTest::newRow("a row deleted")
            << 1 << "" << true << QStringList{"period_start", "period_end", "2 amount"};
        // Row 0 has no doubts of its own, but the others move up by one: 1 becomes 0 and 3 becomes
        // 2. The header's doubts have no row and stay as they are.
        QTest::newRow("a row before the doubts deleted")
            << 0 << "" << true
            << QStringList{"period_start", "period_end", "0 amount", "0 date", "2 amount"};
    }
    void reading_doubts_are_settled_by_changes() {
        QFETCH(int, transaction);
        QFETCH(QString, key);
        QFETCH(bool, removed);
        const auto doubt = [](std::optional<std::size_t> row, std::string field) {
            return DoubtfulField{.transaction = row, .field = std::move(field), .reason = "?"};
        };
        std::vector<DoubtfulField> doubts{doubt(std::nullopt, "period_start"),
                                          doubt(std::nullopt, "period_end"), doubt(1, "amount"),
                                          doubt(1, "date"), doubt(3, "amount")};
        // A test column can't hold an empty optional as an int, so -1 is turned into one here; it
        // means the header.
        settle_reading_doubts(
            doubts, transaction < 0 ? std::nullopt : std::optional<std::size_t>(transaction),
            key.toStdString(), removed);
        QStringList left;
        for (const DoubtfulField& d : doubts) {
            left << (d.transaction ? QString::number(*d.transaction) + " " : QString()) +
                        q(d.field);
        }
        QTEST(left, "left");
    }

    void pdf_pages_are_counted() {
        QCOMPARE(pdf_page_count(test::fixture_pdf("csob/leden-2024.pdf")),
                 std::optional<std::size_t>(2));
        QCOMPARE(pdf_page_count(test::fixture_pdf("csob/oprava.scan.pdf")),
                 std::optional<std::size_t>(1));
        test::TempDir dir;
        test::write_file(dir / "text.pdf", "jen text");
        // No count and no exception, for a file that isn't a PDF as for one that doesn't exist.
        // The caller can then fall back on the page markers in the text.
        QCOMPARE(pdf_page_count(dir / "text.pdf"), std::optional<std::size_t>());
        QCOMPARE(pdf_page_count(dir / "chybí.pdf"), std::optional<std::size_t>());
    }

    void the_status_names_the_reading() {
        Statement statement = leden();
        // The first line tells where the data came from, and the report follows as it is, with its
        // own line breaks.
        QCOMPARE(q(loaded_status(statement, "VÝPIS SEDÍ\nÚčet")),
                 QStringLiteral("Načteno z textové vrstvy PDF\nVÝPIS SEDÍ\nÚčet"));
        // Only this flag differs from the case above, so it alone decides the first line.
        statement.used_ocr = true;
        QCOMPARE(q(loaded_status(statement, "VÝPIS SEDÍ")),
                 QStringLiteral("Načteno pomocí OCR\nVÝPIS SEDÍ"));
    }
};

// Supplies main, which runs the slots of the class. Because the class with Q_OBJECT stands in a
// source file and not in a header, the code that moc makes for it has to be included below, after
// the class is defined.
QTEST_MAIN(EditorFormatTest)
#include "editor_format_test.moc"
