#include "app/unit1.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QCloseEvent>
#include <QShowEvent>
#include <QSignalBlocker>

#include "app/command_line_files.h"
#include "app/font_list.h"
#include "app/message_boxes.h"
#include "app/preview_picture.h"
#include "app/visibility_label.h"
#include "gallery/default_output_folder.h"
#include "gallery/default_page_text.h"
#include "gallery/gallery_defaults.h"
#include "platform/errors.h"

#ifndef GALERIE_VERSION
#define GALERIE_VERSION ""
#endif

namespace galerie {

namespace {

// The client area, in pixels at 96 pixels per inch like every place below. Qt measures
// widgets in device-independent pixels, so the window scales with the screen by itself.
constexpr int kClientWidth = 743;
constexpr int kClientHeight = 518;
constexpr int kWindowLeft = 259;
constexpr int kWindowTop = 146;

// Sizes offered for the watermark font.
const char* const kFontSizes[] = {"8",  "10", "11", "12", "13", "14", "15", "16", "17",
                                  "18", "19", "20", "22", "24", "26", "28", "30"};

void SetControlText(QWidget& control, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(&control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(&control))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(&control))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(&control))
        combo->setEditText(text);
}

// Labels size themselves to their text: the table's width is the least they take.
void FitLabel(QLabel& label) { label.resize(std::max(label.width(), label.sizeHint().width()), label.height()); }

// A colour as the settings keep it (0x00BBGGRR) for Qt.
QColor QColorOf(TColor color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

}  // namespace

TForm1::TForm1() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Galerie " GALERIE_VERSION).trimmed());
    QFont font;
    // The window's face; on systems without it, its metric twin from fonts-liberation2.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(11);  // 8 points at 96 pixels per inch
    setFont(font);
    setFixedSize(kClientWidth, kClientHeight);
    move(kWindowLeft, kWindowTop);

    CreateControls();
    ConnectHandlers();
    ConnectMenu();
    UpdateListState();
    gallery_.SetConversionFailures(&failedPhotograph_);
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    // Every control: place (left, top, width, height), keyboard focus order (-1: none)
    // and the text it starts with (nullptr: none).
    struct TControlRow {
        QWidget* control;
        const char* name;
        QRect place;
        int tab;
        const char* text;
    };
    const TControlRow rows[] = {
        {&Button1, "Button1", {17, 8, 97, 25}, 0, "Otevřít soubory"},
        {&Button2, "Button2", {116, 8, 97, 25}, 2, kCaptionInitial},
        {&StaticText1, "StaticText1", {321, 6, 38, 17}, 14, "Náhled"},
        {&Label10, "Label10", {544, 3, 72, 13}, -1, "Počet obrázků:"},
        {&Label11, "Label11", {616, 3, 3, 13}, -1, ""},
        {&Panel1, "Panel1", {216, 22, 243, 171}, 20, nullptr},
        {&Image1, "Image1", {2, 2, 239, 167}, -1, nullptr},
        {&ListBox1, "ListBox1", {470, 23, 260, 388}, 1, nullptr},
        {&Button3, "Button3", {473, 416, 257, 17}, 13, "Vymazat vybraný řádek ze seznamu"},
        {&Label1, "Label1", {17, 41, 96, 13}, -1, "Kam ulozit index.htm"},
        {&Edit1, "Edit1", {17, 57, 193, 21}, 3, nullptr},
        {&Label7, "Label7", {17, 81, 85, 13}, -1, "Adresář s obrázky"},
        {&Edit7, "Edit7", {17, 97, 193, 21}, 12, defaults::kImageFolder},
        {&Label2, "Label2", {17, 126, 118, 13}, -1, "Maximální šíře náhledu"},
        {&Edit2, "Edit2", {137, 121, 73, 21}, 4, defaults::kPreviewMaxWidth},
        {&Label3, "Label3", {8, 150, 119, 13}, -1, "Maximální výška náhledu"},
        {&Edit3, "Edit3", {137, 145, 73, 21}, 5, defaults::kPreviewMaxHeight},
        {&Label4, "Label4", {18, 174, 109, 13}, -1, "Maximální šíře obrázku"},
        {&Edit4, "Edit4", {137, 169, 73, 21}, 6, defaults::kImageMaxWidth},
        {&Label5, "Label5", {8, 198, 119, 13}, -1, "Maximální výška obrázku"},
        {&Edit5, "Edit5", {137, 193, 73, 21}, 7, defaults::kImageMaxHeight},
        {&Label6, "Label6", {6, 222, 123, 13}, -1, "Počet náhledů vodorovně"},
        {&Edit6, "Edit6", {137, 217, 73, 21}, 8, defaults::kPreviewsPerRow},
        {&CheckBox2, "CheckBox2", {226, 197, 231, 17}, 19, "Otočení obrázku o 90 stupňů  podle EXIF"},
        {&CheckBox1, "CheckBox1", {226, 219, 225, 17}, 15, " Přidat pod náhled datum vyfocení z EXIF"},
        {&Label13, "Label13", {57, 246, 70, 13}, -1, "Text vodotisku"},
        {&Edit9, "Edit9", {137, 241, 193, 21}, 17, defaults::kWatermarkText},
        {&Label14, "Label14", {337, 246, 74, 13}, -1, nullptr},
        {&UpDown1, "UpDown1", {425, 238, 17, 25}, 18, nullptr},
        {&Label16, "Label16", {13, 260, 3, 13}, -1, defaults::kWatermarkPicture},
        {&Label15, "Label15", {58, 269, 70, 13}, -1, "Font vodotisku"},
        {&ComboBox1, "ComboBox1", {137, 266, 145, 21}, 21, defaults::kWatermarkFontName},
        {&ComboBox2, "ComboBox2", {288, 266, 42, 21}, 22, defaults::kWatermarkFontSize},
        {&CheckBox3, "CheckBox3", {334, 264, 55, 17}, 23, "Bold"},
        {&CheckBox4, "CheckBox4", {383, 264, 68, 17}, 24, "Kurzíva"},
        {&Shape1, "Shape1", {335, 284, 23, 21}, -1, nullptr},
        {&Image2, "Image2", {335, 284, 23, 21}, -1, nullptr},
        {&Button4, "Button4", {366, 284, 77, 21}, 25, "Ze souboru"},
        {&Label12, "Label12", {44, 307, 86, 13}, -1, "Pevná část názvu"},
        {&Edit8, "Edit8", {136, 303, 144, 21}, 16, defaults::kNamePrefix},
        {&Label8, "Label8", {9, 331, 179, 13}, -1, "Zdrojový kod před tabulkou s náhledy"},
        {&Memo1, "Memo1", {8, 347, 449, 64}, 9, nullptr},
        {&Label9, "Label9", {8, 415, 168, 13}, -1, "Zdrojový kod za tabulkou s náhledy"},
        {&Memo2, "Memo2", {7, 431, 449, 60}, 10, nullptr},
        {&ProgressBar1, "ProgressBar1", {8, 496, 723, 9}, 11, nullptr},
    };

    // Kinds and states the table does not say.
    ComboBox1.setEditable(true);
    ComboBox2.setEditable(true);
    for (QComboBox* combo : {&ComboBox1, &ComboBox2}) combo->setInsertPolicy(QComboBox::NoInsert);
    for (const char* size : kFontSizes) ComboBox2.addItem(QString::fromLatin1(size));
    Panel1.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1.setLineWidth(1);
    Image1.setScaledContents(true);
    StaticText1.setFocusPolicy(Qt::NoFocus);
    CheckBox1.setChecked(defaults::kDateCaptions);
    CheckBox2.setChecked(defaults::kRotateByExif);
    CheckBox3.setChecked(defaults::kWatermarkBold);
    CheckBox4.setChecked(defaults::kWatermarkItalic);
    QFont bold = CheckBox3.font();
    bold.setBold(true);
    CheckBox3.setFont(bold);
    QFont italic = CheckBox4.font();
    italic.setItalic(true);
    CheckBox4.setFont(italic);
    UpDown1.SetRange(0, 10);
    UpDown1.SetPosition(defaults::kWatermarkVisibility);
    Label14.setText(QString::fromStdString(VisibilityLabelText(defaults::kWatermarkVisibility)));
    Label16.setVisible(false);
    for (QPlainTextEdit* memo : {&Memo1, &Memo2}) {
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    Memo1.setPlainText(MemoText(DefaultHeaderLines()));
    Memo2.setPlainText(MemoText(DefaultFooterLines()));
    Edit1.setText(QString::fromStdString(DefaultOutputFolder()));
    ProgressBar1.SetMax(100);
    ProgressBar1.SetPosition(0);

    std::vector<const TControlRow*> tabOrder;
    for (const TControlRow& row : rows) {
        row.control->setObjectName(QString::fromLatin1(row.name));
        row.control->setGeometry(row.place);
        if (row.text != nullptr) SetControlText(*row.control, QString::fromUtf8(row.text));
        if (auto* label = qobject_cast<QLabel*>(row.control); label != nullptr && row.control != &Image1)
            FitLabel(*label);
        if (row.tab >= 0) tabOrder.push_back(&row);
    }
    // The count follows its heading, which this system's font may draw wider than the table says.
    Label11.move(std::max(Label11.x(), Label10.x() + Label10.width()), Label11.y());

    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const TControlRow* a, const TControlRow* b) { return a->tab < b->tab; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1]->control, tabOrder[i]->control);
}

void TForm1::ConnectHandlers() {
    connect(&Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(); }); });
    connect(&Button2, &QPushButton::clicked, this, [this] {
        RunHandler([this] { Button2Click(); });
        CloseIfClosedDuringRun();
    });
    connect(&Button3, &QPushButton::clicked, this, [this] { RunHandler([this] { Button3Click(); }); });
    connect(&Button4, &QPushButton::clicked, this, [this] { RunHandler([this] { Button4Click(); }); });
    connect(&ListBox1, &QListWidget::itemSelectionChanged, this, [this] { RunHandler([this] { ListBox1Click(); }); });
    ListBox1.OnStartDrag = [this] { RunHandler([this] { ListBox1StartDrag(); }); };
    ListBox1.OnDragOver = [this](QPoint p) { return ListBox1DragOver(p); };
    ListBox1.OnDragDrop = [this](QPoint p) { RunHandler([this, p] { ListBox1DragDrop(p); }); };
    // The Delete key on the list does what the remove button does.
    ListBox1.OnDeleteKey = [this] { RunHandler([this] { Button3Click(); }); };
    ListBox1.OnDropFiles = [this](const QStringList& paths) {
        RunHandler([this, &paths] { ListBox1DropFiles(paths); });
    };
    UpDown1.OnClick = [this] { RunHandler([this] { UpDown1Click(); }); };
    Image2.OnClick = [this] { RunHandler([this] { Image2Click(); }); };
}

void TForm1::CloseIfClosedDuringRun() {
    if (closeAfterRun_ && !gallery_.Running() && !workflowRunning_) {
        closeAfterRun_ = false;
        window()->close();  // the form itself, or the main window that shows it
    }
}

void TForm1::UpdateListState() {
    const bool hasRows = ListBox1.count() > 0;
    Button2.setEnabled(hasRows);
    Button3.setEnabled(hasRows);
    Menu.Generate.setEnabled(hasRows);
    Menu.Update.setEnabled(hasRows && !workflowRunning_ && !gallery_.Running());
    Label10.setVisible(hasRows);
    Label11.setVisible(hasRows);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) RunHandler([this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!gallery_.Running() && !workflowRunning_) {
        QWidget::closeEvent(event);
        return;
    }
    closeAfterRun_ = true;
    RunHandler([this] { Button2Click(); });  // "Zastavit" becomes "Generovat"
    event->ignore();
}

void TForm1::FormShow() {
    const QString fontName = ComboBox1.currentText();  // the list changes, the text does not
    ComboBox1.clear();
    ComboBox1.addItems(InstalledScreenFonts());
    ComboBox1.setEditText(fontName);
    Shape1.SetBrushColor(QColorOf(defaults::kWatermarkColor));
}

void TForm1::Button1Click() {
    OpenPictureDialog1.SetOptions({.allowMultiSelect = true, .fileMustExist = true});
    OpenPictureDialog1.SetFilter(QStringLiteral("Obrázky (*.jpg)|*.jpg"));
    OpenPictureDialog1.SetFilterIndex(2);
    AppendRows(ExecuteOpenPictureDialog1());
    // Confirmed or not, the preview shows the first row, which may be an older one.
    if (ListBox1.count() > 0) LoadPreview(ListBox1.item(0)->text().toStdString());
}

void TForm1::AddCommandLineFiles(const QStringList& arguments) { AppendJpegFiles(arguments); }

void TForm1::AppendJpegFiles(const QStringList& paths) {
    const QStringList files = JpegFilesOf(paths);
    if (files.isEmpty()) return;
    AppendRows(files);
    LoadPreview(ListBox1.item(0)->text().toStdString());
}

void TForm1::AppendRows(const QStringList& files) {
    for (const QString& file : files) {
        host_.Pump();  // the window stays responsive while a long selection is added
        ListBox1.addItem(file);
        Label11.setText(QString::number(ListBox1.count()));
        FitLabel(Label11);
        UpdateListState();
    }
}

void TForm1::ListBox1Click() {
    const QList<QListWidgetItem*> selected = ListBox1.selectedItems();
    if (selected.isEmpty()) return;
    LoadPreview(selected.front()->text().toStdString());
}

void TForm1::LoadPreview(const std::string& path) {
    const QImage picture = LoadPreviewPicture(path);  // throws before the old picture goes
    Image1.setPixmap(QPixmap::fromImage(picture));
}

void TForm1::Button2Click() {
    try {
        // Only a press that starts a run records it; a stop request, and a press while a
        // stopped run unwinds, are the generate command's own.
        if (host_.RunState() == TRunState::Running || gallery_.Running()) {
            gallery_.GenerateOrStop();
        } else if (!workflowRunning_) {
            RecordedRun();
        }
    } catch (...) {
        if (const std::optional<int> row = failedPhotograph_.Take()) ShowFailedRow(*row);
        throw;  // the run's own error, as it is
    }
}

void TForm1::ShowFailedRow(int row) {
    if (row < 0 || row >= ListBox1.count()) return;
    SelectRowQuietly(row);
    try {
        LoadPreview(ListBox1.item(row)->text().toStdString());
    } catch (const std::exception&) {
        // The run's error is the one to report; a photograph that cannot even be
        // previewed leaves the old picture.
    }
}

void TForm1::Button3Click() {
    const QList<QListWidgetItem*> selected = ListBox1.selectedItems();
    if (!selected.isEmpty()) {
        const QSignalBlocker quiet(ListBox1);  // the preview keeps its picture
        std::unique_ptr<QListWidgetItem> gone(ListBox1.takeItem(ListBox1.row(selected.front())));
        ListBox1.selectionModel()->clear();  // no other row becomes selected
    }
    Label11.setText(QString::number(ListBox1.count()));
    FitLabel(Label11);
    UpdateListState();
}

void TForm1::ListBox1StartDrag() {
    const QList<QListWidgetItem*> selected = ListBox1.selectedItems();
    DragRowIndex = selected.isEmpty() ? -1 : ListBox1.row(selected.front());
}

bool TForm1::ListBox1DragOver(QPoint) { return true; }

void TForm1::ListBox1DragDrop(QPoint clientPoint) {
    const int target = ListBox1.ItemAtPos(clientPoint);
    if (target < 0) return;
    if (DragRowIndex != target) {
        if (DragRowIndex < 0 || DragRowIndex >= ListBox1.count()) throw ListIndexOutOfBounds(DragRowIndex);
        const QSignalBlocker quiet(ListBox1);  // a move does not reload the preview
        QListWidgetItem* moved = ListBox1.takeItem(DragRowIndex);
        ListBox1.insertItem(target, moved);  // the list owns it again
    }
    SelectRowQuietly(target);
}

void TForm1::ListBox1DropFiles(const QStringList& paths) { AppendJpegFiles(paths); }

void TForm1::SelectRowQuietly(int row) {
    const QSignalBlocker quiet(ListBox1);
    ListBox1.setCurrentRow(row);
}

void TForm1::UpDown1Click() { Label14.setText(QString::fromStdString(VisibilityLabelText(UpDown1.Position()))); }

void TForm1::Image2Click() {
    if (const std::optional<QColor> chosen = ExecuteColorDialog1(colorDialogColor_)) {
        colorDialogColor_ = *chosen;
        Shape1.SetBrushColor(*chosen);
    }
}

void TForm1::Button4Click() {
    OpenPictureDialog2.SetOptions({.allowMultiSelect = false, .fileMustExist = true});
    OpenPictureDialog2.SetFilter(QStringLiteral("Obrázky (*.jpg)|*.jpg"));
    OpenPictureDialog2.SetFilterIndex(2);
    if (const std::optional<QString> chosen = ExecuteOpenPictureDialog2()) Label16.setText(*chosen);
}

QStringList TForm1::ExecuteOpenPictureDialog1() { return OpenPictureDialog1.Execute(); }

std::optional<QString> TForm1::ExecuteOpenPictureDialog2() {
    const QStringList files = OpenPictureDialog2.Execute();
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

std::optional<QColor> TForm1::ExecuteColorDialog1(const QColor& initial) {
    ColorDialog1.setOption(QColorDialog::DontUseNativeDialog, true);
    ColorDialog1.setCurrentColor(initial);
    if (ColorDialog1.exec() != QDialog::Accepted) return std::nullopt;
    return ColorDialog1.selectedColor();
}

}  // namespace galerie
