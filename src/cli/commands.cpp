/*
 * Holds the table that ties each subcommand's name and help text to its run function. main
 * searches it by name, prints the usage from the same rows and passes on the arguments that follow
 * the name.
 */
#include "cli/cli.h"
#include "cli/commands_impl.h"

namespace vyp::cli {

const std::vector<Command>& commands() {
    // Built on the first call and kept until the process ends, so main can hold a pointer to a
    // row. The last field is true for parse and parse-text: their failures also go to stdout as
    // JSON, except usage errors, which main reports on stderr alone.
    static const std::vector<Command> table = {
        {"text", "[--ocr] [--password-file SOUBOR] SOUBOR.pdf",
         "vypíše text PDF tak, jak ho dostanou rozložení výpisů (textová vrstva)", run_text, false},
        {"parse",
         "[--ocr-mode auto|always|never] [--no-validate] [--password-file SOUBOR] SOUBOR.pdf",
         "přečte výpis z PDF a vypíše ho jako JSON", run_parse, true},
        {"parse-text", "[--no-validate] [--source CESTA] SOUBOR.txt",
         "přečte výpis z textového souboru v UTF-8 a vypíše ho jako JSON", run_parse_text, true},
        {"convert",
         "[-f FORMÁT] [--ocr-mode auto|always|never] [-o SLOŽKA] [-j POČET] "
         "[--password-file SOUBOR] CESTA...",
         "převede PDF (nebo všechna PDF ve složce) na soubory pro účetnictví; FORMÁT je csob "
         "(výchozí), csas, rb, fio, kb, ucb nebo celý název formátu; -j převádí POČET "
         "souborů (a stran skenů) najednou (výchozí: počet jader); heslo k PDF chráněným "
         "heslem se čte z prvního řádku souboru --password-file nebo z proměnné prostředí "
         "VYPISOVNA_PDF_PASSWORD",
         run_convert, false},
        {"write", "-f FORMÁT -o SLOŽKA VÝPIS.json",
         "zapíše výpis z JSON (jako z příkazu parse) do výstupního souboru a vypíše jeho cestu",
         run_write, false},
    };
    return table;
}

}  // namespace vyp::cli
