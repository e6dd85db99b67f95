#include "app/program_options.h"

#include <algorithm>

#ifndef GALERIE_VERSION
#define GALERIE_VERSION ""
#endif

namespace galerie {

namespace {

bool Given(const std::vector<std::string>& arguments, const char* option) {
    return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

}  // namespace

std::optional<std::string> InformationOptionText(const std::vector<std::string>& arguments) {
    if (Given(arguments, "--help") || Given(arguments, "-h")) return WindowHelpText();
    if (Given(arguments, "--version")) return WindowVersionText();
    return std::nullopt;
}

std::string WindowHelpText() {
    return "Použití: galerie [FOTOGRAFIE...]\n"
           "\n"
           "Otevře okno Galerie; uvedené fotografie JPEG přidá do seznamu.\n"
           "Ze seznamu fotografií vytvoří webovou galerii: ke každé fotografii náhled\n"
           "a obrázek, nakonec index.htm.\n"
           "\n"
           "Nabídky okna:\n"
           "  Galerie      Generovat (Ctrl+G), Aktualizovat (Ctrl+U): převést jen nové\n"
           "               a změněné, smazat soubory fotografií, které v galerii už nejsou;\n"
           "               Konec (Ctrl+Q)\n"
           "  Možnosti     Pokračovat po chybě, Otáčet podle všech 8 kódů EXIF,\n"
           "               Nezvětšovat malé fotografie, Vzhled stránky (Klasický, Moderní),\n"
           "               Název galerie…\n"
           "  Nápověda     O programu\n"
           "\n"
           "Volby:\n"
           "  -h, --help     tato nápověda\n"
           "      --version  verze programu\n"
           "\n"
           "Bez okna pracuje galerie-cli (galerie-cli --help).\n";
}

std::string WindowVersionText() { return "galerie " GALERIE_VERSION "\n"; }

}  // namespace galerie
