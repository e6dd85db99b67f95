// The index page writer: header lines, the table of previews, footer lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exif/exif.h"
#include "gallery/gallery.h"
#include "gallery/index_page_lines.h"
#include "gallery/page_theme.h"
#include "platform/errors.h"
#include "platform/replace_file.h"

namespace galerie {

namespace {

constexpr const char* kLineEnd = "\r\n";

// Rows of the table: n / c in extended precision, raised to the next integer. A row
// length of 0 is a floating-point fault: n / 0 a division by zero, 0 / 0 an invalid
// operation. A negative row length gives a count of 0 or below, so no rows.
std::int64_t TableRows(int entries, std::int32_t perRow) {
    if (perRow == 0) throw EMathError(entries == 0 ? kInvalidOperation : kDivisionByZero);
    return static_cast<std::int64_t>(std::ceil(static_cast<long double>(entries) / perRow));
}

// The EXIF date of a preview's source, for its caption.
std::string DateTimeOf(const std::string& source) {
    TExif exif;
    exif.ReadFromFile(source);
    return exif.DateTime;
}

}  // namespace

bool TGallery::PageDateTime(int entry, std::string& dateTime) {
    try {
        dateTime = DateTimeOf(Host().SourceAt(entry));
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        if (!failures_) throw;
        failures_->Failed(entry, error);
        if (!failures_->KeepGoing()) throw;
        return false;
    }
}

bool TGallery::PageCaption(int entry, std::string& caption) {
    std::string dateTime;
    if (!PageDateTime(entry, dateTime)) return false;
    caption = DateCaption(dateTime);
    return true;
}

void TGallery::WriteIndexPage() {
    if (Settings().PageTheme() == kModernTheme) return WriteModernIndexPage();
    // The page is written beside its target and renamed into place only when complete:
    // a run that fails while writing it leaves the previous page as it was.
    const std::string path = Settings().OutputFolder() + "index.htm";
    RefuseToOverwriteSource(path);
    TReplaceFile page(path);
    auto writeLine = [&page](const std::string& line) { page.Write(line + kLineEnd); };

    const int headerLines = Settings().HeaderLineCount();
    for (int i = 0; i < headerLines; ++i) {
        Pump();
        writeLine(Settings().HeaderLine(i));
    }

    // When failing photographs are left out, the table shows the others, each under its
    // own list position's names; otherwise every entry of the list, counted afresh at
    // every cell (a failure that ends the run leaves nothing out).
    std::optional<std::vector<int>> shown;
    if (failures_ && failures_->KeepGoing()) {
        shown.emplace();
        const int n = Host().SourceCount();
        for (int i = 0; i < n; ++i)
            if (!failures_->LeftOut(i)) shown->push_back(i);
    }
    auto entryCount = [&] { return shown ? static_cast<int>(shown->size()) : Host().SourceCount(); };

    const std::int64_t rows = TableRows(entryCount(), Settings().PreviewsPerRow());
    // Cells are numbered across the whole table; 64 bits, since a row's length is the
    // user's to choose.
    std::int64_t j = 0;
    for (std::int64_t row = 0; row < rows; ++row) {
        Pump();
        writeLine(kRowStart);
        const std::int32_t cells = Settings().PreviewsPerRow();
        for (std::int32_t cell = 0; cell < cells; ++cell) {
            std::string line = kCellStart;
            std::string caption;
            if (j < entryCount()) {
                const int entry = shown ? (*shown)[static_cast<std::size_t>(j)] : static_cast<int>(j);
                // A photograph left out here (its date cannot be read) is a blank cell.
                if (!Settings().DateCaptions() || PageCaption(entry, caption)) {
                    const std::string stem = ImageStem(Settings().NamePrefix(), entry + 1);
                    const std::string displayFolder = Settings().ImageFolder();
                    line += PhotoCellBody(displayFolder, Settings().ImageFolder(), stem, caption);
                } else {
                    line += kFiller;
                }
            } else {
                line += kFiller;
            }
            Host().SetProgressPosition(static_cast<int>(std::min<std::int64_t>(j, INT32_MAX)));
            Pump();
            line += kCellEnd;
            writeLine(line);
            ++j;
        }
        writeLine(kRowEnd);
    }

    const int footerLines = Settings().FooterLineCount();
    for (int i = 0; i < footerLines; ++i) {
        Pump();
        writeLine(Settings().FooterLine(i));
        Pump();
    }
    page.Commit();
}

}  // namespace galerie
