// Qt's own words (dialog buttons and labels) in Czech.
#pragma once

#include <QCoreApplication>
#include <QTranslator>

namespace galerie {

// Loads Qt's Czech translation into the translator and installs it in the application.
// Returns false (and leaves Qt's English words) when the translation is not installed.
bool InstallCzechTranslations(QCoreApplication& application, QTranslator& translator);

}  // namespace galerie
