#include "app/open_picture_dialog.h"

#include <QGridLayout>
#include <QImageReader>

namespace galerie {

namespace {

// Side of the square the preview pane draws the picture in.
constexpr int kPreviewSide = 160;

// Every name ending that drops and the command line take as a JPEG photograph, offered after
// the window's own filter entries (which it selects among) so that those stay as they are.
const QString kAllJpegEndings = QStringLiteral("Fotografie JPEG (*.jpg *.jpeg *.jpe *.jfif)");
// The same for HEIC and AVIF photographs, in an entry of their own after it.
const QString kHeifEndings = QStringLiteral("Fotografie HEIC a AVIF (*.heic *.heif *.hif *.avif)");

}  // namespace

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent)
    : QFileDialog(parent), pane_(this), pictureLabel_(&pane_), sizeLabel_(&pane_), paneLayout_(&pane_) {
    // Qt's own dialog: it can carry the preview pane and speaks the loaded translation.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);

    pictureLabel_.setFixedSize(kPreviewSide, kPreviewSide);
    pictureLabel_.setAlignment(Qt::AlignCenter);
    pictureLabel_.setFrameShape(QFrame::StyledPanel);
    sizeLabel_.setAlignment(Qt::AlignCenter);
    paneLayout_.addWidget(&pictureLabel_);
    paneLayout_.addWidget(&sizeLabel_);
    paneLayout_.addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(&pane_, 0, grid->columnCount(), grid->rowCount(), 1);

    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { ShowPreviewOf(path); });
    SetOptions({});
}

void TOpenPictureDialog::SetOptions(TOptions options) {
    options_ = options;
    setFileMode(options.allowMultiSelect ? QFileDialog::ExistingFiles
                                         : (options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
}

void TOpenPictureDialog::SetFilter(const QString& filter) {
    filter_ = filter;
    ApplyFilter();
}

void TOpenPictureDialog::SetFilterIndex(int index) {
    filterIndex_ = index;
    ApplyFilter();
}

void TOpenPictureDialog::ApplyFilter() {
    // "description|pattern" pairs; Qt names a filter by its description, which here
    // already shows the pattern in brackets.
    const QStringList parts = filter_.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        names << (parts[i].contains(QLatin1Char('(')) ? parts[i]
                                                      : parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    const QStringList own = names;
    if (!names.isEmpty()) names << kAllJpegEndings << kHeifEndings;
    setNameFilters(names);
    if (!own.isEmpty()) {
        const qsizetype index = (filterIndex_ >= 1 && filterIndex_ <= own.size()) ? filterIndex_ - 1 : 0;
        selectNameFilter(own[index]);
    }
}

QStringList TOpenPictureDialog::Execute() {
    ShowPreviewOf({});
    if (exec() != QDialog::Accepted) return {};
    return selectedFiles();
}

void TOpenPictureDialog::ShowPreviewOf(const QString& path) {
    pictureLabel_.clear();
    sizeLabel_.clear();
    if (path.isEmpty()) return;
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return;
    // Decoded at a reduced size: a large photograph previews at once.
    const QSize shown = size.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio);
    reader.setScaledSize(shown.boundedTo(size));
    const QImage image = reader.read();
    if (image.isNull()) return;
    pictureLabel_.setPixmap(QPixmap::fromImage(image));
    sizeLabel_.setText(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()));
}

}  // namespace galerie
