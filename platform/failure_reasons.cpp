#include "platform/failure_reasons.h"

#include <cerrno>
#include <charconv>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstring>
#include <utility>

extern "C" {
// jpeglib.h first: its configuration (arithmetic coding) decides which codes jerror.h lists.
#include <jpeglib.h>

#include <jerror.h>
}

#include "platform/errors.h"
#include "platform/heif_failure_reasons.h"

namespace galerie {
namespace {

struct TCodeReason {
    int code;
    const char* reason;
};

constexpr const char* kTruncated = "poškozená data JPEG: soubor je useknutý";
constexpr const char* kBadHuffman = "poškozená data JPEG: chybná Huffmanova tabulka";
constexpr const char* kBadQuantization = "poškozená data JPEG: chybná kvantizační tabulka";
constexpr const char* kBadStructure = "poškozená data JPEG: chybné pořadí částí souboru";
constexpr const char* kBadFrame = "poškozená data JPEG: chybná hlavička obrázku";
constexpr const char* kBadScan = "poškozená data JPEG: chybný průchod obrazovými daty";
constexpr const char* kUnsupportedKind = "nepodporovaný druh JPEG (např. bezeztrátový nebo hierarchický)";
constexpr const char* kTooBig = "obrázek je příliš velký";

// The codes that libjpeg 62's decoder raises for files as they come; the others are
// mistakes of the calling program or of the encoder, and fall back to the general reason.
// Kept as laid out: one code a line.
// clang-format off
constexpr TCodeReason kJpegReasons[] = {
    {JERR_ARITH_NOTIMPL, kUnsupportedKind},
    {JERR_BAD_COMPONENT_ID, kBadScan},
    {JERR_BAD_DCT_COEF, kBadScan},
    {JERR_BAD_HUFF_TABLE, kBadHuffman},
    {JERR_BAD_J_COLORSPACE, "nepodporovaný barevný prostor"},
    {JERR_BAD_LENGTH, "poškozená data JPEG: chybná délka úseku (soubor je nejspíš useknutý)"},
    {JERR_BAD_MCU_SIZE, kBadFrame},
    {JERR_BAD_PRECISION, "nepodporovaná hloubka barev: program čte jen 8 bitů na složku"},
    {JERR_BAD_PROGRESSION, kBadScan},
    {JERR_BAD_SAMPLING, kBadFrame},
    {JERR_CCIR601_NOTIMPL, kUnsupportedKind},
    {JERR_COMPONENT_COUNT, "příliš mnoho barevných složek"},
    {JERR_CONVERSION_NOTIMPL, "nepodporovaný barevný prostor (např. CMYK): uložte fotografii v RGB"},
    {JERR_DAC_INDEX, kBadScan},
    {JERR_DAC_VALUE, kBadScan},
    {JERR_DHT_INDEX, kBadHuffman},
    {JERR_DQT_INDEX, kBadQuantization},
    {JERR_EMPTY_IMAGE, "obrázek má nulovou šířku nebo výšku"},
    {JERR_EOI_EXPECTED, kBadStructure},
    {JERR_FILE_READ, "soubor nelze přečíst"},
    {JERR_FRACT_SAMPLE_NOTIMPL, kUnsupportedKind},
    {JERR_HUFF_CLEN_OVERFLOW, kBadHuffman},
    {JERR_HUFF_MISSING_CODE, kBadHuffman},
    {JERR_IMAGE_TOO_BIG, kTooBig},
    {JERR_INPUT_EMPTY, "soubor je prázdný"},
    {JERR_INPUT_EOF, kTruncated},
    {JERR_MISMATCHED_QUANT_TABLE, kBadQuantization},
    {JERR_NOT_COMPILED, kUnsupportedKind},
    {JERR_NOTIMPL, kUnsupportedKind},
    {JERR_NO_ARITH_TABLE, kBadScan},
    {JERR_NO_HUFF_TABLE, kBadHuffman},
    {JERR_NO_IMAGE, "soubor neobsahuje obrázek (je useknutý hned za začátkem)"},
    {JERR_NO_QUANT_TABLE, kBadQuantization},
    {JERR_NO_SOI, "nejde o soubor JPEG"},
    {JERR_OUT_OF_MEMORY, "nedostatek paměti"},
    {JERR_SOF_DUPLICATE, kBadStructure},
    {JERR_SOF_NO_SOS, kTruncated},
    {JERR_SOF_UNSUPPORTED, kUnsupportedKind},
    {JERR_SOI_DUPLICATE, kBadStructure},
    {JERR_SOS_NO_SOF, kBadStructure},
    {JERR_UNKNOWN_MARKER, "poškozená data JPEG: neznámá značka"},
    {JERR_WIDTH_OVERFLOW, kTooBig},
};

// Whole messages of the program's own errors.
constexpr std::pair<const char*, const char*> kMessageReasons[] = {
    {kReadBeyondEnd, "poškozená data EXIF: údaj leží za koncem souboru"},
    {"Invalid seek position", "poškozená data EXIF: údaj leží před začátkem souboru"},
    {"JPEG file has too many scans", "poškozená data JPEG: příliš mnoho průchodů"},
    {kOutOfMemory, "nedostatek paměti"},
    {"Bitmap too large", "nedostatek paměti: obrázek je příliš velký"},
    {kDivisionByZero, "fotografie je na zvolenou velikost příliš protáhlá: kratší strana by měla nejvýš 1 pixel"},
    {kInvalidOperation, "neplatný rozměr obrázku"},
    {"Floating point overflow", "neplatný rozměr obrázku"},
    {kScanLineOutOfRange, "vodoznak je vyšší než obrázek"},
    {kUnableToCreateDirectory, "složku nelze vytvořit"},
};

// Messages that start alike and go on with sizes or numbers.
constexpr std::pair<const char*, const char*> kPrefixReasons[] = {
    {"Image too large (", "fotografie má víc pixelů, než program zpracuje"},
    {"Target image too large (", "zvolený rozměr je příliš velký"},
    {"List index out of bounds (", "fotografie zmizela ze seznamu"},
};

// The system's reasons of "Cannot open file" and "Cannot create file", by error number.
constexpr TCodeReason kErrnoReasons[] = {
    {ENOENT, "soubor nebo složka neexistuje"},
    {EACCES, "chybí oprávnění"},
    {EPERM, "chybí oprávnění"},
    {EISDIR, "je to složka, ne soubor"},
    {ENOTDIR, "část cesty není složka"},
    {ELOOP, "cesta vede přes symbolický odkaz"},
    {EOPNOTSUPP, "nejde o obyčejný soubor"},
    {ENOSPC, "disk je plný"},
    {EDQUOT, "vyčerpána kvóta na disku"},
    {EROFS, "disk je jen pro čtení"},
    {EIO, "chyba čtení nebo zápisu na disku"},
    {ENAMETOOLONG, "jméno je příliš dlouhé"},
    {EMFILE, "příliš mnoho otevřených souborů"},
    {ENFILE, "příliš mnoho otevřených souborů"},
    {EFBIG, "soubor je příliš velký"},
    {EEXIST, "soubor už existuje"},
    {EBUSY, "soubor je používán"},
    {ETXTBSY, "soubor je používán"},
    {EXDEV, "cíl leží na jiném disku"},
    {EINVAL, "neplatné jméno souboru"},
    {ENXIO, "zařízení není k dispozici"},
    {ENODEV, "zařízení není k dispozici"},
};
// clang-format on

constexpr const char* kJpegErrorStart = "JPEG error #";

std::string JpegMessageReason(const std::string& message) {
    const char* first = message.data() + std::strlen(kJpegErrorStart);
    const char* last = message.data() + message.size();
    int code = 0;
    const auto [end, error] = std::from_chars(first, last, code);
    if (error != std::errc() || end != last) return {};
    const char* row = JpegCodeReason(code);
    return row ? row : kJpegGeneralReason;
}

// The file messages end with the system's text of the error number.
std::string FileMessageReason(const std::string& message) {
    for (const TCodeReason& row : kErrnoReasons)
        if (message.ends_with(std::string("\". ") + std::strerror(row.code))) return row.reason;
    return {};
}

}  // namespace

const char* JpegCodeReason(int code) {
    for (const TCodeReason& row : kJpegReasons)
        if (row.code == code) return row.reason;
    return nullptr;
}

std::string CzechReason(const std::string& message) {
    if (message.starts_with(kJpegErrorStart)) return JpegMessageReason(message);
    if (message.starts_with(kHeifErrorStart)) return HeifMessageReason(message);
    for (const auto& [text, reason] : kMessageReasons)
        if (message == text) return reason;
    for (const auto& [start, reason] : kPrefixReasons)
        if (message.starts_with(start)) return reason;
    if (message.starts_with("Cannot open file \"") || message.starts_with("Cannot create file \""))
        return FileMessageReason(message);
    return {};
}

namespace {

// The error box's text of the error's message, then its reason after `separator`.
std::string ErrorTextWithReasonAfter(const std::exception& error, const char* separator) {
    const std::string message = ErrorMessageOf(error);
    const std::string reason = CzechReason(message);
    const std::string text = ErrorBoxText(message);
    return reason.empty() ? text : text + separator + "(" + reason + ")";
}

}  // namespace

std::string ErrorTextWithReason(const std::exception& error) { return ErrorTextWithReasonAfter(error, " "); }

std::string ErrorTextWithReasonBelow(const std::exception& error) { return ErrorTextWithReasonAfter(error, "\n    "); }

}  // namespace galerie
