// Up-down arrows without an edit field: a position between a minimum and a maximum,
// changed by the two arrows (or the Up and Down keys) one step at a time, no wrap-around.
#pragma once

#include <functional>

#include <QToolButton>
#include <QWidget>

namespace galerie {

class TUpDown : public QWidget {
public:
    explicit TUpDown(QWidget* parent);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetRange(int minimum, int maximum);
    // Sets the position, kept within the range; fires nothing.
    void SetPosition(int position);

    // Fired when an arrow has changed the position.
    std::function<void()> OnClick;

    // What a press of the upper (true) or lower arrow does.
    void Step(bool up);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton up_;
    QToolButton down_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

}  // namespace galerie
