/*
 * Swaps the one installed QTranslator, kept in g_qtTranslation, for that of the language asked
 * for.
 */
#include "platform/QtTranslation.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
QTranslator *g_qtTranslation = nullptr;

void RemoveQtTranslation()
{
    if (!g_qtTranslation) return;
    QCoreApplication::removeTranslator(g_qtTranslation);
    delete g_qtTranslation;
    g_qtTranslation = nullptr;
}
}  // namespace

bool LoadQtTranslation(bool english)
{
    auto *t = new QTranslator(QCoreApplication::instance());
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!t->load(english ? QStringLiteral("qtbase_en") : QStringLiteral("qtbase_pl"), dir)) {
        delete t;
        if (!english) return false;
        RemoveQtTranslation();  // Qt's built-in texts are the English ones
        return true;
    }
    // The old translation goes only once the new file has loaded, so a missing Polish file leaves
    // the texts in use as they were.
    RemoveQtTranslation();
    g_qtTranslation = t;
    QCoreApplication::installTranslator(t);
    return true;
}
