/*
 * Holds a fixed table of Czech bank codes with their names and answers two questions from it: the
 * whole list, and whether a code is in it. The lookup is a binary search, so the entries must stay
 * in ascending order of code; one put in the wrong place could be missed, or hide others, without
 * any error. Codes are compared as text, which agrees with numeric order because each has four
 * digits. Nothing changes at run time, so both functions can be called from several threads at
 * once.
 */
#include "core/bank_codes.h"

#include <algorithm>
#include <array>

namespace vyp {

namespace {

// The Czech National Bank's list of payment-system participants, stav k červnu 2024,
// plus codes no longer issued that still stand on recent statements (marked below).
// A missing code only makes a field doubtful, so the list keeps to codes known for sure.
constexpr std::array CZECH_BANKS = {
    CzechBank{"0100", "Komerční banka, a.s."},
    CzechBank{"0300", "Československá obchodní banka, a. s."},
    CzechBank{"0600", "MONETA Money Bank, a.s."},
    CzechBank{"0710", "Česká národní banka"},
    CzechBank{"0800", "Česká spořitelna, a.s."},
    CzechBank{"2010", "Fio banka, a.s."},
    CzechBank{"2020", "MUFG Bank (Europe) N.V. Prague Branch"},
    CzechBank{"2060", "Citfin, spořitelní družstvo"},
    CzechBank{"2070", "TRINITY BANK a.s."},
    // Merged into ČSOB; mortgage accounts keep the code.
    CzechBank{"2100", "Hypoteční banka, a.s."},
    CzechBank{"2220", "Artesa, spořitelní družstvo"},
    CzechBank{"2250", "Banka CREDITAS a.s."},
    CzechBank{"2260", "NEY spořitelní družstvo"},
    CzechBank{"2275", "Podnikatelská družstevní záložna"},
    CzechBank{"2600", "Citibank Europe plc, organizační složka"},
    CzechBank{"2700", "UniCredit Bank Czech Republic and Slovakia, a.s."},
    CzechBank{"3030", "Air Bank a.s."},
    CzechBank{"3050", "BNP Paribas Personal Finance SA, odštěpný závod"},
    CzechBank{"3060", "PKO BP S.A., Czech Branch"},
    CzechBank{"3500", "ING Bank N.V."},
    CzechBank{"4000", "Max banka a.s."},
    CzechBank{"4300", "Národní rozvojová banka, a.s."},
    CzechBank{"5500", "Raiffeisenbank a.s."},
    CzechBank{"5800", "J&T BANKA, a.s."},
    CzechBank{"6000", "PPF banka a.s."},
    // Former Equa bank accounts, now Raiffeisenbank.
    CzechBank{"6100", "Raiffeisenbank a.s."},
    CzechBank{"6200", "COMMERZBANK Aktiengesellschaft, pobočka Praha"},
    CzechBank{"6210", "mBank S.A., organizační složka"},
    CzechBank{"6300", "BNP Paribas S.A., pobočka Česká republika"},
    CzechBank{"6363", "Partners Banka, a.s."},
    CzechBank{"6700", "Všeobecná úverová banka a.s., pobočka Praha"},
    CzechBank{"7910", "Deutsche Bank Aktiengesellschaft Filiale Prag, organizační složka"},
    CzechBank{"7940", "Waldviertler Sparkasse Bank AG"},
    CzechBank{"7950", "Raiffeisen stavební spořitelna a.s."},
    CzechBank{"7960", "ČSOB Stavební spořitelna, a.s."},
    CzechBank{"7970", "MONETA Stavební Spořitelna, a.s."},
    CzechBank{"7990", "Modrá pyramida stavební spořitelna, a.s."},
    CzechBank{"8030", "Volksbank Raiffeisenbank Nordoberpfalz eG pobočka Cheb"},
    CzechBank{"8040", "Oberbank AG pobočka Česká republika"},
    CzechBank{"8060", "Stavební spořitelna České spořitelny, a.s."},
    CzechBank{"8090", "Česká exportní banka, a.s."},
    CzechBank{"8150", "HSBC Continental Europe, Czech Republic"},
    CzechBank{"8190", "Sparkasse Oberlausitz-Niederschlesien"},
    CzechBank{"8198", "FAS finance company s.r.o."},
    CzechBank{"8199", "MoneyPolo Europe s.r.o."},
    CzechBank{"8200",
              "PRIVAT BANK der Raiffeisenlandesbank Oberösterreich AG, pobočka Česká "
              "republika"},
    CzechBank{"8215", "ALTERNATIVE PAYMENT SOLUTIONS, s.r.o."},
    CzechBank{"8220", "Payment execution s.r.o."},
    CzechBank{"8230", "ABAPAY s.r.o."},
    CzechBank{"8250", "Bank of China (CEE) Ltd. Prague Branch"},
    CzechBank{"8255", "Bank of Communications Co., Ltd., Prague Branch odštěpný závod"},
    CzechBank{"8265", "Industrial and Commercial Bank of China Limited, Prague Branch"},
    CzechBank{"8270", "Fairplay Pay s.r.o."},
    CzechBank{"8280", "B-Efekt a.s."},
    CzechBank{"8293", "Mercurius partners s.r.o."},
    CzechBank{"8299", "BESTPAY s.r.o."},
    CzechBank{"8500", "Multitude Bank p.l.c."},
};

}  // namespace

// Hands out a view of the table itself, not a copy. The table and the literals its entries point
// to last as long as the program, so callers may keep the span and the names.
std::span<const CzechBank> czech_banks() {
    return CZECH_BANKS;
}

// The code has to match exactly, leading zero included. "800" is not taken for "0800": as text it
// sorts after "7990", the search stops at "8030", and the comparison fails.
bool known_czech_bank_code(std::string_view code) {
    const auto found =
        std::lower_bound(CZECH_BANKS.begin(), CZECH_BANKS.end(), code,
                         [](const CzechBank& bank, std::string_view c) { return bank.code < c; });
    // The search gives the first entry not below `code`, which need not be equal: "0900" stops at
    // "2010". A code above the last entry, such as "9999", gives end(), which must be ruled out
    // before it is read.
    return found != CZECH_BANKS.end() && found->code == code;
}

}  // namespace vyp
