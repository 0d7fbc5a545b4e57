#include "core/PrintTarget.h"
#include <optional>
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPointer>
#include <QScreen>
#include "core/CommLog.h"
#include "core/Teksty.h"
#include "core/FileNames.h"
#include "core/UnitConst.h"
#include "platform/PrintServer.h"
#include "platform/T10Dlg.h"

namespace {
QString g_pdfOverride;
std::function<QString()> g_modelText;
constexpr double PageMarginMm = 100.0 * 25.4 / TPrintCanvas::Dpi;

// What is known of the system's printers (GUI thread only). The question runs
// in a helper process; Qt's printing support, made for this thread, asks no
// server here unless the last answer had printers.
TPrintCanvas::TSystem g_system = TPrintCanvas::TSystem::Unknown;
bool g_asked = false;
std::function<bool()> g_printerQuery;
QPointer<TPrintServerQuestion> g_question;

TPrintCanvas::TSystem FromAnswer(TPrintServerAnswer a)
{
    switch (a) {
    case TPrintServerAnswer::Printers: return TPrintCanvas::TSystem::Printers;
    case TPrintServerAnswer::NoPrinters: return TPrintCanvas::TSystem::NoPrinters;
    case TPrintServerAnswer::NoAnswer: break;
    }
    return TPrintCanvas::TSystem::NoAnswer;
}

// Why a print goes to a PDF file.
QString PdfReason(TPrintCanvas::TSystem s)
{
    switch (s) {
    case TPrintCanvas::TSystem::NoAnswer: return Tekst(txt::PgServerSilent);
    case TPrintCanvas::TSystem::Unknown: return Tekst(txt::PgServerNotYet);
    default: return Tekst(txt::PgNoPrinter);
    }
}

// The one printer: without printers known it is made a PDF printer that asked nobody.
std::unique_ptr<QPrinter> MakePrinter()
{
    if (TPrintCanvas::SystemHasPrinter()) return std::make_unique<QPrinter>(QPrinter::HighResolution);
    TNoPrintServer none;
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

// The preview's own print action (Qt's, which opens Qt's print dialog).
QAction *PreviewPrintAction(QPrintPreviewDialog &dlg)
{
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *a : dlg.findChildren<QAction *>())
        if (a->text() == text) return a;
    return nullptr;
}
}  // namespace

void SetStatusModelTextSource(std::function<QString()> source) { g_modelText = std::move(source); }
QString StatusModelText() { return g_modelText ? g_modelText() : QString(); }

void TPrintCanvas::SetPdfOverride(const QString &path) { g_pdfOverride = path; }
QString TPrintCanvas::PdfOverride() { return g_pdfOverride; }

TPrintCanvas &Printer()
{
    static TPrintCanvas canvas;
    return canvas;
}

TPrintCanvas::TPrintCanvas() : m_printer(MakePrinter())
{
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setPageOrientation(QPageLayout::Portrait);
    m_printer->setFullPage(true);
    m_printer->setPageMargins(QMarginsF(PageMarginMm, PageMarginMm, PageMarginMm, PageMarginMm), QPageLayout::Millimeter);
    if (!SystemHasPrinter()) m_printer->setOutputFormat(QPrinter::PdfFormat);
}

TPrintCanvas::TSystem TPrintCanvas::SystemState() { return g_system; }

bool TPrintCanvas::SystemAsked() { return g_asked; }

bool TPrintCanvas::SystemHasPrinter() { return g_system == TSystem::Printers; }

void TPrintCanvas::AskSystem()
{
    g_asked = true;
    if (g_printerQuery) {
        g_system = g_printerQuery() ? TSystem::Printers : TSystem::NoPrinters;
        return;
    }
    if (!g_question) {
        g_question = new TPrintServerQuestion(QCoreApplication::instance());
        QObject::connect(g_question, &TPrintServerQuestion::Answered, g_question, [](TPrintServerAnswer a) {
            if (!g_printerQuery) g_system = FromAnswer(a);
        });
    }
    g_question->Ask();
}

void TPrintCanvas::SetPrinterQuery(std::function<bool()> query)
{
    delete g_question;  // a question under way is forgotten too (its helper ends)
    g_printerQuery = std::move(query);
    g_system = TSystem::Unknown;
    g_asked = false;
}

std::function<bool()> TPrintCanvas::PrinterQuery() { return g_printerQuery; }

QString TPrintCanvas::PdfFileNameFor(const QString &document)
{
    const QString data = QFileInfo(DataFileName).completeBaseName();
    QString base = SafeFileBase(data.isEmpty() || document.isEmpty() ? data + document : data + QStringLiteral(" ") + document);
    if (base.isEmpty()) base = QStringLiteral("Tovra10");
    return base + QStringLiteral(".pdf");
}

TPrintCanvas::~TPrintCanvas()
{
    if (m_painter.isActive()) m_painter.end();
}

void TPrintCanvas::SetPdfFile(const QString &path)
{
    // No file name makes Qt's printer the system's one: without printers known, one that asked nobody.
    std::optional<TNoPrintServer> none;
    if (path.isEmpty() && !SystemHasPrinter()) none.emplace();
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setPageMargins(QMarginsF(PageMarginMm, PageMarginMm, PageMarginMm, PageMarginMm), QPageLayout::Millimeter);
    m_printer->setOutputFileName(path);
}

bool TPrintCanvas::SetupDialog(QWidget *parent, const QString &document)
{
    if (!g_pdfOverride.isEmpty()) return true;
    // The next print takes a fresh answer; this one the last known.
    AskSystem();
    if (SystemHasPrinter()) {
        // Made a PDF printer before printers were known: the system's printer now.
        if (m_printer->outputFormat() == QPrinter::PdfFormat && m_printer->outputFileName().isEmpty())
            m_printer->setOutputFormat(QPrinter::NativeFormat);
        QPrintDialog dlg(m_printer.get(), parent);
        return dlg.exec() == QDialog::Accepted;
    }
    T10Dlg::Message(PdfReason(g_system), T10Dlg::Information, false);
    return AskPdfFile(document);
}

bool TPrintCanvas::AskPdfFile(const QString &document)
{
    T10Dlg::TFileQuery q;
    q.Save = true;
    q.Title = Tekst(txt::PgPdfSaveTitle);
    q.Filter = Tekst(txt::PgPdfFilter);
    q.DefaultExt = QStringLiteral("pdf");
    q.Folder = m_printer->outputFileName().isEmpty() ? DataDir : QFileInfo(m_printer->outputFileName()).path();
    q.Name = PdfFileNameFor(document);
    const QString f = T10Dlg::AskFileName(q);
    if (f.isEmpty()) return false;
    SetPdfFile(f);
    return true;
}

bool TPrintCanvas::HasTarget() const
{
    // The system's printer only while the server's last answer had printers.
    return !g_pdfOverride.isEmpty() || (m_printer->outputFormat() != QPrinter::PdfFormat && SystemHasPrinter()) ||
           (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty());
}

QString TPrintCanvas::PrinterName() const
{
    if (!g_pdfOverride.isEmpty() || m_printer->outputFormat() == QPrinter::PdfFormat)
        return m_printer->outputFileName().isEmpty() ? Tekst(txt::EpNoPrinter) : m_printer->outputFileName();
    return m_printer->printerName();
}

bool TPrintCanvas::BeginDoc(const QString &title)
{
    if (m_painter.isActive()) return false;
    if (!g_pdfOverride.isEmpty()) SetPdfFile(g_pdfOverride);
    if (m_printer->outputFormat() == QPrinter::PdfFormat && m_printer->outputFileName().isEmpty()) return false;
    return BeginDocOn(m_printer.get(), title);
}

bool TPrintCanvas::BeginDocOn(QPrinter *target, const QString &title)
{
    if (m_painter.isActive() || !target) return false;
    target->setDocName(title);
    if (!m_painter.begin(target)) {
        LogLine("DRUK: nie można rozpocząć wydruku " + title);
        return false;
    }
    m_target = target;
    // Fixed layout units: the printable part of an A4 page at 600 per inch,
    // fitted (aspect kept) into what the device can print.
    const QRect dev = target->pageLayout().paintRectPixels(target->resolution());
    const double sc = std::min(double(dev.width()) / m_pageW, double(dev.height()) / m_pageH);
    const int vw = qRound(m_pageW * sc), vh = qRound(m_pageH * sc);
    m_painter.setWindow(0, 0, m_pageW, m_pageH);
    m_painter.setViewport(dev.left() + (dev.width() - vw) / 2, dev.top() + (dev.height() - vh) / 2, vw, vh);
    m_page = 1;
    DrawnLines.clear();
    DrawnTexts.clear();
    SetFont("Arial", 10, false);
    return true;
}

void TPrintCanvas::NewPage()
{
    if (!m_painter.isActive() || !m_target) return;
    m_target->newPage();
    ++m_page;
}

bool TPrintCanvas::Preview(QWidget *parent, const QString &title, const std::function<void(TPrintCanvas &)> &body,
                           const QString &document)
{
    if (m_painter.isActive()) return false;
    AskSystem();
    const TSystem known = g_system;
    const bool printers = known == TSystem::Printers;
    if (!printers && known != TSystem::NoPrinters) T10Dlg::Message(PdfReason(known), T10Dlg::Information, false);
    // Without printers known, nothing the preview shows asks a server.
    std::optional<TNoPrintServer> none;
    if (!printers) none.emplace();
    // The one printer of the process: its set-up is what the preview shows and prints.
    QPrintPreviewDialog dlg(m_printer.get(), parent);
    dlg.setWindowTitle(Tekst(txt::PgPreviewCaption) + " - " + title);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter *p) {
        if (!BeginDocOn(p, title)) return;
        body(*this);
        EndDoc();
    });
    QAction *print = printers ? nullptr : PreviewPrintAction(dlg);
    auto *widget = dlg.findChild<QPrintPreviewWidget *>();
    if (print && widget) {
        // Printing goes to a PDF file, chosen in the program's own dialog.
        QObject::disconnect(print, &QAction::triggered, &dlg, nullptr);
        QObject::connect(print, &QAction::triggered, &dlg, [&, known] {
            if (known == TSystem::NoPrinters) T10Dlg::Message(PdfReason(known), T10Dlg::Information, false);
            if (!AskPdfFile(document)) return;
            widget->print();
            dlg.accept();
        });
    }
    // A page's height where the screen has room, never more than the screen (frame included).
    QSize size(900, 1000);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    dlg.resize(size);
    return dlg.exec() == QDialog::Accepted;
}

void TPrintCanvas::EndDoc()
{
    if (m_painter.isActive()) m_painter.end();
    m_target = nullptr;
    m_page = 0;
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
    ApplyFont();
}

void TPrintCanvas::ApplyFont()
{
    if (m_painter.isActive()) m_painter.setFont(m_font);
}

int TPrintCanvas::TextWidth(const QString &s) const { return QFontMetrics(m_font).horizontalAdvance(s); }

int TPrintCanvas::TextHeight(const QString &) const { return QFontMetrics(m_font).height(); }

void TPrintCanvas::TextOut(int x, int y, const QString &s)
{
    if (!m_painter.isActive()) return;
    DrawnTexts.push_back({m_page, x, y, m_points, m_font.bold(), s});
    m_painter.setFont(m_font);
    m_painter.setPen(Qt::black);
    m_painter.drawText(QPoint(x, y + QFontMetrics(m_font).ascent()), s);
}

void TPrintCanvas::Line(int x1, int y1, int x2, int y2, int width)
{
    if (!m_painter.isActive()) return;
    DrawnLines.push_back({m_page, x1, y1, x2, y2, width});
    m_painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap));
    m_painter.drawLine(x1, y1, x2, y2);
}
