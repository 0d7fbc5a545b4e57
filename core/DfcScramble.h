// The definition-file scramble: every character of a line combined by
// exclusive or with one byte; line ends stay plain. Header only, so that the
// build-time generator shares it without the core library.
#pragma once
#include <cstdint>
#include <QByteArray>
#include <QList>
#include <QString>

// Scrambling and unscrambling are the same operation.
inline QByteArray DfcScrambleLine(const QByteArray &line, std::uint8_t key)
{
    QByteArray out(line.size(), '\0');
    for (qsizetype i = 0; i < line.size(); ++i) out[i] = static_cast<char>(static_cast<std::uint8_t>(line[i]) ^ key);
    return out;
}

// Scrambles a readable listing (LF or CR LF line ends) into the bytes of a
// definition file, each line ended by CR LF. Fails with the reason when a
// line is longer than 255 characters or a character would turn into a line
// end or the end-of-file mark once scrambled.
inline bool DfcScrambleListing(QByteArray text, std::uint8_t key, QByteArray &out, QString &error)
{
    text.replace("\r\n", "\n");
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    out.clear();
    int lineNo = 0;
    for (const QByteArray &line : lines) {
        ++lineNo;
        if (line.size() > 255) {
            error = QStringLiteral("%1: line longer than 255 characters").arg(lineNo);
            return false;
        }
        const QByteArray s = DfcScrambleLine(line, key);
        for (qsizetype i = 0; i < s.size(); ++i) {
            const auto c = static_cast<std::uint8_t>(s[i]);
            if (c == '\n' || c == '\r' || c == 0x1A || static_cast<std::uint8_t>(line[i]) >= 0x80) {
                error = QStringLiteral("%1: character 0x%2 cannot be stored")
                            .arg(lineNo)
                            .arg(static_cast<std::uint8_t>(line[i]), 2, 16, QLatin1Char('0'));
                return false;
            }
        }
        out += s;
        out += "\r\n";
    }
    return true;
}
