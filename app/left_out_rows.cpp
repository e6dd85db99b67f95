#include "app/left_out_rows.h"

#include <QBrush>
#include <QListWidget>

namespace galerie {

namespace {

// The reason is kept in a role of its own, so a tool tip is never mistaken for a mark.
constexpr int kLeftOutReasonRole = Qt::UserRole + 1;

}  // namespace

void MarkLeftOutRows(QListWidget& list, const std::map<int, std::string>& leftOut) {
    for (const auto& [row, reason] : leftOut) {
        QListWidgetItem* item = list.item(row);
        if (item == nullptr) continue;
        const QString text = QString::fromStdString(reason);
        item->setData(kLeftOutReasonRole, text);
        item->setToolTip(text);
        item->setForeground(QBrush(Qt::red));
    }
}

void ClearLeftOutMarks(QListWidget& list) {
    for (int row = 0; row < list.count(); ++row) {
        QListWidgetItem* item = list.item(row);
        if (item->data(kLeftOutReasonRole).isNull()) continue;
        item->setData(kLeftOutReasonRole, QVariant());
        item->setToolTip(QString());
        item->setData(Qt::ForegroundRole, QVariant());
    }
}

std::string LeftOutReason(const QListWidgetItem& row) { return row.data(kLeftOutReasonRole).toString().toStdString(); }

}  // namespace galerie
