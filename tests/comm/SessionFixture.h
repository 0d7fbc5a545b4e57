// What the panel-session tests share: fresh shared data, the link keys, the
// real windows and port component on a pseudo-terminal with a panel stand-in
// behind it, a data folder of the test's own, dialogs answered and recorded;
// and the modem record and short intervals of the modem dialogue.
#pragma once
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/SystemHelpers.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/comm/OnlineFixture.h"
#include "tests/devices/PanelSession.h"
#include "tests/devices/Pty.h"

inline QString SessionKeyFile() { return QDir(QCoreApplication::applicationDirPath()).filePath("linkkeys.bin"); }

class SessionTest : public ::testing::Test {
protected:
    // The pseudo-terminal stands for `port`; every dialog's text goes into
    // `shown` and is answered `answer`.
    void StartUp(const char *port)
    {
        ASSERT_TRUE(panel.KeysOk());
        ASSERT_NO_FATAL_FAILURE(StartOnlineProgram(pty, port, shown, &answer));
        ASSERT_TRUE(LoadLinkKeys());
        ASSERT_TRUE(dir.isValid());
        DataDir = dir.path() + QLatin1Char('/');
        DataFileIndex.clear();
        SerialPort->SetHangUpDelays(0, 0);
    }
    // A modem on Com4 answering after two rings, and the dialogue's intervals
    // short enough for a test (a hello is never waited for).
    static void ShortModem()
    {
        TPortRecord &m = Form1->ModemRS;
        m.SetName("Com4");
        TPortRecord::SetFieldText(m.ModemName, 30, "Velmo KMD56");
        TPortRecord::SetFieldText(m.Reset, 30, "ATZ");
        TPortRecord::SetFieldText(m.Init1, 100, "E0V1Q0");
        TPortRecord::SetFieldText(m.Init2, 100, "S0=0");
        m.AutoAnswer = 1;
        m.Rings = 2;
        TModemTimes &t = FormModProc->Times;
        t.ResetWait = 20;
        t.InitAnswer = 1500;
        t.RingGap = 400;
        t.ConnectWait = 20000;
        t.DialConnect = 1500;
        t.DialOk = 1500;
        t.StartModem = 150;
        t.Tick = 20;
    }
    // A KV-5 on `line` (attached as Com2), its output in pieces of `chunk` bytes: its
    // identifiers put into both images, the RS port opened on Com2 and the session started
    // from the panel's hello, whose message is answered.
    void StartKv5Local(TPty &line, TPanelSession &p, int chunk)
    {
        p.Output = [&line, chunk](const QList<QByteArray> &pieces) { line.WriteChunks(pieces, chunk); };
        line.OnData = [&p](const QByteArray &b) { p.Input(b); };
        SetBoth(pv::HasCent.a, p.Identifier);
        SetBoth(pv::HasKomp.a, p.Password);
        p.Image5.replace(pv::HasCent.a, 8, p.Identifier);
        p.Image5.replace(pv::HasKomp.a, 8, p.Password);
        Form1->PortRS.SetName("Com2");
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
        CommState = start_rs_kv6_;
        line.Write(p.Hello());
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, StateWaitMs)) << LogLines().join('\n').toStdString();
        ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, StateWaitMs));
        shown.clear();
    }
    // After late session replies in on-line mode: still on line in the standing
    // session, nothing waited for, each of `late` logged as dropped.
    static void ExpectOnlineWentOn(const QStringList &late)
    {
        const QString log = LogLines().join('\n');
        EXPECT_EQ(CommState, modem_online_);
        EXPECT_TRUE(PanelConnected);
        EXPECT_EQ(FormModProc->SessionStep, 8);
        for (const QString &r : late)
            EXPECT_TRUE(log.contains(QStringLiteral("SESJA - spóźniona odpowiedź ") + r)) << r.toStdString();
        // No expiry counted (one that finds the answer arriving, on a loaded machine, only waits on).
        EXPECT_EQ(LogLines().filter(QStringLiteral("Rs Timeout, cnt=")).size(), 0) << log.toStdString();
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetInputAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
        SetLinkRandomSource(nullptr);
        DestroyStartupWindows();
    }
    // The suspension line gets a countdown appended by the one-second timer.
    static bool MemoStartsWith(const QString &start, int ms = 4000)
    {
        return WaitFor([&] {
            for (const QString &l : FormModProc->Memo1->Lines().List())
                if (l.startsWith(start)) return true;
            return false;
        }, ms);
    }
    // Working image and its reference copy both.
    static void SetBoth(int a, const QByteArray &b)
    {
        for (int i = 0; i < b.size(); ++i) PanelImage[a + i] = PanelImageRef[a + i] = std::uint8_t(b[i]);
    }

    TPty pty;
    TPanelSession panel{SessionKeyFile()};
    QTemporaryDir dir;
    QStringList shown;
    int answer = T10Dlg::Yes;
};
