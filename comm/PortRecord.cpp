/*
 * Converts the packed port record to and from strings and raw settings bytes. Text is a length
 * byte followed by Latin-1 characters: readers clamp the length to the field, and setters clear
 * the whole field first so no old characters stay in the stored bytes.
 */
#include "comm/PortRecord.h"
#include <algorithm>
#include <cstring>

QString TPortRecord::Name() const
{
    const int n = std::min<int>(PortName[0], 4);
    QString s;
    for (int i = 1; i <= n; ++i) s += QChar(PortName[i]);
    return s;
}

void TPortRecord::SetName(const QString &name)
{
    const QByteArray b = name.toLatin1().left(4);
    std::memset(PortName, 0, sizeof PortName);
    PortName[0] = static_cast<std::uint8_t>(b.size());
    std::memcpy(PortName + 1, b.constData(), static_cast<std::size_t>(b.size()));
}

QString TPortRecord::FieldText(const std::uint8_t *field, int cap)
{
    const int n = std::min<int>(field[0], cap);
    return QString::fromLatin1(reinterpret_cast<const char *>(field + 1), n);
}

void TPortRecord::SetFieldText(std::uint8_t *field, int cap, const QString &text)
{
    // cap leaves out the length byte, so Init1[101] takes 100.
    const QByteArray b = text.toLatin1().left(cap);
    std::memset(field, 0, static_cast<std::size_t>(cap) + 1);
    field[0] = static_cast<std::uint8_t>(b.size());
    std::memcpy(field + 1, b.constData(), static_cast<std::size_t>(b.size()));
}

QByteArray TPortRecord::ToBytes() const
{
    return QByteArray(reinterpret_cast<const char *>(this), sizeof(TPortRecord));
}

bool TPortRecord::FromBytes(const QByteArray &bytes)
{
    // Refused before the copy, so a failed load keeps the earlier values.
    if (bytes.size() != static_cast<int>(sizeof(TPortRecord))) return false;
    std::memcpy(static_cast<void *>(this), bytes.constData(), sizeof(TPortRecord));
    return true;
}
