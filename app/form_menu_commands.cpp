// The form's menu commands and the workflows they share with the command line: the run
// that records its outputs, the update, keep-going, the page theme and the title.
#include <iostream>
#include <optional>

#include <QInputDialog>

#include "app/left_out_rows.h"
#include "app/message_boxes.h"
#include "app/unit1.h"
#include "app/window_workflow_host.h"
#include "gallery/page_theme.h"
#include "gallery/update/gallery_lock.h"
#include "gallery/update/source_hash_cache.h"
#include "gallery/update/update_run.h"
#include "platform/failure_reasons.h"

#ifndef GALERIE_VERSION
#define GALERIE_VERSION ""
#endif
#ifndef GALERIE_HOMEPAGE
#define GALERIE_HOMEPAGE ""
#endif

namespace galerie {

namespace {

// One run at a time changes a gallery, whichever program runs it. An empty folder is left
// to the run, which reports it.
std::optional<TGalleryLock> LockOf(const std::string& outputFolder) {
    std::optional<TGalleryLock> lock;
    if (!outputFolder.empty()) lock.emplace(outputFolder);
    return lock;
}

// The keep-going box is the window's own, its text fixed by no rule: each photograph's
// message keeps its words and gets its Czech reason on the next line.
std::string LeftOutMessageText(const std::exception& error) { return ErrorTextWithReasonBelow(error); }

}  // namespace

TForm1::TWorkflowScope::TWorkflowScope(TForm1& form) : form_(form) {
    form_.workflowRunning_ = true;
    form_.UpdateListState();
}

TForm1::TWorkflowScope::~TWorkflowScope() {
    form_.workflowRunning_ = false;
    form_.UpdateListState();
}

void TForm1::ConnectMenu() {
    connect(&Menu.Generate, &QAction::triggered, this, [this] { Button2.click(); });
    connect(&Menu.Update, &QAction::triggered, this, [this] {
        RunHandler([this] { MenuUpdateClick(); });
        CloseIfClosedDuringRun();
    });
    connect(&Menu.Quit, &QAction::triggered, this, [this] { window()->close(); });
    connect(&Menu.ClassicTheme, &QAction::triggered, this,
            [this] { RunHandler([this] { MenuThemeClick(kClassicTheme); }); });
    connect(&Menu.ModernTheme, &QAction::triggered, this,
            [this] { RunHandler([this] { MenuThemeClick(kModernTheme); }); });
    connect(&Menu.Title, &QAction::triggered, this, [this] { RunHandler([this] { MenuTitleClick(); }); });
    connect(&Menu.About, &QAction::triggered, this, [this] { RunHandler([this] { MenuAboutClick(); }); });
}

void TForm1::RecordedRun() {
    const TWorkflowScope busy(*this);
    TWindowWorkflowHost run(host_, TWindowWorkflowHost::TStopBeforeRun::NotLookedAt);
    const std::optional<TGalleryLock> lock = LockOf(settings_.OutputFolder());
    TPhotographFailures leftOut(run.Sources(), true, {}, LeftOutMessageText);
    ClearLeftOutMarks(ListBox1);
    // The run itself reads the list live, as it always has; what it decoded and wrote is
    // recorded against the list as it was at the start.
    struct TRecordingScope {
        TForm1& form;
        ~TRecordingScope() {
            form.host_.RecordConversionsIn(nullptr);
            form.gallery_.SetConversionFailures(&form.failedPhotograph_);
        }
    } recording{*this};
    host_.RecordConversionsIn(&run);
    if (Menu.KeepGoing.isChecked()) gallery_.SetConversionFailures(&leftOut);
    RunFullAndRecord(settings_, run, DefaultCacheFolder(), std::cerr, [this] { gallery_.GenerateOrStop(); });
    ReportLeftOut(leftOut);
}

void TForm1::MenuUpdateClick() {
    if (workflowRunning_ || gallery_.Running() || ListBox1.count() == 0) return;
    const TWorkflowScope busy(*this);
    TWindowWorkflowHost run(host_, TWindowWorkflowHost::TStopBeforeRun::LookedAt);
    const std::optional<TGalleryLock> lock = LockOf(settings_.OutputFolder());
    TPhotographFailures leftOut(run.Sources(), true, {}, LeftOutMessageText);
    ClearLeftOutMarks(ListBox1);
    // Running from the start: the generate command is the stop command while the
    // photographs are hashed, as while they are converted.
    host_.SetRunState(TRunState::Running);
    TUpdateSettings update;
    update.cacheFolder = DefaultCacheFolder();
    update.failures = Menu.KeepGoing.isChecked() ? static_cast<TConversionFailures*>(&leftOut) : &failedPhotograph_;
    update.warnings = &std::cerr;
    try {
        RunUpdate(settings_, run, update);
    } catch (...) {
        if (const std::optional<int> row = failedPhotograph_.Take()) ShowFailedRow(*row);
        throw;
    }
    ReportLeftOut(leftOut);
}

void TForm1::ReportLeftOut(const TPhotographFailures& failures) {
    if (!failures.AnyLeftOut()) return;
    MarkLeftOutRows(ListBox1, failures.LeftOutPhotographs());
    host_.ShowMessage(failures.Summary());
}

void TForm1::MenuThemeClick(const std::string& theme) { ShowPageText(theme); }

void TForm1::ShowPageText(const std::string& theme) {
    TPageText page = ThemePageText(theme, ThemeDataFolders());
    if (!pageTitle_.empty()) page.header = WithPageTitle(std::move(page.header), pageTitle_);
    Memo1.setPlainText(MemoText(page.header));
    Memo2.setPlainText(MemoText(page.footer));
}

void TForm1::MenuTitleClick() {
    const std::optional<QString> title = ExecuteTitleDialog(QString::fromStdString(pageTitle_));
    if (!title) return;
    // Kept for the themes chosen later, and put into the header as it stands, what the
    // user typed there included; a header without a title element keeps its text and
    // says so.
    pageTitle_ = title->toStdString();
    if (!pageTitle_.empty()) Memo1.setPlainText(MemoText(WithPageTitle(MemoLines(Memo1), pageTitle_)));
}

void TForm1::MenuAboutClick() {
    host_.ShowMessage("Galerie " GALERIE_VERSION
                      "\n\nVytvoří z fotografií JPEG webovou galerii: náhledy, obrázky a stránku index.htm."
                      "\n\nLicence MIT\n" GALERIE_HOMEPAGE);
}

std::optional<QString> TForm1::ExecuteTitleDialog(const QString& current) {
    bool accepted = false;
    const QString title =
        QInputDialog::getText(this, QStringLiteral("Název galerie"), QStringLiteral("Název galerie (titulek stránky):"),
                              QLineEdit::Normal, current, &accepted);
    if (!accepted) return std::nullopt;
    return title;
}

}  // namespace galerie
