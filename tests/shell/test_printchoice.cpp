// One print, one choice: every print that goes to a file asks for its file,
// whichever window starts it; copies and pages chosen for one document never
// reach the next; a print still being handed over when the program ends is
// waited for, kept or dropped, never lost without a word; a failed job's PDF
// is written off the event loop.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include "core/CommLog.h"
#include "core/DrukSG3.h"
#include "core/PrintDialogs.h"
#include "core/PrintTarget.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/WindowHost.h"
#include "platform/PrintServer.h"
#include "platform/T10Dlg.h"
#include "platform/TApplication.h"
#include "tests/common/UiInput.h"
#include "shell/Drukuj.h"
#include "tests/common/PrintServerStandIn.h"
#include "EventFixture.h"
#include "tests/common/Benchmark.h"
#include "tests/common/LoopGaps.h"
#include "PrintFixture.h"
#include "PdfTools.h"

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr int ChoiceSlowdown = 3;
#else
constexpr int ChoiceSlowdown = 1;
#endif
constexpr int ChoiceJobLimitMs = 1500;
constexpr int ChoiceAnsweringLimitMs = 30000;

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The windows that start a print.
enum class TStarter { EventList, EventListProperties, EventListPreview, Report, ReportPreview };
const char *const StarterNames[] = {"EventList", "EventListProperties", "EventListPreview", "Report", "ReportPreview"};

class PrintChoice : public PrintFixture {
protected:
    PrintChoice() : PrintFixture(ChoiceJobLimitMs) {}
    void SetUp() override
    {
        PrintFixture::SetUp();
        m_dataDir = DataDir;
        m_dataFile = DataFileName;
        Printer().NewPrint();
        WindowHost().PrintState = [this](const QString &t) { states << t; };
        DataDir = dir.path() + QStringLiteral("/Dane/");
        QDir().mkpath(DataDir);
        DataFileName = QStringLiteral("Sklep.K04");
        T10Dlg::SetAnswerer([this](const QString &text, T10Dlg::Kind k) {
            said << text;
            kinds << k;
            return answer ? answer(text) : int(T10Dlg::Ok);
        });
        T10Dlg::SetFileAnswerer([this](const T10Dlg::TFileQuery &q) {
            queries << q;
            return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        });
        InstallTestDecoder();
        DeviceType = 4;
        SetStatusModelTextSource([] { return QStringLiteral("KV-10 v4.6"); });
        LogClear();
    }
    void TearDown() override
    {
        DropPendingPrints();
        PrintFixture::TearDown();
        Printer().NewPrint();
        DataDir = m_dataDir;
        DataFileName = m_dataFile;
        if (FormDrukuj) FormDrukuj->hide();
    }

    // A report of rows lines (more rows: more pages).
    TFormDrukSG *Report(int rows)
    {
        TFormDrukSG *g = EnsureFormDrukSG();
        g->ClearGrids();
        g->FileTitle = "OBIEKT";
        g->PageTitle = "KV-10 v4.6 :  Strefy";
        g->SG->SetColCount(2);
        g->SG->SetRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) g->SG->SetCells(0, r, QStringLiteral("strefa %1").arg(r));
        return g;
    }
    TFormDrukuj *EventWindow(int events)
    {
        TEventList l;
        for (int i = 0; i < events; ++i) l.append(MakeEvent(1 + i % 28, 1 + i % 12, 600 + i, i % 6, i * 4));
        TFormDrukuj *d = EnsureFormDrukuj();
        d->CB_TextFile->setChecked(false);
        d->SetList(l, 0, 0, "OBIEKT", QStringLiteral("Lista zdarzeń : wszystkie zdarzenia"));
        d->show();
        return d;
    }
    // The print button of the preview that opens next, pressed once it shows.
    void PrintFromPreview()
    {
        QTimer::singleShot(0, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<TPagePreview *>(w); p && p->isVisible()) {
                    p->PrintButton->click();
                    if (p->isVisible()) p->reject();
                }
        });
    }
    void Start(TStarter s)
    {
        switch (s) {
        case TStarter::EventList: EventWindow(5)->BitBtn2Click(); break;
        case TStarter::EventListProperties: {
            TFormDrukuj *d = EventWindow(5);
            d->BitBtn1Click();
            d->BitBtn2Click();
            break;
        }
        case TStarter::EventListPreview:
            PrintFromPreview();
            EventWindow(5)->BitBtn4->click();
            break;
        case TStarter::Report: Report(3)->PrintWithSetup(); break;
        case TStarter::ReportPreview:
            PrintFromPreview();
            Report(3)->ShowPagePreview();
            break;
        }
    }

    QTemporaryDir dir;
    QStringList said, states;
    QList<T10Dlg::Kind> kinds;
    QList<T10Dlg::TFileQuery> queries;
    QStringList fileAnswers;
    std::function<int(const QString &)> answer;

private:
    QString m_dataDir, m_dataFile;
};

// Without a printer: which print came before (none, the same window's, a report's).
enum class TEarlier { None, SameWindow, Report };
const char *const EarlierNames[] = {"NothingBefore", "AfterTheSameWindowsPrint", "AfterAReport"};

class PrintTargets : public PrintChoice, public ::testing::WithParamInterface<std::tuple<TStarter, TEarlier>> {};

// Each window's print × what was printed to a file before it: the print asks
// for its own file (a save dialog, whose replace question guards a file that
// exists) and the earlier file stays as it was.
TEST_P(PrintTargets, EveryPrintToAFileAsksForItsFile)
{
    const auto [starter, earlier] = GetParam();
    TPrintCanvas::SetPrinterQuery([] { return QList<TPrinterInfo>(); });
    const QString before = dir.filePath("wczesniej.pdf"), now = dir.filePath("teraz.pdf");
    if (earlier != TEarlier::None) {
        fileAnswers << before;
        Start(earlier == TEarlier::Report ? TStarter::Report : starter);
        ASSERT_EQ(queries.size(), 1);
        ASSERT_GE(PdfPages(before), 1);
    }
    const QByteArray earlierBytes = FileBytes(before);
    const qsizetype asked = queries.size();
    fileAnswers << now;
    Start(starter);
    ASSERT_EQ(queries.size(), asked + 1) << "the print took no file of its own";
    const T10Dlg::TFileQuery &q = queries.last();
    EXPECT_TRUE(q.Save) << "no replace question for a file that exists";
    EXPECT_EQ(q.Filter, Tekst(txt::PgPdfFilter));
    EXPECT_GE(PdfPages(now), 1);
    const bool events = starter != TStarter::Report && starter != TStarter::ReportPreview;
    EXPECT_TRUE(PdfText(now).contains(events ? "KONIEC WYDRUKU" : "strefa 1"));
    EXPECT_EQ(FileBytes(before), earlierBytes) << "an earlier print's file was written again";
    // The next print of the same window asks again (cancelled in the printer button's choice,
    // its print asks once more).
    fileAnswers.clear();
    Start(starter);
    EXPECT_EQ(queries.size(), asked + (starter == TStarter::EventListProperties ? 3 : 2));
    EXPECT_EQ(FileBytes(before), earlierBytes);
}

INSTANTIATE_TEST_SUITE_P(Windows, PrintTargets,
                         ::testing::Combine(::testing::Values(TStarter::EventList, TStarter::EventListProperties,
                                                              TStarter::EventListPreview, TStarter::Report, TStarter::ReportPreview),
                                            ::testing::Values(TEarlier::None, TEarlier::SameWindow, TEarlier::Report)),
                         [](const auto &i) {
                             return std::string(StarterNames[int(std::get<0>(i.param))]) + "_" +
                                    EarlierNames[int(std::get<1>(i.param))];
                         });

class CopiesAndPages : public PrintChoice, public ::testing::WithParamInterface<TStarter> {};

// A report printed with 2 copies of pages 2 to 3, then each window's print: its
// dialog (when it shows one) starts at one copy and every page, its range
// bounded by its document's pages (none in the event print window, whose
// "Stron:" is the range); the job carries only its own copies and pages.
TEST_P(CopiesAndPages, BelongToOneDocument)
{
    const TStarter next = GetParam();
    TIppPrintServer server(TServerKind::Accepts, 0);
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    // The server answers: room for the helper's start and the jobs on a machine busy with other work.
    TPrintServerQuestion::TimeLimitMs = TPrintJobHandOver::TimeLimitMs = ChoiceAnsweringLimitMs;
    TPrintCanvas::AskSystem();
    ASSERT_TRUE(RunUntil([] { return TPrintCanvas::SystemState() != TPrintCanvas::TSystem::Unknown; }, 10000 * ChoiceSlowdown));
    ASSERT_EQ(TPrintCanvas::SystemState(), TPrintCanvas::TSystem::Printers);

    TFormDrukSG *g = Report(400);
    const int pages = Printer().CountPages([g](TPrintCanvas &c) { g->PrintTables(c); });
    ASSERT_GE(pages, 3);
    int dialogs = 0;
    TPrinterDialog::SetAnswerer([&](TPrinterDialog &d) {
        ++dialogs;
        EXPECT_TRUE(d.OffersPages());
        EXPECT_EQ(d.ToPage->maximum(), pages) << "the range is not the document's";
        EXPECT_EQ(d.FromPage->maximum(), pages);
        d.CopiesBox->setValue(2);
        d.SomePages->setChecked(true);
        d.ToPage->setValue(3);
        d.FromPage->setValue(2);
        return true;
    });
    g->PrintWithSetup();
    ASSERT_EQ(dialogs, 1);

    const bool events = next != TStarter::Report && next != TStarter::ReportPreview;
    const bool dialog = next != TStarter::EventList;
    TPrinterDialog::SetAnswerer([&](TPrinterDialog &d) {
        ++dialogs;
        EXPECT_EQ(d.Copies(), 1) << "copies of the print before";
        EXPECT_TRUE(d.AllPages->isChecked()) << "pages of the print before";
        EXPECT_EQ(d.FirstPage(), 0);
        EXPECT_EQ(d.OffersPages(), !events) << "two ranges cut one document";
        if (!events) {
            EXPECT_EQ(d.ToPage->maximum(), 1);  // the three-line report has one page
        }
        return true;
    });
    Start(next);
    EXPECT_EQ(dialogs, dialog ? 2 : 1);
    ASSERT_TRUE(RunUntil([&] { return TPrintCanvas::JobsPending() == 0 && server.Jobs().size() >= 2; },
                         ChoiceAnsweringLimitMs + 5000 * ChoiceSlowdown));
    const std::vector<TReceivedJob> jobs = server.Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].Copies, 2);
    EXPECT_EQ(jobs[0].FirstPage, 2);
    EXPECT_EQ(jobs[0].LastPage, 3);
    EXPECT_EQ(jobs[1].Copies, 1) << StarterNames[int(next)];
    EXPECT_EQ(jobs[1].FirstPage, 0);
    EXPECT_EQ(jobs[1].LastPage, 0);
    EXPECT_EQ(jobs[1].Title, events ? Tekst(txt::EpJobTitle).toStdString() : std::string("KV-10 v4.6 :  Strefy"));
}

INSTANTIATE_TEST_SUITE_P(NextPrint, CopiesAndPages,
                         ::testing::Values(TStarter::EventList, TStarter::EventListProperties, TStarter::EventListPreview,
                                           TStarter::Report, TStarter::ReportPreview),
                         [](const auto &i) { return std::string(StarterNames[int(i.param)]); });

// The end with a print still being handed over (a server that listed its
// printers and then stopped answering): the user waits for it, keeps it as a
// PDF file or drops it; an end nobody answers keeps it in the data folder and
// the next start says so. The wait shows in a box of ours, whose button (a
// click, Return, Escape) gives it up and keeps the print as a PDF file.
enum class TEnd { Wait, WaitGivenUpByClick, WaitGivenUpByReturn, WaitGivenUpByEscape, KeepAsPdf, KeepCancelled, Drop, Signal };
const char *const EndNames[] = {"Wait", "WaitGivenUpByClick", "WaitGivenUpByReturn", "WaitGivenUpByEscape",
                                "KeepAsPdf", "KeepCancelled", "Drop", "Signal"};
bool GivenUp(TEnd e) { return e == TEnd::WaitGivenUpByClick || e == TEnd::WaitGivenUpByReturn || e == TEnd::WaitGivenUpByEscape; }

class PendingAtEnd : public PrintChoice, public ::testing::WithParamInterface<TEnd> {};

TEST_P(PendingAtEnd, IsNeverLostWithoutAWord)
{
    const TEnd end = GetParam();
    TIppPrintServer server(TServerKind::ListsThenSilent, 0);
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    TPrintCanvas::AskSystem();
    ASSERT_TRUE(RunUntil([] { return TPrintCanvas::SystemState() != TPrintCanvas::TSystem::Unknown; }, 10000 * ChoiceSlowdown));
    ASSERT_EQ(TPrintCanvas::SystemState(), TPrintCanvas::TSystem::Printers);
    TPrinterDialog::SetAnswerer([](TPrinterDialog &) { return true; });
    // Long enough for the question to be answered while the job is held.
    TPrintJobHandOver::TimeLimitMs = end == TEnd::Wait ? ChoiceJobLimitMs : 60000;
    Report(3)->PrintWithSetup();
    ASSERT_EQ(TPrintCanvas::JobsPending(), 1);
    const QString title = TPrintCanvas::PendingTitle(), printer = TPrintCanvas::PendingPrinter();
    EXPECT_EQ(title, "KV-10 v4.6 :  Strefy");
    EXPECT_EQ(printer, TIppPrintServer::DefaultPrinter);
    const QString kept = dir.filePath("zachowany.pdf");
    const QString document = QStringLiteral("Strefy");
    // The name the data folder already has is never written over.
    const QString inData = QDir(DataDir).filePath(TPrintCanvas::PdfFileNameFor(document));
    QFile taken(inData);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("inny");
    taken.close();

    QString question;
    answer = [&](const QString &text) {
        if (!question.isEmpty() || !text.contains(title)) return int(T10Dlg::Ok);
        question = text;
        switch (end) {
        case TEnd::Wait:
        case TEnd::WaitGivenUpByClick:
        case TEnd::WaitGivenUpByReturn:
        case TEnd::WaitGivenUpByEscape: return int(T10Dlg::Yes);
        case TEnd::KeepAsPdf:
        case TEnd::KeepCancelled: return int(T10Dlg::No);
        default: return int(T10Dlg::Cancel);
        }
    };
    if (end == TEnd::Wait) fileAnswers << kept;  // the failure's PDF, offered once the job's limit is reached
    if (end == TEnd::KeepAsPdf || GivenUp(end)) fileAnswers << kept;
    // The box of the wait: what it says, and the user's give-up.
    QString waitText;
    bool waitShown = false;
    SetEndWaitWatcher([&](QDialog &box) {
        waitShown = box.isVisible() && QApplication::activeModalWidget() == &box;
        if (auto *l = box.findChild<QLabel *>(QStringLiteral("Label1"))) waitText = l->text();
        auto *pdf = box.findChild<QPushButton *>(QStringLiteral("BitBtnPdf"));
        ASSERT_TRUE(pdf);
        EXPECT_EQ(pdf->text(), Tekst(txt::PgToPdf));
        if (end == TEnd::WaitGivenUpByClick) ui::Click(pdf);
        if (end == TEnd::WaitGivenUpByReturn) ui::Key(&box, Qt::Key_Return, QStringLiteral("\r"));
        if (end == TEnd::WaitGivenUpByEscape) ui::Key(&box, Qt::Key_Escape);
    });
    bool goesOn = true;
    if (end == TEnd::Signal)
        KeepPendingPrints();
    else
        goesOn = SettlePendingPrints();

    SetEndWaitWatcher(nullptr);
    const QString log = LogLines().join('\n');
    const QString signalKept = QDir(DataDir).filePath(QFileInfo(inData).completeBaseName() + " (2).pdf");
    if (end != TEnd::Signal) {
        EXPECT_EQ(question, Tekst(txt::PgEndPending).arg(title, printer));
        EXPECT_TRUE(question.contains(printer));
    }
    EXPECT_EQ(FileBytes(inData), "inny");
    if (end == TEnd::Wait || GivenUp(end)) {
        EXPECT_TRUE(waitShown) << "the wait is not shown";
        EXPECT_EQ(waitText, Tekst(txt::PgEndWaiting).arg(title, printer));
    } else {
        EXPECT_FALSE(waitShown);
    }
    switch (end) {
    case TEnd::Wait:
        EXPECT_TRUE(goesOn);
        EXPECT_TRUE(said.contains(Tekst(txt::PgServerSilent))) << said.join('|').toStdString();
        ASSERT_EQ(queries.size(), 1);
        EXPECT_GE(PdfPages(kept), 1);
        break;
    case TEnd::WaitGivenUpByClick:
    case TEnd::WaitGivenUpByReturn:
    case TEnd::WaitGivenUpByEscape:
        // Given up long before the job's limit: kept as the file asked for, no failure said.
        EXPECT_TRUE(goesOn);
        EXPECT_FALSE(said.contains(Tekst(txt::PgServerSilent))) << said.join('|').toStdString();
        ASSERT_EQ(queries.size(), 1);
        EXPECT_EQ(queries[0].Name, TPrintCanvas::PdfFileNameFor(document));
        EXPECT_GE(PdfPages(kept), 1);
        EXPECT_TRUE(log.contains(kept)) << log.toStdString();
        break;
    case TEnd::KeepAsPdf:
        EXPECT_TRUE(goesOn);
        ASSERT_EQ(queries.size(), 1);
        EXPECT_EQ(queries[0].Name, TPrintCanvas::PdfFileNameFor(document));
        EXPECT_GE(PdfPages(kept), 1);
        EXPECT_TRUE(PdfText(kept).contains("strefa 1"));
        EXPECT_TRUE(log.contains(kept)) << log.toStdString();
        break;
    case TEnd::KeepCancelled:
        // The program goes on, and so does the hand-over.
        EXPECT_FALSE(goesOn);
        EXPECT_EQ(TPrintCanvas::JobsPending(), 1);
        EXPECT_FALSE(QFileInfo::exists(kept));
        DropPendingPrints();
        break;
    case TEnd::Drop:
        EXPECT_TRUE(goesOn);
        EXPECT_TRUE(queries.isEmpty());
        EXPECT_TRUE(log.contains(title)) << log.toStdString();
        break;
    case TEnd::Signal:
        EXPECT_TRUE(said.isEmpty()) << "a box at an end nobody answers";
        EXPECT_TRUE(queries.isEmpty());
        EXPECT_GE(PdfPages(signalKept), 1);
        EXPECT_TRUE(log.contains(signalKept)) << "the log does not say where: " << log.toStdString();
        // Said at the next start, once.
        EXPECT_EQ(TakeKeptPrintsNotice(), QStringList{Tekst(txt::PgKeptAtEnd).arg(title, printer, signalKept)});
        EXPECT_TRUE(TakeKeptPrintsNotice().isEmpty());
        break;
    }
    if (end != TEnd::Signal) {
        EXPECT_TRUE(TakeKeptPrintsNotice().isEmpty());
    }
    EXPECT_EQ(TPrintCanvas::JobsPending(), 0);
    EXPECT_TRUE(states.value(states.size() - 1, "-").isEmpty()) << "the window still says it hands over";
    // No temporary PDF is left, and no job reached the silent server.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("t10-druk-*")}).isEmpty());
    EXPECT_TRUE(server.Jobs().empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, PendingAtEnd,
                         ::testing::Values(TEnd::Wait, TEnd::WaitGivenUpByClick, TEnd::WaitGivenUpByReturn,
                                           TEnd::WaitGivenUpByEscape, TEnd::KeepAsPdf, TEnd::KeepCancelled, TEnd::Drop,
                                           TEnd::Signal),
                         [](const auto &i) { return std::string(EndNames[int(i.param)]); });

// A print whose hand-over failed, met by an end nobody answers (a signal) while the user is
// told (the server's silence or refusal) or offered its PDF file: the PDF is kept in the data
// folder like a pending one, and the next start says so.
struct TFailedAtEndRow {
    const char *name;
    TServerKind server;
    bool inPdfDialog;  // else in the failure's box
};
void PrintTo(const TFailedAtEndRow &r, std::ostream *os) { *os << r.name; }

class FailedPrintAtSignal : public PrintChoice, public ::testing::WithParamInterface<TFailedAtEndRow> {
protected:
    void TearDown() override
    {
        TApplication::ResetEnding();
        PrintChoice::TearDown();
    }
};

TEST_P(FailedPrintAtSignal, KeepsThePdfInTheDataFolderAndTellsAtTheNextStart)
{
    const TFailedAtEndRow &row = GetParam();
    TIppPrintServer server(row.server, 0);
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    TPrintCanvas::AskSystem();
    ASSERT_TRUE(RunUntil([] { return TPrintCanvas::SystemState() != TPrintCanvas::TSystem::Unknown; }, 10000 * ChoiceSlowdown));
    ASSERT_EQ(TPrintCanvas::SystemState(), TPrintCanvas::TSystem::Printers);
    TPrinterDialog::SetAnswerer([](TPrinterDialog &) { return true; });
    TPrintJobHandOver::TimeLimitMs = ChoiceJobLimitMs;
    const QString failure = row.server == TServerKind::Refuses ? Tekst(txt::PgJobRefused) : Tekst(txt::PgServerSilent);
    // What SIGTERM does before the loops end.
    const auto signal = [] {
        TApplication::MarkEnding();
        KeepPendingPrints();
    };
    bool signalled = false;
    answer = [&](const QString &text) {
        if (!row.inPdfDialog && !signalled && text.startsWith(failure)) {
            signalled = true;
            signal();
        }
        return int(T10Dlg::Ok);
    };
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &q) {
        queries << q;
        if (row.inPdfDialog && !signalled) {
            signalled = true;
            signal();
        }
        return QString();
    });
    Report(3)->PrintWithSetup();
    const QString title = TPrintCanvas::PendingTitle(), printer = TPrintCanvas::PendingPrinter();
    ASSERT_TRUE(RunUntil([&] { return signalled && TPrintCanvas::JobsPending() == 0; }, ChoiceAnsweringLimitMs + 5000 * ChoiceSlowdown));
    Pump(100);
    EXPECT_TRUE(said.value(0).startsWith(failure)) << said.join('|').toStdString();
    EXPECT_EQ(queries.size(), row.inPdfDialog ? 1 : 0) << "a PDF dialog after the end";
    const QString keptPath = QDir(DataDir).filePath(TPrintCanvas::PdfFileNameFor(QStringLiteral("Strefy")));
    EXPECT_GE(PdfPages(keptPath), 1);
    EXPECT_TRUE(PdfText(keptPath).contains("strefa 1"));
    EXPECT_TRUE(LogLines().join('\n').contains(keptPath));
    EXPECT_EQ(TakeKeptPrintsNotice(), QStringList{Tekst(txt::PgKeptAtEnd).arg(title, printer, keptPath)});
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("t10-druk-*")}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(States, FailedPrintAtSignal,
                         ::testing::Values(TFailedAtEndRow{"SilentServerBox", TServerKind::ListsThenSilent, false},
                                           TFailedAtEndRow{"SilentServerPdfDialog", TServerKind::ListsThenSilent, true},
                                           TFailedAtEndRow{"RefusedJobBox", TServerKind::Refuses, false},
                                           TFailedAtEndRow{"RefusedJobPdfDialog", TServerKind::Refuses, true}),
                         [](const auto &i) { return std::string(i.param.name); });

// A refused job's PDF, written while the disk is busy with another save (as a
// slow stick would be): the event loop turns while it waits, the file is
// written once the disk is free, and a file that cannot be written is said.
struct TCopyRow {
    const char *name;
    bool folderExists;
};

class RefusedJobCopy : public PrintChoice, public ::testing::WithParamInterface<TCopyRow> {};

TEST_P(RefusedJobCopy, IsWrittenOffTheEventLoop)
{
    const TCopyRow row = GetParam();
    TIppPrintServer server(TServerKind::Refuses, 0);
    ASSERT_TRUE(server.Ok());
    TPrintServerEnv env(server.Address());
    TPrintCanvas::AskSystem();
    ASSERT_TRUE(RunUntil([] { return TPrintCanvas::SystemState() != TPrintCanvas::TSystem::Unknown; }, 10000 * ChoiceSlowdown));
    ASSERT_EQ(TPrintCanvas::SystemState(), TPrintCanvas::TSystem::Printers);
    TPrinterDialog::SetAnswerer([](TPrinterDialog &) { return true; });
    const QString target = row.folderExists ? dir.filePath("odrzucony.pdf") : dir.filePath("brak/odrzucony.pdf");
    fileAnswers << target;

    // The disk held by another save until the copy waits for it and the loop has turned meanwhile.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int turnsWhileWaiting = 0;
    bool writtenWhileBusy = false;
    qint64 longest = -1;
    std::unique_ptr<TLoopGaps> gaps;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (queries.isEmpty()) return;
        if (!gaps) gaps = std::make_unique<TLoopGaps>();
        writtenWhileBusy = writtenWhileBusy || QFileInfo::exists(target);
        if (++turnsWhileWaiting < 50) return;
        longest = gaps->LongestMs();
        look.stop();
        const std::lock_guard lock(m);
        release = true;
        cv.notify_all();
    });
    look.start(1);
    Report(3)->PrintWithSetup();
    ASSERT_EQ(TPrintCanvas::JobsPending(), 1);
    RunWhileResponsive([&] {
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::milliseconds(20000 * ChoiceSlowdown), [&] { return release; });
    });
    ASSERT_TRUE(release) << "the refused job's PDF was never offered";
    ASSERT_TRUE(RunUntil([] { return TPrintCanvas::JobsPending() == 0; }, 5000 * ChoiceSlowdown));
    std::printf("[copy] %s: longest gap while the disk was busy %lld ms\n", row.name, (long long)longest);
    EXPECT_FALSE(writtenWhileBusy) << "the copy did not wait for the disk: it was written on the event loop";
    // A copy that waited on the loop would hold it until the disk was free, which takes the loop's
    // turns: it stands still for good. A machine busy with other work makes turns late.
    EXPECT_LT(longest, 5000 * ChoiceSlowdown) << "the event loop stood still while the copy waited";
    if (BenchmarkWanted()) { EXPECT_LT(longest, 100 * ChoiceSlowdown) << "the event loop stood still while the copy waited"; }
    EXPECT_TRUE(said.contains(Tekst(txt::PgJobRefused) + TIppPrintServer::RefusalText));
    if (row.folderExists) {
        EXPECT_GE(PdfPages(target), 1);
        EXPECT_EQ(kinds.count(T10Dlg::Error), 0);
    } else {
        ASSERT_EQ(kinds.count(T10Dlg::Error), 1) << "the failed copy was not said";
        EXPECT_TRUE(said.last().startsWith(Tekst(txt::txNieZapisanoPliku))) << said.last().toStdString();
        EXPECT_TRUE(said.last().contains(target));
    }
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("t10-druk-*")}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusedJobCopy,
                         ::testing::Values(TCopyRow{"Written", true}, TCopyRow{"FolderMissing", false}),
                         [](const auto &i) { return std::string(i.param.name); });
}  // namespace
