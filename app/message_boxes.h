// The application's two message boxes and its handling of exceptions that leave an
// event handler. Tests replace the boxes with a hook, so nothing modal blocks them.
#pragma once

#include <functional>
#include <string>

namespace galerie {

enum class TMessageBoxKind { Information, Error };

struct TMessageBoxRequest {
    TMessageBoxKind kind;
    std::string caption;  // the application title
    std::string text;     // exactly as shown
};

using TMessageBoxHook = std::function<void(const TMessageBoxRequest&)>;

// Routes every box to the hook instead of the screen; an empty hook restores the real boxes.
void SetMessageBoxHook(TMessageBoxHook hook);

// The application title of the running executable.
std::string CurrentApplicationTitle();

// The plain information box: modal, centred on the screen, no icon, one "OK" button.
void ShowMessage(const std::string& text);

// The standard error box: error icon, one "OK" button, the full stop rule applied.
void ShowErrorMessage(const std::string& message);

// Runs an event handler the way the application object does: an exception that leaves
// it is shown in the error box, the silent abort shows nothing. Never throws.
void RunHandler(const std::function<void()>& handler) noexcept;

}  // namespace galerie
