#include "core/Teksty.h"
#include <QCoreApplication>
#include <QMap>
#include <QTranslator>

namespace {
struct Entry { int id; const char *text; };
const Entry kEntries[] = {
#define T10TXT(name, id, text) {id, text},
#include "core/Teksty_all.inc"
#undef T10TXT
};

const QMap<int, const char *> &Table()
{
    static const QMap<int, const char *> table = [] {
        QMap<int, const char *> m;
        for (const Entry &e : kEntries) m.insert(e.id, e.text);
        return m;
    }();
    return table;
}

QTranslator *g_language = nullptr;
}

QString Tekst(int id)
{
    auto it = Table().constFind(id);
    if (it == Table().constEnd()) return QString();
    if (g_language) {
        const QByteArray disamb = QByteArray::number(id);
        QString t = g_language->translate("Teksty", it.value(), disamb.constData());
        if (!t.isNull() && !t.isEmpty()) return t;
    }
    return QString::fromUtf8(it.value());
}

QString TekstSource(int id)
{
    auto it = Table().constFind(id);
    return it == Table().constEnd() ? QString() : QString::fromUtf8(it.value());
}

QList<int> TekstIds() { return Table().keys(); }

bool LoadLanguageModule(const QString &qmPath)
{
    auto *t = new QTranslator();
    if (!t->load(qmPath)) {
        delete t;
        return false;
    }
    delete g_language;
    g_language = t;
    return true;
}
