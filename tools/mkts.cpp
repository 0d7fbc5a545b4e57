// Keeps the English module's source (a Qt Linguist .ts file) in step with the
// table of texts; lupdate cannot read the table.
//   mkts <file.ts>                    refresh: one message per identifier, sorted by
//                                     identifier; translations kept, new identifiers
//                                     added unfinished, gone ones removed; a kept
//                                     translation whose Polish text changed is unfinished
//   mkts <file.ts> --missing          list identifiers without a finished translation,
//                                     one "id<TAB>Polish text" line each (nothing written)
//   mkts <file.ts> --merge <list>     take translations from "id<TAB>English text" lines
//                                     (the --missing form), then refresh
// In the lists a line break is \n or \r, a tab \t and a backslash \\.
// Each message: context "Teksty", source the Polish text, the identifier as
// disambiguation, as Tekst() looks it up.
#include <cstdio>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QXmlStreamReader>
#include "core/Teksty.h"

namespace {
struct Message {
    QString source;
    QString translation;
    bool finished = false;
};

[[noreturn]] void Fail(const QString &why)
{
    std::fprintf(stderr, "mkts: %s\n", qPrintable(why));
    std::exit(2);
}

QString ListEscape(const QString &s)
{
    QString r;
    for (QChar c : s) {
        if (c == QLatin1Char('\\')) r += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) r += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r')) r += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t')) r += QStringLiteral("\\t");
        else r += c;
    }
    return r;
}

QString ListUnescape(const QString &s)
{
    QString r;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\\') || i + 1 == s.size()) {
            r += s[i];
            continue;
        }
        const QChar n = s[++i];
        r += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('r') ? QChar('\r') : n == QLatin1Char('t') ? QChar('\t') : n;
    }
    return r;
}

// XML text: markup characters and a carriage return (which a reader would fold) as references.
QString XmlEscape(const QString &s)
{
    QString r;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == '&') r += QStringLiteral("&amp;");
        else if (u == '<') r += QStringLiteral("&lt;");
        else if (u == '>') r += QStringLiteral("&gt;");
        else if (u == '\r') r += QStringLiteral("&#13;");
        else if (u < 0x20 && u != '\n' && u != '\t') Fail(QStringLiteral("control character %1 in a text").arg(int(u)));
        else r += c;
    }
    return r;
}

QMap<int, Message> ReadTs(const QString &path)
{
    QMap<int, Message> out;
    QFile f(path);
    if (!f.exists()) return out;
    if (!f.open(QIODevice::ReadOnly)) Fail(path + QStringLiteral(": cannot open"));
    QXmlStreamReader x(&f);
    Message m;
    QString comment;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto n = x.name();
            if (n == QLatin1String("message")) {
                m = Message();
                comment.clear();
            } else if (n == QLatin1String("source")) {
                m.source = x.readElementText();
            } else if (n == QLatin1String("comment")) {
                comment = x.readElementText();
            } else if (n == QLatin1String("translation")) {
                const auto type = x.attributes().value(QLatin1String("type"));
                m.finished = type.isEmpty();
                m.translation = x.readElementText();
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("message")) {
            bool ok = false;
            const int id = comment.toInt(&ok);
            if (!ok) Fail(path + QStringLiteral(": a message without an identifier, line %1").arg(x.lineNumber()));
            out.insert(id, m);
        }
    }
    if (x.hasError()) Fail(path + QStringLiteral(": %1 (line %2)").arg(x.errorString()).arg(x.lineNumber()));
    return out;
}

// Every identifier of the table, in order, with what the file held for it.
QMap<int, Message> Refresh(const QMap<int, Message> &old, int *added, int *removed, int *changed)
{
    QMap<int, Message> out;
    *added = *removed = *changed = 0;
    for (int id : TekstIds()) {
        Message m;
        m.source = TekstSource(id);
        const auto it = old.constFind(id);
        if (it == old.constEnd()) {
            ++*added;
        } else {
            m.translation = it->translation;
            m.finished = it->finished && it->source == m.source;
            if (it->source != m.source) ++*changed;
        }
        out.insert(id, m);
    }
    for (auto it = old.constBegin(); it != old.constEnd(); ++it)
        if (!out.contains(it.key())) ++*removed;
    return out;
}

void WriteTs(const QString &path, const QMap<int, Message> &msgs)
{
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                               "<TS version=\"2.1\" language=\"en\" sourcelanguage=\"pl\">\n"
                               "<context>\n    <name>Teksty</name>\n");
    for (auto it = msgs.constBegin(); it != msgs.constEnd(); ++it) {
        s += QStringLiteral("    <message>\n        <source>") + XmlEscape(it->source) +
             QStringLiteral("</source>\n        <comment>") + QString::number(it.key()) +
             QStringLiteral("</comment>\n        <translation") +
             (it->finished ? QString() : QStringLiteral(" type=\"unfinished\"")) + QLatin1Char('>') +
             XmlEscape(it->translation) + QStringLiteral("</translation>\n    </message>\n");
    }
    s += QStringLiteral("</context>\n</TS>\n");
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(s.toUtf8()) < 0 || !f.commit())
        Fail(path + QStringLiteral(": cannot write"));
}

// Translations of a list; lines that do not fit are named and skipped.
int Merge(const QString &listPath, QMap<int, Message> &msgs)
{
    QFile f(listPath);
    if (!f.open(QIODevice::ReadOnly)) Fail(listPath + QStringLiteral(": cannot open"));
    int bad = 0, taken = 0, lineNo = 0;
    for (QByteArray raw : f.readAll().split('\n')) {
        ++lineNo;
        if (raw.endsWith('\r')) raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        const int id = tab > 0 ? line.left(tab).trimmed().toInt(&ok) : 0;
        const QString where = listPath + QLatin1Char(':') + QString::number(lineNo);
        if (!ok || !msgs.contains(id)) {
            std::fprintf(stderr, "%s: no identifier of the table\n", qPrintable(where));
            ++bad;
            continue;
        }
        const QString english = ListUnescape(line.mid(tab + 1));
        const QString fault = TranslationFault(msgs[id].source, english);
        if (!fault.isEmpty()) {
            std::fprintf(stderr, "%s: %d: %s\n", qPrintable(where), id, qPrintable(fault));
            ++bad;
            continue;
        }
        msgs[id].translation = english;
        msgs[id].finished = true;
        ++taken;
    }
    std::fprintf(stderr, "mkts: %d translations taken, %d lines skipped\n", taken, bad);
    return bad;
}
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 3) Fail(QStringLiteral("usage: mkts <file.ts> [--missing | --merge <list>]"));
    const QString ts = args[0];
    int added = 0, removed = 0, changed = 0;
    QMap<int, Message> msgs = Refresh(ReadTs(ts), &added, &removed, &changed);
    if (args.size() >= 2 && args[1] == QLatin1String("--missing")) {
        int n = 0;
        for (auto it = msgs.constBegin(); it != msgs.constEnd(); ++it)
            if (!it->finished) {
                std::printf("%d\t%s\n", it.key(), ListEscape(it->source).toUtf8().constData());
                ++n;
            }
        std::fprintf(stderr, "mkts: %d of %lld texts without a finished translation\n", n, (long long)msgs.size());
        return 0;
    }
    int bad = 0;
    if (args.size() == 3 && args[1] == QLatin1String("--merge")) bad = Merge(args[2], msgs);
    else if (args.size() != 1) Fail(QStringLiteral("usage: mkts <file.ts> [--missing | --merge <list>]"));
    WriteTs(ts, msgs);
    std::fprintf(stderr, "mkts: %s: %lld texts, %d added, %d removed, %d with a changed Polish text\n",
                 qPrintable(ts), (long long)msgs.size(), added, removed, changed);
    return bad ? 1 : 0;
}
