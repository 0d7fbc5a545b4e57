// Prints and previews against every kind of print server stand-in: the
// printers are asked by the helper, a print on a printer is a PDF handed over
// by the helper in the background, and the event loop never stands still
// longer than a frame (with room for a loaded machine) while any of it goes on.
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include "core/DrukSG3.h"
#include "core/PrintDialogs.h"
#include "core/PrintTarget.h"
#include "core/Teksty.h"
#include "core/WindowHost.h"
#include "platform/PrintServer.h"
#include "platform/T10Dlg.h"
#include "tests/common/PrintServerStandIn.h"
#include "tests/common/Shots.h"
#include "tests/common/Benchmark.h"
#include "tests/common/LoopGaps.h"
#include "PdfTools.h"
#include "PrintFixture.h"

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr int JobSlowdown = 3;
#else
constexpr int JobSlowdown = 1;
#endif
// The time limit a silent server is waited for; a server that answers gets room for the
// helper's start and its slow answers on a machine busy with other work.
constexpr int JobLimitMs = 3000;
constexpr int JobAnsweringLimitMs = 30000;
// A request held this long with the loop standing still all the while was waited on; a machine
// busy with other work makes turns late, never that many in a row.
constexpr int JobStoodThroughMs = JobLimitMs / 3;

enum class TAction { Preview, Print, PrintAfterPreview };

struct TKindRow {
    const char *name;
    TServerKind kind;
    int delayMs;
};

class PrintJobs : public PrintFixture, public ::testing::WithParamInterface<std::tuple<TKindRow, TAction>> {
protected:
    PrintJobs() : PrintFixture(JobLimitMs) {}
    void SetUp() override
    {
        PrintFixture::SetUp();
        Printer().SetPdfFile(QString());
        WindowHost().PrintState = [this](const QString &t) {
            states << t;
            if (t.isEmpty() && handedOver) handedOver();
        };
    }
    void TearDown() override
    {
        Printer().SetPdfFile(QString());
        PrintFixture::TearDown();
    }
    QStringList states;
    std::function<void()> handedOver;  // the window no longer says it hands over
};
}  // namespace

namespace {
std::string RowName(const ::testing::TestParamInfo<std::tuple<TKindRow, TAction>> &i)
{
    static const char *const actions[] = {"Preview", "Print", "PrintAfterPreview"};
    return std::string(std::get<0>(i.param).name) + "_" + actions[int(std::get<1>(i.param))];
}
}  // namespace

// Each server × preview, print, print from the preview: what is said, where
// the pages go (the stand-in's job as a PDF, or the PDF file offered), and the
// longest stand of the event loop.
TEST_P(PrintJobs, NothingWaitsOnTheServer)
{
    const auto &[row, action] = GetParam();
    TIppPrintServer server(row.kind, row.delayMs);
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    // Only the question of the silent server and the job of the one silent after its list reach the limit.
    TPrintServerQuestion::TimeLimitMs = row.kind == TServerKind::Silent ? JobLimitMs : JobAnsweringLimitMs;
    TPrintJobHandOver::TimeLimitMs = row.kind == TServerKind::ListsThenSilent ? JobLimitMs : JobAnsweringLimitMs;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList said;
    int fileQueries = 0, printerDialogs = 0;
    T10Dlg::SetAnswerer([&](const QString &text, T10Dlg::Kind) {
        said << text;
        return int(T10Dlg::Ok);
    });
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &) { return dir.filePath(QStringLiteral("druk%1.pdf").arg(++fileQueries)); });
    TPrinterDialog::SetAnswerer([&](TPrinterDialog &d) {
        ++printerDialogs;
        EXPECT_EQ(d.Printer(), TIppPrintServer::DefaultPrinter);  // the default one first
        EXPECT_EQ(d.PrinterBox->count(), 3);                      // two printers and the PDF file
        d.CopiesBox->setValue(2);
        d.SomePages->setChecked(true);
        d.FromPage->setValue(1);
        d.ToPage->setValue(1);
        return true;
    });
    TFormDrukSG *g = EnsureFormDrukSG();
    g->ClearGrids();
    g->FileTitle = "OBIEKT";
    g->PageTitle = "KV-10 v4.6 :  Strefy";
    g->SG->SetColCount(2);
    g->SG->SetRowCount(3);
    g->SG->SetCells(0, 1, "strefa");

    // The event loop's longest stand while the server is waited for, and in the whole row (the
    // preview's and the PDF's own drawing on this thread included); the requests the server held
    // while the loop stood still all the while.
    TLoopGaps whole;
    qint64 waiting = 0;
    int stood = 0;
    QElapsedTimer t;
    t.start();
    TPrintCanvas::AskSystem();
    {
        TLoopGaps gaps;
        ASSERT_TRUE(RunUntil([] { return TPrintCanvas::SystemState() != TPrintCanvas::TSystem::Unknown; },
                             TPrintServerQuestion::TimeLimitMs + 5000 * JobSlowdown));
        waiting = gaps.LongestMs();
        stood += HoldsStoodThrough(server, gaps, JobStoodThroughMs);
    }
    const bool printers = row.kind != TServerKind::Silent && row.kind != TServerKind::Drops;
    ASSERT_EQ(TPrintCanvas::SystemState(), printers ? TPrintCanvas::TSystem::Printers : TPrintCanvas::TSystem::NoAnswer);
    const qint64 listed = t.elapsed();

    bool previewShown = false;
    if (action != TAction::Print) {
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TPagePreview *>(w); d && d->isVisible()) {
                    previewShown = true;
                    EXPECT_EQ(d->PageCount(), 1);
                    if (action == TAction::PrintAfterPreview) d->PrintButton->click();
                    if (d->isVisible()) d->reject();
                }
        });
        g->ShowPagePreview();
        EXPECT_TRUE(previewShown);
    } else {
        g->PrintWithSetup();
    }
    {
        // Until the hand-over's end (what is said of a failure afterwards is the program's own work).
        TLoopGaps gaps;
        qint64 handOver = -1;
        handedOver = [&] {
            if (handOver < 0) handOver = gaps.LongestMs();
        };
        ASSERT_TRUE(RunUntil([] { return TPrintCanvas::JobsPending() == 0; }, TPrintJobHandOver::TimeLimitMs + 5000 * JobSlowdown))
            << "the job hangs";
        handedOver = nullptr;
        waiting = std::max(waiting, handOver < 0 ? gaps.LongestMs() : handOver);
        stood += HoldsStoodThrough(server, gaps, JobStoodThroughMs);
    }
    const qint64 longest = whole.LongestMs();
    std::printf("[print] %s: printers after %lld ms, all done after %lld ms, longest gap %lld ms (waiting %lld ms), longest hold %lld ms\n",
                std::get<0>(GetParam()).name, (long long)listed, (long long)t.elapsed(), (long long)longest, (long long)waiting,
                (long long)server.LongestHoldMs());

    const bool printed = action != TAction::Preview;
    const bool toPrinter = printed && printers;
    const std::vector<TReceivedJob> jobs = server.Jobs();
    QStringList expectSaid;
    int expectFiles = 0;
    if (!printers) {
        expectSaid << Tekst(txt::PgServerSilent);  // once: by the preview, or by the print
        expectFiles = printed ? 1 : 0;
    }
    if (toPrinter) {
        EXPECT_EQ(printerDialogs, 1);
        EXPECT_EQ(states.value(0), Tekst(txt::PgHandingOver) + TIppPrintServer::DefaultPrinter) << "the window said nothing";
        EXPECT_EQ(states.value(states.size() - 1, QStringLiteral("-")), QString()) << "the window still says it hands over";
        switch (row.kind) {
        case TServerKind::Accepts:
        case TServerKind::Slow:
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_EQ(jobs[0].Printer, TIppPrintServer::DefaultPrinter);
            EXPECT_EQ(jobs[0].Format, "application/pdf");
            EXPECT_EQ(jobs[0].Title, "KV-10 v4.6 :  Strefy");
            EXPECT_EQ(jobs[0].Copies, 2);
            EXPECT_EQ(jobs[0].FirstPage, 1);
            EXPECT_EQ(jobs[0].LastPage, 1);
            EXPECT_TRUE(jobs[0].Document.startsWith("%PDF-")) << "not a PDF";
            {
                const QString got = dir.filePath("job.pdf");
                QFile f(got);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(jobs[0].Document);
                f.close();
                EXPECT_EQ(PdfPages(got), 1);
                EXPECT_TRUE(PdfText(got).contains("strefa"));
            }
            break;
        case TServerKind::Refuses:
            EXPECT_EQ(jobs.size(), 1u);
            expectSaid << Tekst(txt::PgJobRefused) + TIppPrintServer::RefusalText;
            expectFiles = 1;
            break;
        default:  // lists its printers, then silent
            EXPECT_TRUE(jobs.empty());
            expectSaid << Tekst(txt::PgServerSilent);
            expectFiles = 1;
            break;
        }
    } else {
        EXPECT_TRUE(jobs.empty());
        EXPECT_TRUE(states.isEmpty());
    }
    EXPECT_EQ(said, expectSaid);
    EXPECT_EQ(fileQueries, expectFiles);
    if (expectFiles > 0) {
        EXPECT_EQ(PdfPages(dir.filePath("druk1.pdf")), 1) << "no PDF file";
    }
    // No temporary PDF of the hand-over is left behind.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("t10-druk-*")}).isEmpty());
    // A loop that waited on the server would stand still through the whole of a request it held
    // (a silent one's: up to the limit); a machine busy with other work only makes turns late.
    EXPECT_EQ(stood, 0) << "the event loop stood still while the server held a request";
    // On an idle machine: a few ms while the server is waited for; the drawing of the pages and a
    // failure's PDF file take their own time on this thread.
    if (BenchmarkWanted()) {
        EXPECT_LT(waiting, JobLimitMs / 3 * JobSlowdown) << "the event loop stood still while the server was waited for";
        EXPECT_LT(longest, JobLimitMs * 2 / 3 * JobSlowdown) << "the event loop stood still";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, PrintJobs,
    ::testing::Combine(::testing::Values(TKindRow{"Silent", TServerKind::Silent, 0}, TKindRow{"Drops", TServerKind::Drops, 300},
                                         TKindRow{"Slow", TServerKind::Slow, 300},
                                         TKindRow{"ListsThenSilent", TServerKind::ListsThenSilent, 0},
                                         TKindRow{"Refuses", TServerKind::Refuses, 0}, TKindRow{"Accepts", TServerKind::Accepts, 0}),
                       ::testing::Values(TAction::Preview, TAction::Print, TAction::PrintAfterPreview)),
    RowName);

// The printer dialog: the printers as the helper listed them (the default one
// chosen first and named so, a stopped one named so), then the PDF file, for
// which copies and pages do not apply.
TEST(PrinterDialog, OffersThePrintersThenThePdfFile)
{
    const QList<TPrinterInfo> printers{{"Biuro", "Drukarka w biurze", false, t10print::StateIdle},
                                       {"Magazyn", "Magazyn", true, t10print::StateStopped}};
    TPrinterDialog d(nullptr, printers, QString(), 1, 0, 0, 9);
    ASSERT_EQ(d.PrinterBox->count(), 3);
    EXPECT_EQ(d.PrinterBox->itemText(0), "Biuro - Drukarka w biurze");
    EXPECT_EQ(d.PrinterBox->itemText(1), "Magazyn (domyślna) (wstrzymana)");
    EXPECT_EQ(d.PrinterBox->itemText(2), Tekst(txt::PgToPdf));
    EXPECT_EQ(d.Printer(), "Magazyn");
    EXPECT_FALSE(d.ToPdf());
    EXPECT_TRUE(d.AllPages->isChecked());
    EXPECT_FALSE(d.FromPage->isEnabled());
    EXPECT_EQ(d.FirstPage(), 0);
    d.SomePages->setChecked(true);
    d.ToPage->setValue(4);
    d.FromPage->setValue(6);  // pulls the last page along
    EXPECT_EQ(d.FirstPage(), 6);
    EXPECT_EQ(d.LastPage(), 6);
    d.PrinterBox->setCurrentIndex(2);
    EXPECT_TRUE(d.ToPdf());
    EXPECT_FALSE(d.CopiesBox->isEnabled());
    EXPECT_FALSE(d.SomePages->isEnabled());
    d.show();
    KeepShot(&d, QStringLiteral("printer_dialog.png"));

    // A printer chosen earlier comes first again; the copies and pages it is given too.
    TPrinterDialog again(nullptr, printers, "Biuro", 3, 2, 5, 9);
    EXPECT_EQ(again.Printer(), "Biuro");
    EXPECT_EQ(again.Copies(), 3);
    EXPECT_EQ(again.FirstPage(), 2);
    EXPECT_EQ(again.LastPage(), 5);
}
