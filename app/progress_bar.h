// A progress bar that keeps the range and position it is given. Qt's own bar turns into a
// busy indicator when its range is empty and ignores positions outside its range; this one
// shows a range of 0 to 0 as an empty bar and a position past an end as that end.
#pragma once

#include <QProgressBar>

namespace galerie {

class TProgressBar : public QProgressBar {
public:
    explicit TProgressBar(QWidget* parent);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMax(int maximum);
    void SetPosition(int position);

private:
    void Show();

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

}  // namespace galerie
