// The main window: the ordered list of source photographs, the preview, every setting of
// a gallery and the commands. The controls are public members named as the engine and the
// handlers know them; the gallery engine reads them through TFormSettings and TFormRunHost.
#pragma once

#include <optional>
#include <string>

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "app/drag_list_box.h"
#include "app/failed_photograph.h"
#include "app/form_run_host.h"
#include "app/form_settings.h"
#include "app/main_menu.h"
#include "app/open_picture_dialog.h"
#include "app/progress_bar.h"
#include "app/swatch.h"
#include "app/up_down.h"
#include "gallery/gallery.h"
#include "gallery/photograph_failures.h"

namespace galerie {

class TForm1 : public QWidget {
public:
    TForm1();
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Controls, parents before their children (members are built in this order).
    QPushButton Button1{this};
    QPushButton Button2{this};
    QLabel StaticText1{this};
    QLabel Label10{this};
    QLabel Label11{this};
    QFrame Panel1{this};
    QLabel Image1{&Panel1};
    TDragListBox ListBox1{this};
    QPushButton Button3{this};
    QLabel Label1{this};
    QLineEdit Edit1{this};
    QLabel Label7{this};
    QLineEdit Edit7{this};
    QLabel Label2{this};
    QLineEdit Edit2{this};
    QLabel Label3{this};
    QLineEdit Edit3{this};
    QLabel Label4{this};
    QLineEdit Edit4{this};
    QLabel Label5{this};
    QLineEdit Edit5{this};
    QLabel Label6{this};
    QLineEdit Edit6{this};
    QCheckBox CheckBox2{this};
    QCheckBox CheckBox1{this};
    QLabel Label13{this};
    QLineEdit Edit9{this};
    QLabel Label14{this};
    TUpDown UpDown1{this};
    QLabel Label16{this};
    QLabel Label15{this};
    QComboBox ComboBox1{this};
    QComboBox ComboBox2{this};
    QCheckBox CheckBox3{this};
    QCheckBox CheckBox4{this};
    TShape Shape1{this};
    TClickArea Image2{this};
    QPushButton Button4{this};
    QLabel Label12{this};
    QLineEdit Edit8{this};
    QLabel Label8{this};
    QPlainTextEdit Memo1{this};
    QLabel Label9{this};
    QPlainTextEdit Memo2{this};
    TProgressBar ProgressBar1{this};

    // The menu's commands; TMainWindow shows them in its menu bar.
    TMainMenu Menu{this};

    // Dialogs: they belong to the window without being part of its surface.
    TOpenPictureDialog OpenPictureDialog1{this};
    TOpenPictureDialog OpenPictureDialog2{this};
    QColorDialog ColorDialog1{this};

    // The row that ListBox1 had selected when the last drag started (-1: none).
    int DragRowIndex = -1;

    // Event handlers. Each may throw; the window's wiring shows what leaves them in the
    // error box (RunHandler), so tests can call them directly and see the exception.
    void FormShow();
    void Button1Click();
    void ListBox1Click();
    void Button2Click();
    void Button3Click();
    void ListBox1StartDrag();
    bool ListBox1DragOver(QPoint clientPoint);
    void ListBox1DragDrop(QPoint clientPoint);
    // Files dropped from a file manager join the list as the command line's files do.
    void ListBox1DropFiles(const QStringList& paths);
    void UpDown1Click();
    void Image2Click();
    void Button4Click();
    // The menu's own commands (Generovat is the generate button's press, Konec closes).
    void MenuUpdateClick();
    void MenuThemeClick(const std::string& theme);
    void MenuTitleClick();
    void MenuAboutClick();

    // Appends the JPEG files among the program's arguments to the list, as the open
    // dialog does, and previews the first row; other arguments are left out. Nothing
    // changes when there is no such file.
    void AddCommandLineFiles(const QStringList& arguments);

    // Loads the file into the preview; the old picture stays when loading fails.
    void LoadPreview(const std::string& path);

    // The list's state decides the commands and the count labels.
    void UpdateListState();

    TFormSettings& Settings() { return settings_; }
    TFormRunHost& Host() { return host_; }

protected:
    // Where the dialogs are shown; tests answer in their place. Each returns the user's
    // choice, or nothing when the dialog was cancelled.
    virtual QStringList ExecuteOpenPictureDialog1();
    virtual std::optional<QString> ExecuteOpenPictureDialog2();
    virtual std::optional<QColor> ExecuteColorDialog1(const QColor& initial);
    virtual std::optional<QString> ExecuteTitleDialog(const QString& current);

    void showEvent(QShowEvent* event) override;
    // Closing the window during a run stops the run as the stop press does; the window
    // closes once the run has ended, so nothing goes on out of sight.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    void ConnectMenu();
    // Once the run on the stack has ended, a window closed during it closes.
    void CloseIfClosedDuringRun();
    // A run of the generate command that records its outputs, so that an update (here or
    // galerie-cli -u) starts from it.
    void RecordedRun();
    // With keep-going: the photographs left out, marked in the list and named in one box.
    void ReportLeftOut(const TPhotographFailures& failures);
    // The header and footer boxes hold the theme's page text, with the gallery's title.
    void ShowPageText(const std::string& theme);

    // An update or a recording run is on the stack: the update command is off, and a
    // press of the generate command can only ask it to stop.
    class TWorkflowScope {
    public:
        explicit TWorkflowScope(TForm1& form);
        ~TWorkflowScope();
        TWorkflowScope(const TWorkflowScope&) = delete;
        TWorkflowScope& operator=(const TWorkflowScope&) = delete;

    private:
        TForm1& form_;
    };
    void SelectRowQuietly(int row);
    // Selects and previews the row of the photograph a run failed at.
    void ShowFailedRow(int row);
    // Adds the files at the end of the list, updating the count and the commands.
    void AppendRows(const QStringList& files);
    // Appends the JPEG files among the paths and previews the first row; the other paths
    // are left out, and without a JPEG file nothing changes.
    void AppendJpegFiles(const QStringList& paths);

    TFormSettings settings_{*this};
    TFormRunHost host_{*this};
    TFailedPhotograph failedPhotograph_;  // before the gallery, which refers to it
    TGallery gallery_{settings_, host_};
    QColor colorDialogColor_ = Qt::black;  // what ColorDialog1 last returned
    bool closeAfterRun_ = false;           // the window was closed during a run
    bool workflowRunning_ = false;         // see TWorkflowScope
    std::string pageTitle_;                // Název galerie…, empty: the theme's own
};

}  // namespace galerie
