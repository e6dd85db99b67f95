#include "app/message_boxes.h"

#include <exception>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/errors.h"

namespace galerie {

namespace {

TMessageBoxHook& Hook() {
    static TMessageBoxHook hook;
    return hook;
}

void Show(TMessageBoxKind kind, const std::string& text) {
    const TMessageBoxRequest request{kind, CurrentApplicationTitle(), text};
    if (Hook()) {
        Hook()(request);
        return;
    }
    // No parent: the box is centred on the screen and modal for the whole application.
    QMessageBox box(kind == TMessageBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(request.caption), QString::fromStdString(request.text));
    // The one button reads "OK" in every language.
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

}  // namespace

void SetMessageBoxHook(TMessageBoxHook hook) { Hook() = std::move(hook); }

std::string CurrentApplicationTitle() {
    return ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
}

void ShowMessage(const std::string& text) { Show(TMessageBoxKind::Information, text); }

void ShowErrorMessage(const std::string& message) { Show(TMessageBoxKind::Error, ErrorBoxText(message)); }

void RunHandler(const std::function<void()>& handler) noexcept {
    try {
        try {
            handler();
        } catch (const EAbort&) {
            // A stopped run: nothing to say.
        } catch (const std::exception& e) {
            ShowErrorMessage(ErrorMessageOf(e));
        }
    } catch (...) {
        // The box itself failed (no memory left to show it); the handler has ended all the same.
    }
}

}  // namespace galerie
