#include "app/form_run_host.h"

#include <cmath>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "app/message_boxes.h"
#include "app/unit1.h"
#include "platform/errors.h"

namespace galerie {

int TFormRunHost::SourceCount() { return form_.ListBox1.count(); }

std::string TFormRunHost::SourceAt(int index) {
    if (index < 0 || index >= form_.ListBox1.count()) throw ListIndexOutOfBounds(index);
    return form_.ListBox1.item(index)->text().toStdString();
}

TRunState RunStateOfCaption(const std::string& caption) {
    if (caption == kCaptionRunning) return TRunState::Running;
    if (caption == kCaptionStopped) return TRunState::Stopped;
    return TRunState::Idle;
}

const char* CaptionOfRunState(TRunState state) {
    switch (state) {
        case TRunState::Running: return kCaptionRunning;
        case TRunState::Stopped: return kCaptionStopped;
        case TRunState::Idle: break;
    }
    return kCaptionInitial;
}

TRunState TFormRunHost::RunState() { return RunStateOfCaption(form_.Button2.text().toStdString()); }

void TFormRunHost::SetRunState(TRunState state) { form_.Button2.setText(QString::fromUtf8(CaptionOfRunState(state))); }

void TFormRunHost::SetProgressMax(int maximum) { form_.ProgressBar1.SetMax(maximum); }

void TFormRunHost::SetProgressPosition(int position) { form_.ProgressBar1.SetPosition(position); }

void TFormRunHost::Pump() { QCoreApplication::processEvents(); }

void TFormRunHost::ShowMessage(const std::string& text) { galerie::ShowMessage(text); }

void TFormRunHost::SourceBytesTaken(const std::string& target, const std::vector<std::uint8_t>& bytes) {
    if (recorder_ != nullptr) recorder_->SourceBytesTaken(target, bytes);
}

void TFormRunHost::OutputWritten(const std::string& target) {
    if (recorder_ != nullptr) recorder_->OutputWritten(target);
}

int TFormRunHost::ScreenPixelsPerInch() {
    const QScreen* screen = form_.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return TRunHost::ScreenPixelsPerInch();
    // Qt counts logical inches in device-independent pixels; the screen's own pixels per
    // inch are that times the scale it applies.
    return static_cast<int>(std::lround(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
}

}  // namespace galerie
