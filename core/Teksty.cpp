/*
 * Looks up the program's texts by number and checks and loads their translations. The entries come
 * from the list file through the T10TXT macro and go into a map built at the first lookup. Tekst
 * finds the source text there and then asks the loaded module for its translation. The module is
 * not installed in the application; it is reached only through the pointer kept here, which
 * loading and unloading replace.
 */
#include "core/Teksty.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTranslator>

namespace {
struct TextEntry { int id; const char *text; };
const TextEntry kEntries[] = {
#define T10TXT(name, id, text) {id, text},
#include "core/Teksty_all.inc"
#undef T10TXT
};

const QMap<int, const char *> &Table()
{
    static const QMap<int, const char *> table = [] {
        QMap<int, const char *> m;
        // insert replaces an earlier entry, so for a repeated identifier the last text in the list
        // counts.
        for (const TextEntry &e : kEntries) m.insert(e.id, e.text);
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
        // The identifier is passed as the disambiguation, so two entries with the same source text
        // can have different translations.
        const QByteArray disamb = QByteArray::number(id);
        QString t = g_language->translate("Teksty", it.value(), disamb.constData());
        // A missing or empty translation falls through to the source text.
        if (!t.isNull() && !t.isEmpty()) return t;
    }
    return QString::fromUtf8(it.value());
}

// value() gives an empty text for a line number out of range, where indexing would not be allowed.
QString TekstLine(int id, int line) { return Tekst(id).split(QLatin1Char('\n')).value(line); }

QString TekstSource(int id)
{
    auto it = Table().constFind(id);
    return it == Table().constEnd() ? QString() : QString::fromUtf8(it.value());
}

QList<int> TekstIds() { return Table().keys(); }

namespace {
bool Blank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'); }

QString Leading(const QString &s)
{
    int n = 0;
    while (n < s.size() && Blank(s[n])) ++n;
    return s.left(n);
}

QString Trailing(const QString &s)
{
    int n = 0;
    while (n < s.size() && Blank(s[s.size() - 1 - n])) ++n;
    // A text of blanks alone already counts whole as leading, so it has no trailing part.
    return n == s.size() ? QString() : s.right(n);
}

QStringList Placeholders(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("%[0-9]+"));
    QStringList l;
    for (auto it = re.globalMatch(s); it.hasNext();) l << it.next().captured();
    // Sorted, so a translation may reorder placeholders: "%1 %2" matches "%2 %1", but "%1 %1" does
    // not match "%1".
    l.sort();
    return l;
}
}  // namespace

QString TranslationFault(const QString &source, const QString &translation)
{
    if (translation.isEmpty() && !source.isEmpty()) return QStringLiteral("no English text");
    // The tests run in this order and the first difference found is the one reported.
    if (Leading(source) != Leading(translation)) return QStringLiteral("leading blanks or line breaks differ");
    if (Trailing(source) != Trailing(translation)) return QStringLiteral("trailing blanks or line breaks differ");
    if (source.count(QLatin1Char('\n')) != translation.count(QLatin1Char('\n')) ||
        source.count(QLatin1Char('\r')) != translation.count(QLatin1Char('\r')))
        return QStringLiteral("line breaks differ");
    if (Placeholders(source) != Placeholders(translation)) return QStringLiteral("placeholders differ");
    return QString();
}

bool LoadLanguageModule(const QString &qmPath)
{
    // Exactly the named file: no suffix added, no shorter names tried.
    if (!QFileInfo(qmPath).isFile()) return false;
    const QFileInfo fi(qmPath);
    auto *t = new QTranslator();
    if (!t->load(fi.fileName(), fi.absolutePath(), QStringLiteral(""), QStringLiteral(""))) {
        delete t;
        return false;
    }
    // The old module goes only after the new one has loaded, so a failed load leaves the current
    // language in place.
    delete g_language;
    g_language = t;
    return true;
}

void UnloadLanguageModule()
{
    delete g_language;
    // Tekst tests this pointer, and a later load deletes it again, so it must not keep the old
    // address.
    g_language = nullptr;
}
