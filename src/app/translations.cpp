// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Installs the translator at most once: a static pointer remembers it, so that later calls return
// true without loading the file again.
bool loadQtItalian() {
    static QTranslator *qt = nullptr;
    if (qt != nullptr)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qt"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // Set only after a successful load, so a call after a failure tries again.
    qt = translator;
    return true;
}
