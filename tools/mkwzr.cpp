// Builds a data-file template (.wzr, or the English .wze) from its readable source:
//   mkwzr <source.tpl> <output> <password> [pl|en]
// Source lines (UTF-8, '#' starts a comment); a line that starts "pl:" or "en:"
// is used only for that language (Polish when none is given):
//   marker <6 characters>             bytes 0..5 of the settings image
//   device "<text>"                    device string (up to 7 characters)
//   kv5version "<text>"                KV-5 version text (up to 4 characters)
//   phone "<text>"                     telephone number (up to 16 characters)
//   info "<text>"                      free-text info (\n for a line break)
//   image <addr> <hex byte>...         settings image bytes
//   fill <addr> <count> <hex byte>     a run of equal image bytes
//   lcdnames <keypad 1-4|all> <base> <first slot> "<text, %1 the slot number>" <count>
//                                      numbered 16-character LCD names (Mazovia)
// The settings image also becomes the reference copy.
#include <cstdio>
#include <cstring>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include "core/UnitConst.h"
#include "platform/Codepages.h"
#include "core/crcpack.h"

namespace {
[[noreturn]] void Fail(const QString &where, const QString &why)
{
    std::fprintf(stderr, "mkwzr: %s: %s\n", qPrintable(where), qPrintable(why));
    std::exit(1);
}

int Number(const QString &s, const QString &where)
{
    bool ok = false;
    const int v = s.startsWith("0x") ? s.mid(2).toInt(&ok, 16) : s.toInt(&ok, 10);
    if (!ok) Fail(where, "bad number " + s);
    return v;
}

void PutString(std::uint8_t *p, const QString &text, int maxLen, const QString &where)
{
    const QByteArray b = QStringToWin1250(text);
    if (b.size() > maxLen) Fail(where, "text too long");
    p[0] = std::uint8_t(b.size());
    std::memcpy(p + 1, b.constData(), size_t(b.size()));
}
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) Fail("usage", "mkwzr <source.tpl> <output> <password> [pl|en]");
    const QString lang = argc == 5 ? QString::fromLatin1(argv[4]) : QStringLiteral("pl");
    if (lang != "pl" && lang != "en") Fail("usage", "language pl or en");
    QFile src(QString::fromLocal8Bit(argv[1]));
    if (!src.open(QIODevice::ReadOnly | QIODevice::Text)) Fail(src.fileName(), "cannot open");
    static TDataFileRecord rec{};
    rec.fill(0);
    std::uint8_t *img = rec.data() + DfOfs::Image;
    const QRegularExpression token(R"re("((?:[^"\\]|\\.)*)"|(\S+))re");
    int lineNo = 0;
    while (!src.atEnd()) {
        ++lineNo;
        QString line = QString::fromUtf8(src.readLine()).trimmed();
        const QString where = src.fileName() + ":" + QString::number(lineNo);
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith("pl:") || line.startsWith("en:")) {
            if (!line.startsWith(lang + ":")) continue;
            line = line.mid(3).trimmed();
        }
        QStringList t;
        for (auto it = token.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            t << (m.capturedStart(1) >= 0 ? m.captured(1).replace("\\n", "\r\n").replace("\\\"", "\"") : m.captured(2));
        }
        const QString kw = t.value(0);
        if (kw == "marker") {
            const QByteArray m = t.value(1).toLatin1();
            if (m.size() != 6) Fail(where, "marker needs 6 characters");
            std::memcpy(img, m.constData(), 6);
        } else if (kw == "device") {
            PutString(rec.data() + DfOfs::DeviceString, t.value(1), 7, where);
        } else if (kw == "kv5version") {
            PutString(rec.data() + DfOfs::Kv5Version, t.value(1), 4, where);
        } else if (kw == "phone") {
            PutString(rec.data() + DfOfs::Phone, t.value(1), 16, where);
        } else if (kw == "info") {
            const QByteArray b = QStringToWin1250(t.value(1));
            if (b.size() > 500) Fail(where, "info longer than 500 characters");
            std::memcpy(rec.data() + DfOfs::Info + 1, b.constData(), size_t(b.size()));
        } else if (kw == "image") {
            int a = Number(t.value(1), where);
            for (int i = 2; i < t.size(); ++i, ++a) {
                if (a < 6 || a > 1023) Fail(where, "address outside 6..1023");
                img[a] = std::uint8_t(Number("0x" + t[i], where));
            }
        } else if (kw == "fill") {
            const int a = Number(t.value(1), where), n = Number(t.value(2), where);
            if (a < 6 || n < 0 || a + n > 1024) Fail(where, "run outside 6..1023");
            std::memset(img + a, Number("0x" + t.value(3), where), size_t(n));
        } else if (kw == "lcdnames") {
            const bool all = t.value(1) == "all";
            const int k0 = all ? 1 : Number(t.value(1), where), k1 = all ? 4 : k0;
            const int base = Number(t.value(2), where), first = Number(t.value(3), where);
            const int count = Number(t.value(5), where);
            for (int k = k0; k <= k1; ++k)
                for (int i = 0; i < count; ++i) {
                    const QString text = t.value(4);
                    for (QChar c : text)
                        if (lang == "en" && c.unicode() > 126) Fail(where, "English names are plain ASCII");
                    const QString name = (text.contains("%1") ? text.arg(first + i) : text).leftJustified(16, ' ');
                    if (name.size() > 16) Fail(where, "name longer than 16 characters");
                    const int at = base + 16 * (first + i - 1);
                    if (k < 1 || k > 4 || at < 0 || at + 16 > 2048) Fail(where, "name slot outside the keypad image");
                    const QByteArray maz = QStringToMazovia(name);
                    for (int c = 0; c < 16; ++c) rec[DfOfs::Lcd + 2048 * (k - 1) + at + c] = std::uint8_t(maz[c]);
                }
        } else {
            Fail(where, "unknown keyword " + kw);
        }
    }
    std::memcpy(rec.data() + DfOfs::ImageRef, img, 1024);
    PackRecord(rec.data(), DataFileRecordSize, QString::fromLocal8Bit(argv[3]));
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char *>(rec.data()), DataFileRecordSize) != DataFileRecordSize)
        Fail(out.fileName(), "cannot write");
    return 0;
}
