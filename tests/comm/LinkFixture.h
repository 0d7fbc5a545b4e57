// The serial link opened on a pseudo-terminal, with a host that records what
// the link asks of the main window.
#pragma once
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QStringList>
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "tests/devices/Pty.h"

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        LogClear();
        ASSERT_TRUE(pty.Ok());
        pty.Attach("Com2");
        rs.SetName("Com2");
        rs.Baud = 4;
        rs.Parity = 2;
        rs.DTR = 1;
        rs.RTS = 1;
        modem.SetName("Com4");
        TLinkHost host;
        host.StartTimeout = [this] { ++timeoutStarts; startedAt << clock.elapsed(); };
        host.UpdateStatus = [this](const TLinkStatus &s) { ++statusCount; last = s; };
        host.PortLost = [this](const QString &m) { lost << m; };
        host.PortRS = &rs;
        host.ModemRS = &modem;
        link.SetHost(host);
        SerialPort = &link;
        clock.start();
        ASSERT_TRUE(link.OpenComm(rs));
    }
    void TearDown() override { SerialPort = nullptr; }

    // Feeds bytes from the device side and waits until the link has taken them.
    void Feed(const QByteArray &bytes)
    {
        const int before = statusCount;
        const std::uint64_t received = link.Received();
        pty.Write(bytes);
        // Every byte in the ring (under load they may come in more than one batch).
        WaitFor([&] {
            return statusCount > before && link.Received() >= received + std::uint64_t(bytes.size()) &&
                   link.Comm().InQueue() == 0;
        }, 2000);
        Pump(20);
    }
    // Registers every receive route; each run is recorded by its name.
    void RecordRoutes()
    {
        static const char *const names[] = {"LiveLevels", "ModuleWindow", "WirelessWindow", "LocalWait",
                                            "RsConnect", "RadioWindow", "RsRead", "RsWrite", "OnlineRs",
                                            "LcdReply", "ModemInit", "ModemText", "Kv5Reply",
                                            "SessionReply", "PanelHello"};
        for (int r = 0; r < static_cast<int>(TLinkRoute::Count); ++r) {
            const QString name = QString::fromLatin1(names[r]);
            TLinkRouteHandler h;
            h.Active = [this, name] { return activeWindows.contains(name); };
            if (r >= static_cast<int>(TLinkRoute::RsRead)) h.Active = nullptr;
            h.Run = [this, name](const QByteArray &batch) { routed << name; batches << batch; };
            link.SetRoute(static_cast<TLinkRoute>(r), h);
        }
    }
    QByteArray Unread() const
    {
        QByteArray b(link.Available(), '\0');
        if (!b.isEmpty()) link.PeekBytes(reinterpret_cast<std::uint8_t *>(b.data()), static_cast<int>(b.size()));
        return b;
    }

    TPty pty;
    TSerialPort link;
    TPortRecord rs;
    TPortRecord modem;
    QElapsedTimer clock;
    int timeoutStarts = 0;
    QList<qint64> startedAt;
    int statusCount = 0;
    TLinkStatus last;
    QStringList lost;
    QStringList activeWindows;
    QStringList routed;
    QList<QByteArray> batches;
};
