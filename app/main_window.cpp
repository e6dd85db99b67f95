#include "app/main_window.h"

#include <QCloseEvent>

namespace galerie {

TMainWindow::TMainWindow(TForm1& form) : form_(form) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(form.windowTitle());
    setFont(form.font());
    FillMenuBar(bar_, form.Menu);
    const int barHeight = bar_.sizeHint().height();
    const QSize client = form.size();
    const QPoint clientPlace = form.pos();
    bar_.setGeometry(0, 0, client.width(), barHeight);
    form.setParent(this);
    form.move(0, barHeight);
    setFixedSize(client.width(), client.height() + barHeight);
    move(clientPlace.x(), clientPlace.y() - barHeight);
    form.show();
}

TMainWindow::~TMainWindow() {
    // The form is not the window's to delete.
    form_.hide();
    form_.setParent(nullptr);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    if (form_.close()) {
        QWidget::closeEvent(event);
    } else {
        event->ignore();
    }
}

}  // namespace galerie
