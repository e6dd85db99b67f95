// Which of Qt's own messages reach the window program's standard error.
#pragma once

#include <QtGlobal>

class QMessageLogContext;
class QString;

namespace galerie {

// Qt's debug, information and warning messages speak of the desktop session (a missing
// runtime folder, a platform plug-in's complaints), which the user of the window cannot
// act on; critical and fatal ones still tell of a real fault.
bool ReachesStandardError(QtMsgType type);

// The message handler the window program installs before the application object.
void WindowQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message);

}  // namespace galerie
