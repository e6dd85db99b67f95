// A list box that drags by itself: a press of the left button selects a row as usual, and
// once the pointer has moved more than kDragThreshold pixels with the button held, a drag
// begins; releasing the button drops it. The list reports the drag through three handlers
// (start, over, drop) and itself decides nothing about what a drop means. Files dragged
// from another program (a file manager) are a drop of their own, reported by OnDropFiles.
#pragma once

#include <functional>

#include <QListWidget>
#include <QPoint>
#include <QStringList>
#include <QStyledItemDelegate>

namespace galerie {

// Pixels the pointer must move, horizontally or vertically, before a press becomes a drag.
inline constexpr int kDragThreshold = 5;

// True once the pointer at `now` has left the square of kDragThreshold pixels around `start`.
bool DragThresholdPassed(QPoint start, QPoint now);

// Rows of a fixed height, whatever the font asks for.
class TFixedHeightDelegate : public QStyledItemDelegate {
public:
    TFixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int height_;
};

class TDragListBox : public QListWidget {
public:
    explicit TDragListBox(QWidget* parent);

    // Each row's height in pixels.
    static constexpr int kItemHeight = 13;

    // The drag's handlers; the drop point and the over point are in the list's client
    // (viewport) coordinates and may lie outside it.
    std::function<void()> OnStartDrag;
    std::function<bool(QPoint)> OnDragOver;  // true accepts the drag there
    std::function<void(QPoint)> OnDragDrop;
    // The Delete key pressed on the list.
    std::function<void()> OnDeleteKey;
    // Files dropped from another program: the local paths of the drop, in its order.
    std::function<void(const QStringList&)> OnDropFiles;

    // The row whose rectangle holds the client point, searching from the first visible
    // row downward; -1 outside the client area or below the last row.
    int ItemAtPos(QPoint clientPoint) const;

    bool Dragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A drag from another program; the list's own reordering never goes through these.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Accepts(QPoint clientPoint);

    TFixedHeightDelegate delegate_{kItemHeight, this};
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressPoint_;
};

}  // namespace galerie
