/*
 * Builds two modal dialogs: one asks for a printer, copies and a page range, the other shows
 * recorded pages and offers to print them. A caller runs the printer dialog with Ask and, when it
 * returns true, reads the choice from the widgets through the getters, ToPdf first. In the preview
 * every page change goes through ShowPage, which hands the page number to a sheet widget that
 * redraws the recording by TPrintCanvas::PaintPage. Printing itself is left to the caller's
 * OnPrint.
 */
#include "core/PrintDialogs.h"
#include <utility>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include "core/Teksty.h"

namespace {
// Shared by all printer dialogs and kept until SetAnswerer replaces it; while empty, Ask shows the
// dialog.
std::function<bool(TPrinterDialog &)> g_printerAnswerer;
// An A4 sheet's height for its width.
int SheetHeightFor(int width) { return width * 297 / 210; }
}  // namespace

TPrinterDialog::TPrinterDialog(QWidget *parent, const QList<TPrinterInfo> &printers, const QString &current, int copies,
                               int firstPage, int lastPage, int pages)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrinterDialog"));
    setWindowTitle(Tekst(txt::EpCaption));
    setModal(true);
    PrinterBox = new QComboBox(this);
    // A current name not in the list falls back to the default printer, and without one to row 0,
    // which is the PDF row when the list is empty.
    int selected = -1, byDefault = 0;
    for (const TPrinterInfo &p : printers) {
        QString text = p.Name;
        if (!p.Description.isEmpty() && p.Description != p.Name) text += QStringLiteral(" - ") + p.Description;
        if (p.Default) text += QLatin1Char(' ') + Tekst(txt::PdDefault);
        if (p.State == t10print::StateStopped) text += QLatin1Char(' ') + Tekst(txt::PdStopped);
        // count() before addItem is the index the new row is about to get.
        if (p.Name == current) selected = PrinterBox->count();
        if (p.Default) byDefault = PrinterBox->count();
        // The bare name travels as item data because the shown text also carries the description
        // and state marks.
        PrinterBox->addItem(text, p.Name);
    }
    // Added without data: the empty data is how ToPdf recognises this row.
    PrinterBox->addItem(Tekst(txt::PgToPdf));
    PrinterBox->setCurrentIndex(selected >= 0 ? selected : byDefault);
    CopiesBox = new QSpinBox(this);
    CopiesBox->setRange(1, 999);
    CopiesBox->setValue(std::clamp(copies, 1, 999));
    auto *range = new QGroupBox(Tekst(txt::EpRange), this);
    RangeBox = range;
    // At least 1, so that the ranges and clamps below stay valid when pages is 0.
    const int maxPage = std::max(1, pages);
    AllPages = new QRadioButton(Tekst(txt::PdAllPages), range);
    SomePages = new QRadioButton(Tekst(txt::PdPagesFrom), range);
    FromPage = new QSpinBox(range);
    ToPage = new QSpinBox(range);
    FromPage->setRange(1, maxPage);
    ToPage->setRange(1, maxPage);
    FromPage->setValue(std::clamp(firstPage, 1, maxPage));
    // The end never starts below the beginning: first 3, last 0 of 5 pages gives 3 to 3.
    ToPage->setValue(std::clamp(std::max(firstPage, lastPage), 1, maxPage));
    (firstPage > 0 && pages > 0 ? SomePages : AllPages)->setChecked(true);
    // A document cut by its own window prints every page of it.
    m_offersPages = pages > 0;
    range->setVisible(m_offersPages);
    auto *rl = new QGridLayout(range);
    rl->addWidget(AllPages, 0, 0, 1, 4);
    rl->addWidget(SomePages, 1, 0);
    rl->addWidget(FromPage, 1, 1);
    rl->addWidget(new QLabel(Tekst(txt::PdPagesTo), range), 1, 2);
    rl->addWidget(ToPage, 1, 3);
    // SetupDialog reads neither copies nor range for a PDF, so both are disabled then. Disabling
    // the group keeps the page boxes' own enabled state for when a printer is chosen again.
    auto enable = [this] {
        const bool some = SomePages->isChecked();
        FromPage->setEnabled(some);
        ToPage->setEnabled(some);
        const bool pdf = ToPdf();
        CopiesBox->setEnabled(!pdf);
        AllPages->parentWidget()->setEnabled(!pdf);
    };
    connect(SomePages, &QRadioButton::toggled, this, enable);
    connect(PrinterBox, &QComboBox::currentIndexChanged, this, enable);
    // The two boxes push each other only when they would cross, so the signals end: From set to 5
    // with To at 3 moves To to 5, and its handler then finds nothing to do.
    connect(FromPage, &QSpinBox::valueChanged, this, [this](int v) {
        if (ToPage->value() < v) ToPage->setValue(v);
    });
    connect(ToPage, &QSpinBox::valueChanged, this, [this](int v) {
        if (FromPage->value() > v) FromPage->setValue(v);
    });
    // The selections above were made before the signals were connected, so the first state is set
    // by hand.
    enable();

    PrintButton = new QPushButton(Tekst(txt::PgBtnPrint), this);
    CancelButton = new QPushButton(Tekst(txt::PgBtnCancel), this);
    PrintButton->setDefault(true);
    connect(PrintButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *form = new QFormLayout;
    form->addRow(Tekst(txt::EpPrinter), PrinterBox);
    form->addRow(Tekst(txt::PdCopies), CopiesBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(PrintButton);
    buttons->addWidget(CancelButton);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(range);
    lay->addLayout(buttons);
}

void TPrinterDialog::SetAnswerer(std::function<bool(TPrinterDialog &)> answerer) { g_printerAnswerer = std::move(answerer); }

// The answerer gets the dialog itself and may set its public widgets; the getters read them live.
bool TPrinterDialog::Ask() { return g_printerAnswerer ? g_printerAnswerer(*this) : exec() == QDialog::Accepted; }

bool TPrinterDialog::ToPdf() const { return PrinterBox->currentData().toString().isEmpty(); }

QString TPrinterDialog::Printer() const { return PrinterBox->currentData().toString(); }

int TPrinterDialog::Copies() const { return CopiesBox->value(); }

// 0 means all pages. Choosing the PDF row disables the range but leaves SomePages checked, so
// callers must ask ToPdf first.
int TPrinterDialog::FirstPage() const { return SomePages->isChecked() && m_offersPages ? FromPage->value() : 0; }

int TPrinterDialog::LastPage() const { return SomePages->isChecked() && m_offersPages ? ToPage->value() : 0; }

// One page of the recording, drawn to the widget's width.
class TPageSheet : public QWidget {
public:
    // Keeps only a reference: the pages must stay alive as long as the sheet is painted.
    TPageSheet(QWidget *parent, const TPrintPages &pages) : QWidget(parent), m_pages(pages) {}
    int Page = 1;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        TPrintCanvas::PaintPage(p, m_pages, Page, QRectF(rect()));
        // PaintPage restores the painter, so the border is drawn in widget pixels again; one pixel
        // less keeps its right and bottom edges inside.
        p.setPen(Qt::darkGray);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const TPrintPages &m_pages;
};

TPagePreview::TPagePreview(QWidget *parent, const QString &caption, const TPrintPages &pages)
    : QDialog(parent), m_pages(pages)
{
    setObjectName(QStringLiteral("PagePreview"));
    setWindowTitle(caption);
    setModal(true);
    // std::clamp in ShowPage needs an upper bound not below 1.
    if (m_pages.Pages < 1) m_pages.Pages = 1;
    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter);
    // Given the member copy, not the constructor's argument, which may be gone before the sheet
    // paints.
    m_sheet = new TPageSheet(m_scroll, m_pages);
    m_scroll->setWidget(m_sheet);
    // The sheet gets its size only from the viewport's resize events, the first one included.
    m_scroll->viewport()->installEventFilter(this);
    PrevButton = new QPushButton(QStringLiteral("<"), this);
    NextButton = new QPushButton(QStringLiteral(">"), this);
    PageLabel = new QLabel(this);
    PrintButton = new QPushButton(Tekst(txt::PgBtnPrint), this);
    CloseButton = new QPushButton(Tekst(txt::puZamknij), this);
    connect(PrevButton, &QPushButton::clicked, this, [this] { ShowPage(m_page - 1); });
    connect(NextButton, &QPushButton::clicked, this, [this] { ShowPage(m_page + 1); });
    // OnPrint is looked up at the click, so it can be set after construction. The button does not
    // close the preview; the action does so if it wants to.
    connect(PrintButton, &QPushButton::clicked, this, [this] {
        if (OnPrint) OnPrint();
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // The page keys turn the page wherever the focus is (the sheet's view would scroll); Return prints.
    for (const auto &[key, step] : {std::pair{Qt::Key_PageDown, 1}, std::pair{Qt::Key_PageUp, -1}}) {
        auto *turn = new QShortcut(QKeySequence(key), this);
        turn->setContext(Qt::WidgetWithChildrenShortcut);
        // The step is copied into the lambda, as the loop's own value is gone when the key is
        // pressed.
        connect(turn, &QShortcut::activated, this, [this, step = step] { ShowPage(m_page + step); });
    }
    PrintButton->setDefault(true);
    auto *bar = new QHBoxLayout;
    bar->addWidget(PrevButton);
    bar->addWidget(PageLabel);
    bar->addWidget(NextButton);
    bar->addStretch(1);
    bar->addWidget(PrintButton);
    bar->addWidget(CloseButton);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_scroll, 1);
    lay->addLayout(bar);
    // A page's height where the screen has room, never more than the screen (frame included).
    QSize size(900, 1000);
    // With 1366 by 768 available the window becomes 900 by 708; without a screen the full size
    // stays.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size);
    // Comes last because ShowPage touches the label, the buttons and the sheet.
    ShowPage(1);
}

// Clamps, so callers may pass m_page + 1 or - 1 unchecked: past the last page it stays there. Set
// the page only here, which keeps m_page, the sheet, the label and the buttons in step.
void TPagePreview::ShowPage(int page)
{
    m_page = std::clamp(page, 1, m_pages.Pages);
    m_sheet->Page = m_page;
    PageLabel->setText(Tekst(txt::EpPage) + QString::number(m_page) + Tekst(txt::PdPageOf) + QString::number(m_pages.Pages));
    PrevButton->setEnabled(m_page > 1);
    NextButton->setEnabled(m_page < m_pages.Pages);
    m_scroll->verticalScrollBar()->setValue(0);
    m_sheet->update();
}

void TPagePreview::FitSheet()
{
    // Measured from the scroll area, not its viewport, whose width changes as the scroll bar comes
    // and goes and would resize the sheet again. A width of 900 with a frame of 1 and a bar of 16
    // gives 880, hence a height of 1244.
    const int w = std::max(100, m_scroll->width() - 2 * m_scroll->frameWidth() - m_scroll->verticalScrollBar()->sizeHint().width() - 2);
    m_sheet->setFixedSize(w, SheetHeightFor(w));
}

bool TPagePreview::eventFilter(QObject *o, QEvent *e)
{
    // The sheet as wide as the view (a scroll bar's room kept for a sheet taller than the view).
    if (o == m_scroll->viewport() && e->type() == QEvent::Resize) FitSheet();
    // The resize is only observed; returning true would keep it from the scroll area.
    return QDialog::eventFilter(o, e);
}

void TPagePreview::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_PageDown) return ShowPage(m_page + 1);
    if (e->key() == Qt::Key_PageUp) return ShowPage(m_page - 1);
    // Other keys need the base class: there Escape closes the dialog and Return presses the
    // default button.
    QDialog::keyPressEvent(e);
}
