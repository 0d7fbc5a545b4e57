// What the print tests share: the hand-over's PDF files made in a folder of the test's own, the
// system asked by the real helper within the test's time limits, no PDF file in place of the
// printers, and afterwards all of it (the dialogs' answerers too) as it was.
#pragma once
#include <functional>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "core/PrintDialogs.h"
#include "core/PrintTarget.h"
#include "core/WindowHost.h"
#include "platform/PrintServer.h"
#include "platform/T10Dlg.h"

inline QString PrintHelperProgram()
{
    return QDir(qEnvironmentVariable("T10_TEST_BIN", QCoreApplication::applicationDirPath())).filePath(QLatin1String(t10print::Program));
}

class PrintFixture : public ::testing::Test {
protected:
    explicit PrintFixture(int limitMs) : m_limitMs(limitMs) {}
    void SetUp() override
    {
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        m_wasTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        m_query = TPrintCanvas::PrinterQuery();
        m_keepPdf = TPrintCanvas::PdfOverride();
        m_limit = TPrintServerQuestion::TimeLimitMs;
        m_jobLimit = TPrintJobHandOver::TimeLimitMs;
        m_state = WindowHost().PrintState;
        TPrintHelperCall::SetProgram(PrintHelperProgram());
        TPrintServerQuestion::TimeLimitMs = m_limitMs;
        TPrintJobHandOver::TimeLimitMs = m_limitMs;
        TPrintCanvas::SetPrinterQuery(nullptr);
        TPrintCanvas::SetPdfOverride(QString());
    }
    void TearDown() override
    {
        if (m_hadTmp)
            qputenv("TMPDIR", m_wasTmp);
        else
            qunsetenv("TMPDIR");
        TPrintServerQuestion::TimeLimitMs = m_limit;
        TPrintJobHandOver::TimeLimitMs = m_jobLimit;
        TPrintHelperCall::SetProgram(QString());
        TPrintCanvas::SetPrinterQuery(m_query);
        TPrintCanvas::SetPdfOverride(m_keepPdf);
        WindowHost().PrintState = m_state;
        TPrinterDialog::SetAnswerer(nullptr);
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
    }

private:
    int m_limitMs;
    QTemporaryDir m_tmp;
    bool m_hadTmp = false;
    QByteArray m_wasTmp;
    std::function<QList<TPrinterInfo>()> m_query;
    std::function<void(const QString &)> m_state;
    QString m_keepPdf;
    int m_limit = 0, m_jobLimit = 0;
};
