/*
 * Keeps at most one Qt translator installed and swaps it when the language changes. The static
 * pointer owns it between calls, and a QCoreApplication must exist first.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "base/log/logger.h"

namespace quelt {

bool follow_language_in_qt(const std::string& lang_code) {
    static QTranslator* installed = nullptr;
    auto* application = QCoreApplication::instance();
    if (!application) return false;
    // The old translator goes before the new language is looked at, so English or a failed load
    // leaves none behind.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const QLocale locale(QString::fromStdString(lang_code));
    if (locale.language() == QLocale::English) return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        Logger::debug("No Qt translation for " + lang_code + "; Qt's own texts stay in English");
        return false;
    }
    // Ownership passes to the static pointer only after a successful load.
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

}  // namespace quelt
