// Printing layer: a document laid out in fixed units (600 per inch over the
// printable part of an A4 page, 100 units in from each edge) whatever the
// printer, drawn through QPainter onto a printer or a PDF.
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>

class QWidget;

class TPrintCanvas {
public:
    static constexpr int Dpi = 600;

    TPrintCanvas();
    ~TPrintCanvas();

    // Where the next document goes. A file name set here (or by
    // SetPdfOverride) prints to that PDF without asking.
    QPrinter &Printer() { return *m_printer; }
    void SetPdfFile(const QString &path);

    // What is known of the system's printers. The print server is asked in the
    // background (a helper process, never this thread), anew at each print and
    // preview; the last answer stands until the next one comes.
    enum class TSystem { Unknown, Printers, NoPrinters, NoAnswer };
    static TSystem SystemState();
    // Starts the question unless one runs (a stand-in answers at once).
    static void AskSystem();
    // Whether the last answer had printers; never waits.
    static bool SystemHasPrinter();
    // Whether a question was started.
    static bool SystemAsked();
    // Tests: a stand-in for the system's question, asked on this thread
    // (empty: the system's); what is known, and a question under way, is forgotten.
    static void SetPrinterQuery(std::function<bool()> query);
    static std::function<bool()> PrinterQuery();

    // Printer choice: the system's print dialog when the server answered with
    // printers (it also offers a PDF file); else the reason in a box (no
    // printer, the server does not answer or has not answered yet) and a PDF
    // file dialog that proposes a file named after the data file and the
    // document, in the data folder (then in the folder chosen last). False
    // when cancelled.
    bool SetupDialog(QWidget *parent, const QString &document = QString());
    // The PDF file proposed for a document: data file name and document, in the form of a file name.
    static QString PdfFileNameFor(const QString &document);
    // False while there is no printer and no PDF file has been chosen yet, and
    // for the system's printer while the server's last answer had none.
    bool HasTarget() const;
    // Name shown for the current printer.
    QString PrinterName() const;

    bool BeginDoc(const QString &title);
    // A document on another printer (the print preview's).
    bool BeginDocOn(QPrinter *target, const QString &title);
    // The page-exact print preview of what body prints; printing from it goes
    // to the printer chosen there, or, without printers known, to a PDF file
    // (named after document). A server that does not answer (or has not yet)
    // is said first. True when the user printed.
    bool Preview(QWidget *parent, const QString &title, const std::function<void(TPrintCanvas &)> &body,
                 const QString &document = QString());
    void NewPage();
    void EndDoc();
    bool Printing() const { return m_painter.isActive(); }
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
    QPainter &Painter() { return m_painter; }

    // What the current (or last) document drew, for checks of the layout.
    struct TDrawnLine { int Page, X1, Y1, X2, Y2, Width; };
    struct TDrawnText { int Page, X, Y, Size; bool Bold; QString Text; };
    std::vector<TDrawnLine> DrawnLines;
    std::vector<TDrawnText> DrawnTexts;

    // Tests and unattended runs: every document goes to this PDF (empty = off).
    static void SetPdfOverride(const QString &path);
    static QString PdfOverride();

private:
    void ApplyFont();
    bool AskPdfFile(const QString &document);
    std::unique_ptr<QPrinter> m_printer;
    QPrinter *m_target = nullptr;  // the printer of the open document
    QPainter m_painter;
    QFont m_font;
    int m_points = 10;
    int m_page = 0;
    int m_pageW = 4761, m_pageH = 6816;
};

// The one canvas of the program (its printer choice is kept between prints).
TPrintCanvas &Printer();

// The model text of the main window's status bar (its panel 1); the main
// window installs the source.
void SetStatusModelTextSource(std::function<QString()> source);
QString StatusModelText();
