// Printing layer: a document laid out in fixed units (600 per inch over the
// printable part of an A4 page, 100 units in from each edge) whatever the
// printer, drawn through QPainter into a PDF file. A print on one of the
// system's printers is that PDF file handed to the printer by the print
// server's helper (platform/PrintServer.h) in the background; the page
// preview draws the recorded pages itself. Nothing here talks to a print
// server.
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>
#include "platform/PrintServer.h"

class QDialog;
class QPdfWriter;
class QWidget;

// What a document drew, page by page.
struct TDrawnLine { int Page, X1, Y1, X2, Y2, Width; };
struct TDrawnText { int Page, X, Y, Size; bool Bold; QString Text; };
struct TPrintPages {
    std::vector<TDrawnLine> Lines;
    std::vector<TDrawnText> Texts;
    std::vector<QFont> Fonts;  // of each text
    int Pages = 0;
};

class TPrintCanvas {
public:
    static constexpr int Dpi = 600;
    // The page's printable part in layout units.
    static constexpr int LayoutWidth = 4761, LayoutHeight = 6816;
    using TDrawnLine = ::TDrawnLine;
    using TDrawnText = ::TDrawnText;

    TPrintCanvas();
    ~TPrintCanvas();

    // A PDF file as the target of the next document (empty: the system's printer again).
    void SetPdfFile(const QString &path);
    // A print begins: no PDF file, copies or pages of another print are left (a document
    // ended forgets them too).
    void NewPrint();

    // What is known of the system's printers. The print server is asked in the
    // background (the helper, never this process), anew at each print and
    // preview; the last answer stands until the next one comes.
    enum class TSystem { Unknown, Printers, NoPrinters, NoAnswer, NoHelper };
    static TSystem SystemState();
    static QList<TPrinterInfo> SystemPrinters();
    // Starts the question unless one runs (a stand-in answers at once).
    static void AskSystem();
    // Whether the last answer had printers; never waits.
    static bool SystemHasPrinter();
    // Whether a question was started.
    static bool SystemAsked();
    // Tests: a stand-in for the system's question, asked on this thread
    // (empty: the system's); what is known, and a question under way, is forgotten.
    static void SetPrinterQuery(std::function<QList<TPrinterInfo>()> query);
    static std::function<QList<TPrinterInfo>()> PrinterQuery();

    // Printer choice for the next document: the program's printer dialog
    // (printer, copies, pages of the document's pages, or a PDF file) when the
    // server answered with printers; else the reason in a box (no printer, the
    // server does not answer or has not answered yet, the helper is missing) and
    // a PDF file dialog that proposes a file named after the data file and the
    // document, in the folder a PDF was last saved in (else the documents
    // folder, never the data folder). The dialog
    // starts at one copy and every page; pages 0: the caller cuts the document
    // itself and the dialog offers no pages. False when cancelled.
    bool SetupDialog(QWidget *parent, const QString &document = QString(), int pages = 0);
    // The pages body draws (recorded only, nothing printed).
    int CountPages(const std::function<void(TPrintCanvas &)> &body);
    // The PDF file proposed for a document: data file name and document, in the form of a file name.
    static QString PdfFileNameFor(const QString &document);
    // The PDF file name asked in the program's file dialog (empty: cancelled).
    QString AskPdfName(const QString &document) const;
    // False while there is no printer and no PDF file has been chosen yet.
    bool HasTarget() const;
    // Name shown for the current printer.
    QString PrinterName() const;
    // The printer a print goes to (empty: a PDF file), its copies and pages (0 0: all).
    QString TargetPrinter() const;
    int Copies() const { return m_copies; }
    int FirstPage() const { return m_firstPage; }
    int LastPage() const { return m_lastPage; }

    // A document into the PDF file, or into a PDF for the printer (handed
    // over at EndDoc). False when there is no target or the file cannot be made.
    bool BeginDoc(const QString &title);
    // The page-exact print preview of what body prints; printing from it goes
    // through the printer choice (with the pages of the preview unless
    // offerPages is false). A server that does not answer (or has not yet) is
    // said first. True when the user printed.
    bool Preview(QWidget *parent, const QString &title, const std::function<void(TPrintCanvas &)> &body,
                 const QString &document = QString(), bool offerPages = true);
    void NewPage();
    void EndDoc();
    bool Printing() const { return m_drawing; }
    int PageNumber() const { return m_page; }
    int PageWidth() const { return m_pageW; }
    int PageHeight() const { return m_pageH; }

    // Fonts: "Arial" maps to Liberation Sans, "Courier New" to Liberation Mono.
    void SetFont(const QString &family, int points, bool bold);
    int FontSize() const { return m_points; }
    int TextWidth(const QString &s) const;
    int TextHeight(const QString &s) const;
    void TextOut(int x, int y, const QString &s);  // (x, y) = top-left of the text
    void Line(int x1, int y1, int x2, int y2, int width);

    // What the current (or last) document drew, for checks of the layout and the preview.
    std::vector<TDrawnLine> DrawnLines;
    std::vector<TDrawnText> DrawnTexts;
    TPrintPages Recording() const;
    // One recorded page drawn into page (the whole A4 sheet) on a painter, as the PDF has it.
    static void PaintPage(QPainter &p, const TPrintPages &pages, int page, const QRectF &sheet);

    // Tests and unattended runs: every document goes to this PDF (empty = off).
    static void SetPdfOverride(const QString &path);
    static QString PdfOverride();
    // Prints being handed to a printer (the one under way included).
    static int JobsPending();
    // The title and printer of the first of them (empty when none).
    static QString PendingTitle();
    static QString PendingPrinter();

private:
    bool AskPdfFile(const QString &document);
    void ForgetChoice();
    bool Begin(const QString &title, QPdfWriter *writer);
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    bool m_drawing = false;  // a document open (into a file or only recorded)
    bool m_toPdf = false;    // a PDF file chosen
    QString m_pdfFile;
    QString m_pdfFolder;  // of the PDF file chosen last
    bool m_pdfLast = false;  // the PDF file was chosen in the printer dialog last
    QString m_printer;  // chosen among the system's (empty: its default)
    int m_copies = 1, m_firstPage = 0, m_lastPage = 0;
    QString m_document;   // names the PDF file offered when a print fails
    QString m_jobFile;    // the PDF of the open document for the printer
    QString m_title;
    std::vector<QFont> m_fonts;
    QFont m_font;
    int m_points = 10;
    int m_page = 0;
    int m_pageW = LayoutWidth, m_pageH = LayoutHeight;
};

// The one canvas of the program (the printer chosen last is offered first again;
// a PDF file, copies and pages belong to one print).
TPrintCanvas &Printer();

// The model text of the main window's status bar (its panel 1); the main
// window installs the source.
void SetStatusModelTextSource(std::function<QString()> source);
QString StatusModelText();

// The prints still being handed over when the program ends. At a close by the
// user: the question names the first of them, and they are waited for, kept as
// PDF files (the PDF dialog of each) or dropped; false when the program goes on
// (a PDF dialog cancelled, a copy not written).
bool SettlePendingPrints();
// Test hook: called with the box the end waits in once it shows.
void SetEndWaitWatcher(std::function<void(QDialog &)> watcher);
// At an end nobody answers (a signal): each one's PDF kept in the data folder
// under a name of its own, which the communication log gives and the next start
// tells (TakeKeptPrintsNotice); a print whose failure was being told is kept too.
void KeepPendingPrints();
// What the last end by a signal kept (one text for each print), taken once: the start says it.
QStringList TakeKeptPrintsNotice();
// Drops them (their PDF files removed), each one logged.
void DropPendingPrints();
