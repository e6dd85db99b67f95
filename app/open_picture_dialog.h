// The picture-open dialog: a file-open dialog with a pane that previews the selected
// picture and shows its size. Keeps the options, filter and filter index it is given in
// the form the window sets them: a filter "description|pattern|description|pattern..."
// and a one-based filter index (an index past the last entry opens the first).
#pragma once

#include <QFileDialog>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace galerie {

class TOpenPictureDialog : public QFileDialog {
public:
    explicit TOpenPictureDialog(QWidget* parent);

    // The two options the window uses; every other one is off.
    struct TOptions {
        bool allowMultiSelect = false;
        bool fileMustExist = false;
        friend bool operator==(const TOptions&, const TOptions&) = default;
    };
    void SetOptions(TOptions options);
    TOptions Options() const { return options_; }

    void SetFilter(const QString& filter);
    QString Filter() const { return filter_; }
    void SetFilterIndex(int index);
    int FilterIndex() const { return filterIndex_; }

    // Shows the dialog; the chosen files' full paths in the dialog's order, empty when cancelled.
    QStringList Execute();

    // Fills the preview pane for the current file.
    void ShowPreviewOf(const QString& path);

private:
    void ApplyFilter();

    TOptions options_;
    QString filter_;
    int filterIndex_ = 1;
    QWidget pane_;
    QLabel pictureLabel_;
    QLabel sizeLabel_;
    QVBoxLayout paneLayout_;
};

}  // namespace galerie
