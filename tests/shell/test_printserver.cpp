// The print server is asked by the helper program (t10print) against local
// stand-in servers: the event loop turns all the while, the answers come by
// signals, a print or preview without printers says why it goes to a PDF
// file, and a print on a printer is a PDF file handed over in the background.
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include "core/DrukSG3.h"
#include "core/PrintDialogs.h"
#include "core/PrintTarget.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/WindowHost.h"
#include "platform/ExitHold.h"
#include "platform/PrintServer.h"
#include "platform/T10Dlg.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitHaslo.h"
#include "tests/common/Benchmark.h"
#include "tests/common/PrintServerStandIn.h"
#include "tests/common/LoopGaps.h"
#include "PdfTools.h"
#include "PrintFixture.h"

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr int Slowdown = 3;
#else
constexpr int Slowdown = 1;
#endif
// A loop that waited on a silent server would stand still through the whole of its request
// (up to the time limit, 1500 ms in these tests); a machine busy with other work makes turns
// late, never that many in a row. On an idle machine the loop never stands still that long.
constexpr int StoodThroughMs = 1000;
constexpr int StoodStillMs = 500;

QStringList Descriptors()
{
    QStringList l;
    const QDir fd(QStringLiteral("/proc/self/fd"));
    for (const QString &n : fd.entryList(QDir::NoDotAndDotDot | QDir::System)) l << n + "=" + QFile::symLinkTarget(fd.filePath(n));
    return l;
}

// The system's question (the helper) in place of the tests' stand-in, with short time limits.
class PrintServerTest : public PrintFixture {
protected:
    PrintServerTest() : PrintFixture(LimitMs) {}
    void SetUp() override
    {
        PrintFixture::SetUp();
        ASSERT_TRUE(QFile::exists(PrintHelperProgram()));
    }
    void TearDown() override
    {
        PrintFixture::TearDown();
        Printer().SetPdfFile(QString());
    }
    static constexpr int LimitMs = 1500;
    // A server that answers is given room for the helper's start and its answers on a busy machine.
    static constexpr int AnsweringLimitMs = 20 * LimitMs;
};

const QList<TPrinterInfo> StandInPrinters{{"Biuro", "Drukarka w biurze", true, t10print::StateIdle},
                                          {"Magazyn", "Drukarka w magazynie", false, t10print::StateStopped}};

struct TServerRow {
    const char *name;
    int server;  // 0 nothing listens, 1 silent, 2 drops after 300 ms, 3 a name that does not resolve, 4 slow, 5 answers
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
    const TServerKind kinds[] = {TServerKind::Silent, TServerKind::Silent, TServerKind::Drops,
                                 TServerKind::Silent, TServerKind::Slow,   TServerKind::Accepts};
    TIppPrintServer server(kinds[row.server], row.server == 2 ? 300 : 200);
    ASSERT_TRUE(server.Ok());
    QByteArray address = server.Address();
    if (row.server == 0) address = "127.0.0.1:" + QByteArray::number(TIppPrintServer::ClosedPort());
    if (row.server == 3) address = "no-such-print-server.invalid";
    TPrintServerEnv env(address);

    // Only the silent server waits for the limit: the others answer well before it.
    TPrintServerQuestion::TimeLimitMs = row.atTheLimit ? LimitMs : AnsweringLimitMs;
    TPrintServerQuestion q;
    int answers = 0;
    TPrintServerAnswer answer = TPrintServerAnswer::NoHelper;
    QList<TPrinterInfo> printers;
    QObject::connect(&q, &TPrintServerQuestion::Answered, [&](TPrintServerAnswer a, const QList<TPrinterInfo> &p) {
        ++answers;
        answer = a;
        printers = p;
    });
    TLoopGaps gaps;
    QElapsedTimer t;
    t.start();
    q.Ask();
    q.Ask();  // one question at a time
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(RunUntil([&] { return answers > 0; }, TPrintServerQuestion::TimeLimitMs + 5000 * Slowdown)) << "no answer";
    const qint64 took = t.elapsed();
    std::printf("[answer] %s after %lld ms, longest gap %lld ms, longest hold %lld ms\n", row.name, (long long)took,
                (long long)gaps.LongestMs(), (long long)server.LongestHoldMs());
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(printers, row.answer == TPrintServerAnswer::Printers ? StandInPrinters : QList<TPrinterInfo>());
    EXPECT_FALSE(q.Running());
    if (row.atTheLimit) {
        EXPECT_GE(took, LimitMs * 9 / 10);  // a coarse timer may fire a little early
    } else {
        EXPECT_LT(took, AnsweringLimitMs * 9 / 10);
    }
    if (row.server != 0 && row.server != 3) {
        EXPECT_GE(server.Accepted(), 1) << "the helper never reached the server";
    }
    RunUntil([] { return false; }, 50);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(HoldsStoodThrough(server, gaps, StoodThroughMs), 0) << "the event loop stood still while the server held a request";
    if (BenchmarkWanted()) { EXPECT_LT(gaps.LongestMs(), StoodStillMs * Slowdown) << "the event loop stood still"; }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, PrintServerAnswers,
    ::testing::Values(TServerRow{"NothingListens", 0, TPrintServerAnswer::NoPrinters, false},
                      TServerRow{"Silent", 1, TPrintServerAnswer::NoAnswer, true},
                      TServerRow{"DropsTheLine", 2, TPrintServerAnswer::NoAnswer, false},
                      TServerRow{"UnknownName", 3, TPrintServerAnswer::NoAnswer, false},
                      TServerRow{"Slow", 4, TPrintServerAnswer::Printers, false},
                      TServerRow{"ListsItsPrinters", 5, TPrintServerAnswer::Printers, false}),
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
        // A limit far longer than the case: a helper left to its limit would outlive the checks.
        TPrintServerQuestion::TimeLimitMs = 120000;
        auto *q = new TPrintServerQuestion;
        q->Ask();
        TPrintServerQuestion::TimeLimitMs = LimitMs;
        ASSERT_TRUE(RunUntil([&] { return server.Accepted() > 1; }, 5000));
        const qint64 pid = q->HelperPid();
        ASSERT_GT(pid, 0);
        QElapsedTimer t;
        t.start();
        delete q;
        // Killed and reaped on the call's own thread: nothing waits for it here (a wait for its
        // end would last the limit; on an idle machine the kill takes a few ms).
        EXPECT_LT(t.elapsed(), 120000 / 2);
        if (BenchmarkWanted()) { EXPECT_LT(t.elapsed(), 20 * Slowdown); }
        EXPECT_TRUE(RunUntil([&] { return gone(pid); }, 2000 * Slowdown)) << "the helper outlived its question";
    }
    {
        // The helper's parent is a shell that is killed: the helper follows it.
        const int before = server.Accepted();
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" $$ 60000 list & echo $!; wait"), PrintHelperProgram()});
        ASSERT_TRUE(shell.waitForReadyRead(5000));
        const qint64 pid = shell.readLine().trimmed().toLongLong();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(RunUntil([&] { return server.Accepted() > before + 1; }, 5000));
        EXPECT_FALSE(gone(pid));
        shell.kill();
        shell.waitForFinished(5000);
        EXPECT_TRUE(RunUntil([&] { return gone(pid); }, 5000 * Slowdown)) << "the helper outlived its program";
    }
}

// The helper is small and quick: the print server's client library and the C
// library are all it loads, and an answer without a server takes milliseconds.
TEST_F(PrintServerTest, TheHelperIsSmallAndStartsInMilliseconds)
{
    QProcess ldd;
    ldd.start(QStringLiteral("readelf"), {QStringLiteral("-d"), PrintHelperProgram()});
    ASSERT_TRUE(ldd.waitForFinished(10000));
    QStringList needed;
    for (const QString &l : QString::fromLatin1(ldd.readAllStandardOutput()).split('\n'))
        if (l.contains(QLatin1String("(NEEDED)"))) needed << l.section('[', 1).section(']', 0, 0);
    for (const QString &lib : needed)
        EXPECT_TRUE(lib.startsWith("libcups.") || lib.startsWith("libc.") || lib.startsWith("ld-linux") ||
                    // the sanitizer build's runtime
                    lib.startsWith("libasan") || lib.startsWith("libubsan") || lib.startsWith("libtsan") ||
                    lib.startsWith("libstdc++") || lib.startsWith("libgcc_s") || lib.startsWith("libm."))
            << lib.toStdString();
    EXPECT_FALSE(needed.join(' ').contains("Qt")) << needed.join(' ').toStdString();

    TPrintServerEnv env("127.0.0.1:" + QByteArray::number(TIppPrintServer::ClosedPort()));
    TPrintServerQuestion q;
    bool answered = false;
    QObject::connect(&q, &TPrintServerQuestion::Answered, [&] { answered = true; });
    QElapsedTimer t;
    t.start();
    q.Ask();
    ASSERT_TRUE(RunUntil([&] { return answered; }, 5000));
    std::printf("[helper] asked and answered in %lld ms\n", (long long)t.elapsed());
    // Its speed is measured on a quiet machine only (T10_BENCHMARK=1).
    if (BenchmarkWanted()) { EXPECT_LT(t.elapsed(), 300 * Slowdown); }
}

// The program itself never loads the print server's client library nor Qt's
// printing (which would ask the server on the interface thread): only the helper does.
TEST_F(PrintServerTest, TheProgramLoadsNoPrintServerLibrary)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QFileInfo(PrintHelperProgram()).dir().filePath(QStringLiteral("Tovra10"))});
    ASSERT_TRUE(ldd.waitForFinished(10000));
    const QString libs = QString::fromLatin1(ldd.readAllStandardOutput());
    ASSERT_TRUE(libs.contains(QLatin1String("libQt6Gui"))) << libs.toStdString();
    EXPECT_FALSE(libs.contains(QLatin1String("libcups"))) << libs.toStdString();
    EXPECT_FALSE(libs.contains(QLatin1String("PrintSupport"))) << libs.toStdString();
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
    EXPECT_EQ(HoldsStoodThrough(server, gaps, StoodThroughMs), 0) << "the event loop stood still while the server held a request";
    if (BenchmarkWanted()) { EXPECT_LT(gaps.LongestMs(), StoodStillMs * Slowdown) << "the event loop stood still"; }
    DestroyStartupWindows();
}

namespace {
// A report of a few lines in the print grid.
TFormDrukSG *SmallReport()
{
    TFormDrukSG *g = EnsureFormDrukSG();
    g->ClearGrids();
    g->FileTitle = "OBIEKT";
    g->PageTitle = "KV-10 v4.6 :  Strefy";
    g->SG->SetColCount(2);
    g->SG->SetRowCount(3);
    g->SG->SetCells(0, 1, "strefa");
    return g;
}

// In the next page preview: its print (or its close when print is false).
void InPreview(bool print)
{
    QTimer::singleShot(0, [print] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<TPagePreview *>(w);
            if (!d || !d->isVisible()) continue;
            if (print) d->PrintButton->click();
            if (d->isVisible()) d->reject();
        }
    });
}
}  // namespace

// Before the silent server's answer and after it, the preview says why and its
// print offers the PDF file in the program's own dialog; so does a print.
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
    TFormDrukSG *g = SmallReport();
    // Nothing of it waits on the server: the loop turns while the server holds each question,
    // up to the question's end (on an idle machine all of it takes well under two limits).
    QElapsedTimer t;
    t.start();
    std::optional<TLoopGaps> gaps(std::in_place);
    // Before any answer: the preview starts the question and says it has no answer yet.
    fileAnswer = dir.filePath("strefy.pdf");
    InPreview(true);
    g->ShowPagePreview();
    EXPECT_EQ(said, QStringList{Tekst(txt::PgServerNotYet)});
    EXPECT_EQ(fileQueries, 1);
    const qint64 firstMs = t.elapsed();
    ASSERT_TRUE(RunUntil([] { return TPrintCanvas::SystemState() == TPrintCanvas::TSystem::NoAnswer; }, LimitMs + 5000));
    EXPECT_EQ(HoldsStoodThrough(server, *gaps, StoodThroughMs), 0) << "the event loop stood still while the server held a request";
    EXPECT_GE(PdfPages(dir.filePath("strefy.pdf")), 1);

    // The server that did not answer: said by the preview and by a print (each asks anew).
    said.clear();
    t.restart();
    const size_t held = server.Holds().size();
    gaps.emplace();
    InPreview(false);
    g->ShowPagePreview();
    EXPECT_EQ(said, QStringList{Tekst(txt::PgServerSilent)});
    said.clear();
    fileAnswer = dir.filePath("druk.pdf");
    g->PrintWithSetup();
    EXPECT_EQ(said, QStringList{Tekst(txt::PgServerSilent)});
    EXPECT_EQ(fileQueries, 2);
    const qint64 secondMs = t.elapsed();
    EXPECT_TRUE(RunUntil([&] { return server.Holds().size() > held && !server.Holding(); }, LimitMs + 5000)) << "not asked again";
    EXPECT_EQ(HoldsStoodThrough(server, *gaps, StoodThroughMs), 0) << "the event loop stood still while the server held a request";
    gaps.reset();
    EXPECT_GE(PdfPages(dir.filePath("druk.pdf")), 1);
    std::printf("[preview] before the answer %lld ms, after it %lld ms, longest hold %lld ms\n", (long long)firstMs,
                (long long)secondMs, (long long)server.LongestHoldMs());
    if (BenchmarkWanted()) {
        EXPECT_LT(firstMs, 2 * LimitMs);
        EXPECT_LT(secondMs, 2 * LimitMs);
    }
    TPrintCanvas::SetPdfOverride(keep);
}

// Without a server the preview opens without a word, and its print tells that
// there is no printer before it offers the PDF file, as a print does.
TEST_F(PrintServerTest, WithoutAServerThePreviewsPrintSaysThereIsNoPrinter)
{
    TPrintServerEnv env("127.0.0.1:" + QByteArray::number(TIppPrintServer::ClosedPort()));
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
    TFormDrukSG *g = SmallReport();
    bool shownSilently = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TPagePreview *>(w); d && d->isVisible()) {
                shownSilently = said.isEmpty();
                d->PrintButton->click();
                d->reject();
            }
    });
    g->ShowPagePreview();
    EXPECT_TRUE(shownSilently);
    EXPECT_EQ(said, QStringList{Tekst(txt::PgNoPrinter)});
    EXPECT_EQ(fileQueries, 1);
    TPrintCanvas::SetPdfOverride(keep);
}

// With the helper's file missing, the question, the preview and a print say
// that the printing component is missing (no server was asked) and offer the
// PDF file; a job for a printer known earlier says so too and offers its PDF.
// Twenty of them leave no descriptor open.
TEST_F(PrintServerTest, AMissingHelperIsSaidAndLeavesNothingOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QLatin1String(t10print::Program));
    TPrintHelperCall::SetProgram(missing);
    const QString keep = TPrintCanvas::PdfOverride();
    TPrintCanvas::SetPdfOverride(QString());
    const QString text = Tekst(txt::PgNoHelper) + missing;
    QStringList said;
    int fileQueries = 0;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        said << t;
        return int(T10Dlg::Ok);
    });
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &) {
        ++fileQueries;
        return dir.filePath(QStringLiteral("druk%1.pdf").arg(fileQueries));
    });
    TFormDrukSG *g = SmallReport();
    auto attempt = [&] {
        said.clear();
        TPrintCanvas::SetPrinterQuery(nullptr);
        Printer().SetPdfFile(QString());
        TPrintCanvas::AskSystem();
        if (!RunUntil([] { return TPrintCanvas::SystemState() != TPrintCanvas::TSystem::Unknown; }, 5000)) return false;
        EXPECT_EQ(TPrintCanvas::SystemState(), TPrintCanvas::TSystem::NoHelper);
        InPreview(false);
        g->ShowPagePreview();
        g->PrintWithSetup();
        EXPECT_EQ(said, QStringList({text, text}));
        return true;
    };
    ASSERT_TRUE(attempt());
    const QStringList before = Descriptors();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(attempt());
    // (a finished helper's call is deleted at a later turn of the event loop)
    EXPECT_TRUE(RunUntil([&] { return Descriptors().size() <= before.size(); }, 2000))
        << "open now: " << Descriptors().join(' ').toStdString() << "; before: " << before.join(' ').toStdString();
    EXPECT_EQ(fileQueries, 21);

    // Printers known, the helper gone since: the job's hand-over says so and offers its PDF file.
    TPrintCanvas::SetPrinterQuery([] { return StandInPrinters; });
    TPrintCanvas::AskSystem();
    TPrinterDialog::SetAnswerer([](TPrinterDialog &) { return true; });
    Printer().SetPdfFile(QString());
    said.clear();
    g->PrintWithSetup();
    ASSERT_TRUE(RunUntil([] { return TPrintCanvas::JobsPending() == 0; }, 5000));
    EXPECT_EQ(said, QStringList{text});
    EXPECT_EQ(fileQueries, 22);
    EXPECT_GE(PdfPages(dir.filePath("druk22.pdf")), 1);
    TPrintCanvas::SetPdfOverride(keep);
}

// A process that ends by exit() (a lost display) while a helper waits on a
// silent server ends at once: the helper is stopped before the end joins its
// thread. (A process of its own: the test program started again.)
TEST_F(PrintServerTest, AnExitWhileTheHelperAsksEndsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TSilentPrintServer server;
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    QElapsedTimer t;
    t.start();
    EXPECT_EXIT(
        {
            auto *call = new TPrintHelperCall({QLatin1String(t10print::List)}, 60000);
            // Once the helper waits on the server (its probe and its connection), the end.
            if (!RunUntil([&] { return call->ProcessId() > 0 && server.Accepted() >= 2; }, 10000)) std::_Exit(3);
            std::exit(7);  // the call is never destroyed: the end stops it
        },
        ::testing::ExitedWithCode(7), "");
    std::printf("[exit] the process with the helper made and ended in %lld ms\n", (long long)t.elapsed());
    // The test program's start included; the helper's limit is a minute, which the end never waits for.
    EXPECT_LT(t.elapsed(), 60000);
    if (BenchmarkWanted()) { EXPECT_LT(t.elapsed(), 10000 * Slowdown); }
}

// The process's end by exit() with a helper's thread still at work, in each
// state a call can be in then, and with other held work beside it: the end
// stops the helpers, waits for their threads and ends at once; nothing a
// thread touches as it ends has been destroyed (the sanitizer build sees a
// use after free). Left out: an end during the helper's start (posix_spawn),
// too short to aim at.
struct TExitRow {
    const char *name;
    bool deleted;    // the call destroyed just before the end: its thread still kills and reaps
    bool diskWork;   // other held work (a save's thread) waited for as well
    bool twoCalls;   // a second call, made after the first
};

class ExitWithHelpers : public PrintServerTest, public ::testing::WithParamInterface<TExitRow> {};

TEST_P(ExitWithHelpers, EndAtOnceAndTouchNothingDestroyed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TExitRow row = GetParam();
    TSilentPrintServer server;
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    QElapsedTimer t;
    t.start();
    EXPECT_EXIT(
        {
            auto *call = new TPrintHelperCall({QLatin1String(t10print::List)}, 60000);
            TPrintHelperCall *second = row.twoCalls ? new TPrintHelperCall({QLatin1String(t10print::List)}, 60000) : nullptr;
            const int connections = row.twoCalls ? 4 : 2;
            if (!RunUntil([&] { return call->ProcessId() > 0 && (!second || second->ProcessId() > 0) && server.Accepted() >= connections; },
                          10000))
                std::_Exit(3);
            if (row.deleted) delete call;
            if (row.diskWork) {
                // Held work of another kind, still running when the end comes.
                std::thread([hold = std::make_shared<TExitHold>()] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); })
                    .detach();
            }
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    std::printf("[exit] %s: the process ended in %lld ms\n", row.name, (long long)t.elapsed());
    EXPECT_LT(t.elapsed(), 60000);  // not the helpers' limit
    if (BenchmarkWanted()) { EXPECT_LT(t.elapsed(), 10000 * Slowdown); }
}

INSTANTIATE_TEST_SUITE_P(States, ExitWithHelpers,
                         ::testing::Values(TExitRow{"Asking", false, false, false}, TExitRow{"CallDestroyed", true, false, false},
                                           TExitRow{"TwoCalls", false, false, true}, TExitRow{"BesideASave", false, true, false}),
                         [](const auto &i) { return std::string(i.param.name); });
