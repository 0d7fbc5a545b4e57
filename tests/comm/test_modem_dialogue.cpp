// The modem's dialogue without its window: a test view shows the session object,
// which initialises the modem, dials, answers and takes CONNECT and the panel's
// hello through the real port component, the Hayes modem and panel stand-ins on a
// pseudo-terminal behind it; the main window's response timer ends its waits.
#include <gtest/gtest.h>
#include <memory>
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
// What the dialogue showed: the memo as a window's would hold it, and every call in order.
struct TDialogueView {
    QStringList calls, memo;
    QString caption, closeText;
    void Install(TModemSessionView &v)
    {
        v.MemoAdd = [this](const QString &l) {
            calls << QStringLiteral("memo ") + l;
            memo << l;
        };
        v.MemoClear = [this] { memo.clear(); };
        v.MemoLast = [this] { return memo.isEmpty() ? QString() : memo.last(); };
        v.MemoReplaceLast = [this](const QString &l) {
            if (memo.isEmpty()) memo << l;
            else memo.last() = l;
        };
        v.SetCaption = [this](const QString &t) {
            calls << QStringLiteral("caption ") + t;
            caption = t;
        };
        v.Caption = [this] { return caption; };
        v.SetCloseText = [this](const QString &t) { closeText = t; };
        v.ShowButton = [this](TModemSessionView::TButton b, bool on) {
            calls << QStringLiteral("button %1 %2").arg(int(b)).arg(int(on));
        };
        v.Visible = [] { return true; };
        v.Showing = [] { return true; };
        v.Close = [this] { calls << QStringLiteral("close"); };
    }
    int Said(const QString &line) const { return int(calls.count(QStringLiteral("memo ") + line)); }
    bool MemoEndsWith(const QStringList &last) const { return memo.size() >= last.size() && memo.mid(memo.size() - last.size()) == last; }
    // The button's last showing: 1 shown, 0 hidden, -1 never set.
    int Button(TModemSessionView::TButton b) const
    {
        for (int i = int(calls.size()) - 1; i >= 0; --i)
            if (calls[i].startsWith(QStringLiteral("button %1 ").arg(int(b)))) return calls[i].endsWith('1') ? 1 : 0;
        return -1;
    }
};

const QString Initialised = QStringLiteral("*** MODEM ZAINICJOWANY ***");

// The panel's commands with a start repeated after its interval counted once (a loaded
// machine may see the start's reply late; the panel takes a start twice as once).
QStringList StartsOnce(QStringList c)
{
    for (int i = int(c.size()) - 1; i > 0; --i)
        if (c[i] == QLatin1String("1") && c[i - 1] == c[i]) c.removeAt(i);
    return c;
}

class DialogueWithoutWindow : public SessionTest {
protected:
    void SetUp() override
    {
        StartUp("Com4");
        if (HasFatalFailure()) return;
        SerialPort->SetWriterPauses(0, 0);
        ShortModem();
        const TModemTimes times = FormModProc->Times;
        Kv5GiveUp();  // a KV-5 request an earlier test of the process left awaited is none of this one's
        // No window: the session alone, shown by the test's view.
        delete FormModProc;
        ASSERT_EQ(FormModProc, nullptr);
        session = std::make_unique<TModemSession>();
        ASSERT_EQ(TModemSession::Current(), session.get());
        session->Times = times;
        view.Install(session->View);
        session->PortRecord = &Form1->ModemRS;
        session->RegisterRoutes();
        // KV-10 working data with the panel's identifiers; a plain call.
        ASSERT_TRUE(SelectPanelType(4));
        SetBoth(pv::has_cent.a, panel.Identifier);
        SetBoth(pv::has_komp.a, panel.Password);
        PanelImage[pv::ee_swtch2.a] &= 0xFE;
        PanelPhone = "0D12";
        Form1->Tag = 0;
    }
    void TearDown() override
    {
        session.reset();
        SessionTest::TearDown();
    }
    QString Said() const { return view.memo.join(" | ") + "\n" + LogLines().join('\n'); }
    // The port opened and the initialisation begun, as the main window's Modem command does.
    void StartInit()
    {
        ASSERT_TRUE(Form1->OpenPort(Form1->ModemRS, false));
        SerialPort->SetHangUpDelays(0, 0);
        CommState = modem_;
        session->InitStep = 0;
        session->InitModem();
    }
    void Init()
    {
        ASSERT_NO_FATAL_FAILURE(StartInit());
        ASSERT_TRUE(WaitFor([&] { return view.memo.contains(Initialised); }, StateWaitMs)) << Said().toStdString();
    }
    // The dialogue has ended its call: the modem ready for the next one.
    bool AtRest() const { return session->Step == 6 && ModemPhase == 2 && CommState == modem_ && !modem.DataMode(); }

    std::unique_ptr<TModemSession> session;
    TDialogueView view;
    TAtModem modem{pty, &panel};
};
}  // namespace

// The modem initialised with the record's commands, each after the answer of the one
// before; a plain call dialled, answered on its OK, CONNECT and the panel's hello taken,
// the session standing; the close button ends it and the modem is ready again.
TEST_F(DialogueWithoutWindow, InitialisesDialsAndStartsTheSessionOnTheHello)
{
    Init();
    EXPECT_EQ(modem.Commands, (QStringList{"ATH", "ATZ", "ATX4M1L2", "ATE0V1Q0", "ATS0=0"}));
    EXPECT_EQ(view.memo, (QStringList{"ATZ", "OK", "ATX4M1L2", "OK", "ATE0V1Q0", "OK", "ATS0=0", "OK", Initialised}));
    EXPECT_EQ(view.caption, QStringLiteral("Modem gotowy"));
    EXPECT_EQ(view.Button(TModemSessionView::Call), 1);
    EXPECT_EQ(session->Step, 6);
    EXPECT_EQ(ModemPhase, 2);

    session->Dial();
    EXPECT_EQ(session->Step, 11);
    EXPECT_EQ(view.closeText, QStringLiteral("Ro&złącz"));
    EXPECT_EQ(view.Button(TModemSessionView::Call), 0);
    ASSERT_TRUE(WaitFor([&] { return CommState == modem_ready_ && session->Step == 8; }, StateWaitMs)) << Said().toStdString();
    EXPECT_EQ(modem.Commands.mid(5), (QStringList{"ATM1DT0W12;", "ATA"}));
    EXPECT_EQ(StartsOnce(panel.Commands), QStringList{"1"});
    EXPECT_EQ(view.memo, (QStringList{Tekst(txt::mdLaczenieZ) + "0D12", Tekst(txt::mdWybrano), Tekst(txt::mdSygnalCentrali),
                                      "(CONNECT 2400)", Tekst(txt::mdStartLacznosci), Tekst(txt::mdJestPolaczenie)}));
    EXPECT_LT(view.calls.indexOf("memo " + Tekst(txt::mdJestPolaczenie)), view.calls.indexOf("caption " + Tekst(txt::mdPolaczenie)));
    EXPECT_FALSE(session->Answered);
    EXPECT_TRUE(PanelConnected);

    session->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return AtRest(); }, StateWaitMs)) << Said().toStdString();
    EXPECT_EQ(StartsOnce(panel.Commands), (QStringList{"1", "A"}));
    EXPECT_EQ(view.Said(Tekst(txt::mdZakonczono)), 1);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

// The modem refuses or keeps silent, in its initialisation or in a call: the dialogue
// ends with the true reason as its last words (never "Jest połączenie."), no box.
enum class Refusal { InitError, InitSilent, DialNeverConfirmed, DialBusy, ConnectNoHello };
struct RefusalRow {
    const char *name;
    Refusal kind;
    QStringList last;  // the memo's last lines
};
void PrintTo(const RefusalRow &r, std::ostream *os) { *os << r.name; }
class DialogueRefused : public DialogueWithoutWindow, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(DialogueRefused, EndsWithItsTrueText)
{
    const RefusalRow &row = GetParam();
    const bool inInit = row.kind == Refusal::InitError || row.kind == Refusal::InitSilent;
    modem.ErrorAt = row.kind == Refusal::InitError ? 3 : -1;  // the first init command
    modem.Silent = row.kind == Refusal::InitSilent;
    modem.NoDialAnswer = row.kind == Refusal::DialNeverConfirmed;
    modem.DialFailure = row.kind == Refusal::DialBusy ? "BUSY" : "";
    modem.NoHello = row.kind == Refusal::ConnectNoHello;
    if (row.kind == Refusal::ConnectNoHello) session->Times.ConnectWait = 300;
    if (inInit) {
        ASSERT_NO_FATAL_FAILURE(StartInit());
        ASSERT_TRUE(WaitFor([&] { return view.MemoEndsWith(row.last); }, StateWaitMs)) << Said().toStdString();
        EXPECT_FALSE(view.memo.contains(Initialised));
        EXPECT_EQ(view.closeText, QStringLiteral("&Zamknij"));
        if (row.kind == Refusal::InitError) EXPECT_EQ(CommState, stop_);
        else EXPECT_FALSE(Form1->ModemRS.Open);  // the modem says nothing: its port is closed
    } else {
        ASSERT_NO_FATAL_FAILURE(Init());
        session->Dial();
        ASSERT_TRUE(WaitFor([&] { return view.MemoEndsWith(row.last) && AtRest(); }, StateWaitMs)) << Said().toStdString();
        EXPECT_EQ(view.caption, QStringLiteral("Modem gotowy"));
        EXPECT_EQ(view.closeText, QStringLiteral("&Zamknij"));
        EXPECT_EQ(view.Button(TModemSessionView::Call), 1);
        EXPECT_EQ(modem.Commands.count("ATA"), row.kind == Refusal::DialNeverConfirmed ? 0 : 1);
    }
    EXPECT_EQ(view.Said(Tekst(txt::mdJestPolaczenie)), 0);
    EXPECT_TRUE(panel.Commands.isEmpty());
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DialogueRefused,
    ::testing::Values(RefusalRow{"InitError", Refusal::InitError, {"ERROR", "*** BŁĘDNE POLECENIE ***"}},
                      RefusalRow{"InitSilent", Refusal::InitSilent, {"*** MODEM NIE ODPOWIADA ***"}},
                      RefusalRow{"DialNeverConfirmed", Refusal::DialNeverConfirmed, {"BRAK SYGNAŁÓW CENTRALI", "Rozłączono."}},
                      RefusalRow{"DialBusy", Refusal::DialBusy, {"BRAK SYGNAŁÓW CENTRALI", "Rozłączono."}},
                      RefusalRow{"ConnectNoHello", Refusal::ConnectNoHello, {"BRAK ZGŁOSZENIA CENTRALI", "Rozłączono."}}),
    [](const auto &i) { return std::string(i.param.name); });

// The dialling's OK comes twice, the second after ATA went out, before CONNECT: it
// answers nothing now (ATA is sent once, no ATDR), and CONNECT and the hello that
// follow start the session once.
TEST_F(DialogueWithoutWindow, DoubledDialOkIsNoAnswerToTheAnswerCommand)
{
    modem.NoDialAnswer = true;  // the test gives the OKs
    modem.ConnectDelayMs = 400;
    Init();
    session->Dial();
    ASSERT_TRUE(WaitFor([&] { return modem.Commands.contains("ATM1DT0W12;"); }, StateWaitMs)) << Said().toStdString();
    pty.Write("\r\nOK\r\n");
    ASSERT_TRUE(WaitFor([&] { return modem.Commands.contains("ATA"); }, StateWaitMs)) << Said().toStdString();
    EXPECT_EQ(session->Step, 7);
    pty.Write("\r\nOK\r\n");  // late and doubled: CONNECT is 400 ms away
    ASSERT_TRUE(WaitFor([&] { return CommState == modem_ready_ && session->Step == 8; }, StateWaitMs)) << Said().toStdString();
    EXPECT_EQ(modem.Commands.count("ATA"), 1);
    EXPECT_FALSE(modem.Commands.contains("ATDR"));
    EXPECT_EQ(view.Said(Tekst(txt::mdWybrano)), 1);
    EXPECT_EQ(view.Said(Tekst(txt::mdSygnalCentrali)), 1);
    EXPECT_EQ(view.Said(Tekst(txt::mdJestPolaczenie)), 1);
    EXPECT_EQ(StartsOnce(panel.Commands), QStringList{"1"});
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    session->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return AtRest(); }, StateWaitMs)) << Said().toStdString();
}
