// The print server is asked by a helper process (the real program with its
// hidden argument) against local servers that do not answer: the event loop
// turns all the while, the answer comes by a signal, and a print or preview
// meanwhile says why it goes to a PDF file. Left out: a server that answers
// with printers (no stand-in speaks the print protocol).
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include "core/DrukSG3.h"
#include "core/PrintTarget.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "platform/PrintServer.h"
#include "platform/T10Dlg.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitHaslo.h"
#include "tests/common/PrintServerStandIn.h"
#include "PdfTools.h"

namespace {
QString HelperProgram()
{
    return QDir(qEnvironmentVariable("T10_TEST_BIN", QCoreApplication::applicationDirPath())).filePath(QStringLiteral("Tovra10"));
}

// The longest time between two turns of the event loop while it lives (a 5 ms timer's gaps).
class TLoopGaps {
public:
    TLoopGaps()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.restart());
        });
        m_since.start();
        m_timer.start(5);
    }
    qint64 LongestMs() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Runs the event loop until done() holds; false after boundMs.
bool RunUntil(const std::function<bool()> &done, int boundMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The system's question (the helper) in place of the tests' stand-in, with a short time limit.
class PrintServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_query = TPrintCanvas::PrinterQuery();
        m_limit = TPrintServerQuestion::TimeLimitMs;
        TPrintServerQuestion::SetProgram(HelperProgram());
        TPrintServerQuestion::TimeLimitMs = LimitMs;
        TPrintCanvas::SetPrinterQuery(nullptr);
        ASSERT_TRUE(QFile::exists(HelperProgram()));
    }
    void TearDown() override
    {
        TPrintServerQuestion::TimeLimitMs = m_limit;
        TPrintServerQuestion::SetProgram(QString());
        TPrintCanvas::SetPrinterQuery(m_query);
    }
    static constexpr int LimitMs = 1500;

private:
    std::function<bool()> m_query;
    int m_limit = 0;
};

struct TServerRow {
    const char *name;
    int server;  // 0 nothing listens, 1 silent, 2 drops after 300 ms, 3 a name that does not resolve
    TPrintServerAnswer answer;
    bool atTheLimit;  // the answer is the time limit's
};

class PrintServerAnswers : public PrintServerTest, public ::testing::WithParamInterface<TServerRow> {};
}  // namespace

// Each kind of server gets its answer from the helper by the signal, never
// from inside Ask; the event loop turns meanwhile, and the helper is gone after.
TEST_P(PrintServerAnswers, EachServerGetsItsAnswer)
{
    const TServerRow &row = GetParam();
    TSilentPrintServer server(row.server == 2 ? 300 : 0);
    ASSERT_TRUE(server.Ok());
    QByteArray address = server.Address();
    if (row.server == 0) address = "127.0.0.1:" + QByteArray::number(TSilentPrintServer::ClosedPort());
    if (row.server == 3) address = "no-such-print-server.invalid";
    TPrintServerEnv env(address);

    // Only the silent server waits for the limit: the others answer well before it.
    TPrintServerQuestion::TimeLimitMs = row.atTheLimit ? LimitMs : 4 * LimitMs;
    TPrintServerQuestion q;
    int answers = 0;
    TPrintServerAnswer answer = TPrintServerAnswer::Printers;
    QObject::connect(&q, &TPrintServerQuestion::Answered, [&](TPrintServerAnswer a) {
        ++answers;
        answer = a;
    });
    TLoopGaps gaps;
    QElapsedTimer t;
    t.start();
    q.Ask();
    q.Ask();  // one question at a time
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(RunUntil([&] { return answers > 0; }, 4 * LimitMs + 5000)) << "no answer";
    const qint64 took = t.elapsed();
    std::printf("[answer] %s after %lld ms\n", row.name, (long long)took);
    EXPECT_EQ(answer, row.answer);
    EXPECT_FALSE(q.Running());
    if (row.atTheLimit) {
        EXPECT_GE(took, LimitMs * 9 / 10);  // a coarse timer may fire a little early
    } else {
        EXPECT_LT(took, 4 * LimitMs * 9 / 10);
    }
    if (row.server == 1 || row.server == 2) {
        EXPECT_GE(server.Accepted(), 1) << "the helper never reached the server";
    }
    RunUntil([] { return false; }, 50);
    EXPECT_EQ(answers, 1);
    EXPECT_LT(gaps.LongestMs(), 250) << "the event loop stood still";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, PrintServerAnswers,
    ::testing::Values(TServerRow{"NothingListens", 0, TPrintServerAnswer::NoPrinters, false},
                      TServerRow{"Silent", 1, TPrintServerAnswer::NoAnswer, true},
                      TServerRow{"DropsTheLine", 2, TPrintServerAnswer::NoAnswer, false},
                      TServerRow{"UnknownName", 3, TPrintServerAnswer::NoAnswer, false}),
    [](const ::testing::TestParamInfo<TServerRow> &i) { return std::string(i.param.name); });

// A question ended while its helper waits on a silent server ends the helper at
// once (the program's end), and a helper whose program is gone ends by itself.
TEST_F(PrintServerTest, TheHelperEndsWithTheQuestionAndWithItsProgram)
{
    TSilentPrintServer server;
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    auto gone = [](qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return true;
        const QByteArray s = stat.readAll();
        const int close = s.lastIndexOf(')');
        return close > 0 && s.size() > close + 2 && s[close + 2] == 'Z';  // a zombie has ended
    };
    {
        auto *q = new TPrintServerQuestion;
        q->Ask();
        ASSERT_TRUE(RunUntil([&] { return server.Accepted() > 0; }, 5000));
        const qint64 pid = q->findChild<QProcess *>()->processId();
        ASSERT_GT(pid, 0);
        QElapsedTimer t;
        t.start();
        delete q;
        EXPECT_LT(t.elapsed(), 500);
        EXPECT_TRUE(gone(pid));
    }
    {
        // The helper's parent is a shell that is killed: the helper follows it.
        const int before = server.Accepted();
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("\"$0\" %1 60000 & echo $!; wait").arg(QLatin1String(PrintServerHelperArg)),
                     HelperProgram()});
        ASSERT_TRUE(shell.waitForReadyRead(5000));
        const qint64 pid = shell.readLine().trimmed().toLongLong();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(RunUntil([&] { return server.Accepted() > before; }, 5000));
        EXPECT_FALSE(gone(pid));
        shell.kill();
        shell.waitForFinished(5000);
        EXPECT_TRUE(RunUntil([&] { return gone(pid); }, 1000)) << "the helper outlived its program";
    }
}

// The login box painted starts the question; the login is typed and taken
// while the silent server is still being asked, and the answer comes later.
TEST_F(PrintServerTest, IsAskedInTheBackgroundAfterTheLoginBoxWasPainted)
{
    TSilentPrintServer server;
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    ResetSharedData();
    T10Dlg::SetAnswerer([](const QString &, T10Dlg::Kind) { return int(T10Dlg::No); });
    T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString(); });
    CreateStartupWindows();
    TFormHaslo::ConfirmDelayMs = 0;
    QCoreApplication::processEvents();
    EXPECT_FALSE(TPrintCanvas::SystemAsked()) << "asked before any window was shown";

    Form1->show();
    // Once the question runs, the login is typed.
    bool typedWhileAsking = false;
    std::function<void()> login = [&] {
        if (TPrintCanvas::SystemAsked() && FormHaslo->isVisible()) {
            typedWhileAsking = TPrintCanvas::SystemState() == TPrintCanvas::TSystem::Unknown;
            FormHaslo->Edit1->setText(DefaultFilePassword());
            FormHaslo->BitBtn1Click();
        } else {
            QTimer::singleShot(5, FormHaslo, login);
        }
    };
    QTimer::singleShot(0, FormHaslo, login);
    EXPECT_TRUE(RunUntil([] { return CurrentUser >= 0; }, 5000));
    EXPECT_TRUE(typedWhileAsking);
    EXPECT_EQ(TPrintCanvas::SystemState(), TPrintCanvas::TSystem::Unknown) << "the silent server answered?";
    EXPECT_FALSE(TPrintCanvas::SystemHasPrinter());
    TLoopGaps gaps;  // while the helper waits on the server
    EXPECT_TRUE(RunUntil([] { return TPrintCanvas::SystemState() != TPrintCanvas::TSystem::Unknown; }, LimitMs + 5000));
    EXPECT_EQ(TPrintCanvas::SystemState(), TPrintCanvas::TSystem::NoAnswer);
    EXPECT_LT(gaps.LongestMs(), 250) << "the event loop stood still";
    T10Dlg::SetAnswerer(nullptr);
    T10Dlg::SetFileAnswerer(nullptr);
    DestroyStartupWindows();
}

// Before the silent server's answer and after it, the preview says why and its
// print offers the PDF file in the program's own dialog; so does a print.
// Qt's print dialog (which would ask the server here) never opens.
TEST_F(PrintServerTest, PrintAndPreviewSayTheServerDoesNotAnswerAndOfferThePdfFile)
{
    TSilentPrintServer server;
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString keep = TPrintCanvas::PdfOverride();
    TPrintCanvas::SetPdfOverride(QString());
    QStringList said;
    QString fileAnswer;
    int fileQueries = 0;
    T10Dlg::SetAnswerer([&](const QString &text, T10Dlg::Kind) {
        said << text;
        return int(T10Dlg::Ok);
    });
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &q) {
        ++fileQueries;
        EXPECT_EQ(q.Title, Tekst(txt::PgPdfSaveTitle));
        return fileAnswer;
    });
    TFormDrukSG *g = EnsureFormDrukSG();
    g->ClearGrids();
    g->FileTitle = "OBIEKT";
    g->PageTitle = "KV-10 v4.6 :  Strefy";
    g->SG->SetColCount(2);
    g->SG->SetRowCount(3);
    g->SG->SetCells(0, 1, "strefa");

    // In the preview: its print (or a close when print is false).
    bool qtPrintDialog = false;
    auto inPreview = [&](bool print) {
        QTimer::singleShot(0, [&, print] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (qobject_cast<QPrintDialog *>(w) && w->isVisible()) qtPrintDialog = true;
                auto *d = qobject_cast<QPrintPreviewDialog *>(w);
                if (!d || !d->isVisible()) continue;
                if (!print) {
                    d->reject();
                    continue;
                }
                for (QAction *a : d->findChildren<QAction *>())
                    if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print")) a->trigger();
                if (d->isVisible()) d->reject();
            }
        });
    };
    QElapsedTimer t;
    t.start();
    // Before any answer: the preview starts the question and says it has no answer yet.
    fileAnswer = dir.filePath("strefy.pdf");
    inPreview(true);
    g->ShowPagePreview();
    EXPECT_EQ(said, QStringList{Tekst(txt::PgServerNotYet)});
    EXPECT_EQ(fileQueries, 1);
    EXPECT_GE(PdfPages(dir.filePath("strefy.pdf")), 1);
    EXPECT_LT(t.elapsed(), 3000);
    ASSERT_TRUE(RunUntil([] { return TPrintCanvas::SystemState() == TPrintCanvas::TSystem::NoAnswer; }, LimitMs + 5000));

    // The server that did not answer: said by the preview and by a print.
    said.clear();
    t.restart();
    inPreview(false);
    g->ShowPagePreview();
    EXPECT_EQ(said, QStringList{Tekst(txt::PgServerSilent)});
    said.clear();
    fileAnswer = dir.filePath("druk.pdf");
    g->PrintWithSetup();
    EXPECT_EQ(said, QStringList{Tekst(txt::PgServerSilent)});
    EXPECT_EQ(fileQueries, 2);
    EXPECT_GE(PdfPages(dir.filePath("druk.pdf")), 1);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_FALSE(qtPrintDialog);

    Printer().SetPdfFile(QString());
    TPrintCanvas::SetPdfOverride(keep);
    T10Dlg::SetAnswerer(nullptr);
    T10Dlg::SetFileAnswerer(nullptr);
}

// Without a server the preview opens without a word, and its print tells that
// there is no printer before it offers the PDF file, as a print does.
TEST_F(PrintServerTest, WithoutAServerThePreviewsPrintSaysThereIsNoPrinter)
{
    TPrintServerEnv env("127.0.0.1:" + QByteArray::number(TSilentPrintServer::ClosedPort()));
    TPrintCanvas::AskSystem();
    ASSERT_TRUE(RunUntil([] { return TPrintCanvas::SystemState() != TPrintCanvas::TSystem::Unknown; }, 5000));
    ASSERT_EQ(TPrintCanvas::SystemState(), TPrintCanvas::TSystem::NoPrinters);
    const QString keep = TPrintCanvas::PdfOverride();
    TPrintCanvas::SetPdfOverride(QString());
    QStringList said;
    int fileQueries = 0;
    T10Dlg::SetAnswerer([&](const QString &text, T10Dlg::Kind) {
        said << text;
        return int(T10Dlg::Ok);
    });
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &) {
        ++fileQueries;
        return QString();  // cancelled
    });
    TFormDrukSG *g = EnsureFormDrukSG();
    g->PageTitle = "KV-10 v4.6 :  Strefy";
    bool shownSilently = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QPrintPreviewDialog *>(w); d && d->isVisible()) {
                shownSilently = said.isEmpty();
                for (QAction *a : d->findChildren<QAction *>())
                    if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print")) a->trigger();
                d->reject();
            }
    });
    g->ShowPagePreview();
    EXPECT_TRUE(shownSilently);
    EXPECT_EQ(said, QStringList{Tekst(txt::PgNoPrinter)});
    EXPECT_EQ(fileQueries, 1);
    TPrintCanvas::SetPdfOverride(keep);
    T10Dlg::SetAnswerer(nullptr);
    T10Dlg::SetFileAnswerer(nullptr);
}
