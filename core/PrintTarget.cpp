#include "core/PrintTarget.h"
#include <algorithm>
#include <deque>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include "core/CommLog.h"
#include "core/FileNames.h"
#include "core/PrintDialogs.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/WindowHost.h"
#include "platform/T10Dlg.h"
#include "platform/T10Settings.h"
#include "platform/TApplication.h"

namespace {
QString g_pdfOverride;
std::function<QString()> g_modelText;
constexpr double PageMarginMm = 100.0 * 25.4 / TPrintCanvas::Dpi;

// What is known of the system's printers (GUI thread only), asked by the helper.
TPrintCanvas::TSystem g_system = TPrintCanvas::TSystem::Unknown;
QList<TPrinterInfo> g_printers;
bool g_asked = false;
std::function<QList<TPrinterInfo>()> g_printerQuery;
QPointer<TPrintServerQuestion> g_question;

TPrintCanvas::TSystem FromAnswer(TPrintServerAnswer a)
{
    switch (a) {
    case TPrintServerAnswer::Printers: return TPrintCanvas::TSystem::Printers;
    case TPrintServerAnswer::NoPrinters: return TPrintCanvas::TSystem::NoPrinters;
    case TPrintServerAnswer::NoHelper: return TPrintCanvas::TSystem::NoHelper;
    case TPrintServerAnswer::NoAnswer: break;
    }
    return TPrintCanvas::TSystem::NoAnswer;
}

QString MissingHelperText() { return Tekst(txt::PgNoHelper) + TPrintHelperCall::Program(); }

// Why a print goes to a PDF file.
QString PdfReason(TPrintCanvas::TSystem s)
{
    switch (s) {
    case TPrintCanvas::TSystem::NoAnswer: return Tekst(txt::PgServerSilent);
    case TPrintCanvas::TSystem::Unknown: return Tekst(txt::PgServerNotYet);
    case TPrintCanvas::TSystem::NoHelper: return MissingHelperText();
    default: return Tekst(txt::PgNoPrinter);
    }
}

// The sheet and its printable part in pixels at the layout's resolution.
QPageLayout SheetLayout(double marginMm)
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(marginMm, marginMm, marginMm, marginMm),
                       QPageLayout::Millimeter);
}

// Window and viewport of the fixed layout units inside the printable part dev.
void FitLayout(QPainter &p, const QRect &dev, int pageW, int pageH)
{
    const double sc = std::min(double(dev.width()) / pageW, double(dev.height()) / pageH);
    const int vw = qRound(pageW * sc), vh = qRound(pageH * sc);
    p.setWindow(0, 0, pageW, pageH);
    p.setViewport(dev.left() + (dev.width() - vw) / 2, dev.top() + (dev.height() - vh) / 2, vw, vh);
}

// The one way a text and a line are drawn, into the PDF and in the preview.
void DrawTextAt(QPainter &p, const QFont &font, int x, int y, const QString &s)
{
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(x, y + QFontMetrics(font).ascent()), s);
}

void DrawLineAt(QPainter &p, int x1, int y1, int x2, int y2, int width)
{
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(x1, y1, x2, y2);
}

// Prints handed to the printers by the helper, one after another.
struct TQueuedJob {
    TPrintJob Job;
    QString Document;
};
// What the program's end does with the jobs not handed over is decided then
// (SettlePendingPrints, KeepPendingPrints): nothing here removes their files.
std::deque<TQueuedJob> g_jobs;
// Jobs whose hand-over failed, their PDF kept while the user is told and offered the file.
std::deque<TQueuedJob> g_answering;
QPointer<TPrintJobHandOver> g_handOver;
QPointer<QDialog> g_endWait;  // the program's end waits for the jobs in this box

bool Answering(const QString &file)
{
    return std::any_of(g_answering.begin(), g_answering.end(), [&](const TQueuedJob &j) { return j.Job.File == file; });
}
void AnswerGiven(const QString &file)
{
    g_answering.erase(std::remove_if(g_answering.begin(), g_answering.end(), [&](const TQueuedJob &j) { return j.Job.File == file; }),
                      g_answering.end());
}

void SavePdfCopy(const QString &file, const QString &document);

void NextJob();

// Once a job's end has been dealt with (its failure told, its PDF offered): the end that waits goes on.
struct TJobEnded {
    ~TJobEnded()
    {
        if (g_jobs.empty() && g_endWait) g_endWait->accept();
    }
};

void JobDone(const TJobResult &r)
{
    const TJobEnded ended;
    if (g_jobs.empty()) return;
    const TQueuedJob done = g_jobs.front();
    g_jobs.pop_front();
    // The next one goes at once; the user hears of this one meanwhile.
    NextJob();
    if (r.Answer == TJobAnswer::Accepted) {
        LogLine(QStringLiteral("DRUK: %1 - zadanie %2 na drukarce %3").arg(done.Job.Title).arg(r.Number).arg(done.Job.Printer));
        QFile::remove(done.Job.File);
        return;
    }
    QString text;
    switch (r.Answer) {
    case TJobAnswer::Refused: text = Tekst(txt::PgJobRefused) + r.ServerText; break;
    case TJobAnswer::NoHelper: text = MissingHelperText(); break;
    default: text = Tekst(txt::PgServerSilent); break;
    }
    LogLine(QStringLiteral("DRUK: %1 - drukarka %2: %3").arg(done.Job.Title, done.Job.Printer, text));
    // Its PDF stays until the user has answered for it; an end meanwhile keeps it (KeepPendingPrints).
    g_answering.push_back(done);
    T10Dlg::Message(text, T10Dlg::Warning, false);
    if (!Answering(done.Job.File)) return;
    SavePdfCopy(done.Job.File, done.Document);
    if (!Answering(done.Job.File)) return;
    AnswerGiven(done.Job.File);
    QFile::remove(done.Job.File);
}

void NextJob()
{
    if ((g_handOver && g_handOver->Running()) || g_jobs.empty()) {
        if (g_jobs.empty()) CallHost(WindowHost().PrintState, QString());
        return;
    }
    if (!g_handOver) {
        g_handOver = new TPrintJobHandOver(QCoreApplication::instance());
        QObject::connect(g_handOver, &TPrintJobHandOver::Done, g_handOver, &JobDone);
    }
    CallHost(WindowHost().PrintState, Tekst(txt::PgHandingOver) + g_jobs.front().Job.Printer);
    g_handOver->Send(g_jobs.front().Job);
}
}  // namespace

void SetStatusModelTextSource(std::function<QString()> source) { g_modelText = std::move(source); }
QString StatusModelText() { return g_modelText ? g_modelText() : QString(); }

void TPrintCanvas::SetPdfOverride(const QString &path) { g_pdfOverride = path; }
QString TPrintCanvas::PdfOverride() { return g_pdfOverride; }

int TPrintCanvas::JobsPending() { return int(g_jobs.size()); }

QString TPrintCanvas::PendingTitle() { return g_jobs.empty() ? QString() : g_jobs.front().Job.Title; }

QString TPrintCanvas::PendingPrinter() { return g_jobs.empty() ? QString() : g_jobs.front().Job.Printer; }

TPrintCanvas &Printer()
{
    static TPrintCanvas canvas;
    return canvas;
}

TPrintCanvas::TPrintCanvas() = default;

TPrintCanvas::~TPrintCanvas()
{
    if (m_painter.isActive()) m_painter.end();
}

TPrintCanvas::TSystem TPrintCanvas::SystemState() { return g_system; }

QList<TPrinterInfo> TPrintCanvas::SystemPrinters() { return g_printers; }

bool TPrintCanvas::SystemAsked() { return g_asked; }

bool TPrintCanvas::SystemHasPrinter() { return g_system == TSystem::Printers; }

void TPrintCanvas::AskSystem()
{
    g_asked = true;
    if (g_printerQuery) {
        g_printers = g_printerQuery();
        g_system = g_printers.isEmpty() ? TSystem::NoPrinters : TSystem::Printers;
        return;
    }
    if (!g_question) {
        g_question = new TPrintServerQuestion(QCoreApplication::instance());
        QObject::connect(g_question, &TPrintServerQuestion::Answered, g_question,
                         [](TPrintServerAnswer a, const QList<TPrinterInfo> &printers) {
                             if (g_printerQuery) return;
                             g_system = FromAnswer(a);
                             g_printers = printers;
                         });
    }
    g_question->Ask();
}

void TPrintCanvas::SetPrinterQuery(std::function<QList<TPrinterInfo>()> query)
{
    delete g_question;  // a question under way is forgotten too (its helper ends)
    g_printerQuery = std::move(query);
    g_system = TSystem::Unknown;
    g_printers.clear();
    g_asked = false;
}

std::function<QList<TPrinterInfo>()> TPrintCanvas::PrinterQuery() { return g_printerQuery; }

QString TPrintCanvas::PdfFileNameFor(const QString &document)
{
    const QString data = QFileInfo(DataFileName).completeBaseName();
    QString base = SafeFileBase(data.isEmpty() || document.isEmpty() ? data + document : data + QStringLiteral(" ") + document);
    if (base.isEmpty()) base = QStringLiteral("Tovra10");
    return base + QStringLiteral(".pdf");
}

void TPrintCanvas::SetPdfFile(const QString &path)
{
    m_toPdf = !path.isEmpty();
    m_pdfFile = path;
    if (m_toPdf) m_pdfFolder = QFileInfo(path).path();
}

void TPrintCanvas::ForgetChoice()
{
    m_toPdf = false;
    m_pdfFile.clear();
    m_copies = 1;
    m_firstPage = m_lastPage = 0;
}

void TPrintCanvas::NewPrint()
{
    if (!m_drawing) ForgetChoice();
}

QString TPrintCanvas::TargetPrinter() const
{
    if (!g_pdfOverride.isEmpty() || m_toPdf || !SystemHasPrinter()) return QString();
    for (const TPrinterInfo &p : g_printers)
        if (p.Name == m_printer) return p.Name;
    for (const TPrinterInfo &p : g_printers)
        if (p.Default) return p.Name;
    return g_printers.isEmpty() ? QString() : g_printers.front().Name;
}

bool TPrintCanvas::SetupDialog(QWidget *parent, const QString &document, int pages)
{
    if (!g_pdfOverride.isEmpty()) return true;
    if (m_drawing) return false;
    // Whatever this dialog's answer, nothing of an earlier choice goes into the next document.
    ForgetChoice();
    m_document = document;
    // The next print takes a fresh answer; this one the last known.
    AskSystem();
    if (SystemHasPrinter()) {
        TPrinterDialog dlg(parent, g_printers, m_pdfLast ? QString() : TargetPrinter(), 1, 0, 0, pages);
        if (m_pdfLast) dlg.PrinterBox->setCurrentIndex(dlg.PrinterBox->count() - 1);  // the PDF file chosen last
        if (!dlg.Ask()) return false;
        m_pdfLast = dlg.ToPdf();
        if (dlg.ToPdf()) return AskPdfFile(document);
        m_printer = dlg.Printer();
        m_copies = dlg.Copies();
        m_firstPage = dlg.FirstPage();
        m_lastPage = dlg.LastPage();
        return true;
    }
    T10Dlg::Message(PdfReason(g_system), T10Dlg::Information, false);
    return AskPdfFile(document);
}

int TPrintCanvas::CountPages(const std::function<void(TPrintCanvas &)> &body)
{
    if (m_drawing) return 0;
    Begin(m_title, nullptr);
    body(*this);
    const int pages = std::max(1, Recording().Pages);
    m_drawing = false;
    m_page = 0;
    return pages;
}

namespace {
const char *const PdfFolderName = "PdfFolder";

// Where the user last saved a PDF, else the documents folder: never the data folder, whose
// thousands of files the dialog would list for nothing.
QString PdfStartFolder()
{
    const QString last = TRegistry(RegistryKey).ReadString(QLatin1String(PdfFolderName));
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}
}

QString TPrintCanvas::AskPdfName(const QString &document) const
{
    T10Dlg::TFileQuery q;
    q.Save = true;
    q.Title = Tekst(txt::PgPdfSaveTitle);
    q.Filter = Tekst(txt::PgPdfFilter);
    q.DefaultExt = QStringLiteral("pdf");
    q.Folder = m_pdfFolder.isEmpty() || !QFileInfo(m_pdfFolder).isDir() ? PdfStartFolder() : m_pdfFolder;
    q.Name = PdfFileNameFor(document);
    return T10Dlg::AskFileName(q);
}

bool TPrintCanvas::AskPdfFile(const QString &document)
{
    const QString f = AskPdfName(document);
    if (f.isEmpty()) return false;
    TRegistry(RegistryKey).Write(QLatin1String(PdfFolderName), QFileInfo(f).absolutePath());
    SetPdfFile(f);
    return true;
}

namespace {
// A job's PDF written as path, off this thread as the data files are; why it failed otherwise.
bool WritePdfCopy(const QString &file, const QString &path, QString *why)
{
    if (QFileInfo(path) == QFileInfo(file)) return true;
    QByteArray bytes;
    QString readError;
    RunWhileResponsive([&] {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            readError = f.errorString();
            return;
        }
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) readError = f.errorString();
    });
    if (!readError.isEmpty()) {
        *why = Tekst(txt::EpExportFailed) + path + QStringLiteral("\r") + readError;
        return false;
    }
    return WriteFileSafely(path, bytes, why);
}

// A job's PDF written as path; a failure is logged and said.
bool SavePdfCopyAs(const QString &file, const QString &path)
{
    QString why;
    if (!WritePdfCopy(file, path, &why)) {
        LogLine("DRUK: nie można zapisać pliku " + path + ": " + QString(why).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        T10Dlg::Message(why, T10Dlg::Error, false);
        return false;
    }
    LogLine("DRUK: zapisano do pliku " + path);
    return true;
}

// A failed print's PDF offered as a file, in the dialog of a print without a printer.
void SavePdfCopy(const QString &file, const QString &document)
{
    const QString path = Printer().AskPdfName(document);
    if (!path.isEmpty()) SavePdfCopyAs(file, path);
}

// A name in folder that no file has yet: name.pdf, then name (2).pdf, ...
QString FreePdfName(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const QString base = QFileInfo(name).completeBaseName();
    QString path = dir.filePath(name);
    for (int n = 2; QFileInfo::exists(path); ++n) path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    return path;
}

// The hand-over under way stops (its helper killed); the queue is emptied.
std::deque<TQueuedJob> TakePendingJobs()
{
    delete g_handOver;
    std::deque<TQueuedJob> jobs;
    jobs.swap(g_jobs);
    CallHost(WindowHost().PrintState, QString());
    return jobs;
}

// Still in the queue (not ended while the user was asked).
bool StillPending(const QString &file)
{
    return std::any_of(g_jobs.begin(), g_jobs.end(), [&](const TQueuedJob &j) { return j.Job.File == file; });
}
}  // namespace

namespace {
// Each one's file first, then the copies; once they are written nothing is handed over.
// False when the program goes on (a PDF dialog cancelled, a copy not written).
bool KeepPendingAsPdfFiles()
{
    std::vector<std::pair<TQueuedJob, QString>> keep;
    for (const TQueuedJob &j : std::deque<TQueuedJob>(g_jobs)) {
        const QString path = Printer().AskPdfName(j.Document);
        if (path.isEmpty()) return false;
        keep.emplace_back(j, path);
    }
    for (const auto &[j, path] : keep) {
        if (!StillPending(j.Job.File)) continue;  // ended meanwhile: told and offered then
        if (!SavePdfCopyAs(j.Job.File, path)) return false;
        LogLine(QStringLiteral("DRUK: %1 - nie przekazano do drukarki %2, zapisano do pliku %3").arg(j.Job.Title, j.Job.Printer, path));
    }
    for (const TQueuedJob &j : TakePendingJobs()) QFile::remove(j.Job.File);
    return true;
}

std::function<void(QDialog &)> g_endWaitWatcher;

// The end waits for the hand-over in a box of ours, which says so; its button gives the wait up
// and keeps the prints as PDF files. True once the jobs have ended (told and offered as they end).
bool WaitForPendingPrints()
{
    QDialog box(T10Dlg::DlgHost().Owner ? T10Dlg::DlgHost().Owner() : nullptr);
    box.setObjectName(QStringLiteral("PrintEndWait"));
    if (T10Dlg::DlgHost().Title) box.setWindowTitle(T10Dlg::DlgHost().Title());
    box.setModal(true);
    auto *lay = new QVBoxLayout(&box);
    auto *label = new QLabel(Tekst(txt::PgEndWaiting).arg(TPrintCanvas::PendingTitle(), TPrintCanvas::PendingPrinter()), &box);
    label->setObjectName(QStringLiteral("Label1"));
    lay->addWidget(label);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    auto *pdf = new QPushButton(Tekst(txt::PgToPdf), &box);
    pdf->setObjectName(QStringLiteral("BitBtnPdf"));
    pdf->setDefault(true);
    buttons->addWidget(pdf);
    lay->addLayout(buttons);
    QObject::connect(pdf, &QPushButton::clicked, &box, &QDialog::reject);
    // The next job's printer, once the first is handed over.
    QTimer names;
    QObject::connect(&names, &QTimer::timeout, &box, [&] {
        if (g_jobs.empty()) return;
        const QString t = Tekst(txt::PgEndWaiting).arg(TPrintCanvas::PendingTitle(), TPrintCanvas::PendingPrinter());
        if (label->text() != t) label->setText(t);
    });
    names.start(250);
    g_endWait = &box;
    if (g_endWaitWatcher) QTimer::singleShot(0, &box, [&box] { if (g_endWaitWatcher) g_endWaitWatcher(box); });
    const bool waited = g_jobs.empty() || box.exec() == QDialog::Accepted || g_jobs.empty();
    g_endWait = nullptr;
    return waited;
}
}  // namespace

void SetEndWaitWatcher(std::function<void(QDialog &)> watcher) { g_endWaitWatcher = std::move(watcher); }

bool SettlePendingPrints()
{
    if (g_jobs.empty()) return true;
    const QString question = Tekst(txt::PgEndPending).arg(TPrintCanvas::PendingTitle(), TPrintCanvas::PendingPrinter());
    switch (T10Dlg::MessageYesNoCancel(question, T10Dlg::Confirmation)) {
    case T10Dlg::Yes:
        // The hand-over goes on to its answer (its limit at most); a failure is told and its PDF offered.
        // Given up: the prints still waiting are kept as PDF files.
        if (WaitForPendingPrints() || TApplication::Ending()) return true;
        return KeepPendingAsPdfFiles();
    case T10Dlg::No:
        return KeepPendingAsPdfFiles();
    default:
        DropPendingPrints();
        return true;
    }
}

namespace {
const QString kKeptPrintsValue = QStringLiteral("KeptPrints");
}

void KeepPendingPrints()
{
    // The ones whose failure is being told first (they were queued before), then the queue.
    std::deque<TQueuedJob> jobs;
    jobs.swap(g_answering);
    for (const TQueuedJob &j : TakePendingJobs()) jobs.push_back(j);
    if (jobs.empty()) return;
    QStringList notice;
    for (const TQueuedJob &j : jobs) {
        const QString path = FreePdfName(DataDir.isEmpty() ? QDir::homePath() : DataDir, TPrintCanvas::PdfFileNameFor(j.Document));
        QString why;
        if (WritePdfCopy(j.Job.File, path, &why)) {
            QFile::remove(j.Job.File);
            LogLine(QStringLiteral("DRUK: %1 - nie przekazano do drukarki %2, zapisano do pliku %3").arg(j.Job.Title, j.Job.Printer, path));
            // The log lives with the program: the session's own log keeps it too.
            qWarning("Print not handed over to %s kept in %s", qPrintable(j.Job.Printer), qPrintable(path));
            notice << Tekst(txt::PgKeptAtEnd).arg(j.Job.Title, j.Job.Printer, QDir::toNativeSeparators(path));
        } else {
            // Left where it is, said where.
            LogLine(QStringLiteral("DRUK: %1 - nie przekazano do drukarki %2, nie można zapisać pliku %3 (%4), wydruk pozostaje w pliku %5")
                        .arg(j.Job.Title, j.Job.Printer, path, QString(why).replace(QLatin1Char('\r'), QLatin1Char(' ')), j.Job.File));
            qWarning("Print not handed over to %s left in %s", qPrintable(j.Job.Printer), qPrintable(j.Job.File));
            notice << Tekst(txt::PgKeptAtEnd).arg(j.Job.Title, j.Job.Printer, QDir::toNativeSeparators(j.Job.File));
        }
    }
    // Told at the next start, where the technician sees it (a notice not yet told stays).
    TRegistry r(RegistryKey);
    const QStringList before = r.Read(kKeptPrintsValue).toStringList();
    r.Write(kKeptPrintsValue, before + notice);
    r.Sync();
}

QStringList TakeKeptPrintsNotice()
{
    TRegistry r(RegistryKey);
    if (!r.ValueExists(kKeptPrintsValue)) return {};
    const QStringList notice = r.Read(kKeptPrintsValue).toStringList();
    r.Remove(kKeptPrintsValue);
    r.Sync();
    return notice;
}

void DropPendingPrints()
{
    for (const TQueuedJob &j : TakePendingJobs()) {
        QFile::remove(j.Job.File);
        LogLine(QStringLiteral("DRUK: %1 - porzucono wydruk na drukarce %2").arg(j.Job.Title, j.Job.Printer));
    }
}

bool TPrintCanvas::HasTarget() const
{
    return !g_pdfOverride.isEmpty() || (m_toPdf && !m_pdfFile.isEmpty()) || (!m_toPdf && SystemHasPrinter());
}

QString TPrintCanvas::PrinterName() const
{
    if (!g_pdfOverride.isEmpty()) return g_pdfOverride;
    if (m_toPdf) return m_pdfFile;
    if (SystemHasPrinter()) return TargetPrinter();
    return Tekst(txt::EpNoPrinter);
}

bool TPrintCanvas::BeginDoc(const QString &title)
{
    if (m_drawing) return false;
    QString file;
    if (!g_pdfOverride.isEmpty()) {
        file = g_pdfOverride;
    } else if (m_toPdf) {
        file = m_pdfFile;
    } else if (SystemHasPrinter() && !TargetPrinter().isEmpty()) {
        QTemporaryFile tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("t10-druk-XXXXXX.pdf")));
        tmp.setAutoRemove(false);
        if (!tmp.open()) {
            LogLine("DRUK: nie można utworzyć pliku wydruku: " + tmp.errorString());
            return false;
        }
        m_jobFile = file = tmp.fileName();
    }
    if (file.isEmpty()) {
        ForgetChoice();
        return false;
    }
    auto writer = std::make_unique<QPdfWriter>(file);
    writer->setResolution(Dpi);
    writer->setPageLayout(SheetLayout(0));
    writer->setTitle(title);
    writer->setCreator(QStringLiteral("Tovra10"));
    if (!Begin(title, writer.get())) {
        LogLine("DRUK: nie można rozpocząć wydruku " + title);
        if (!m_jobFile.isEmpty()) QFile::remove(std::exchange(m_jobFile, QString()));
        ForgetChoice();
        return false;
    }
    m_writer = std::move(writer);
    return true;
}

bool TPrintCanvas::Begin(const QString &title, QPdfWriter *writer)
{
    if (writer) {
        if (!m_painter.begin(writer)) return false;
        FitLayout(m_painter, SheetLayout(PageMarginMm).paintRectPixels(Dpi), m_pageW, m_pageH);
    }
    m_drawing = true;
    m_title = title;
    m_page = 1;
    DrawnLines.clear();
    DrawnTexts.clear();
    m_fonts.clear();
    SetFont("Arial", 10, false);
    return true;
}

void TPrintCanvas::NewPage()
{
    if (!m_drawing) return;
    if (m_writer) m_writer->newPage();
    ++m_page;
}

void TPrintCanvas::EndDoc()
{
    if (m_painter.isActive()) m_painter.end();
    m_writer.reset();
    m_drawing = false;
    m_page = 0;
    if (m_jobFile.isEmpty()) {
        ForgetChoice();
        return;
    }
    TQueuedJob j;
    j.Job.Printer = TargetPrinter();
    j.Job.File = std::exchange(m_jobFile, QString());
    j.Job.Title = m_title;
    j.Job.Copies = m_copies;
    j.Job.FirstPage = m_firstPage;
    j.Job.LastPage = m_lastPage;
    j.Document = m_document;
    ForgetChoice();
    g_jobs.push_back(j);
    NextJob();
}

TPrintPages TPrintCanvas::Recording() const
{
    TPrintPages r;
    r.Lines = DrawnLines;
    r.Texts = DrawnTexts;
    r.Fonts = m_fonts;
    for (const TDrawnLine &l : DrawnLines) r.Pages = std::max(r.Pages, l.Page);
    for (const TDrawnText &t : DrawnTexts) r.Pages = std::max(r.Pages, t.Page);
    return r;
}

void TPrintCanvas::PaintPage(QPainter &p, const TPrintPages &pages, int page, const QRectF &sheet)
{
    p.save();
    p.fillRect(sheet, Qt::white);
    // The printable part of the sheet, scaled from the PDF's pixels to the sheet's.
    const QRect full = SheetLayout(0).fullRectPixels(Dpi);
    const QRect dev = SheetLayout(PageMarginMm).paintRectPixels(Dpi);
    const double sx = sheet.width() / full.width(), sy = sheet.height() / full.height();
    FitLayout(p, QRect(qRound(sheet.left() + dev.left() * sx), qRound(sheet.top() + dev.top() * sy), qRound(dev.width() * sx),
                       qRound(dev.height() * sy)),
              LayoutWidth, LayoutHeight);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const TDrawnLine &l : pages.Lines)
        if (l.Page == page) DrawLineAt(p, l.X1, l.Y1, l.X2, l.Y2, l.Width);
    for (size_t i = 0; i < pages.Texts.size(); ++i) {
        const TDrawnText &t = pages.Texts[i];
        if (t.Page == page && i < pages.Fonts.size()) DrawTextAt(p, pages.Fonts[i], t.X, t.Y, t.Text);
    }
    p.restore();
}

bool TPrintCanvas::Preview(QWidget *parent, const QString &title, const std::function<void(TPrintCanvas &)> &body,
                           const QString &document, bool offerPages)
{
    if (m_drawing) return false;
    m_document = document;
    AskSystem();
    const TSystem known = g_system;
    if (known != TSystem::Printers && known != TSystem::NoPrinters) T10Dlg::Message(PdfReason(known), T10Dlg::Information, false);
    // The pages only recorded: the preview draws them itself.
    Begin(title, nullptr);
    body(*this);
    const TPrintPages pages = Recording();
    EndDoc();
    TPagePreview dlg(parent, Tekst(txt::PgPreviewCaption) + " - " + title, pages);
    dlg.OnPrint = [&] {
        if (g_pdfOverride.isEmpty()) {
            // The printers known now; without them the reason (when not said already) and the PDF file.
            if (SystemHasPrinter()) {
                if (!SetupDialog(&dlg, document, offerPages ? pages.Pages : 0)) return;
            } else {
                if (g_system == TSystem::NoPrinters || g_system != known)
                    T10Dlg::Message(PdfReason(g_system), T10Dlg::Information, false);
                ForgetChoice();
                if (!AskPdfFile(document)) return;
            }
        }
        if (!BeginDoc(title)) {
            T10Dlg::Message(Tekst(txt::PgPrintFailed) + PrinterName(), T10Dlg::Error, false);
            return;
        }
        body(*this);
        EndDoc();
        dlg.accept();
    };
    return dlg.exec() == QDialog::Accepted;
}

void TPrintCanvas::SetFont(const QString &family, int points, bool bold)
{
    m_points = points;
    QString fam = family;
    if (family == "Arial") fam = "Liberation Sans";
    if (family == "Courier New") fam = "Liberation Mono";
    m_font = QFont(fam);
    m_font.setStyleHint(fam == "Liberation Mono" ? QFont::Monospace : QFont::SansSerif);
    m_font.setPixelSize(std::max(1, points * Dpi / 72));
    m_font.setBold(bold);
    m_font.setKerning(false);
    m_font.setHintingPreference(QFont::PreferNoHinting);
}

int TPrintCanvas::TextWidth(const QString &s) const { return QFontMetrics(m_font).horizontalAdvance(s); }

int TPrintCanvas::TextHeight(const QString &) const { return QFontMetrics(m_font).height(); }

void TPrintCanvas::TextOut(int x, int y, const QString &s)
{
    if (!m_drawing) return;
    DrawnTexts.push_back({m_page, x, y, m_points, m_font.bold(), s});
    m_fonts.push_back(m_font);
    if (m_painter.isActive()) DrawTextAt(m_painter, m_font, x, y, s);
}

void TPrintCanvas::Line(int x1, int y1, int x2, int y2, int width)
{
    if (!m_drawing) return;
    DrawnLines.push_back({m_page, x1, y1, x2, y2, width});
    if (m_painter.isActive()) DrawLineAt(m_painter, x1, y1, x2, y2, width);
}
