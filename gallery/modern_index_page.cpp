// The modern theme's page writer: the theme's header and footer around rows of cells that
// link to the display images and give each preview its size (modern_page_cell.h). The
// window never writes this page, so its settings are read once each, not at the classic
// page's fixed moments.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exif/exif.h"
#include "gallery/gallery.h"
#include "gallery/gallery_defaults.h"
#include "gallery/index_page_lines.h"
#include "gallery/modern_page_cell.h"
#include "gallery/output_image_size.h"
#include "platform/errors.h"
#include "platform/replace_file.h"

namespace galerie {

namespace {

constexpr const char* kLineEnd = "\r\n";

// True when the image at `path` holds more pixels than one of `size`: a twice-sized preview
// that the fit rules (without enlargement) left as large as the other is not offered. (A
// display image left so is the same file as the other, byte for byte: the viewer loses
// nothing by taking it.)
bool HasMorePixels(const std::string& path, const std::optional<TFrameSize>& size) {
    const std::optional<TFrameSize> larger = OutputImageSize(path);
    return larger && size && std::int64_t{larger->width} * larger->height > std::int64_t{size->width} * size->height;
}

}  // namespace

void TGallery::WriteModernIndexPage() {
    const std::string outputFolder = Settings().OutputFolder();
    const std::string path = outputFolder + "index.htm";
    RefuseToOverwriteSource(path);
    TReplaceFile page(path);
    auto writeLine = [&page](const std::string& line) { page.Write(line + kLineEnd); };

    const int headerLines = Settings().HeaderLineCount();
    for (int i = 0; i < headerLines; ++i) {
        Pump();
        writeLine(Settings().HeaderLine(i));
    }

    std::vector<int> shown;
    const int sources = Host().SourceCount();
    for (int i = 0; i < sources; ++i)
        if (!failures_ || !failures_->KeepGoing() || !failures_->LeftOut(i)) shown.push_back(i);
    const int count = static_cast<int>(shown.size());
    // As on the classic page: a row length of 0 cannot divide the photographs into rows.
    const std::int32_t perRow = Settings().PreviewsPerRow();
    if (perRow == 0) throw EMathError(count == 0 ? kInvalidOperation : kDivisionByZero);
    const std::int64_t rows = perRow < 0 ? 0 : (std::int64_t{count} + perRow - 1) / perRow;
    const std::string imageFolder = Settings().ImageFolder();
    const std::string prefix = Settings().NamePrefix();
    const bool dates = Settings().DateCaptions();
    const bool hiDpi = Settings().HiDpi();
    const std::string imagePath = outputFolder + imageFolder;

    std::int64_t j = 0;
    for (std::int64_t row = 0; row < rows; ++row) {
        Pump();
        writeLine(kRowStart);
        for (std::int32_t cell = 0; cell < perRow; ++cell, ++j) {
            std::string line = kCellStart;
            TModernCell photo;
            if (j < count && (!dates || PageDateTime(shown[static_cast<std::size_t>(j)], photo.dateTime))) {
                const int entry = shown[static_cast<std::size_t>(j)];
                photo.displayFolder = photo.previewFolder = imageFolder;
                photo.stem = ImageStem(prefix, entry + 1);
                photo.number = static_cast<int>(j) + 1;
                photo.count = count;
                photo.previewSize = OutputImageSize(imagePath + photo.stem + kPreviewNameSuffix);
                if (hiDpi)
                    photo.preview2x = HasMorePixels(imagePath + photo.stem + kPreview2xNameSuffix, photo.previewSize);
                // Only the first row is needed before the first paint; the rest load near view.
                photo.lazy = row > 0;
                line += ModernPhotoCell(photo);
            } else {
                line += kFiller;
            }
            Host().SetProgressPosition(static_cast<int>(std::min<std::int64_t>(j, INT32_MAX)));
            Pump();
            writeLine(line + kCellEnd);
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
