// The watermark colour swatch: a filled rectangle with a black outline (Shape1) and the
// transparent picture lying over it that takes the clicks (Image2).
#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

namespace galerie {

class TShape : public QWidget {
public:
    explicit TShape(QWidget* parent) : QWidget(parent) {}

    QColor BrushColor() const { return brush_; }
    void SetBrushColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor brush_ = Qt::white;
};

// An empty picture: draws nothing, reports a click of the left button.
class TClickArea : public QWidget {
public:
    explicit TClickArea(QWidget* parent);

    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

}  // namespace galerie
