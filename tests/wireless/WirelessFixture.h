// The main window of a wireless device test: shared data reset, the port Com2 on a pseudo-terminal
// for the device stand-in, a temporary data folder, the user with every right and the dialog
// answerers recording what is shown.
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
#include "tests/devices/Pty.h"
#include "tests/shell/ShellTestUtil.h"

class WirelessWindowTest : public ::testing::Test {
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
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
        DestroyStartupWindows();
    }
    QString Path(const QString &name) const { return QDir(tmp.path()).filePath(name); }

    TPty pty;
    QTemporaryDir tmp;
    QStringList shown;
    QList<T10Dlg::Kind> kinds;
    int answer = T10Dlg::Yes;
    QString fileAnswer;
};
