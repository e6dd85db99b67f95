#include "app/progress_bar.h"

#include <algorithm>

namespace galerie {

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    Show();
}

void TProgressBar::SetMax(int maximum) {
    max_ = maximum;
    Show();
}

void TProgressBar::SetPosition(int position) {
    position_ = position;
    Show();
}

void TProgressBar::Show() {
    // The widget's range is never empty; what it draws is the logical range's fill.
    const int span = std::max(max_ - min_, 1);
    const int filled = std::clamp(position_ - min_, 0, span);
    setRange(0, span);
    setValue(max_ > min_ ? filled : 0);
}

}  // namespace galerie
