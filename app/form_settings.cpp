#include "app/form_settings.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include "app/unit1.h"
#include "gallery/page_theme.h"
#include "platform/errors.h"

namespace galerie {

namespace {

std::string Text(const QLineEdit& edit) { return edit.text().toStdString(); }
std::string Text(const QComboBox& combo) { return combo.currentText().toStdString(); }

}  // namespace

int MemoLineCount(const QPlainTextEdit& memo) {
    const QTextDocument* document = memo.document();
    const int blocks = document->blockCount();
    // Every line break starts a new block; an empty last block is no line.
    return document->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

std::string MemoLine(const QPlainTextEdit& memo, int index) {
    if (index < 0 || index >= MemoLineCount(memo)) throw ListIndexOutOfBounds(index);
    return memo.document()->findBlockByNumber(index).text().toStdString();
}

std::vector<std::string> MemoLines(const QPlainTextEdit& memo) {
    std::vector<std::string> lines;
    for (int i = 0; i < MemoLineCount(memo); ++i) lines.push_back(MemoLine(memo, i));
    return lines;
}

QString MemoText(const std::vector<std::string>& lines) {
    QStringList text;
    for (const std::string& line : lines) text << QString::fromStdString(line);
    return text.join(QLatin1Char('\n'));
}

std::string TFormSettings::OutputFolder() { return Text(form_.Edit1); }
std::string TFormSettings::ImageFolder() { return Text(form_.Edit7); }
std::string TFormSettings::NamePrefix() { return Text(form_.Edit8); }

std::string TFormSettings::PreviewMaxWidthText() { return Text(form_.Edit2); }
std::string TFormSettings::PreviewMaxHeightText() { return Text(form_.Edit3); }
std::string TFormSettings::ImageMaxWidthText() { return Text(form_.Edit4); }
std::string TFormSettings::ImageMaxHeightText() { return Text(form_.Edit5); }
std::string TFormSettings::PreviewsPerRowText() { return Text(form_.Edit6); }
std::string TFormSettings::WatermarkFontSizeText() { return Text(form_.ComboBox2); }

int TFormSettings::HeaderLineCount() { return MemoLineCount(form_.Memo1); }
std::string TFormSettings::HeaderLine(int index) { return MemoLine(form_.Memo1, index); }
int TFormSettings::FooterLineCount() { return MemoLineCount(form_.Memo2); }
std::string TFormSettings::FooterLine(int index) { return MemoLine(form_.Memo2, index); }

bool TFormSettings::DateCaptions() { return form_.CheckBox1.isChecked(); }
bool TFormSettings::RotateByExif() { return form_.CheckBox2.isChecked(); }
TOrientationMode TFormSettings::OrientationMode() {
    return form_.Menu.OrientationAll.isChecked() ? TOrientationMode::All : TOrientationMode::Quarter;
}
bool TFormSettings::EnlargeSmallPhotographs() { return !form_.Menu.NoEnlarge.isChecked(); }
// The theme's page writer follows the menu, as --theme chooses it on the command line.
std::string TFormSettings::PageTheme() { return form_.Menu.ModernTheme.isChecked() ? kModernTheme : kClassicTheme; }

std::string TFormSettings::WatermarkText() { return Text(form_.Edit9); }
std::string TFormSettings::WatermarkPicture() { return form_.Label16.text().toStdString(); }
int TFormSettings::WatermarkVisibility() { return form_.UpDown1.Position(); }
std::string TFormSettings::WatermarkFontName() { return Text(form_.ComboBox1); }
bool TFormSettings::WatermarkBold() { return form_.CheckBox3.isChecked(); }
bool TFormSettings::WatermarkItalic() { return form_.CheckBox4.isChecked(); }

TColor TFormSettings::WatermarkColor() {
    const QColor c = form_.Shape1.BrushColor();
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) | (static_cast<TColor>(c.blue()) << 16);
}

}  // namespace galerie
