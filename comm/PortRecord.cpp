#include "comm/PortRecord.h"
#include <algorithm>
#include <cstring>
#include "platform/Codepages.h"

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

QString TPortRecord::ModemNameText() const
{
    const int n = std::min<int>(ModemName[0], 30);
    return Win1250ToQString(QByteArray(reinterpret_cast<const char *>(ModemName + 1), n));
}

void TPortRecord::SetModemName(const QString &name)
{
    const QByteArray b = QStringToWin1250(name).left(30);
    std::memset(ModemName, 0, sizeof ModemName);
    ModemName[0] = static_cast<std::uint8_t>(b.size());
    std::memcpy(ModemName + 1, b.constData(), static_cast<std::size_t>(b.size()));
}

QByteArray TPortRecord::ToBytes() const
{
    return QByteArray(reinterpret_cast<const char *>(this), sizeof(TPortRecord));
}

bool TPortRecord::FromBytes(const QByteArray &bytes)
{
    if (bytes.size() != static_cast<int>(sizeof(TPortRecord))) return false;
    std::memcpy(static_cast<void *>(this), bytes.constData(), sizeof(TPortRecord));
    return true;
}
