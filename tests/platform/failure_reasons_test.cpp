// The Czech reasons: every code libjpeg can end a decode with gets one, the codes that
// damaged or unsupported photographs produce get their own, and the program's own
// messages and the system's file errors are told apart.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

extern "C" {
// jpeglib.h first: its configuration (arithmetic coding) decides which codes jerror.h lists.
#include <jpeglib.h>

#include <jerror.h>
}

#include "platform/errors.h"
#include "platform/failure_reasons.h"

namespace galerie {
namespace {

// Every message code of the libjpeg the build uses, with its name, read from its own list.
struct TLibjpegCode {
    int code;
    const char* name;
};
#define JMESSAGE(code, string) {code, #code},
const TLibjpegCode kLibjpegCodes[] = {
#include <jerror.h>
};

std::string JpegMessage(int code) { return "JPEG error #" + std::to_string(code); }

// Only error codes end a decode (error_exit); warnings and traces never reach a user.
bool IsErrorCode(const TLibjpegCode& c) { return std::strncmp(c.name, "JERR_", 5) == 0; }

TEST(JpegReasons, EveryErrorCodeHasARowOrTheGeneralSentence) {
    int errorCodes = 0;
    for (const TLibjpegCode& c : kLibjpegCodes) {
        if (!IsErrorCode(c)) continue;
        ++errorCodes;
        const char* row = JpegCodeReason(c.code);
        EXPECT_EQ(CzechReason(JpegMessage(c.code)), row ? row : kJpegGeneralReason) << c.name;
    }
    EXPECT_GT(errorCodes, 60);  // the list was read, not skipped
}

TEST(JpegReasons, RowsAreOnlyForErrorCodes) {
    std::set<int> errorCodes;
    for (const TLibjpegCode& c : kLibjpegCodes)
        if (IsErrorCode(c)) errorCodes.insert(c.code);
    for (int code = -1; code <= JMSG_LASTMSGCODE + 1; ++code) {
        if (JpegCodeReason(code) != nullptr) {
            EXPECT_TRUE(errorCodes.count(code)) << code;
        }
    }
}

// What damaged, cut, foreign or unsupported files make the decoder say: each has a reason
// of its own, not the general sentence.
TEST(JpegReasons, CodesOfDamagedAndUnsupportedFilesHaveTheirOwnRow) {
    const std::pair<int, const char*> cases[] = {
        {JERR_INPUT_EMPTY, "soubor je prázdný"},
        {JERR_INPUT_EOF, "poškozená data JPEG: soubor je useknutý"},
        {JERR_SOF_NO_SOS, "poškozená data JPEG: soubor je useknutý"},
        {JERR_NO_IMAGE, "soubor neobsahuje obrázek (je useknutý hned za začátkem)"},
        {JERR_NO_SOI, "nejde o soubor JPEG"},
        {JERR_BAD_LENGTH, "poškozená data JPEG: chybná délka úseku (soubor je nejspíš useknutý)"},
        {JERR_BAD_HUFF_TABLE, "poškozená data JPEG: chybná Huffmanova tabulka"},
        {JERR_HUFF_CLEN_OVERFLOW, "poškozená data JPEG: chybná Huffmanova tabulka"},
        {JERR_NO_HUFF_TABLE, "poškozená data JPEG: chybná Huffmanova tabulka"},
        {JERR_NO_QUANT_TABLE, "poškozená data JPEG: chybná kvantizační tabulka"},
        {JERR_CONVERSION_NOTIMPL, "nepodporovaný barevný prostor (např. CMYK): uložte fotografii v RGB"},
        {JERR_EMPTY_IMAGE, "obrázek má nulovou šířku nebo výšku"},
        {JERR_IMAGE_TOO_BIG, "obrázek je příliš velký"},
        {JERR_BAD_PRECISION, "nepodporovaná hloubka barev: program čte jen 8 bitů na složku"},
        {JERR_SOF_UNSUPPORTED, "nepodporovaný druh JPEG (např. bezeztrátový nebo hierarchický)"},
        {JERR_SOS_NO_SOF, "poškozená data JPEG: chybné pořadí částí souboru"},
    };
    for (const auto& [code, reason] : cases) EXPECT_EQ(CzechReason(JpegMessage(code)), reason) << code;
}

TEST(JpegReasons, OnlyTheWholeMessageOfACodeCounts) {
    EXPECT_EQ(CzechReason("JPEG error #59"), "poškozená data JPEG: soubor je useknutý");
    EXPECT_EQ(CzechReason("JPEG error #"), "");
    EXPECT_EQ(CzechReason("JPEG error #59x"), "");
    EXPECT_EQ(CzechReason("JPEG error #99999999999999999999"), "");
    EXPECT_EQ(CzechReason("JPEG error #9999"), kJpegGeneralReason);
}

struct TMessageCase {
    std::string message;
    const char* reason;
};

TEST(MessageReasons, TheProgramsOwnMessages) {
    const TMessageCase cases[] = {
        {kReadBeyondEnd, "poškozená data EXIF: údaj leží za koncem souboru"},
        {"Invalid seek position", "poškozená data EXIF: údaj leží před začátkem souboru"},
        {"JPEG file has too many scans", "poškozená data JPEG: příliš mnoho průchodů"},
        {"Image too large (65500 x 65500 pixels)", "fotografie má víc pixelů, než program zpracuje"},
        {kDivisionByZero, "fotografie je na zvolenou velikost příliš protáhlá: kratší strana by měla nejvýš 1 pixel"},
        {kScanLineOutOfRange, "vodoznak je vyšší než obrázek"},
        {kOutOfMemory, "nedostatek paměti"},
        {"List index out of bounds (3)", "fotografie zmizela ze seznamu"},
        // Messages the table does not know keep their text alone.
        {"Motiv x nenalezen (hledán v: a)", ""},
        {"Fotografie 2 (a.jpg): JPEG error #59.", ""},
        {"Read beyond end of file.", ""},
        {"", ""},
    };
    for (const TMessageCase& c : cases) EXPECT_EQ(CzechReason(c.message), c.reason) << c.message;
}

TEST(MessageReasons, FileErrorsByTheSystemsErrorNumber) {
    const std::pair<int, const char*> cases[] = {
        {ENOENT, "soubor nebo složka neexistuje"},
        {EACCES, "chybí oprávnění"},
        {ENOSPC, "disk je plný"},
        {EOPNOTSUPP, "nejde o obyčejný soubor"},
        {ELOOP, "cesta vede přes symbolický odkaz"},
        {EROFS, "disk je jen pro čtení"},
    };
    for (const auto& [number, reason] : cases) {
        const std::string why = std::strerror(number);
        EXPECT_EQ(CzechReason("Cannot open file \"/a/b.jpg\". " + why), reason) << why;
        EXPECT_EQ(CzechReason(CannotCreateFile("/a/b.jpg", why).what()), reason) << why;
        // A path that merely contains the text is no such error.
        EXPECT_EQ(CzechReason("Cannot open file \"" + why + "\". Unknown error 99999"), "") << why;
    }
}

TEST(ErrorTextWithReason, TheBoxTextThenTheReasonInParentheses) {
    EXPECT_EQ(ErrorTextWithReason(EJPEGError("JPEG error #59")),
              "JPEG error #59. (poškozená data JPEG: soubor je useknutý)");
    EXPECT_EQ(ErrorTextWithReason(EImageTooLarge("Image too large (9 x 9 pixels)")),
              "Image too large (9 x 9 pixels) (fotografie má víc pixelů, než program zpracuje)");  // ")" takes no stop
    EXPECT_EQ(ErrorTextWithReason(std::bad_alloc()), "Out of memory. (nedostatek paměti)");
    EXPECT_EQ(ErrorTextWithReason(Exception("Motiv x nenalezen")), "Motiv x nenalezen.");
}

}  // namespace
}  // namespace galerie
