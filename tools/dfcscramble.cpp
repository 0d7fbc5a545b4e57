// Builds a panel definition file from a readable listing: every character of
// every line is combined by exclusive or with the definition-file byte; line
// ends stay plain (CR LF).
//   dfcscramble <listing> <output.dfc> [byte]
#include <cstdio>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include "core/UnitVAR.h"

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: dfcscramble <listing> <output.dfc> [byte]\n");
        return 2;
    }
    unsigned key = DefaultDfcScrambleByte;
    if (argc == 4) {
        bool ok = false;
        key = QString::fromLocal8Bit(argv[3]).toUInt(&ok, 0);
        if (!ok || key > 255) {
            std::fprintf(stderr, "dfcscramble: bad byte %s\n", argv[3]);
            return 2;
        }
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "dfcscramble: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray text = in.readAll();
    text.replace("\r\n", "\n");
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QByteArray out;
    int lineNo = 0;
    for (const QByteArray &line : lines) {
        ++lineNo;
        if (line.size() > 255) {
            std::fprintf(stderr, "%s:%d: line longer than 255 characters\n", argv[1], lineNo);
            return 1;
        }
        for (char c : line) {
            const unsigned char s = static_cast<unsigned char>(c) ^ key;
            // a scrambled character must never read as a line end
            if (s == '\n' || s == '\r' || s == 0x1A || static_cast<unsigned char>(c) >= 0x80) {
                std::fprintf(stderr, "%s:%d: character 0x%02X cannot be stored\n", argv[1], lineNo,
                             static_cast<unsigned char>(c));
                return 1;
            }
            out.append(static_cast<char>(s));
        }
        out.append("\r\n");
    }
    QSaveFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        std::fprintf(stderr, "dfcscramble: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
