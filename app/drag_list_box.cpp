#include "app/drag_list_box.h"

#include <cstdlib>

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace galerie {

namespace {

// The local files among a drag's URLs, in the drag's order.
QStringList LocalFilesOf(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

// Files from another program are taken as a copy, never a move: on a move the sender
// would delete its files once the drop is done. False when the drag holds no local file.
bool AcceptAsCopy(QDropEvent& event) {
    if (!(event.possibleActions() & Qt::CopyAction) || LocalFilesOf(event.mimeData()).isEmpty()) {
        event.ignore();
        return false;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

}  // namespace

QSize TFixedHeightDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
}

bool DragThresholdPassed(QPoint start, QPoint now) {
    return std::abs(now.x() - start.x()) > kDragThreshold || std::abs(now.y() - start.y()) > kDragThreshold;
}

TDragListBox::TDragListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    setItemDelegate(&delegate_);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Drops land on the viewport, which hands them to the handlers below.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

int TDragListBox::ItemAtPos(QPoint clientPoint) const {
    if (!viewport()->rect().contains(clientPoint)) return -1;
    for (int row = std::max(indexAt(QPoint(0, 0)).row(), 0); row < count(); ++row) {
        const QRect r = visualItemRect(item(row));
        if (r.top() > clientPoint.y()) break;
        if (r.contains(clientPoint)) return row;
    }
    return -1;
}

void TDragListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);  // the list's usual selection comes first
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        dragging_ = false;
        pressPoint_ = event->position().toPoint();
    }
}

void TDragListBox::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    // While the button is held the selection stays where the press put it.
    const QPoint point = event->position().toPoint();
    if (!dragging_ && DragThresholdPassed(pressPoint_, point)) {
        dragging_ = true;
        if (OnStartDrag) OnStartDrag();
    }
    if (dragging_) setCursor(Accepts(point) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TDragListBox::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasDragging = dragging_;
    pressed_ = false;
    dragging_ = false;
    if (!wasDragging) {
        QListWidget::mouseReleaseEvent(event);
        return;
    }
    unsetCursor();
    setState(QAbstractItemView::NoState);  // the view's own release was not called
    const QPoint point = event->position().toPoint();
    // Outside the list no control takes the drop; on it, the list's handlers decide.
    if (rect().contains(mapFromGlobal(event->globalPosition().toPoint())) && Accepts(point) && OnDragDrop)
        OnDragDrop(point);
}

void TDragListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && OnDeleteKey) {
        OnDeleteKey();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TDragListBox::dragEnterEvent(QDragEnterEvent* event) { AcceptAsCopy(*event); }

void TDragListBox::dragMoveEvent(QDragMoveEvent* event) { AcceptAsCopy(*event); }

void TDragListBox::dropEvent(QDropEvent* event) {
    if (AcceptAsCopy(*event) && OnDropFiles) OnDropFiles(LocalFilesOf(event->mimeData()));
}

bool TDragListBox::Accepts(QPoint clientPoint) { return OnDragOver && OnDragOver(clientPoint); }

}  // namespace galerie
