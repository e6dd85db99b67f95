#include "app/qt_message_filter.h"

#include <QString>

#include <iostream>

namespace galerie {

bool ReachesStandardError(QtMsgType type) { return type == QtCriticalMsg || type == QtFatalMsg; }

void WindowQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (ReachesStandardError(type)) std::cerr << message.toStdString() << '\n';
}

}  // namespace galerie
