// Builds the Contact ID code lists from data/cid/cid.src (UTF-8): cid.eng in
// ASCII and cid.pol in the Mazovia code page, each code with lines for the
// qualifiers 1, 3 and 6 ("Q,XYZ,K,S,TEXT"), CR LF. Refuses texts longer than
// 46 characters and characters the target code page lacks.
#include <cstdio>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include "platform/Codepages.h"

namespace {
// Splits each source line into seven fields, checks them and expands the code into three records,
// appended to the English and Polish lists in the same pass. Both lists are collected in memory,
// so a fault in the source ends the run before either output file is opened.
constexpr int MaxText = 46;

int Fail(const QString &why)
{
    std::fprintf(stderr, "mkcid: %s\n", why.toLocal8Bit().constData());
    return 1;
}

QChar RestoreClass(QChar k)
{
    if (k == QLatin1Char('F')) return QLatin1Char('N');
    if (k == QLatin1Char('W')) return QLatin1Char('Z');
    return k;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) return Fail(QStringLiteral("usage: mkcid cid.src cid.eng cid.pol"));
    QFile src(QString::fromLocal8Bit(argv[1]));
    if (!src.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read ") + src.fileName());
    const QStringList lines = QString::fromUtf8(src.readAll()).split(QLatin1Char('\n'));
    QByteArray eng = "; Contact ID event codes (Q,XYZ,K,S,TEXT)\r\n";
    QByteArray pol = eng;
    int n = 0;
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList f = line.split(QLatin1Char('|'));
        // Empty fields are kept by the split, so a line without its own restore texts still needs
        // all six bars.
        if (f.size() != 7 || f[0].size() != 3 || f[1].size() != 1 || f[2].size() != 1)
            return Fail(QStringLiteral("bad line: ") + line);
        // This is a substring search, so it relies on the check above that each field is exactly
        // one character; an empty field or "FW" would otherwise pass.
        if (!QStringLiteral("AFWTUP").contains(f[1]) || !QStringLiteral("iusvex").contains(f[2]))
            return Fail(QStringLiteral("bad class or fields: ") + line);
        const QChar k = f[1].at(0);
        // An empty restore text is derived from the main one: "Fire" becomes "Fire restore".
        const QString en3 = f[4].isEmpty() ? f[3] + QStringLiteral(" restore") : f[4];
        const QString pl3 = f[6].isEmpty() ? f[5] + QStringLiteral(" - koniec") : f[6];
        const struct {
            char q;
            QChar k;
            QString en, pl;
        } out[] = {{'1', k, f[3], f[5]},
                   {'3', RestoreClass(k), en3, pl3},
                   {'6', k, f[3] + QStringLiteral(" (rep.)"), f[5] + QStringLiteral(" (powt.)")}};
        for (const auto &o : out) {
            // Measured with the suffixes on: " (rep.)" takes 7 characters, leaving 39 for the
            // English text, and " (powt.)" takes 8, leaving 38 for the Polish.
            if (o.en.size() > MaxText || o.pl.size() > MaxText) return Fail(QStringLiteral("text too long: ") + line);
            const QString head = QString(QLatin1Char(o.q)) + QLatin1Char(',') + f[0] + QLatin1Char(',') + o.k +
                                 QLatin1Char(',') + f[2] + QLatin1Char(',');
            for (QChar c : o.en)
                if (c.unicode() < 32 || c.unicode() > 126) return Fail(QStringLiteral("not ASCII: ") + o.en);
            bool ok = true;
            // The Polish text goes through Windows-1250 because the Mazovia conversion starts from
            // those bytes.
            const QByteArray win = QStringToWin1250(o.pl, &ok);
            if (!ok) return Fail(QStringLiteral("not Windows-1250: ") + o.pl);
            eng += head.toLatin1() + o.en.toLatin1() + "\r\n";
            pol += head.toLatin1() + WinToMazovia(win) + "\r\n";
        }
        ++n;
    }
    for (const auto &[name, data] : {std::pair{argv[2], eng}, std::pair{argv[3], pol}}) {
        QFile f(QString::fromLocal8Bit(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
            return Fail(QStringLiteral("cannot write ") + f.fileName());
    }
    std::printf("mkcid: %d codes\n", n);
    return 0;
}
