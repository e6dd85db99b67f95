#include "cli/options.h"

#include <cctype>
#include <functional>
#include <map>
#include <optional>

#include "cli/page_theme.h"
#include "gallery/default_output_folder.h"
#include "gallery/default_page_text.h"
#include "platform/files.h"
#include "platform/str_to_int.h"

namespace galerie::cli {

namespace {

// Folder names are typed without the closing separator in a shell; the gallery joins
// paths by plain concatenation, so the separator is added here once.
std::string WithTrailingSlash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

std::vector<std::string> ReadLinesOfFile(const std::string& path) {
    const auto bytes = ReadWholeFile(path);
    return SplitPageText(std::string(bytes.begin(), bytes.end()));
}

int ParseSmallInt(const std::string& option, const std::string& text, int low, int high) {
    const auto v = TryStrToInt(text);
    if (!v || *v < low || *v > high)
        throw UsageError("volba " + option + " chce celé číslo od " + std::to_string(low) + " do " +
                         std::to_string(high) + ", ne '" + text + "'");
    return *v;
}

// all, quarter or none; the last of --orientation and --no-rotate given wins.
void SetOrientation(TCliOptions& o, const std::string& value) {
    if (value == "all") {
        o.rotateByExif = true;
        o.orientationMode = TOrientationMode::All;
    } else if (value == "quarter") {
        o.rotateByExif = true;
        o.orientationMode = TOrientationMode::Quarter;
    } else if (value == "none") {
        o.rotateByExif = false;
    } else {
        throw UsageError("volba --orientation chce all, quarter nebo none, ne '" + value + "'");
    }
}

}  // namespace

TColor ParseColor(const std::string& text) {
    std::string hex = text;
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    if (hex.size() != 6) throw UsageError("barva má tvar #RRGGBB, ne '" + text + "'");
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) throw UsageError("barva má tvar #RRGGBB, ne '" + text + "'");
    const auto rgb = static_cast<TColor>(std::stoul(hex, nullptr, 16));
    const TColor r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return (b << 16) | (g << 8) | r;
}

TCliOptions ParseOptions(const std::vector<std::string>& args) {
    TCliOptions o;
    o.outputFolder = DefaultOutputFolder();
    std::string listFile;
    // The page text is settled after every option is read: a theme's header and footer,
    // each replaced by its own file when one is given, whatever their order.
    std::string theme = kClassicTheme;
    std::optional<std::string> headerFile, footerFile, title;

    // Options that take a value, each storing it where it belongs.
    const std::map<std::string, std::function<void(const std::string&)>> withValue = {
        {"-o", [&](const std::string& v) { o.outputFolder = WithTrailingSlash(v); }},
        {"--output", [&](const std::string& v) { o.outputFolder = WithTrailingSlash(v); }},
        {"--image-folder", [&](const std::string& v) { o.imageFolder = WithTrailingSlash(v); }},
        {"--preview-width", [&](const std::string& v) { o.previewMaxWidth = v; }},
        {"--preview-height", [&](const std::string& v) { o.previewMaxHeight = v; }},
        {"--width", [&](const std::string& v) { o.imageMaxWidth = v; }},
        {"--height", [&](const std::string& v) { o.imageMaxHeight = v; }},
        {"--per-row", [&](const std::string& v) { o.previewsPerRow = v; }},
        {"--prefix", [&](const std::string& v) { o.namePrefix = v; }},
        {"--header", [&](const std::string& v) { headerFile = v; }},
        {"--footer", [&](const std::string& v) { footerFile = v; }},
        {"--theme", [&](const std::string& v) { theme = CheckedThemeName(v); }},
        {"--title", [&](const std::string& v) { title = v; }},
        {"--watermark-text", [&](const std::string& v) { o.watermarkText = v; }},
        {"--watermark-picture", [&](const std::string& v) { o.watermarkPicture = v; }},
        {"--visibility", [&](const std::string& v) { o.watermarkVisibility = ParseSmallInt("--visibility", v, 0, 10); }},
        {"--font", [&](const std::string& v) { o.watermarkFontName = v; }},
        {"--font-size", [&](const std::string& v) { o.watermarkFontSize = v; }},
        {"--color", [&](const std::string& v) { o.watermarkColor = ParseColor(v); }},
        {"--orientation", [&](const std::string& v) { SetOrientation(o, v); }},
        {"--list", [&](const std::string& v) { listFile = v; }},
        {"-j", [&](const std::string& v) { o.jobs = ParseSmallInt("--jobs", v, 1, 256); }},
        {"--jobs", [&](const std::string& v) { o.jobs = ParseSmallInt("--jobs", v, 1, 256); }},
    };
    const std::map<std::string, std::function<void()>> flags = {
        {"--dates", [&] { o.dateCaptions = true; }},
        {"--no-rotate", [&] { o.rotateByExif = false; }},
        {"--no-enlarge", [&] { o.enlargeSmall = false; }},
        {"--bold", [&] { o.watermarkBold = true; }},
        {"--italic", [&] { o.watermarkItalic = true; }},
        {"-q", [&] { o.quiet = true; }},
        {"--quiet", [&] { o.quiet = true; }},
        {"-u", [&] { o.update = true; }},
        {"--update", [&] { o.update = true; }},
        {"--dry-run", [&] { o.dryRun = true; }},
        {"-h", [&] { o.help = true; }},
        {"--help", [&] { o.help = true; }},
        {"--version", [&] { o.version = true; }},
    };

    bool onlyPhotos = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (onlyPhotos || arg.empty() || arg[0] != '-' || arg == "-") {
            o.photos.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPhotos = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        if (auto f = flags.find(arg); f != flags.end()) {
            if (inlineValue) throw UsageError("volba " + arg + " nemá hodnotu");
            f->second();
        } else if (auto w = withValue.find(arg); w != withValue.end()) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) throw UsageError("volbě " + arg + " chybí hodnota");
                value = args[++i];
            }
            w->second(value);
        } else {
            throw UsageError("neznámá volba " + arg);
        }
    }
    if (!o.help) {
        const bool themeNeeded = !headerFile || !footerFile;
        const TPageText page = themeNeeded ? ThemePageText(theme, ThemeDataFolders()) : TPageText{};
        o.headerLines = headerFile ? ReadLinesOfFile(*headerFile) : page.header;
        o.footerLines = footerFile ? ReadLinesOfFile(*footerFile) : page.footer;
        if (title) o.headerLines = WithPageTitle(std::move(o.headerLines), *title);
    }
    if (!listFile.empty())
        for (auto& line : ReadLinesOfFile(listFile))
            if (!line.empty()) o.photos.push_back(line);
    if (!o.help && !o.version && o.photos.empty()) throw UsageError("chybí fotografie");
    if (o.dryRun && !o.update) throw UsageError("volba --dry-run platí jen s --update");
    return o;
}

std::string HelpText() {
    return
        "Použití: galerie-cli [volby] FOTOGRAFIE...\n"
        "        galerie-cli [volby] --list SOUBOR\n"
        "        galerie-cli exif SOUBOR...\n"
        "\n"
        "Vytvoří webovou galerii: ke každé fotografii náhled a obrázek, nakonec index.htm.\n"
        "Fotografie jsou v galerii v pořadí, v jakém jsou uvedeny.\n"
        "\n"
        "Výstup:\n"
        "  -o, --output SLOŽKA        výstupní složka (výchozí ~/galerie/)\n"
        "      --image-folder SLOŽKA  složka obrázků ve výstupní složce (výchozí obr/)\n"
        "      --prefix TEXT          předpona jmen souborů (výchozí žádná)\n"
        "Náhledy a obrázky:\n"
        "      --preview-width N      max. šířka náhledu (výchozí 120)\n"
        "      --preview-height N     max. výška náhledu (výchozí 120)\n"
        "      --width N              max. šířka obrázku (výchozí 800)\n"
        "      --height N             max. výška obrázku (výchozí 800)\n"
        "      --orientation all|quarter|none  otáčení podle EXIF: quarter jen o čtvrt\n"
        "                             otáčky (kódy 5 až 8, výchozí), all všech osm kódů\n"
        "                             včetně zrcadlení a půl otáčky, none vůbec\n"
        "      --no-rotate            totéž co --orientation none\n"
        "      --no-enlarge           menší fotografie nezvětšovat, nechat jejich velikost\n"
        "Stránka:\n"
        "      --per-row N            náhledů na řádek (výchozí 7)\n"
        "      --header SOUBOR        hlavička stránky (výchozí skript a úvodní značky)\n"
        "      --footer SOUBOR        patička stránky (výchozí </table></body></html>)\n"
        "      --dates                datum z EXIF pod náhledem\n"
        "      --theme MOTIV          vzhled stránky: classic (výchozí, vyskakovací okno)\n"
        "                             nebo modern (mřížka náhledů a prohlížeč na stránce)\n"
        "      --title TEXT           titulek stránky s prvkem <title> (modern: výchozí Galerie)\n"
        "Vodoznak (jen na obrázcích, ne na náhledech):\n"
        "      --watermark-text TEXT  text vodoznaku\n"
        "      --watermark-picture SOUBOR  obrázek vodoznaku (JPEG), když není text\n"
        "      --visibility 0-10      viditelnost v desetinách (výchozí 1)\n"
        "      --font PÍSMO           písmo (výchozí Courier New)\n"
        "      --font-size N          velikost písma (výchozí 11)\n"
        "      --bold, --italic       tučné, kurzíva\n"
        "      --color #RRGGBB        barva písma (výchozí černá)\n"
        "Běh:\n"
        "      --list SOUBOR          seznam fotografií, jedna cesta na řádek\n"
        "  -j, --jobs N               počet souběžně využitých jader (výchozí všechna)\n"
        "  -u, --update               převést jen nové a změněné, přejmenovat přesunuté,\n"
        "                             smazat soubory fotografií, které v galerii už nejsou\n"
        "      --dry-run              s --update jen vypsat, co by se udělalo\n"
        "  -q, --quiet                bez průběhu a závěrečné zprávy\n"
        "  -h, --help                 tato nápověda\n"
        "      --version              verze programu\n"
        "\n"
        "Ctrl+C zastaví generování: hotové obrázky zůstanou, stránka se nezapíše.\n"
        "Návratový kód: 0 hotovo, 1 chyba, 2 špatné volby, 130 zastaveno.\n";
}

std::string VersionText() {
    return "galerie-cli " GALERIE_VERSION "\n";
}

}  // namespace galerie::cli
