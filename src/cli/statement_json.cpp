/*
 * Turns a Statement into JSON and reads it back, and writes the evidence of where OCR found its
 * values. Writing keeps amounts and dates as text, so that reading can restore an amount with its
 * exact number of places. Reading goes through small typed helpers that all end in field(), and
 * what they refuse becomes a ConversionError naming the key. The keys are plain literals on both
 * sides, so renaming one means changing the writer and the reader together. The OCR evidence goes
 * one way only.
 */
#include "cli/statement_json.h"

#include <charconv>
#include <cmath>

#include "core/errors.h"
#include "core/ocr_evidence.h"

namespace vyp::cli {

namespace {

nlohmann::ordered_json transaction_to_json(const Transaction& t) {
    nlohmann::ordered_json json;
    json["date"] = iso_date(t.date);
    json["label"] = t.label;
    json["identifier"] = t.identifier;
    json["amount"] = t.amount.to_string();
    json["balance"] = t.balance.to_string();
    json["counter_account"] = t.counter_account;
    json["bank_code"] = t.bank_code;
    json["variable_symbol"] = t.variable_symbol;
    json["constant_symbol"] = t.constant_symbol;
    json["specific_symbol"] = t.specific_symbol;
    json["counterparty"] = t.counterparty;
    json["message"] = t.message;
    // The key is written even without a value date, because statement_from_json asks for it
    // through field(), which refuses a missing key. Both branches are wrapped so that the
    // conditional has one type.
    json["value_date"] = t.value_date ? nlohmann::ordered_json(iso_date(*t.value_date))
                                      : nlohmann::ordered_json(nullptr);
    return json;
}

nlohmann::ordered_json box_to_json(const OcrBox& box) {
    nlohmann::ordered_json json;
    json["left"] = box.left;
    json["top"] = box.top;
    json["width"] = box.width;
    json["height"] = box.height;
    return json;
}

// One decimal is all the engine's confidence is worth, and it keeps 93.1 from printing as
// the float's 93.09999847412109.
nlohmann::ordered_json confidence_to_json(const std::optional<float>& confidence) {
    if (!confidence) {
        return nullptr;
    }
    // Worked out in double: 93.1f becomes 931 after rounding, and 931 / 10 is the double nearest
    // 93.1.
    return std::round(static_cast<double>(*confidence) * 10) / 10;
}

// Marked as never returning, so callers may go on using the value right after their check.
[[noreturn]] void malformed(const std::string& field) {
    throw ConversionError("Neplatný údaj výpisu v JSON: " + field);
}

// The returned reference points into `json`, so it must not outlive that document. A value that is
// no object is reported under the key asked for: a bare number among the transactions fails as
// "date", the first key read there.
const nlohmann::json& field(const nlohmann::json& json, const char* name) {
    if (!json.is_object() || !json.contains(name)) {
        malformed(name);
    }
    return json.at(name);
}

std::string text_field(const nlohmann::json& json, const char* name) {
    const auto& value = field(json, name);
    if (!value.is_string()) {
        malformed(name);
    }
    return value.get<std::string>();
}

// The amount has to be a JSON string; a JSON number is refused by text_field. "1234.50" comes back
// as 123450 with two places, and text that Decimal::parse rejects, too many digits included, ends
// as a malformed field.
Decimal amount_field(const nlohmann::json& json, const char* name) {
    auto value = Decimal::parse(text_field(json, name));
    if (!value) {
        malformed(name);
    }
    return *value;
}

Date date_field(const nlohmann::json& json, const char* name) {
    const std::string text = text_field(json, name);
    int y = 0;
    int m = 0;
    int d = 0;
    // The length is tested first, since the indexing and the pointer offsets after it rely on ten
    // characters. Comparing the end pointers makes sure each part was read whole: in "2025-1a-05"
    // the month stops at the "a" and the text is refused.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        std::from_chars(text.data(), text.data() + 4, y).ptr != text.data() + 4 ||
        std::from_chars(text.data() + 5, text.data() + 7, m).ptr != text.data() + 7 ||
        std::from_chars(text.data() + 8, text.data() + 10, d).ptr != text.data() + 10) {
        malformed(name);
    }
    return make_date(y, m, d);
}

// A number written with a fraction, even 2025.0, is not an integer to the JSON library and is
// refused.
int int_field(const nlohmann::json& json, const char* name) {
    const auto& value = field(json, name);
    if (!value.is_number_integer()) {
        malformed(name);
    }
    return value.get<int>();
}

}  // namespace

nlohmann::ordered_json statement_to_json(const Statement& s) {
    nlohmann::ordered_json json;
    json["source"] = path_to_utf8(s.source);
    json["year"] = s.year;
    json["number"] = s.number;
    json["period_start"] = iso_date(s.period_start);
    json["period_end"] = iso_date(s.period_end);
    json["account"] = s.account;
    json["bank_code"] = s.bank_code;
    json["owner"] = s.owner;
    json["currency"] = s.currency;
    json["opening_balance"] = s.opening_balance.to_string();
    json["closing_balance"] = s.closing_balance.to_string();
    json["debit_total"] = s.debit_total.to_string();
    json["credit_total"] = s.credit_total.to_string();
    // Created before the loop so that a statement without transactions still gets an empty array;
    // the reader refuses a document where the key is missing.
    json["transactions"] = nlohmann::ordered_json::array();
    for (const Transaction& t : s.transactions) {
        json["transactions"].push_back(transaction_to_json(t));
    }
    json["used_ocr"] = s.used_ocr;
    json["iban_prefix"] = s.iban_prefix;
    return json;
}

// Joins two lookups made here, for transactions and for header fields, with the doubts the caller
// has already worked out, which are copied in the order given.
nlohmann::ordered_json ocr_evidence_to_json(const Statement& statement, const OcrText& ocr,
                                            const std::vector<DoubtfulField>& doubtful) {
    nlohmann::ordered_json json;
    json["pages"] = nlohmann::ordered_json::array();
    for (const OcrPage& page : ocr.pages) {
        nlohmann::ordered_json p;
        p["width"] = page.width;
        p["height"] = page.height;
        p["dpi"] = page.dpi;
        json["pages"].push_back(std::move(p));
    }
    json["transactions"] = nlohmann::ordered_json::array();
    for (const TransactionEvidence& e : locate_transactions(statement, ocr)) {
        nlohmann::ordered_json t;
        t["page"] = e.page;
        t["lines"] = nlohmann::ordered_json::array();
        for (const OcrBox& line : e.lines) {
            t["lines"].push_back(box_to_json(line));
        }
        t["amount_confidence"] = confidence_to_json(e.amount_confidence);
        t["date_confidence"] = confidence_to_json(e.date_confidence);
        t["symbol_confidence"] = confidence_to_json(e.symbol_confidence);
        json["transactions"].push_back(std::move(t));
    }
    json["header"] = nlohmann::ordered_json::array();
    for (const FieldEvidence& e : locate_header_fields(statement, ocr)) {
        nlohmann::ordered_json f;
        f["field"] = e.field;
        f["page"] = e.page;
        f["box"] = box_to_json(e.box);
        f["confidence"] = confidence_to_json(e.confidence);
        json["header"].push_back(std::move(f));
    }
    json["doubtful"] = nlohmann::ordered_json::array();
    for (const DoubtfulField& d : doubtful) {
        nlohmann::ordered_json f;
        f["transaction"] = d.transaction ? nlohmann::ordered_json(*d.transaction)
                                         : nlohmann::ordered_json(nullptr);
        f["field"] = d.field;
        f["reason"] = d.reason;
        json["doubtful"].push_back(std::move(f));
    }
    return json;
}

// The braced initialisers run in the order written, so with several bad fields the message names
// the first one in this list, not the first one in the document.
Statement statement_from_json(const nlohmann::json& json) {
    Statement s{
        .source = path_from_utf8(text_field(json, "source")),
        .year = int_field(json, "year"),
        .number = int_field(json, "number"),
        .period_start = date_field(json, "period_start"),
        .period_end = date_field(json, "period_end"),
        .account = text_field(json, "account"),
        .bank_code = text_field(json, "bank_code"),
        .owner = text_field(json, "owner"),
        .currency = text_field(json, "currency"),
        .opening_balance = amount_field(json, "opening_balance"),
        .closing_balance = amount_field(json, "closing_balance"),
        .debit_total = amount_field(json, "debit_total"),
        .credit_total = amount_field(json, "credit_total"),
    };
    const auto& transactions = field(json, "transactions");
    // Needed because looping over a JSON object would walk through its values and quietly accept
    // it as a list.
    if (!transactions.is_array()) {
        malformed("transactions");
    }
    for (const auto& t : transactions) {
        Transaction transaction{
            .date = date_field(t, "date"),
            .label = text_field(t, "label"),
            .identifier = text_field(t, "identifier"),
            .amount = amount_field(t, "amount"),
            .balance = amount_field(t, "balance"),
            .counter_account = text_field(t, "counter_account"),
            .bank_code = text_field(t, "bank_code"),
            .variable_symbol = text_field(t, "variable_symbol"),
            .constant_symbol = text_field(t, "constant_symbol"),
            .specific_symbol = text_field(t, "specific_symbol"),
            .counterparty = text_field(t, "counterparty"),
            .message = text_field(t, "message"),
        };
        // The key must be there, but null is a proper value and leaves the optional empty.
        const auto& value_date = field(t, "value_date");
        if (!value_date.is_null()) {
            transaction.value_date = date_field(t, "value_date");
        }
        s.transactions.push_back(std::move(transaction));
    }
    // These last two keys may be missing, in which case the member keeps its default; when present
    // they must still have the right type.
    if (json.contains("used_ocr")) {
        const auto& used_ocr = json.at("used_ocr");
        if (!used_ocr.is_boolean()) {
            malformed("used_ocr");
        }
        s.used_ocr = used_ocr.get<bool>();
    }
    if (json.contains("iban_prefix")) {
        s.iban_prefix = text_field(json, "iban_prefix");
    }
    return s;
}

}  // namespace vyp::cli
