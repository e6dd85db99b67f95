#include "app/progress_bar.h"

#include <algorithm>

namespace galerie {

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    Show();
}

void TProgressBar::SetMax(int maximum) {
    max_ = maximum;
    if (max_ >= min_) position_ = std::clamp(position_, min_, max_);
    Show();
}

void TProgressBar::SetPosition(int position) {
    // Kept within the range, as the bar itself would keep it.
    position_ = max_ >= min_ ? std::clamp(position, min_, max_) : min_;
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
