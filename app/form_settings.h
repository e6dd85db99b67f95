// The gallery's settings as the window's controls hold them, read at every call.
#pragma once

#include <string>
#include <vector>

#include <QString>

#include "gallery/gallery_settings.h"

class QPlainTextEdit;

namespace galerie {

class TForm1;

class TFormSettings : public TGallerySettings {
public:
    explicit TFormSettings(TForm1& form) : form_(form) {}

    std::string OutputFolder() override;
    std::string ImageFolder() override;
    std::string NamePrefix() override;

    std::string PreviewMaxWidthText() override;
    std::string PreviewMaxHeightText() override;
    std::string ImageMaxWidthText() override;
    std::string ImageMaxHeightText() override;
    std::string PreviewsPerRowText() override;
    std::string WatermarkFontSizeText() override;

    int HeaderLineCount() override;
    std::string HeaderLine(int index) override;
    int FooterLineCount() override;
    std::string FooterLine(int index) override;

    bool DateCaptions() override;
    bool RotateByExif() override;
    // From the Možnosti menu.
    TOrientationMode OrientationMode() override;
    bool EnlargeSmallPhotographs() override;
    std::string PageTheme() override;

    std::string WatermarkText() override;
    std::string WatermarkPicture() override;
    int WatermarkVisibility() override;
    std::string WatermarkFontName() override;
    bool WatermarkBold() override;
    bool WatermarkItalic() override;
    TColor WatermarkColor() override;

private:
    TForm1& form_;
};

// A memo's lines: its text split at the line breaks, each line as typed (no wrapping);
// a text that ends with a line break has no empty line after it. The memo turns CR LF,
// LF and CR alike into paragraph breaks, so this agrees with SplitPageText.
int MemoLineCount(const QPlainTextEdit& memo);
// Throws "List index out of bounds (%d)" for a line that is not there.
std::string MemoLine(const QPlainTextEdit& memo, int index);
// Every line of the memo, and the text a memo shows the lines as.
std::vector<std::string> MemoLines(const QPlainTextEdit& memo);
QString MemoText(const std::vector<std::string>& lines);

}  // namespace galerie
