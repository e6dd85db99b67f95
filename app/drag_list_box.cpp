#include "app/drag_list_box.h"

#include <cstdlib>

#include <QKeyEvent>
#include <QMouseEvent>

namespace galerie {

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

bool TDragListBox::Accepts(QPoint clientPoint) { return OnDragOver && OnDragOver(clientPoint); }

}  // namespace galerie
