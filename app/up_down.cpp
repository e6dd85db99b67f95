/*
 * Arrow clicks and the Up and Down keys all end in Step, which moves the position through
 * SetPosition and fires OnClick only if the clamped value changed. SetRange and SetPosition alone
 * never fire it.
 */
#include "app/up_down.h"

#include <algorithm>

#include <QKeyEvent>

namespace galerie {

TUpDown::TUpDown(QWidget* parent) : QWidget(parent), up_(this), down_(this) {
    setFocusPolicy(Qt::TabFocus);
    for (QToolButton* arrow : {&up_, &down_}) {
        arrow->setAutoRepeat(true);
        // Without focus on the arrows, the keys go to this widget's keyPressEvent.
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    up_.setArrowType(Qt::UpArrow);
    down_.setArrowType(Qt::DownArrow);
    QObject::connect(&up_, &QToolButton::clicked, this, [this] { Step(true); });
    QObject::connect(&down_, &QToolButton::clicked, this, [this] { Step(false); });
}

void TUpDown::SetRange(int minimum, int maximum) {
    min_ = minimum;
    // Keeps the bounds ordered, as std::clamp requires: (5, 2) becomes 5 to 5.
    max_ = std::max(minimum, maximum);
    SetPosition(position_);
}

void TUpDown::SetPosition(int position) { position_ = std::clamp(position, min_, max_); }

void TUpDown::Step(bool up) {
    const int before = position_;
    SetPosition(up ? position_ + 1 : position_ - 1);  // an increment of 1
    if (position_ != before && OnClick) OnClick();
}

void TUpDown::resizeEvent(QResizeEvent*) {
    const int upper = height() / 2;
    up_.setGeometry(0, 0, width(), upper);
    // The lower arrow takes the odd pixel: height 25 splits into 12 and 13.
    down_.setGeometry(0, upper, width(), height() - upper);
}

void TUpDown::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Step(event->key() == Qt::Key_Up);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace galerie
