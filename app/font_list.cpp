#include "app/font_list.h"

#include <algorithm>

#include <QFontDatabase>

namespace galerie {

QStringList ScreenFontList(const QStringList& families) {
    QStringList names = families;
    names.prepend(QStringLiteral("Default"));
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    QStringList list;
    for (const QString& name : names)
        if (list.isEmpty() || QString::compare(list.back(), name, Qt::CaseInsensitive) != 0) list << name;
    return list;
}

QStringList InstalledScreenFonts() { return ScreenFontList(QFontDatabase::families()); }

}  // namespace galerie
