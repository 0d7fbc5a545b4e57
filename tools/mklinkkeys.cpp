// Builds linkkeys.bin from its readable source: hexadecimal bytes, '#'
// comments and '[name]' headings ignored; exactly 3200 bytes (the modem
// keystream of 128 bytes, then the twelve KV-5 tables of 256).
//   mklinkkeys <linkkeys.txt> <linkkeys.bin>
#include <cstdio>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>

// Collects the bytes of the source in reading order, with no regard to which heading they stand
// under, and writes them out as one block once their total is right. The order of the source lines
// therefore decides where each table lands.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mklinkkeys <linkkeys.txt> <linkkeys.bin>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mklinkkeys: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray out;
    int lineNo = 0;
    for (const QByteArray &raw : in.readAll().split('\n')) {
        ++lineNo;
        const QByteArray line = raw.trimmed();
        // A '#' counts as a comment only at the start of a line; after bytes it is taken as a word
        // and refused.
        if (line.isEmpty() || line.startsWith('#') || line.startsWith('[')) continue;
        for (const QByteArray &w : line.simplified().split(' ')) {
            bool ok = false;
            const uint v = QString::fromLatin1(w).toUInt(&ok, 16);
            // The length test demands two digits, so "5" and "005" are refused although both are
            // valid numbers.
            if (!ok || w.size() != 2 || v > 255) {
                std::fprintf(stderr, "%s:%d: bad byte %s\n", argv[1], lineNo, w.constData());
                return 1;
            }
            out.append(char(v));
        }
    }
    // One byte lost or doubled would shift everything behind it.
    if (out.size() != 3200) {
        std::fprintf(stderr, "mklinkkeys: %lld bytes, 3200 expected\n", static_cast<long long>(out.size()));
        return 1;
    }
    QSaveFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        std::fprintf(stderr, "mklinkkeys: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
