// The modem session without its window: a test host shows it and stands in for
// the modem dialogue (ATA, CONNECT), the real port component and the Hayes modem
// and panel stand-ins on a pseudo-terminal behind it.
#include <gtest/gtest.h>
#include <memory>
#include <QTimer>
#include "comm/Kv5Exchange.h"
#include "comm/ModemProc.h"
#include "comm/ModemSession.h"
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "tests/comm/SessionFixture.h"
#include "tests/devices/AtModem.h"

namespace {
// What the session showed, in order ("memo ...", "caption ...", "button n 0/1", "keep-alive 0/1").
struct TViewLog {
    QStringList calls, memo;
    void Install(TModemSessionView &v)
    {
        v.MemoAdd = [this](const QString &l) {
            calls << QStringLiteral("memo ") + l;
            memo << l;
        };
        v.MemoClear = [this] { memo.clear(); };
        v.SetCaption = [this](const QString &t) { calls << QStringLiteral("caption ") + t; };
        v.ShowButton = [this](TModemSessionView::TButton b, bool on) {
            calls << QStringLiteral("button %1 %2").arg(int(b)).arg(int(on));
        };
        v.KeepAliveRunning = [this](bool on) { calls << QStringLiteral("keep-alive %1").arg(int(on)); };
        v.Visible = [] { return true; };
        v.Close = [this] { calls << QStringLiteral("close"); };
    }
    int Said(const QString &line) const { return int(calls.count(QStringLiteral("memo ") + line)); }
};

enum class Fault { None, Doubled, LatePast };
struct HostRow {
    const char *name;
    int type;           // 4 a KV-10, 80 a KV-5
    const char *faulted; // the command whose answer the line spoils ("1", "AA", "A"; "ST", "SP"), or ""
    Fault fault;
    int starts;         // start commands the panel gets
};
void PrintTo(const HostRow &r, std::ostream *os) { *os << r.name; }

class SessionWithoutWindow : public SessionTest, public ::testing::WithParamInterface<HostRow> {
protected:
    void SetUp() override
    {
        StartUp("Com4");
        if (HasFatalFailure()) return;
        SerialPort->SetWriterPauses(0, 0);
        Form1->ModemRS.SetName("Com4");
        Kv5GiveUp();  // a KV-5 request an earlier test of the process left awaited is none of this one's
        // No window: the session alone, shown by the test's host.
        delete FormModProc;
        ASSERT_EQ(FormModProc, nullptr);
        session = std::make_unique<TModemSession>();
        ASSERT_EQ(TModemSession::Current(), session.get());
        view.Install(session->View);
        session->PortRecord = &Form1->ModemRS;
        session->Times.StartModem = 150;
        session->Times.EndRepeat = 400;
        session->RegisterRoutes();
        // The modem dialogue's part after ATA: CONNECT puts the line in data mode, the hello follows.
        TLinkRouteHandler text;
        text.Run = [this](const QByteArray &) {
            if (session->Step != 2) {
                const QByteArray in = modemrx::PeekN(modemrx::Avail());
                const int con = int(in.indexOf("CONNECT"));
                const int cr = con < 0 ? -1 : int(in.indexOf('\r', con));
                if (cr < 0) return;
                modemrx::DropTo(cr + 1);
                session->Step = 2;
            }
            session->HandlePanelHello();
        };
        SerialPort->SetRoute(TLinkRoute::ModemText, text);
    }
    void TearDown() override
    {
        if (SerialPort) SerialPort->ClearRoute(TLinkRoute::ModemText);
        session.reset();
        SessionTest::TearDown();
    }
    void Prepare(int type)
    {
        ASSERT_TRUE(SelectPanelType(type));
        panel.Type = type;
        if (type == 80) {
            panel.Identifier = QByteArray::fromHex("0102030405060708");
            panel.Password = QByteArray::fromHex("1112131415161718");
            SetBoth(pv::HasCent.a, panel.Identifier);
            SetBoth(pv::HasKomp.a, panel.Password);
        } else {
            SetBoth(pv::has_cent.a, panel.Identifier);
            SetBoth(pv::has_komp.a, panel.Password);
        }
    }
    // The modem answers (ATA) and the panel's session comes up.
    void Answer()
    {
        ASSERT_TRUE(Form1->OpenPort(Form1->ModemRS, false));
        SerialPort->SetHangUpDelays(0, 0);
        CommState = modem_;
        ModemPhase = 2;
        session->Step = 7;
        EndCommandSent = false;
        modemrx::SendText("ATA\r");
        ASSERT_TRUE(WaitFor([this] { return CommState == modem_ready_ && session->Step == 8; }, StateWaitMs))
            << LogLines().join('\n').toStdString();
    }
    // Every answer the line still owed has come and been taken from the port, and the
    // session awaits none.
    bool Settled(const int &due) const
    {
        return due == 0 && SerialPort->PortInput().isEmpty() && SerialPort->MsSinceInput() > 2 * TExchangeLink::QuietMs() &&
               !session->Awaiting() && Kv5Asked() == TKv5Ask::None;
    }

    std::unique_ptr<TModemSession> session;
    TViewLog view;
    TAtModem modem{pty, &panel};
};
}  // namespace

// A session started, kept alive and ended through the session object alone, a KV-10's
// and a KV-5's; for the KV-10 each command's answer once doubled, and the start's once
// late past its interval (the start sent again). Each is taken once: the session stands
// once, a keep-alive is counted answered, the end ends it once, nothing is shown in a box.
// Left out: the suspension and a call-back (the window's rows cover them).
TEST_P(SessionWithoutWindow, StartsKeepsAliveAndEndsWithoutItsWindow)
{
    const HostRow row = GetParam();
    Prepare(row.type);
    const bool kv5 = row.type == 80;
    const auto out = panel.Output;
    int due = 0;
    bool spoiled = false;
    QObject late;  // a late answer still due when the test ends is never sent
    panel.Output = [&, out](const QList<QByteArray> &pieces) {
        if (spoiled || row.fault == Fault::None || panel.Commands.isEmpty() || panel.Commands.last() != QLatin1String(row.faulted)) {
            out(pieces);
            return;
        }
        spoiled = true;
        QByteArray r;
        for (const QByteArray &p : pieces) r += p;
        if (row.fault == Fault::Doubled) {
            out({r, r});
            return;
        }
        ++due;
        QTimer::singleShot(session->Times.StartModem + 150, &late, [&due, out, r] {
            out({r});
            --due;
        });
    };
    Answer();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(int(panel.Commands.count(kv5 ? "ST" : "1")), row.starts) << panel.Commands.join(',').toStdString();
    EXPECT_EQ(view.memo, (QStringList{Tekst(txt::mdStartLacznosci), Tekst(txt::mdJestPolaczenie)}));
    ASSERT_TRUE(view.calls.contains(QStringLiteral("keep-alive 1")));
    EXPECT_LT(view.calls.indexOf(QStringLiteral("memo ") + Tekst(txt::mdJestPolaczenie)),
              view.calls.indexOf(QStringLiteral("caption ") + Tekst(txt::mdPolaczenie)));
    EXPECT_TRUE(view.calls.contains(QStringLiteral("button %1 1").arg(int(TModemSessionView::Suspend))));

    // The host's keep-alive timer ticks: the panel gets a keep-alive, its answer resets the count.
    const int before = int(panel.Commands.size());
    session->KeepAliveTick();
    EXPECT_EQ(session->KeepAliveCount, 1);
    ASSERT_TRUE(WaitFor([&] { return session->KeepAliveCount == 0 && Settled(due); }, StateWaitMs)) << LogLines().join('\n').toStdString();
    EXPECT_EQ(panel.Commands.mid(before), QStringList{kv5 ? "ST" : "AA"});
    EXPECT_EQ(CommState, modem_ready_);
    EXPECT_EQ(view.Said(Tekst(txt::mdJestPolaczenie)), 1);

    // The close button ends it: one end, said once, the line hung up and the modem ready.
    session->Disconnect();
    // The hang-up reaches the modem after the session's step is back (a slow build may see between).
    ASSERT_TRUE(WaitFor([&] { return session->Step == 6 && CommState == modem_ && Settled(due) && !modem.DataMode(); }, StateWaitMs))
        << LogLines().join('\n').toStdString();
    EXPECT_EQ(view.memo, (QStringList{Tekst(txt::mdWyslanoRozlaczenie), Tekst(txt::mdZakonczono)}));
    EXPECT_EQ(int(panel.Commands.count(kv5 ? "SP" : "A")), 1) << panel.Commands.join(',').toStdString();
    EXPECT_EQ(ModemPhase, 2);
    EXPECT_FALSE(EndCommandSent);
    EXPECT_EQ(view.Said(Tekst(txt::mdZakonczono)), 1);
    EXPECT_EQ(view.Said(Tekst(txt::mdJestPolaczenie)), 1);
    EXPECT_EQ(view.Said(Tekst(txt::mdOddzwaniac)), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    EXPECT_TRUE(row.fault == Fault::None || spoiled);
    panel.Output = out;
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionWithoutWindow,
                         ::testing::Values(HostRow{"Kv10", 4, "", Fault::None, 1}, HostRow{"Kv5", 80, "", Fault::None, 1},
                                           HostRow{"Kv10StartDoubled", 4, "1", Fault::Doubled, 1},
                                           HostRow{"Kv10StartLatePast", 4, "1", Fault::LatePast, 2},
                                           HostRow{"Kv10KeepAliveDoubled", 4, "AA", Fault::Doubled, 1},
                                           HostRow{"Kv10EndDoubled", 4, "A", Fault::Doubled, 1}),
                         [](const auto &i) { return std::string(i.param.name); });
