#include "app/czech_translations.h"

#include <QLibraryInfo>
#include <QLocale>

namespace galerie {

bool InstallCzechTranslations(QCoreApplication& application, QTranslator& translator) {
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    if (!translator.load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    return application.installTranslator(&translator);
}

}  // namespace galerie
