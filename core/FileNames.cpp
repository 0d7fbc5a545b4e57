/*
 * Replaces control characters, separators and other reserved signs with underscores, then trims
 * and shortens.
 */
#include "core/FileNames.h"

QString SafeFileBase(const QString &text)
{
    QString s;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 32 || u == 127 || (u >= 0x80 && u < 0xA0) || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            QStringLiteral("*,:<>?|\"").contains(c))
            s += QLatin1Char('_');
        else
            s += c;
    }
    s = s.trimmed();
    while (s.startsWith(QLatin1Char('.')) || s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
    // The cut may expose a blank at the end, hence another trim.
    return s.left(64).trimmed();
}
