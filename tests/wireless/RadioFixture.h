// The main window with the receiver editor, the port on a pseudo-terminal
// with the VO-2D/RU-4D stand-in.
#pragma once
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/devices/WrReceiver.h"
#include "tests/shell/ShellTestUtil.h"
#include "wireless/RadioTable.h"
#include "wireless/UnitRadio.h"

class RadioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        LogClear();
        ASSERT_TRUE(pty.Ok());
        ASSERT_TRUE(tmp.isValid());
        pty.Attach("Com2");
        CreateStartupWindows();
        DataDir = tmp.path() + QStringLiteral("/");
        TFormRadio::NameListDir = tmp.path();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind k) {
            shown << t;
            kinds << k;
            return answer;
        });
        T10Dlg::SetFileAnswerer([this](const T10Dlg::TFileQuery &) { return fileAnswer; });
        SerialPort->SetWriterPauses(2, 0);
        Form1->PortRS.SetName("Com2");
        Form1->resize(1280, 900);
        Form1->show();
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    }
    void TearDown() override
    {
        if (FormRadio) FormRadio->close();
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
        DestroyStartupWindows();
    }
    void Open()
    {
        Form1->ObdiornikradiowyWR24K1Click(nullptr);
        ASSERT_NE(FormRadio, nullptr);
        FormRadio->EndPauseMs = 5;
        FormRadio->T1->SetInterval(100000);  // the idle poll only where a test wants it
    }
    // Remotes 1..n with serial numbers 1000 + n.
    void Fill(int n)
    {
        for (int k = 1; k <= n; ++k) dev.SetRemote(k, 1000 + k, k % 4, std::uint16_t(10 * k));
    }
    bool WaitShown(const QString &text, int ms = 20000)
    {
        return WaitFor([&] { return shown.contains(text); }, ms);
    }
    bool TableEqualsDevice(int upTo) const
    {
        for (int n = 1; n <= upTo; ++n)
            if (!std::equal(dev.Records[std::size_t(n)].begin(), dev.Records[std::size_t(n)].end(),
                            RemoteTable[n].begin()))
                return false;
        return true;
    }
    QString Path(const QString &name) const { return QDir(tmp.path()).filePath(name); }

    TPty pty;
    TWrReceiver dev{pty};
    QTemporaryDir tmp;
    QStringList shown;
    QList<T10Dlg::Kind> kinds;
    int answer = T10Dlg::Yes;
    QString fileAnswer;
};
