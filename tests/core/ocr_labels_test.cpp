// Labels that OCR misread, put back to their exact text.
#include "core/ocr_labels.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace vyp {
namespace {

TEST(OcrLabels, RestoresMisreadLabelsOnly) {
    const struct {
        const char* name;
        const char* label;
        const char* text;
        const char* restored;
    } cases[] = {
        {"diacritics lost", "Počáteční zůstatek:", "Pocatecni zustatek:   41 099,50",
         "Počáteční zůstatek:   41 099,50"},
        {"wrong diacritics and a semicolon", "Název účtu:", "Nazev ůčtu ; NOVÁK s.r.o.",
         "Název účtu: NOVÁK s.r.o."},
        {"O read as zero", "Období:", "0bdobi: 1. 4. 2024", "Období: 1. 4. 2024"},
        {"D read as zero", "ID operace", "10 operace      Symboly", "ID operace      Symboly"},
        {"l read as one", "Celkový počet transakcí", "Ce1kovy pocet transakci 5",
         "Celkový počet transakcí 5"},
        {"a table rule between words", "Datum provedení Kód transakce",
         "Datum provedení | Kód transakce", "Datum provedení Kód transakce"},
        {"words run together", "Číslo účtu", "Cisloúčtu 123", "Číslo účtu 123"},
        {"underscores lost", "M_MODUL_", "M MODUL VYP 2 3", "M_MODUL_VYP 2 3"},
        {"exact text stays", "Konečný zůstatek:", "Konečný zůstatek: 1,00",
         "Konečný zůstatek: 1,00"},
        {"within a longer word nothing changes", "Strana", "Nastrana 2", "Nastrana 2"},
        {"case is kept significant", "Období:", "období: leden", "období: leden"},
        {"a small letter read as its like capital", "Česká spořitelna", "Česká Spořitelna, a.s.",
         "Česká spořitelna, a.s."},
        {"an s read as a dollar", "Vážíme si", "Vážíme $1 Vaší důvěry.", "Vážíme si Vaší důvěry."},
        {"an s read as a five", "Vážíme si", "Vážíme 51 Vaší důvěry.", "Vážíme si Vaší důvěry."},
        {"the first letter keeps its case", "zapsaná v obchodním", "Zapsaná v obchodním rejstříku",
         "Zapsaná v obchodním rejstříku"},
        {"the colon is part of the label", "Účet:", "Platba na ucet 123", "Platba na ucet 123"},
        {"digits of a number are never a label", "IBAN", "1234 1BAN", "1234 IBAN"},
        {"a digit of a label read as a letter", "Ref1:", "Refl: 250303 SEPA1",
         "Ref1: 250303 SEPA1"},
        {"a 1 of a label read as two strokes", "Ref1:", "Ref1l: 250303 SEPA1",
         "Ref1: 250303 SEPA1"},
        {"a 1 of a label read as an i", "Ref1:", "Refi: 250110. SEPA1", "Ref1: 250110. SEPA1"},
        {"labels never join lines", "Název účtu:", "Nazev\nuctu: X", "Nazev\nuctu: X"},
        {"a speck stuck to its front", "Měna", "Číslo účtu 1020304057    -Měna CZK",
         "Číslo účtu 1020304057     Měna CZK"},
        {"two specks and a blank before it", "Měna", "Číslo účtu 1020304057  -- Měna CZK",
         "Číslo účtu 1020304057     Měna CZK"},
        {"a word joined by a hyphen keeps it", "Měna", "Cizí-Měna CZK", "Cizí-Měna CZK"},
        {"a hyphen read for the blank", "Číslo účtu", "Číslo-účtu 1020304057 Strana 2 / 2",
         "Číslo účtu 1020304057 Strana 2 / 2"},
        {"a speck read as a dot beside the blank", "Počet položek", "Počet. položek 2 4",
         "Počet položek 2 4"},
        // A long label with one letter misread into any other; two, its first, or one of a
        // short label, are not it.
        {"one letter misread", "Suma výdajů", "Suma vydajt   -48 936,68",
         "Suma výdajů   -48 936,68"},
        {"one letter misread before a colon", "Příjmy celkem:", "Příjmy celken:   64 812,35",
         "Příjmy celkem:   64 812,35"},
        {"a letter misread as a digit", "Obraty za období", "Obraty 7a období +97 680,00",
         "Obraty za období +97 680,00"},
        {"a colon read as an i with its acute", "VS:", "VSí12 Fond oprav", "VS:12 Fond oprav"},
        {"an i with its acute is a colon only before the value", "Účet:", "Účetní 1", "Účetní 1"},
        {"a letter read as a dot", "Příchozí úhrada", "Prichoz. úhrada  MONTÁŽE",
         "Příchozí úhrada  MONTÁŽE"},
        {"two letters misread", "Suma výdajů", "Suma vydqjt 1", "Suma vydqjt 1"},
        {"the first letter misread", "Suma výdajů", "Xuma výdajů 1", "Xuma výdajů 1"},
        {"a short label", "Měna", "Mxna CZK", "Mxna CZK"},
        {"a letter more", "Suma výdajů", "Suma výdajůx 1", "Suma výdajůx 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<std::string_view, 1> labels = {c.label};
        EXPECT_EQ(restore_ocr_labels(c.text, labels), c.restored);
    }
}

// The shorter label is a prefix of the longer one and stands first in the list, so taking the
// first label that fits would stop after "Číslo účtu" and leave "/kod banky:" unrepaired.
TEST(OcrLabels, LongerLabelWins) {
    const std::array<std::string_view, 2> labels = {"Číslo účtu", "Číslo účtu/kód banky:"};
    EXPECT_EQ(restore_ocr_labels("Cislo uctu/kod banky: 1/0800", labels),
              "Číslo účtu/kód banky: 1/0800");
}

TEST(OcrLabels, LoneSpecksBecomeBlanks) {
    const struct {
        const char* text;
        const char* blanked;
    } cases[] = {
        {"Česká koruna   :  48 512,35 Kč   .", "Česká koruna      48 512,35 Kč    "},
        {"Datum provedení © Kód", "Datum provedení   Kód"},
        {": 3.3.2025 '", "  3.3.2025  "},
        {"032025      -        0138", "032025      -        0138"},
        // Before a reference that opens a line; a minus of an amount stays.
        {"      -© 8123456709 | Karetní transakce", "         8123456709   Karetní transakce"},
        {"- 8123456709   Karetní transakce", "  8123456709   Karetní transakce"},
        {"- 1234567,50 x\n-1234567 x", "- 1234567,50 x\n-1234567 x"},
        // A speck stuck to a minus, or to a date that opens a line.
        {"Karel Dvořák   _-2 300,00 Kč\nx  .-2 300,00",
         "Karel Dvořák    -2 300,00 Kč\nx   -2 300,00"},
        {"x._-2 300,00 y\n- .-2", "x._-2 300,00 y\n- .-2"},
        {"Výdaje celkem:     .3 337,50 EUR\nverze .3 a .3,5",
         "Výdaje celkem:      3 337,50 EUR\nverze .3 a .3,5"},
        {"(5.6.2024      SHELL", " 5.6.2024      SHELL"},
        // A colon stuck to the kind of movement, far from the account after it.
        {"3.4.2025   Odchozí úhrada:           3707634174/0300",
         "3.4.2025   Odchozí úhrada            3707634174/0300"},
        {"3.4.2025 Platba: 12\nVS:      1234", "3.4.2025 Platba: 12\nVS:      1234"},
        {"i               27001299002\nx", "                27001299002\nx"},
        {"a 27001299002\nVS 27001299002\ni   12,50", "a 27001299002\nVS 27001299002\ni   12,50"},
        {"Vklad hotovosti v pokladně |-   -   -", "Vklad hotovosti v pokladně  -   -   -"},
        // A colon among the dashes of empty symbols is one of them.
        {"Vklad hotovosti v pokladně   :   -   -\n:   -  x",
         "Vklad hotovosti v pokladně   -   -   -\n    -  x"},
        // So is an equals sign, a dash read twice; elsewhere it is a speck.
        {"Vklad hotovosti v pokladně   -   =   -\nVklad hotovosti v pokladně   -   -   =",
         "Vklad hotovosti v pokladně   -   -   -\nVklad hotovosti v pokladně   -   -   -"},
        {"a = b\nx =\n1 - 2 = -1", "a   b\nx  \n1 - 2   -1"},
        {"a |-x |--", "a |-x |--"},
        {"NOVÁK s.r.o. Faktura č. 5, díky!", "NOVÁK s.r.o. Faktura č. 5, díky!"},
        {"Zpráva :: x\n. y", "Zpráva    x\n  y"},
        {"\"Název účtu: X\n  ‘Rok/č. výpisu", " Název účtu: X\n   Rok/č. výpisu"},
        {"Zpráva \"citát\" a 'x'", "Zpráva \"citát\" a 'x'"},
        {"Počáteční zůstatek:   ‘   125 430,50 «", "Počáteční zůstatek:       125 430,50  "},
        {"~ Rok/č. výpisu: 2024/1 „", "  Rok/č. výpisu: 2024/1  "},
        {"Počáteční zůstatek:   \"12 450,80 EUR", "Počáteční zůstatek:    12 450,80 EUR"},
        {"Zpráva \"12 kusů\" a „3,5", "Zpráva \"12 kusů\" a „3,5"},
        {"0005   »-35.000,00\n0005   --35.000,00\n-- x --1,5",
         "0005    -35.000,00\n0005    -35.000,00\n-- x --1,5"},
        {"7 31.12.2024      Připsaný úrok", "  31.12.2024      Připsaný úrok"},
        {"i        16. 12. 2024 Vklad", "         16. 12. 2024 Vklad"},
        {"2. 3. 2025 Platba\n1 234,00 x\nA 12.3.20256",
         "2. 3. 2025 Platba\n1 234,00 x\nA 12.3.20256"},
        // Marks stuck to the date that opens a line, or standing before it.
        {"„07.3.2025 Platba\n  - 10.3.2025 Vklad\n-5.3.2025 x",
         " 07.3.2025 Platba\n    10.3.2025 Vklad\n 5.3.2025 x"},
        {"-1 250,40 Kč\n-5.3 kg", "-1 250,40 Kč\n-5.3 kg"},
        // A letter far from any other text; one beside a word stays ("hala B").
        {"Česká koruna   s   -1 250,40", "Česká koruna       -1 250,40"},
        {"internetu           a\nx", "internetu            \nx"},
        {"hala B  12 x  A", "hala B  12 x  A"},
        {"Poplatek _ 12 =", "Poplatek   12  "},
        // Stuck to the currency code that ends a line after an amount.
        {"Příjem  20 000,00 CZK-\nCZK- x", "Příjem  20 000,00 CZK \nCZK- x"},
        {"Anděl   20 000,00   CZK-", "Anděl   20 000,00   CZK "},
        {"Daň  -1,85   CZK             -\nCZK   -", "Daň  -1,85   CZK              \nCZK   -"},
        {"Kreditní úrok     3,10 CZK. ©", "Kreditní úrok     3,10 CZK   "},
        {"úrok   12,35 CZKŽ\n12,35 EURO\n12,35 CZKA x",
         "úrok   12,35 CZK \n12,35 EURO\n12,35 CZKA x"},
        // Stuck to a group of a card number; a year or an amount ending a sentence stays.
        {"Karta 5169. XXXX XXXX 1234\nrok 2025. 1234 5678 9\n2025. Platba",
         "Karta 5169  XXXX XXXX 1234\nrok 2025. 1234 5678 9\n2025. Platba"},
        // A dash before the words that open a line or follow its date; one between words,
        // or before a number or a lone letter, stays.
        {"- Ověření karty\n-© Komerční banka\n3.4.2025 - Odchozí úhrada",
         "  Ověření karty\n   Komerční banka\n3.4.2025   Odchozí úhrada"},
        {"       + Zpráva pro příjemce: ZÁLOHA\n+420 777",
         "         Zpráva pro příjemce: ZÁLOHA\n+420 777"},
        {"Brno - Tišnov\n- 12 kusů\n-  x\n-Praha\n- -  Platba",
         "Brno - Tišnov\n- 12 kusů\n-  x\n-Praha\n- -  Platba"},
        {"5.3.2025.5.3.2025. -TRVALÝ PŘÍKAZ\n5.3.2025 -Platba\n5.3.2025 -12,00",
         "5.3.2025.5.3.2025.  TRVALÝ PŘÍKAZ\n5.3.2025  Platba\n5.3.2025 -12,00"},
        // Between the booking and value dates of a movement's line; a period stays.
        {"5.3.2025 - 5.3.2025   TRVALÝ PŘÍKAZ 0005   -35.000,00\n1.3.2025 - 31.3.2025\n"
         "1.3.2025 - 31.3.2025   Strana 1",
         "5.3.2025   5.3.2025   TRVALÝ PŘÍKAZ 0005   -35.000,00\n1.3.2025 - 31.3.2025\n"
         "1.3.2025 - 31.3.2025   Strana 1"},
        // Between a label's colon and its value, across a wide gap; a minus against its
        // digits stays.
        {"Počáteční zůstatek: *'     85 420,15 CZK\nZůstatek: -    85 420,15",
         "Počáteční zůstatek:        85 420,15 CZK\nZůstatek:      85 420,15"},
        {"Zůstatek: -85 420,15\nZůstatek:   -1 250,40\nZůstatek: - 1 250,40",
         "Zůstatek: -85 420,15\nZůstatek:   -1 250,40\nZůstatek: - 1 250,40"},
        // A lone speck in the gap too, or a plus before the value.
        {"Celkem přišlo: *'       .       +24 000,00\nCelkem přišlo: *      +24 000,00",
         "Celkem přišlo:                  +24 000,00\nCelkem přišlo:        +24 000,00"},
        {"Zpráva: *   .   x 12\nZpráva: *   Ab   +12",
         "Zpráva: *       x 12\nZpráva: *   Ab   +12"},
        {"Počáteční zůstatek:      m-     12 450,80 EUR\nZpráva:      a-     x 12\nx: m-   12",
         "Počáteční zůstatek:             12 450,80 EUR\nZpráva:      a-     x 12\nx: m-   12"},
        // Stuck to a label's colon, or a minus between the groups of its value.
        {"Příjmy celkem:,  :   24 153,10 CZK\nKarta:. 415512XXXXXX9876",
         "Příjmy celkem:       24 153,10 CZK\nKarta:  415512XXXXXX9876"},
        {"Počáteční zůstatek:    125 -430,50\nx:   -125 -430,50\nx: 125 -43,50\nVS 125 -430,50",
         "Počáteční zůstatek:    125 430,50\nx:   -125 430,50\nx: 125 -43,50\nVS 125 -430,50"},
        // A quote or dot stuck to a plus of an amount.
        {"přišlo:     „+97 680,00\npřišlo:     .+97 680,00\nč. .+420",
         "přišlo:      +97 680,00\npřišlo:      +97 680,00\nč. .+420"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(blank_ocr_specks(c.text), c.blanked);
    }
}

TEST(OcrLabels, MisreadLegalFormsOfFirms) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"Novák Stavby S.r.0.", "Novák Stavby s.r.o."},
        {"Stavebniny Pokorný $.r.o.", "Stavebniny Pokorný s.r.o."},
        {"ZAMĚSTNAVATEL S.r.o. mzda", "ZAMĚSTNAVATEL s.r.o. mzda"},
        {"Kancelář s,r.o", "Kancelář s.r.o"},
        {"ČSOB Leasing, a.5. smlouva", "ČSOB Leasing, a.s. smlouva"},
        {"MLÝN PERNER Svijany, spol. S r.o.", "MLÝN PERNER Svijany, spol. s r.o."},
        {"HORÁK S.R.0.", "HORÁK S.R.O."},
        {"T-Mobile Czech Republic a.s,", "T-Mobile Czech Republic a.s."},
        {"Obalové materiály CZ sir.o.", "Obalové materiály CZ s.r.o."},
        {"Stavby s:r.o. a S.R;O.", "Stavby s.r.o. a S.R.O."},
        {"NOVÁK TRADING s.r.o:", "NOVÁK TRADING s.r.o."},
        {"NOVÁK s.r.o: a HORÁK s.r.o;", "NOVÁK s.r.o: a HORÁK s.r.o."},
        // A speck read as a dot after a name in capitals before its form.
        {"ELEKTRO PLUS. s.r.o.", "ELEKTRO PLUS s.r.o."},
        {"KOVO MORAVA. a.s.", "KOVO MORAVA a.s."},
        // Forms read right, capitals, and words that only look alike stay.
        {"NOVÁK TRADING s.r.o.", "NOVÁK TRADING s.r.o."},
        {"NOVÁK S.R.O. a A.S.", "NOVÁK S.R.O. a A.S."},
        {"KOVO MORAVA a.s.", "KOVO MORAVA a.s."},
        {"www.s.r.o.cz, 5.5.2025, a,s, x", "www.s.r.o.cz, 5.5.2025, a,s, x"},
        {"Ses.r.o.", "Ses.r.o."},
        {"sir John, sir.ok, Ing. s.r.o., spol. s r.o., A.B. s.r.o.",
         "sir John, sir.ok, Ing. s.r.o., spol. s r.o., A.B. s.r.o."},
        // A doubled closing dot is a speck; an ellipsis and a comma after the form stay.
        {"ALZA.CZ A.S.. JANKOVCOVA", "ALZA.CZ A.S. JANKOVCOVA"},
        {"NOVÁK s.r.o..", "NOVÁK s.r.o."},
        {"NOVÁK s.r.o... a a.s..., Praha s.r.o., x", "NOVÁK s.r.o... a a.s..., Praha s.r.o., x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_ocr_legal_forms(c.text), c.restored);
    }
}

TEST(OcrLabels, DigitsAndMarksReadForTheCapitalsOfAWordOfCapitals) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"0SSZ Brno-město", "OSSZ Brno-město"},
        {"Vratka 0SSZ za leden", "Vratka OSSZ za leden"},
        {"(0SSZ)", "(OSSZ)"},
        // A five within the word, a bracket for the "C" that opens it.
        {"O5SZ Brno-město, MA5ARYK", "OSSZ Brno-město, MASARYK"},
        {"Obalové materiály (Z s.r.o.", "Obalové materiály CZ s.r.o."},
        // Numbers, codes, dates and words with small letters stay; so do short words, and
        // a bracket closed further on.
        {"0308 0SSZ1 10SSZ A0SSZ", "0308 0SSZ1 10SSZ A0SSZ"},
        {"0Ka 0A 0.3.2025 0,00", "0Ka 0A 0.3.2025 0,00"},
        {"A5B K0V0 B2B (ZŠ Brno) (Za", "A5B K0V0 B2B (ZŠ Brno) (Za"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_ocr_capitals(c.text), c.restored);
    }
}

TEST(OcrLabels, MarksOfCzechAbbreviationsComeBack) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"FU pro Olomoucký kraj", "FÚ pro Olomoucký kraj"},
        {"Platba FU pro hl. m. Prahu", "Platba FÚ pro hl. m. Prahu"},
        {"CSSZ Praha, CEZ Prodej, a.s.", "ČSSZ Praha, ČEZ Prodej, a.s."},
        {"Splátka CSOB Leasing (CNB)", "Splátka ČSOB Leasing (ČNB)"},
        {"OPH za únor 2025, 0PH 02/2025", "DPH za únor 2025, DPH 02/2025"},
        // Another word, other letters or another case stay as they are.
        {"FU Praha, FUpro, Cez, CEZ2, XCEZ, CEZ.CZ, FÚ pro",
         "FU Praha, FUpro, Cez, CEZ2, XCEZ, CEZ.CZ, FÚ pro"},
        {"OPHA, Oph, XOPH, OPH2, DPH", "OPHA, Oph, XOPH, OPH2, DPH"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_ocr_abbreviations(c.text), c.restored);
    }
}

TEST(OcrLabels, AMonthsNameReadWithACapitalIsWrittenSmall) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"Nájem Leden 2024", "Nájem leden 2024"},
        {"Záloha za Únor, Březen", "Záloha za únor, březen"},
        {"Mzda 12 Prosinec", "Mzda 12 prosinec"},
        // A text or a sentence opens with a capital; capitals stay capitals.
        {"Leden 2024", "Leden 2024"},
        {"Vyúčtování. Březen 2024", "Vyúčtování. Březen 2024"},
        {"MZDA LEDEN 2024, NÁJEM Leden", "MZDA LEDEN 2024, NÁJEM Leden"},
        // Another word that starts like a month.
        {"obchod Ledenice, hotel Dubnany", "obchod Ledenice, hotel Dubnany"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_ocr_month_case(c.text), c.restored);
    }
}

TEST(OcrLabels, AYearMisreadAfterAMonthsName) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"DPH únor 2625", "DPH únor 2025"},
        {"Poplatky za BŘEZEN 2625 a prosinec 2624", "Poplatky za BŘEZEN 2025 a prosinec 2024"},
        {"mzda leden 2926", "mzda leden 2026"},
        // A year read right or that may be meant, two digits off, or not after a month.
        {"únor 2024, únor 2035, únor 2655, Faktura 2625",
         "únor 2024, únor 2035, únor 2655, Faktura 2625"},
        {"únor 20251 a únor 2625/1", "únor 20251 a únor 2625/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_ocr_years_after_months(c.text, 2025), c.restored);
    }
}

TEST(OcrLabels, StatementWordsGetTheMarksOcrDropped) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"Vedení učtu eKonto Business", "Vedení účtu eKonto Business"},  // "učtu" is a word
        {"Výpis z uctu", "Výpis z účtu"},  // "účtu" rather than "účtů"
        {"Převod z UCTU, učtem", "Převod z ÚČTU, účtem"},
        {"Připsané uroky, Uzemní pracoviště", "Připsané úroky, Územní pracoviště"},
        {"Uvěr č. 4471, splátka uveru", "Úvěr č. 4471, splátka úvěru"},
        {"Uvér č. 4471, uvéry", "Úvěr č. 4471, úvěry"},  // the caron read as an acute
        // Words read with their marks, and words the marks read do not fit, stay.
        {"Vedení účtů a účtu", "Vedení účtů a účtu"},
        {"S úcty, úctu", "S úcty, úctu"},  // the first letter read with its mark
        {"Učitel uzemnění uctívá", "Učitel uzemnění uctívá"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_statement_word_marks(c.text), c.restored);
    }
}

TEST(OcrLabels, MisreadLabelsOfAFewAreFound) {
    const std::vector<std::string_view> kinds = {
        "Odvod daně z úroků", "Připsaný úrok",           "Platba kartou",
        "Platba převodem",    "Okamžitá odchozí platba", "Okamžitá příchozí platba"};
    const struct {
        const char* text;
        std::optional<std::string_view> label;
    } cases[] = {
        {"Odvod dané z urokhů", "Odvod daně z úroků"},
        {"Pripsany urok", "Připsaný úrok"},
        {"Platba kartou.", "Platba kartou"},
        {"Okamžitá odchozl platba", "Okamžitá odchozí platba"},
        {"Platba kartou", std::nullopt},      // as printed
        {"Platba kartau 4", std::nullopt},    // two misreadings in twelve letters
        {"Poplatek za výpis", std::nullopt},  // no kind of these
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(misread_ocr_label(c.text, kinds), c.label);
    }
    // Equally close to two labels: neither is taken.
    const std::vector<std::string_view> alike = {"Platba kartou A", "Platba kartou B"};
    EXPECT_EQ(misread_ocr_label("Platba kartou C", alike), std::nullopt);
}

TEST(OcrLabels, MarksTheStatementShowsElsewhereComeBack) {
    const std::optional<std::filesystem::path> dictionary = czech_dictionary();
    ASSERT_TRUE(dictionary.has_value()) << "the Czech dictionary is installed with the program";
    const MarkedSpellings spellings = marked_spellings(
        "NOVÁK TRADING s.r.o.\n12.3.2025 Jan Novák -850,00\nObchod U Lípy\n"
        "Ing. Lípa, lipý 100,00\nMÜLLER GMBH\nPlzeň, ROHLÍK\nMŮLLER, HORÁK\n"
        "Náměšť nad Oslavou\n",
        dictionary);
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"NOVAK TRADING s.r.o.", "NOVÁK TRADING s.r.o."},
        {"Platba novak", "Platba novák"},
        {"Obchod U Lipy", "Obchod U Lípy"},
        {"Muller GmbH", "Müller GmbH"},  // "MŮLLER" is no word
        {"STAVBY HORAK", "STAVBY HORÁK"},
        {"LIDL PLZEN", "LIDL PLZEŇ"},
        // Marks misread or some of them lost; a mark where the spelling has none stays.
        {"Hotel Zámek Naméšť, Namést", "Hotel Zámek Náměšť, Náměšť"},
        {"Nováková, Novák, nóvak", "Nováková, Novák, nóvak"},
        // Codes, addresses and words joined to digits keep their letters.
        {"ROHLIK.CZ www.novak.cz NOVAK2 info@novak", "ROHLIK.CZ www.novak.cz NOVAK2 info@novak"},
        {"Novákova 12", "Novákova 12"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_marks_seen_elsewhere(c.text, spellings), c.restored);
    }
    EXPECT_EQ(restore_marks_seen_elsewhere("NOVAK", marked_spellings("", dictionary)), "NOVAK");
    // Without a dictionary no spelling can be trusted.
    EXPECT_EQ(restore_marks_seen_elsewhere("NOVAK", marked_spellings("NOVÁK", std::nullopt)),
              "NOVAK");
    // A word the text spells with marks in two ways about as often is left as read; one
    // it holds twice as often as the other is the word's.
    EXPECT_EQ(
        restore_marks_seen_elsewhere("Platba dane", marked_spellings("daně, dané", dictionary)),
        "Platba dane");
    EXPECT_EQ(restore_marks_seen_elsewhere("Hotel Namést, Naměšť",
                                           marked_spellings("Náměšť, Namést, NÁMĚŠŤ", dictionary)),
              "Hotel Náměšť, Náměšť");
    EXPECT_EQ(restore_marks_seen_elsewhere(
                  "Platba dane", marked_spellings("daně, dané, daně, dané, daně", dictionary)),
              "Platba dane");
}

// The field text has lost the blanks after its dots, and the words on the pages are the evidence
// for putting them back. "25.3." becomes "25. 3." because "25." and "3." were read as neighbouring
// words; "26.3." has no such pair and stays.
TEST(OcrLabels, BlanksAfterDotsComeBackWhereOcrReadTheWordsApart) {
    std::vector<OcrPage> pages(2);
    int line = 0;
    // One call adds one line of words. Position, size and confidence are the same for all words,
    // so these cases rest on the text, its order and its line.
    const auto read = [&](OcrPage& page, std::initializer_list<const char*> words) {
        for (const char* word : words) {
            page.words.push_back({.line = line,
                                  .left = 0,
                                  .top = 0,
                                  .width = 0,
                                  .height = 0,
                                  .confidence = 90,
                                  .text = word});
        }
        // Raised after the loop, so that the words of one call share a line and the next call
        // starts a new one.
        ++line;
    };
    read(pages[0], {"Faktura", "20250127", "splatnost", "25.", "3."});
    read(pages[0], {"Tržby", "8.", "a", "9.", "3."});
    // One line holds both ways of reading a date: "5.3.2025" as a single word, which must stay
    // closed, and "6.", "3.", "2025" apart, which opens "6.3.2025" to "6. 3. 2025".
    read(pages[1], {"Datum", "transakce", "5.3.2025", "a", "6.", "3.", "2025"});
    // The evidence here conflicts, since "1." and "2" stand apart but "1.2" was also read as one
    // word. The single word wins and "verze 1.2" keeps its form.
    read(pages[1], {"verze", "1.", "2", "a", "1.2"});
    const struct {
        const char* field;
        const char* restored;
    } cases[] = {
        {"Faktura 20250127 splatnost 25.3.", "Faktura 20250127 splatnost 25. 3."},
        {"Tržby 8. a 9.3.", "Tržby 8. a 9. 3."},
        {"platba 6.3.2025", "platba 6. 3. 2025"},
        // Read as one word, somewhere as one word, or not read at all.
        {"Datum transakce 5.3.2025", "Datum transakce 5.3.2025"},
        {"verze 1.2", "verze 1.2"},
        {"splatnost 26.3.", "splatnost 26.3."},
        {"FV 2025.031", "FV 2025.031"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(restore_blanks_after_dots(c.field, pages), c.restored);
    }
    // With no pages there is no evidence, so even a field that the pages above would change comes
    // back as it was.
    EXPECT_EQ(restore_blanks_after_dots("splatnost 25.3.", {}), "splatnost 25.3.");
}

// The digits before the year cannot be split reliably into day and month, so both become 0, which
// no real date has, and the last four digits stay as the year: "7532025" gives "0.0.2025". A
// longer run is padded to its old width, so the ten characters of "205352025." become eight and
// two blanks. The run must open its line and be followed by words; before an amount, or with a
// year such as 1985, it stays.
TEST(OcrLabels, DatesMisreadIntoDigitsAtALineStartAreMarked) {
    const struct {
        const char* text;
        const char* marked;
    } cases[] = {
        {"7532025        Okamžitá platba -3 890,00", "0.0.2025        Okamžitá platba -3 890,00"},
        {"332025   3.3.2025   Příchozí", "0.0.2025   3.3.2025   Příchozí"},
        {"  1732025 Platba", "  0.0.2025 Platba"},
        {"132025 Platba", "0.0.2025 Platba"},
        {"12:032024 Vklad", "0.0.2024  Vklad"},
        {"32025   Karta    BENZINA PRAHA", "0.0.2025   Karta    BENZINA PRAHA"},
        {"205352025. Karta", "0.0.2025   Karta"},
        {"1732025“ Platba", "0.0.2025 Platba"},
        // Dates read right, other numbers, runs not followed by text and runs inside a line.
        {"7.3.2025 Platba", "7.3.2025 Platba"},
        {"7.3.2025. Platba", "7.3.2025. Platba"},
        {"2. 3. 2025 Platba", "2. 3. 2025 Platba"},
        {"17,3.2025 Platba", "17,3.2025 Platba"},
        {"27103520054 VS: 12", "27103520054 VS: 12"},
        {"2025 Platba", "2025 Platba"},
        {"7532025  -3 890,00", "7532025  -3 890,00"},
        {"Nákup 7532025 Platba", "Nákup 7532025 Platba"},
        {"7531985 Platba", "7531985 Platba"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(mark_unreadable_dates(c.text), c.marked);
    }
}

TEST(OcrLabels, CommaReadForTheDotOfADate) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"5,12.2024 Platba   Kovotech s.r.o.   -1 320,50   EUR",
         "5.12.2024 Platba   Kovotech s.r.o.   -1 320,50   EUR"},
        {"  17.3,2025    Odchozí úhrada", "  17.3.2025    Odchozí úhrada"},
        {"2, 3. 2025 Nákup", "2. 3. 2025 Nákup"},
        {"Splatnost 1.3.2025 a 2,3.2025.", "Splatnost 1.3.2025 a 2.3.2025."},
        // A speck read as a second dot; the columns after the date stay where they were.
        {"1..4.2025   Příchozí úhrada   28 600,00", "1.4.2025    Příchozí úhrada   28 600,00"},
        {"PRAHA 3..3. 2025 606412200017", "PRAHA 3.3. 2025  606412200017"},
        {"1,.4.2025 x", "1.4.2025  x"},
        {"1...4.2025 x", "1...4.2025 x"},
        {"Období: 15.:12.2023 - 14.1.2024\n15.°12.2023 x\n15.'12.2023 x",
         "Období: 15.12.2023  - 14.1.2024\n15.12.2023  x\n15.12.2023  x"},
        {"15.::12.2023 x\n15:.12.2023 x", "15.::12.2023 x\n15:.12.2023 x"},
        // A slash for the dot after the month of a date that opens a line.
        {"22. 3/ 2025 002422200051 Nákup\n  1.3/2025 x",
         "22. 3. 2025 002422200051 Nákup\n  1.3.2025 x"},
        {"FV 12.3/2025\n22/3/2025 x\n1.3/20251", "FV 12.3/2025\n22/3/2025 x\n1.3/20251"},
        // Dates read right, both separators commas, amounts, symbols and longer numbers stay.
        {"5.12.2024 Platba", "5.12.2024 Platba"},
        {"položky 1,2,2024", "položky 1,2,2024"},
        {"-1 320,50 EUR 12,50", "-1 320,50 EUR 12,50"},
        {"VS: 5,12.20245", "VS: 5,12.20245"},
        {"115,12.2024 x", "115,12.2024 x"},
        {"1.5,12.2024", "1.5,12.2024"},
        {"5,12.1899 x", "5,12.1899 x"},
        {"5,123.2024", "5,123.2024"},
        // Two dates opening a line, joined by the dots OCR read after them.
        {"4.3.2025.4.3.2025. Odchozí úhrada\n4.3.2025.5.3.2025 x",
         "4.3.2025 4.3.2025  Odchozí úhrada\n4.3.2025 5.3.2025 x"},
        {"Splatnost 4.3.2025.4.3.2025. x", "Splatnost 4.3.2025.4.3.2025. x"},
        {"4.3.2025.4.3.2025x", "4.3.2025.4.3.2025x"},
        // A speck read as a digit before the first of two dates, where it makes a day no
        // month has; a day that may be, or other dates, stay.
        {"75.3.2025.5.3.2025. -TRVALÝ", " 5.3.2025 5.3.2025  -TRVALÝ"},
        {"15.3.2025 5.3.2025 x\n75.3.2025 6.3.2025 x\n75.3.2025 x",
         "15.3.2025 5.3.2025 x\n75.3.2025 6.3.2025 x\n75.3.2025 x"},
        // Specks stuck to the dots or the year of a date alone on its line.
        {"x\n3.) 2.) 2025\n   KOVO", "x\n3. 2. 2025  \n   KOVO"},
        {"25.3.2025.\n25.3.2025. Odchozí", "25.3.2025 \n25.3.2025  Odchozí"},
        {"31.3.2025. Úrok     Kreditní úrok   12,35 CZK",
         "31.3.2025  Úrok     Kreditní úrok   12,35 CZK"},
        {"x 31.3.2025. Úrok, 31.3.2025. 5", "x 31.3.2025. Úrok, 31.3.2025. 5"},
        {"  (5. 3. 2025\n", "   5. 3. 2025\n"},
        {"11.4.2025     -\nIng. Petr", "11.4.2025      \nIng. Petr"},
        {"11.4.2025  - x\n11.4.2025  --", "11.4.2025  - x\n11.4.2025  --"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_ocr_date_separators(c.text), c.restored);
    }
}

TEST(OcrLabels, MisreadCountryCodeOfAnIban) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"IBAN €23001000000002784000218      Číslo výpisu 6",
         "IBAN CZ3001000000002784000218      Číslo výpisu 6"},
        {"IBAN C23001000000002784000218", "IBAN CZ3001000000002784000218"},
        {"IBAN CZ/3001000000002784000218", "IBAN CZ3001000000002784000218"},
        {"Číslo účtu (IBAN): C7 32 0800 0000 0018 0372 9684",
         "Číslo účtu (IBAN): CZ32 0800 0000 0018 0372 9684"},
        {"IBAN: €Z59 2010 0000 0021 3902 7119   BIC: FIOBCZPPXXX",
         "IBAN: CZ59 2010 0000 0021 3902 7119   BIC: FIOBCZPPXXX"},
        // Read right, with a digit misread (the check fails), or no IBAN: as it is.
        {"IBAN CZ3001000000002784000218", "IBAN CZ3001000000002784000218"},
        {"IBAN: CZ31 5500 0000 0021 0512 3456", "IBAN: CZ31 5500 0000 0021 0512 3456"},
        {"IBAN C23001000000002784000219", "IBAN C23001000000002784000219"},
        {"IBAN C230010000000027840002188", "IBAN C230010000000027840002188"},
        {"Účet 3001000000002784000218", "Účet 3001000000002784000218"},
        // A zero read as a round letter, where the check then passes.
        {"Číslo účtu IBAN CZ722700000OO01020304057\nIBAN CZ72 27OO 0000 0010 2030 4057",
         "Číslo účtu IBAN CZ7227000000001020304057\nIBAN CZ72 2700 0000 0010 2030 4057"},
        {"IBAN CZ722700000OO01020304058\nIBAN CZ722700000OO010203040570",
         "IBAN CZ722700000OO01020304058\nIBAN CZ722700000OO010203040570"},
        // A speck stuck to the check digits.
        {"Číslo účtu IBAN CZ72? 2700 0000 0010 2030 4057",
         "Číslo účtu IBAN CZ72 2700 0000 0010 2030 4057"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_ocr_iban_country(c.text), c.restored);
    }
}

TEST(OcrLabels, DashOfAnAccountReadAsABlank) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"22.4.2025 Odchozí úhrada            705 77628031/0710     1803729684 1148",
         "22.4.2025 Odchozí úhrada            705-77628031/0710     1803729684 1148"},
        {"2.12.2024       Příjem převodem        19 2000145399/0800         4 800,00",
         "2.12.2024       Příjem převodem        19-2000145399/0800         4 800,00"},
        // A prefix or number that fails its check, a digit beside a word or after a
        // number, an account read whole: as it is.
        {"Odchozí úhrada      1 9327954077/0100", "Odchozí úhrada      1 9327954077/0100"},
        {"Odchozí úhrada      705 77628032/0710", "Odchozí úhrada      705 77628032/0710"},
        {"Vedení účtu 19 2000145399/0800", "Vedení účtu 19 2000145399/0800"},
        {"4 800,00     19 2000145399/0800", "4 800,00     19 2000145399/0800"},
        {"Platba      19-2000145399/0800", "Platba      19-2000145399/0800"},
        {"Platba      19 2000145399/08001", "Platba      19 2000145399/08001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_ocr_account_dashes(c.text), c.restored);
    }
}

TEST(OcrLabels, MisreadCurrencyCodeAfterAnAmount) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"20.3.2025 Karta  Souhrnná položka   -2 140,00 C2K\nx",
         "20.3.2025 Karta  Souhrnná položka   -2 140,00 CZK\nx"},
        {"Kreditní úrok      12,35   (ZK", "Kreditní úrok      12,35   CZK"},
        {"Konečný zůstatek:  104 983,25 €ZK", "Konečný zůstatek:  104 983,25 CZK"},
        {"Příjmy celkem:  1 204,10 €UR", "Příjmy celkem:  1 204,10 EUR"},
        {"ACME 2000145399/0800     45 200,00 Ké\n1 500,00 Kc\n-3,00 Kě",
         "ACME 2000145399/0800     45 200,00 Kč\n1 500,00 Kč\n-3,00 Kč"},
        {"-99,00 KÓ\n71 548,85 kč", "-99,00 Kč\n71 548,85 Kč"},
        // A dot read for the decimal comma before a code, a speck stuck to the code.
        {"Kreditní úrok      12.35-CZK\nx  -1 204.10 EUR",
         "Kreditní úrok      12,35 CZK\nx  -1 204,10 EUR"},
        {"x 12.350 CZK\n1.250,35 CZK\nv1.12.35 CZK", "x 12.350 CZK\n1.250,35 CZK\nv1.12.35 CZK"},
        {"12,00 Kéčko, 12,00 Ka, x Ké, 12,00 ke dni, 12,00 Ke",
         "12,00 Kéčko, 12,00 Ka, x Ké, 12,00 ke dni, 12,00 Ke"},
        // Read right, not after an amount, or a longer word: as it is.
        {"-899,00 CZK", "-899,00 CZK"},
        {"Číslo účtu: 1234567890/5500 C2K", "Číslo účtu: 1234567890/5500 C2K"},
        {"12,35 C2KA", "12,35 C2KA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_ocr_currency_codes(c.text), c.restored);
    }
}

TEST(OcrLabels, ZeroSymbolReadAsARoundMark) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"VS: 2025031 KS: 0308 SS: ©", "VS: 2025031 KS: 0308 SS: 0"},
        {"ss:O KS: o\nVS: ®  x", "ss:0 KS: 0\nVS: 0  x"},
        // A word after the label, or a mark not after one, stays.
        {"VS: Oprava\nzáloha ©", "VS: Oprava\nzáloha ©"},
        {"XVS: O\nVS:: O", "XVS: O\nVS:: O"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_ocr_zero_symbols(c.text), c.restored);
    }
}

TEST(OcrLabels, SpecksReadForAsterisksOfACardMask) {
    const struct {
        const char* text;
        const char* restored;
    } cases[] = {
        {"ALBERT 0412, PRAHA 516844\"*****1234 VISA", "ALBERT 0412, PRAHA 516844******1234 VISA"},
        {"ALZA.CZ A.S. 516844°*****1234 VISA", "ALZA.CZ A.S. 516844******1234 VISA"},
        {"516844*****'1234", "516844******1234"},
        {"ALBERT 0412, PRAHA 516844**+**+*1234 VISA\nROHLIK.CZ S16844*****+1234 VISA",
         "ALBERT 0412, PRAHA 516844*******1234 VISA\nROHLIK.CZ 516844******1234 VISA"},
        // A mask read right, and marks without asterisks among them, stay.
        {"516844******1234", "516844******1234"},
        {"123456\"'°`1234 x", "123456\"'°`1234 x"},
        {"1234567*****1234", "1234567*****1234"},
        {"ROHLIK.CZ 516844°°°'*°1234 VISA\n516844***:**1234",
         "ROHLIK.CZ 516844******1234 VISA\n516844******1234"},
        {"S1234+++++1234\nAS12345*****1234\n51S234*****1234",
         "S1234+++++1234\nAS12345*****1234\n51S234*****1234"},
        // A mask in groups of four; letters alone, or a group with one asterisk, stay.
        {"Platba kartou 4125 **+* +*** 3318", "Platba kartou 4125 **** **** 3318"},
        {"Platba kartou 4125 **** ***x 3318\n4125 **\"* **** 3318",
         "Platba kartou 4125 **** **** 3318\n4125 **** **** 3318"},
        {"4125 XXXX XXXX 3318\n4125 **** *+x: 3318\n4125 **** **** 33189",
         "4125 XXXX XXXX 3318\n4125 **** *+x: 3318\n4125 **** **** 33189"},
        // A label's colon before a card number read as a semicolon; elsewhere it stays.
        {"Karta; 415512XXXXXX9876\nKarta; 12", "Karta: 415512XXXXXX9876\nKarta; 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restore_ocr_card_masks(c.text), c.restored);
    }
}

// Blanking © leaves three blanks between the label's words, and the label search then accepts that
// gap and closes it to one. The colon at the end belongs to no label here, so it becomes the last
// of three trailing blanks.
TEST(OcrLabels, TidyTextBlanksSpecksBeforeLabelsAreFound) {
    const std::array<std::string_view, 1> labels = {"Datum provedení Kód transakce"};
    EXPECT_EQ(tidy_ocr_text("Datum provedeni © Kod transakce  :", labels),
              "Datum provedení Kód transakce   ");
}

}  // namespace
}  // namespace vyp
