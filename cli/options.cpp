/*
 * Turns the argument list into a TCliOptions and supplies the help and version texts. Two tables
 * map option names to small functions that store into the result or into locals, and one loop over
 * the arguments calls them. Whatever depends on several options (page text, size limits, the
 * photograph list, options that need one another) is settled after that loop, so it does not
 * matter in which order they were typed. Errors in page settings are turned into UsageError on the
 * way out, so callers see them as bad usage.
 */
#include "cli/options.h"

#include "cli/option_checks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>

#include "gallery/default_output_folder.h"
#include "gallery/default_page_text.h"
#include "gallery/page_theme.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"
#include "platform/str_to_int.h"

namespace galerie::cli {

namespace {

// Folder names are typed without the closing separator in a shell; the gallery joins
// paths by plain concatenation, so the separator is added here once.
std::string WithTrailingSlash(const std::string& folder) {
    // "obr" becomes "obr/" and "obr/" stays. An empty folder stays empty, because adding the
    // separator would turn it into the file system's root.
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

// The option name serves only the error message of ReadOptionFile, so that the user learns which
// option named the missing file.
std::vector<std::string> ReadLinesOfFile(const std::string& option, const std::string& path) {
    const auto bytes = ReadOptionFile(option, path);
    return SplitPageText(std::string(bytes.begin(), bytes.end()));
}

// A photograph list: one path a line. A byte-order mark at the start is dropped, lines of
// nothing but blanks are skipped, and a relative path is taken from the list's folder.
std::vector<std::string> ReadPhotoList(const std::string& path) {
    const auto bytes = ReadOptionFile("--list", path);
    std::string text(bytes.begin(), bytes.end());
    // Left in place, the mark would become part of the first path, and a first line starting with
    // "/" would be mistaken for a relative one.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    const std::size_t slash = path.rfind('/');
    // The slash is kept, so "akce/seznam.txt" gives "akce/" and its line "a.jpg" becomes
    // "akce/a.jpg". A list named without a slash gives an empty folder, and its relative lines
    // stay as they are.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::vector<std::string> photos;
    for (std::string& line : SplitPageText(text)) {
        // all_of is true for an empty line too, which keeps line.front() below from being called
        // on an empty string. The cast is needed because isspace is undefined for negative values,
        // which bytes of accented letters can be where char is signed.
        if (std::all_of(line.begin(), line.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
            continue;
        photos.push_back(line.front() == '/' ? line : folder + line);
    }
    return photos;
}

// A whole number from `low` upward, in the form the engine converts; kept as typed.
const std::string& CheckedWholeNumber(const std::string& option, const std::string& text, int low) {
    const auto v = TryStrToInt(text);
    // The first test also guards the second: the optional may be dereferenced only when the
    // conversion succeeded.
    if (!v || *v < low)
        throw UsageError("volba " + option + " chce celé číslo nejméně " + std::to_string(low) + ", ne '" + text + "'");
    // This refers to the caller's own string, so it has to be copied before that string goes away;
    // the option table assigns it to a string field at once.
    return text;
}

// The watermark picture must be a JPEG file that is there now; the run reads it again
// for every display image.
const std::string& CheckedWatermarkPicture(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw UsageError("volba --watermark-picture: soubor '" + path + "' nelze otevřít (" + SystemReason(errno) +
                         ")");
    // Tested before the decoder opens the path, since opening or reading a pipe could block. stat
    // follows symbolic links, so a link to a regular file passes.
    if (!S_ISREG(info.st_mode)) throw UsageError("volba --watermark-picture: '" + path + "' není soubor");
    try {
        // The decoded picture is dropped at the end of this block; all that counts is whether
        // loading throws. The decoder's own message goes into the UsageError.
        TJPEGImage jpeg;
        jpeg.LoadFromFile(path);
    } catch (const std::exception& e) {
        throw UsageError("volba --watermark-picture: '" + path + "' není obrázek JPEG (" + e.what() + ")");
    }
    return path;
}

// A photograph that is there must be a plain file: a pipe or a device would block the run
// or never end, a folder cannot be decoded. One that is missing is the run's error.
void CheckPhotographIsAFile(const std::string& path) {
    struct stat info {};
    // The result of stat is tested first because `info` means nothing after a failure. A symbolic
    // link is judged by the file it points to.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw UsageError("fotografie '" + path + "' není obyčejný soubor");
}

// Unlike CheckedWholeNumber this returns the number itself, for fields of type int, and limits it
// at both ends. The bounds are inclusive: with 0 and 10, both 0 and 10 pass and 11 is refused.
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
        // Rotation is switched on again here because an earlier "none" or --no-rotate may have
        // switched it off; setting the mode alone would not undo that.
        o.rotateByExif = true;
        o.orientationMode = TOrientationMode::All;
    } else if (value == "quarter") {
        o.rotateByExif = true;
        o.orientationMode = TOrientationMode::Quarter;
    } else if (value == "none") {
        // The mode keeps its earlier value; a later "all" or "quarter" sets both fields anew.
        o.rotateByExif = false;
    } else {
        throw UsageError("volba --orientation chce all, quarter nebo none, ne '" + value + "'");
    }
}

// Names must match exactly, in lower case: "sRGB" is refused. Adding a mode means changing the
// error text and the help as well.
TColourMode ParseColourMode(const std::string& value) {
    if (value == "ignore") return TColourMode::Ignore;
    if (value == "srgb") return TColourMode::Srgb;
    if (value == "keep") return TColourMode::Keep;
    throw UsageError("volba --colour chce ignore, srgb nebo keep, ne '" + value + "'");
}

}  // namespace

TColor ParseColor(const std::string& text) {
    std::string hex = text;
    // Just one "#" is dropped, so "##112233" still has seven characters and fails the length test.
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    if (hex.size() != 6) throw UsageError("barva má tvar #RRGGBB, ne '" + text + "'");
    // Every character is checked because stoul is more lenient: it would accept "+12345" or
    // "0x1234", and would stop quietly at the first character that is no digit.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) throw UsageError("barva má tvar #RRGGBB, ne '" + text + "'");
    const auto rgb = static_cast<TColor>(std::stoul(hex, nullptr, 16));
    // The bytes change places, as TColor holds red in the lowest one: "#FF8000" has r = FF, g =
    // 80, b = 00 and gives 0x000080FF.
    const TColor r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return (b << 16) | (g << 8) | r;
}

namespace {

// Does the parsing proper; ParseOptions wraps it to translate page errors. The table entries
// capture the locals by reference, so they are valid only during this call. Options that write the
// same field simply overwrite it, so the last one given wins.
TCliOptions ParseOptionsOrThrow(const std::vector<std::string>& args) {
    TCliOptions o;
    // The struct has no initialiser for this field, so its default is set here, before -o or
    // --output may replace it.
    o.outputFolder = DefaultOutputFolder();
    std::string listFile;
    // The page text is settled after every option is read: a theme's header and footer,
    // each replaced by its own file when one is given, whatever their order.
    std::string theme = kClassicTheme;
    // Optional keeps "not given" apart from "given but empty": "--title=" still reaches
    // WithPageTitle, while no --title leaves the header untouched.
    std::optional<std::string> headerFile, footerFile, title;

    // Options that take a value, each storing it where it belongs.
    const std::map<std::string, std::function<void(const std::string&)>> withValue = {
        {"-o", [&](const std::string& v) { o.outputFolder = WithTrailingSlash(v); }},
        {"--output", [&](const std::string& v) { o.outputFolder = WithTrailingSlash(v); }},
        {"--image-folder", [&](const std::string& v) { o.imageFolder = WithTrailingSlash(CheckedImageFolder(v)); }},
        // A side of 1 cannot be made from a longer one, so limits start at 2.
        {"--preview-width",
         [&](const std::string& v) { o.previewMaxWidth = CheckedWholeNumber("--preview-width", v, 2); }},
        {"--preview-height",
         [&](const std::string& v) { o.previewMaxHeight = CheckedWholeNumber("--preview-height", v, 2); }},
        {"--width", [&](const std::string& v) { o.imageMaxWidth = CheckedWholeNumber("--width", v, 2); }},
        {"--height", [&](const std::string& v) { o.imageMaxHeight = CheckedWholeNumber("--height", v, 2); }},
        {"--per-row", [&](const std::string& v) { o.previewsPerRow = CheckedWholeNumber("--per-row", v, 1); }},
        {"--prefix", [&](const std::string& v) { o.namePrefix = CheckedNamePrefix(v); }},
        {"--header", [&](const std::string& v) { headerFile = v; }},
        {"--footer", [&](const std::string& v) { footerFile = v; }},
        {"--theme", [&](const std::string& v) { theme = CheckedThemeName(v); }},
        {"--title", [&](const std::string& v) { title = v; }},
        {"--watermark-text", [&](const std::string& v) { o.watermarkText = v; }},
        {"--watermark-picture", [&](const std::string& v) { o.watermarkPicture = CheckedWatermarkPicture(v); }},
        {"--visibility",
         [&](const std::string& v) { o.watermarkVisibility = ParseSmallInt("--visibility", v, 0, 10); }},
        {"--font", [&](const std::string& v) { o.watermarkFontName = v; }},
        {"--font-size", [&](const std::string& v) { o.watermarkFontSize = CheckedWholeNumber("--font-size", v, 1); }},
        {"--color", [&](const std::string& v) { o.watermarkColor = ParseColor(v); }},
        {"--orientation", [&](const std::string& v) { SetOrientation(o, v); }},
        {"--colour", [&](const std::string& v) { o.colourMode = ParseColourMode(v); }},
        {"--list", [&](const std::string& v) { listFile = v; }},
        {"-j", [&](const std::string& v) { o.jobs = ParseSmallInt("--jobs", v, 1, 256); }},
        {"--jobs", [&](const std::string& v) { o.jobs = ParseSmallInt("--jobs", v, 1, 256); }},
    };
    // These take no value. Short flags cannot be joined: "-qk" is found in neither table and is
    // refused as unknown, so they have to be typed as "-q -k".
    const std::map<std::string, std::function<void()>> flags = {
        {"--dates", [&] { o.dateCaptions = true; }},
        {"--no-rotate", [&] { o.rotateByExif = false; }},
        {"--no-enlarge", [&] { o.enlargeSmall = false; }},
        {"--hidpi", [&] { o.hiDpi = true; }},
        {"--bold", [&] { o.watermarkBold = true; }},
        {"--italic", [&] { o.watermarkItalic = true; }},
        {"-k", [&] { o.keepGoing = true; }},
        {"--keep-going", [&] { o.keepGoing = true; }},
        {"-q", [&] { o.quiet = true; }},
        {"--quiet", [&] { o.quiet = true; }},
        {"-u", [&] { o.update = true; }},
        {"--update", [&] { o.update = true; }},
        {"--dry-run", [&] { o.dryRun = true; }},
        {"--adopt", [&] { o.adopt = true; }},
        {"-h", [&] { o.help = true; }},
        {"--help", [&] { o.help = true; }},
        {"--version", [&] { o.version = true; }},
    };

    // Set by "--" and never cleared, so that a photograph whose name starts with "-" can be given
    // after it.
    bool onlyPhotos = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" and an empty argument count as photograph paths too. This test comes before
        // any splitting at "=", so a photograph's name may contain that character.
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
        // Only long options are split, and at the first "=": "--title=a=b" gives the value "a=b".
        // With "--prefix=" the value is empty but still counts as given, so the next argument is
        // not taken for it.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        } else if (arg.size() > 2 && arg[1] != '-' && withValue.contains(arg.substr(0, 2))) {
            value = arg.substr(2);  // -j4, -oout: a short option with its value attached
            // The name must be cut back to two characters, after the value has been copied out, or
            // the table lookup below would not find it.
            arg.resize(2);
            inlineValue = true;
        }
        if (auto f = flags.find(arg); f != flags.end()) {
            // A value on a flag, as in "--quiet=1", is refused rather than dropped, so nobody
            // believes it had an effect.
            if (inlineValue) throw UsageError("volba " + arg + " nemá hodnotu");
            f->second();
        } else if (auto w = withValue.find(arg); w != withValue.end()) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) throw UsageError("volbě " + arg + " chybí hodnota");
                // The increment keeps the loop from reading the value again as an argument of its
                // own. The next argument is taken whatever it looks like: "--title --dates" sets
                // the title to "--dates".
                value = args[++i];
            }
            // The entry may throw, so a bad value ends parsing at the first one met, even when
            // --help follows later.
            w->second(value);
        } else {
            throw UsageError("neznámá volba " + arg);
        }
    }
    o.pageTheme = theme;
    // With --help no header, footer or theme is loaded, so a missing header file cannot stand in
    // the way of the help. The checks after this block still run.
    if (!o.help) {
        // The theme's text is fetched unless both files replace it. With --header alone the footer
        // still comes from the theme, and the other way round.
        const bool themeNeeded = !headerFile || !footerFile;
        const TPageText page = themeNeeded ? ThemePageText(theme, ThemeDataFolders()) : TPageText{};
        o.headerLines = headerFile ? ReadLinesOfFile("--header", *headerFile) : page.header;
        o.footerLines = footerFile ? ReadLinesOfFile("--footer", *footerFile) : page.footer;
        // Applied last, so the title goes into a header read from a file just as into the theme's
        // own.
        if (title) o.headerLines = WithPageTitle(std::move(o.headerLines), *title);
    }
    // Known only once --no-enlarge and --hidpi may have been read.
    const int scale = o.hiDpi ? 2 : 1;
    CheckLimitCanBeMade("--width", o.imageMaxWidth, o.enlargeSmall, scale);
    CheckLimitCanBeMade("--height", o.imageMaxHeight, o.enlargeSmall, scale);
    CheckHiDpiTheme(o.hiDpi, o.pageTheme);
    // Listed photographs come after those on the command line, wherever --list stood, and this
    // order is the gallery's. Only one path is kept, so a second --list replaces the first.
    if (!listFile.empty())
        for (auto& photo : ReadPhotoList(listFile)) o.photos.push_back(std::move(photo));
    // Placed after the list has been added, so that photographs from both sources are checked.
    for (const std::string& photo : o.photos) CheckPhotographIsAFile(photo);
    // The count includes the list, so --list alone is enough; a list of nothing but blank lines
    // ends here when no photograph was typed.
    if (!o.help && !o.version && o.photos.empty()) throw UsageError("chybí fotografie");
    // Tested after the loop, so "--dry-run -u" is as good as "-u --dry-run"; the same holds for
    // --adopt.
    if (o.dryRun && !o.update) throw UsageError("volba --dry-run platí jen s --update");
    if (o.adopt && !o.update) throw UsageError("volba --adopt platí jen s --update");
    return o;
}

}  // namespace

TCliOptions ParseOptions(const std::vector<std::string>& args) {
    try {
        // A UsageError thrown inside passes through unchanged, and so does a failure to read a
        // file that exists; only page setting errors are caught and rethrown.
        return ParseOptionsOrThrow(args);
    } catch (const EPageSettingError& e) {
        throw UsageError(e.what());  // a theme or title the page cannot take is bad usage here
    }
}

// The text is one literal written by hand. The defaults it quotes are set elsewhere
// (gallery_defaults.h, DefaultOutputFolder) and the options in the two tables above, so a change
// there has to be repeated here.
std::string HelpText() {
    return "Použití: galerie-cli [volby] FOTOGRAFIE...\n"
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
           "      --colour ignore|srgb|keep  barevný profil ICC fotografie: ignore zahodit\n"
           "                             (výchozí), srgb převést barvy do sRGB, keep vložit\n"
           "                             profil beze změny do náhledu i obrázku\n"
           "      --hidpi                navíc náhled a obrázek s dvojnásobnými mezemi\n"
           "                             (jméno@2x_nahled.jpg, jméno@2x.jpg) pro ostré\n"
           "                             obrazovky; jen s --theme modern\n"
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
           "      --list SOUBOR          seznam fotografií, jedna cesta na řádek; prázdné řádky\n"
           "                             se přeskočí, relativní cesta platí od složky seznamu\n"
           "  -j, --jobs N               počet souběžně využitých jader (výchozí všechna)\n"
           "  -u, --update               převést jen nové a změněné, přejmenovat přesunuté,\n"
           "                             smazat soubory fotografií, které v galerii už nejsou\n"
           "      --dry-run              s --update jen vypsat, co by se udělalo\n"
           "      --adopt                s --update smazat i soubory, které vypadají jako obrázky\n"
           "                             galerie, ale záznam galerie je nezná (vypíše je --update)\n"
           "  -k, --keep-going           fotografii, kterou nelze převést, vynechat a pokračovat\n"
           "  -q, --quiet                bez průběhu a závěrečné zprávy\n"
           "  -h, --help                 tato nápověda\n"
           "      --version              verze programu\n"
           "\n"
           "Ctrl+C zastaví generování: hotové obrázky zůstanou, stránka se nezapíše.\n"
           "Návratový kód: 0 hotovo, 1 chyba nebo galerie bez fotografií, 2 špatné volby,\n"
           "3 galerie zapsána, ale s vynechanými fotografiemi (--keep-going), 130 zastaveno.\n";
}

// The compiler joins the adjacent literals, so GALERIE_VERSION must expand to a quoted string; a
// bare number would not compile.
std::string VersionText() { return "galerie-cli " GALERIE_VERSION "\n"; }

}  // namespace galerie::cli
