// Qt's printing support on a thread that sees no print server: a printer made
// meanwhile asks nobody (a silent server would hold it for minutes) and is a
// PDF printer; afterwards the thread's server is the environment's again.
#include <gtest/gtest.h>
#include <cups/cups.h>
#include <QElapsedTimer>
#include <QPrinter>
#include "platform/PrintServer.h"
#include "tests/common/PrintServerStandIn.h"

TEST(NoPrintServer, APrinterMadeMeanwhileAsksNobody)
{
    TSilentPrintServer server;
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    QElapsedTimer t;
    t.start();
    {
        TNoPrintServer none;
        {
            TNoPrintServer nested;
        }
        QPrinter p(QPrinter::HighResolution);
        EXPECT_EQ(p.outputFormat(), QPrinter::PdfFormat);
        p.setOutputFileName(QString());  // the system's printer again: still none
        EXPECT_EQ(p.outputFormat(), QPrinter::PdfFormat);
    }
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(server.Accepted(), 0);
    EXPECT_STREQ(cupsServer(), "127.0.0.1");
    EXPECT_EQ(ippPort(), server.Port());
}
