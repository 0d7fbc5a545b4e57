// The CMX module on a pseudo-terminal behind the real main window and port component:
// the set-up shared by the session tests and the line-chaos rounds.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <QStringList>
#include <QTemporaryDir>
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "comm/SerialLink.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "platform/T10Dlg.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/devices/CmxModule.h"
#include "tests/shell/ShellTestUtil.h"

struct CmxLineFixture : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        ResetCmxValues();
        ResetCmxFieldOffsets();
        LogClear();
        TFormCMX4::DataVersion.clear();
        TFormCMX4::EndPauseMs = 20;
        ASSERT_TRUE(pty.Ok());
        pty.Attach("Com2");
        CreateStartupWindows();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        ASSERT_TRUE(tmp.isValid());
        DataDir = tmp.path() + QStringLiteral("/");
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind kind) { return Box(t, kind); });
        T10Dlg::SetFileAnswerer([this](const T10Dlg::TFileQuery &) { return fileAnswer; });
        SerialPort->SetWriterPauses(5, 0);
        QObject::connect(SerialPort, &TSerialPort::Written, &writes, [this](const QByteArray &b) { programWrote += b.size(); });
        Form1->PortRS.SetName("Com2");
        Form1->show();
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
        DestroyStartupWindows();
        TFormCMX4::TickMs = 500;
        TFormCMX4::EndPauseMs = 500;
        TFormCMX4::QuietBeforeNextMs = 500;
        ResetCmxFieldOffsets();
    }
    // A box the program shows: noted, answered with `answer`.
    virtual int Box(const QString &text, T10Dlg::Kind)
    {
        shown << text;
        return answer;
    }
    // The line is idle: no request waits to be written and the module has heard every byte
    // the program wrote.
    bool LineIdle() const
    {
        return SerialPort && !SerialPort->RequestWaiting() && SerialPort->WriterIdle() && module.CharsIn >= programWrote;
    }
    // The editor closed and the line idle: nothing of its session is still on the way.
    bool SessionGone() const { return FormCMX4 == nullptr && LineIdle(); }
    int Blocks() const { return CmxLastBlockFor(QString::fromLatin1(module.Version)) + 1; }
    int Count(std::uint8_t code) const
    {
        int n = 0;
        for (const auto &r : module.Requests) n += r.Code == code;
        return n;
    }
    // The session polls again: a status request the module hears after now has been answered
    // (what the session would have sent before it, it has sent).
    bool PollsAgain(int ms = 20000)
    {
        const int from = int(module.Requests.size());
        return WaitFor([&] {
            for (int i = from; i < module.Requests.size(); ++i)
                if ((module.Requests[i].Code == 0x05 || module.Requests[i].Code == 0x0D) && module.Requests[i].Answered)
                    return true;
            return false;
        }, ms);
    }

    TPty pty;
    TCmxModule module{pty};
    QTemporaryDir tmp;
    QStringList shown;
    int answer = T10Dlg::No;
    QString fileAnswer;
    QObject writes;
    qint64 programWrote = 0;  // bytes the port wrote
};
