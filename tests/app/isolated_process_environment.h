// The environment of a program an app test starts with QProcess: the test's own, with HOME
// and XDG_CACHE_HOME in the test's temporary folder (common/isolated_environment.h).
#pragma once

#include <QProcessEnvironment>

#include <filesystem>

#include "common/isolated_environment.h"
#include "common/temp_dir.h"

namespace galerie::test {

inline QProcessEnvironment IsolatedProcessEnvironment(const TempDir& dir) {
    std::filesystem::create_directories(IsolatedHome(dir));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(IsolatedHome(dir)));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(IsolatedCacheHome(dir)));
    return environment;
}

}  // namespace galerie::test
