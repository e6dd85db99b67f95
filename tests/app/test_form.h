// The window under test: its dialogs answer from queues the test fills, and every message
// box lands in a list instead of on the screen.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include <QColor>
#include <QListWidget>
#include <QStringList>

#include "app/message_boxes.h"
#include "app/unit1.h"

namespace galerie::test {

class TTestForm : public TForm1 {
public:
    TTestForm() {
        SetMessageBoxHook([this](const TMessageBoxRequest& box) { boxes.push_back(box); });
    }
    ~TTestForm() override { SetMessageBoxHook({}); }

    // One answer per dialog shown; an empty queue means the user cancels.
    std::deque<QStringList> openFilesAnswers;
    std::deque<QString> openFileAnswers;
    std::deque<std::optional<QColor>> colorAnswers;
    std::vector<QColor> colorDialogOpenedWith;
    std::deque<QString> titleAnswers;

    std::vector<TMessageBoxRequest> boxes;

    // The list's rows, top to bottom.
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < ListBox1.count(); ++i) rows << ListBox1.item(i)->text();
        return rows;
    }
    void SetRows(const QStringList& rows) {
        ListBox1.clear();
        ListBox1.addItems(rows);
        UpdateListState();
    }
    // The centre of a row in the list's client coordinates.
    QPoint RowCentre(int row) const { return ListBox1.visualItemRect(ListBox1.item(row)).center(); }

protected:
    QStringList ExecuteOpenPictureDialog1() override { return Take(openFilesAnswers, QStringList{}); }
    std::optional<QString> ExecuteOpenPictureDialog2() override {
        if (openFileAnswers.empty()) return std::nullopt;
        return Take(openFileAnswers, QString{});
    }
    std::optional<QColor> ExecuteColorDialog1(const QColor& initial) override {
        colorDialogOpenedWith.push_back(initial);
        return Take(colorAnswers, {});
    }
    std::optional<QString> ExecuteTitleDialog(const QString&) override {
        if (titleAnswers.empty()) return std::nullopt;
        return Take(titleAnswers, QString{});
    }

private:
    // The next answer, or `cancelled` when the test queued none.
    template <typename T>
    static T Take(std::deque<T>& queue, T cancelled) {
        if (queue.empty()) return cancelled;
        T answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }
};

}  // namespace galerie::test
