/*
 * Turns a "HEIF error #code.subcode" message into a Czech reason for the user. The two numbers are
 * parsed strictly, the subcode is looked up in a table first, and the coarse code decides only
 * when no row matches. A message with another start gives an empty string, while one with the
 * right start but malformed numbers gets the general reason.
 */
#include "platform/heif_failure_reasons.h"

#include <libheif/heif.h>

#include <charconv>

namespace galerie {

namespace {

constexpr const char* kHeifGeneralReason = "soubor HEIF je poškozený nebo v podobě, kterou program neumí číst";

// One table row; the subcode is an int so that it compares directly with the parsed number.
struct TSubcodeReason {
    int subcode;
    const char* reason;
};

// Rows by the finer code first: the same coarse code covers a file cut short and a file
// whose boxes contradict each other.
// Kept as laid out: one code a line.
// clang-format off
constexpr TSubcodeReason kSubcodeReasons[] = {
    {heif_suberror_End_of_data, "poškozená data HEIF: soubor je useknutý"},
    {heif_suberror_Invalid_box_size, "poškozená data HEIF: chybná délka části souboru (soubor je nejspíš useknutý)"},
    {heif_suberror_No_ftyp_box, "poškozená data HEIF: chybná hlavička souboru (soubor je nejspíš useknutý)"},
    {heif_suberror_No_meta_box, "poškozená data HEIF: chybí popis obrázku (soubor je nejspíš useknutý)"},
    {heif_suberror_No_item_data, "poškozená data HEIF: chybí obrazová data (soubor je nejspíš useknutý)"},
    {heif_suberror_Invalid_image_size, "poškozená data HEIF: neplatný rozměr obrázku"},
    {heif_suberror_Security_limit_exceeded, "obrázek je příliš velký"},
    {heif_suberror_Unsupported_codec, "nepodporovaný druh HEIF: program nezná jeho kodek"},
    {heif_suberror_Unsupported_bit_depth, "nepodporovaná hloubka barev"},
};
// clang-format on

const char* CodeReason(int code) {
    switch (code) {
        case heif_error_Invalid_input: return "poškozená data HEIF: chybná stavba souboru";
        case heif_error_Unsupported_filetype:
        case heif_error_Unsupported_feature: return "nepodporovaný druh HEIF";
        case heif_error_Decoder_plugin_error: return "poškozená data HEIF: obrazová data nelze dekódovat";
        case heif_error_Memory_allocation_error: return "nedostatek paměti";
        default: return kHeifGeneralReason;
    }
}

}  // namespace

std::string HeifMessageReason(const std::string& message) {
    // Empty tells the caller that this is no HEIF message, unlike the general reason below.
    if (!message.starts_with(kHeifErrorStart)) return {};
    const char* first = message.data() + std::char_traits<char>::length(kHeifErrorStart);
    const char* last = message.data() + message.size();
    int code = 0, subcode = 0;
    auto [dot, error] = std::from_chars(first, last, code);
    // The end is tested before the dot is read, so a message that stops after the code is not read
    // past its end. A number too large for int also lands here.
    if (error != std::errc() || dot == last || *dot != '.') return kHeifGeneralReason;
    auto [end, subError] = std::from_chars(dot + 1, last, subcode);
    // Nothing may follow the subcode: "HEIF error #2.5x" parses 2 and 5, but the x left over gives
    // the general reason.
    if (subError != std::errc() || end != last) return kHeifGeneralReason;
    // The subcode wins over the code: heif_error_Memory_allocation_error with
    // heif_suberror_Security_limit_exceeded reports an image that is too large, not a lack of
    // memory.
    for (const TSubcodeReason& row : kSubcodeReasons)
        if (row.subcode == subcode) return row.reason;
    return CodeReason(code);
}

}  // namespace galerie
