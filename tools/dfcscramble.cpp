// Builds a panel definition file from a readable listing: every character of
// every line is combined by exclusive or with the definition-file byte; line
// ends stay plain (CR LF).
//   dfcscramble <listing> <output.dfc> [byte]
#include <cstdio>
#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include "core/DfcScramble.h"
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
    QByteArray out;
    QString error;
    if (!DfcScrambleListing(in.readAll(), static_cast<std::uint8_t>(key), out, error)) {
        std::fprintf(stderr, "%s:%s\n", argv[1], qPrintable(error));
        return 1;
    }
    QSaveFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        std::fprintf(stderr, "dfcscramble: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
