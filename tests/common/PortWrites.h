// The program's own writes through the port component, each on a stand-in's clock: a wait's
// interval starts at its request's write, which the stand-in may read late on a loaded machine.
#pragma once
#include <functional>
#include <utility>
#include <QByteArray>
#include <QList>
#include <QObject>
#include "comm/SerialLink.h"

class TPortWrites {
public:
    // From now on every write of the port, at clock()'s time.
    void Watch(TSerialPort *port, std::function<qint64()> clock)
    {
        QObject::connect(port, &TSerialPort::Written, &m_context,
                         [this, clock = std::move(clock)](const QByteArray &b) { m_writes.append({b, clock()}); });
    }
    void Clear() { m_writes.clear(); }
    // When the program last wrote a frame holding the bytes, -1 when never.
    qint64 LastAt(const QByteArray &bytes) const
    {
        for (auto w = m_writes.crbegin(); w != m_writes.crend(); ++w)
            if (w->first.contains(bytes)) return w->second;
        return -1;
    }
    // When it wrote each frame holding the bytes, in order.
    QList<qint64> AllAt(const QByteArray &bytes) const
    {
        QList<qint64> at;
        for (const auto &w : m_writes)
            if (w.first.contains(bytes)) at << w.second;
        return at;
    }

    // When it wrote its n-th byte (from 1) since Watch, -1 when not yet.
    qint64 AtByte(qint64 n) const
    {
        qint64 sum = 0;
        for (const auto &w : m_writes)
            if ((sum += w.first.size()) >= n) return w.second;
        return -1;
    }

private:
    QObject m_context;
    QList<std::pair<QByteArray, qint64>> m_writes;
};
