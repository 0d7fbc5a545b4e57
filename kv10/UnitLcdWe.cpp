/*
 * Edits one keypad image in LcdImages, chosen by Tag, and writes each accepted change into it at
 * once, so closing the dialog neither commits nor undoes anything. FormCreate builds two
 * alternative sets of grids once. At each showing FormShow picks the set by ShowByPanelDisplay,
 * fills all four grids from the image and then has them laid out, so Tag and ShowByPanelDisplay
 * must be set before the dialog is shown. Toggled cells return to the image through CellsToBits,
 * typed characters and limits through Byte.
 */
#include "kv10/UnitLcdWe.h"
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "kv10/UnitDane10Lcd.h"
#include "platform/HelpContext.h"
#include "platform/WindowHelpers.h"

TFormLcdWe *FormLcdWe = nullptr;

namespace {
// The first character of a typed text as a panel byte; false for none.
bool CharToPanel(const QString &text, std::uint8_t &out) { return !text.isEmpty() && WriteLcdChar(text[0], out); }

// The widths given here are provisional, since LayoutGrids fits every column again at each
// showing. Both scroll bars are off because the grid is then resized to hold all its cells.
TStringGrid *Grid(QWidget *parent, const char *name, int cols, int rows, int w0, int w1)
{
    auto *g = new TStringGrid(parent, cols, rows);
    g->setObjectName(QString::fromLatin1(name));
    g->SetDefaultRowHeight(17);
    g->SetColWidths(0, w0);
    for (int c = 1; c < cols; ++c) g->SetColWidths(c, w1);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return g;
}
}

TFormLcdWe::TFormLcdWe(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormLcdWe"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    FormCreate();
}

void TFormLcdWe::FormCreate()
{
    setWindowTitle(Tekst(txt::lcInputDisplay));
    // The program's font; the layout follows its sizes (LayoutGrids).
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(9);
    setFont(f);
    Label1 = new TLabel(this, TekstLine(txt::lcWeHeaders, 0));
    StringGrid1 = Grid(this, "StringGrid1", 5, 17, 112, 22);
    Label2 = new TLabel(this, TekstLine(txt::lcWeHeaders, 2));
    StringGrid2 = Grid(this, "StringGrid2", 2, 7, 104, 16);
    // The grids with typed cells get goEditing; StringGrid1 does not, as its marks are toggled by
    // the space key or a double click.
    StringGrid2->SetOptions(StringGrid2->Options() | goEditing);

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label3 = new TLabel(Panel1, TekstLine(txt::lcWeHeaders, 4));
    StringGrid3 = Grid(Panel1, "StringGrid3", 2, 5, 170, 40);
    StringGrid3->SetOptions(StringGrid3->Options() | goEditing);
    Label4 = new TLabel(Panel1, TekstLine(txt::lcWeHeaders, 2));
    StringGrid4 = Grid(Panel1, "StringGrid4", 2, 2, 40, 40);
    // Both columns hold an editable character here, so column 0 must not be a fixed one.
    StringGrid4->SetFixedCols(0);
    StringGrid4->SetOptions(StringGrid4->Options() | goEditing);
    for (TStringGrid *g : {StringGrid1, StringGrid2, StringGrid3, StringGrid4}) g->setFont(f);

    // A child of the dialog, not of Panel1, so it serves both layouts. Being created after Panel1
    // it stacks above it and stays visible where the panel fills the window.
    BitBtn1 = new TButton(this, QStringLiteral("OK"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->resize(90, 26);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    StringGrid1->OnKeyPress = [this](TObject *, TKeyChar &k) { StringGrid1KeyPress(k); };
    StringGrid1->OnDblClick = [this](TObject *) { StringGrid1DblClick(); };
    StringGrid1->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int x, int y) { StringGrid1MouseDown(x, y); };
    StringGrid2->OnGetEditMask = [this](TObject *, int c, int r, QString &m) { StringGrid2GetEditMask(c, r, m); };
    StringGrid2->OnSetEditText = [this](TObject *, int c, int r, const QString &v) { StringGrid2SetEditText(c, r, v); };
    StringGrid3->OnGetEditMask = [this](TObject *, int c, int r, QString &m) { StringGrid3GetEditMask(c, r, m); };
    StringGrid3->OnSetEditText = [this](TObject *, int c, int r, const QString &v) { StringGrid3SetEditText(c, r, v); };
    StringGrid4->OnGetEditMask = [](TObject *, int, int, QString &m) { m = WithFreeBlank(QStringLiteral("c")); };
    StringGrid4->OnSetEditText = [this](TObject *, int c, int r, const QString &v) { StringGrid4SetEditText(c, r, v); };
}

std::uint8_t &TFormLcdWe::Byte(int addr)
{
    return LcdImages[std::size_t(std::clamp(Tag, 1, 4) - 1)][std::size_t(addr)];
}

// Fills the dialog before it appears. A repeated show event loads the image again, which loses
// nothing because edits are already stored there.
void TFormLcdWe::showEvent(QShowEvent *e)
{
    FormShow();
    QDialog::showEvent(e);
}

void TFormLcdWe::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    FormResize();
}

// Both sets of grids are filled whichever is shown, because LayoutGrids measures all four.
void TFormLcdWe::FormShow()
{
    if (ShowByPanelDisplay) {
        Panel1->show();
        for (QWidget *w : {static_cast<QWidget *>(StringGrid1), static_cast<QWidget *>(StringGrid2),
                           static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2)})
            w->hide();
        HelpContext = 1024;
    } else {
        Panel1->hide();
        for (QWidget *w : {static_cast<QWidget *>(StringGrid1), static_cast<QWidget *>(StringGrid2),
                           static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2)})
            w->show();
        HelpContext = 1022;
    }
    SetHelpContext(this, HelpContext);
    const TLcdKeypadImage &img = LcdImages[std::size_t(std::clamp(Tag, 1, 4) - 1)];
    const TBytesIn in(img.data(), img.size());
    StringGrid1->SetCells(0, 0, QStringLiteral("      ") + TekstLine(txt::lcWeHeaders, 1));
    for (int n = 1; n <= 16; ++n)
        StringGrid1->SetCells(0, n, LcdRowLabel(n) + QStringLiteral(": ") + ReadLcdName16(in, LcdInputNamesAddr, n));
    for (int k = 1; k <= 4; ++k) {
        StringGrid1->SetCells(k, 0, QStringLiteral(" %1").arg(k));
        // Two mask bytes per partition hold the marks of 16 inputs: column 3 starts at
        // LcdInputMasksAddr + 4. StringGrid1KeyPress writes back with the same address, rows and
        // flags, so change both together.
        BitsToCells(img, LcdInputMasksAddr + 2 * (k - 1), StringGrid1, k, 1, 16, false, false);
    }
    StringGrid2->SetCells(0, 0, TekstLine(txt::lcWeHeaders, 3));
    for (int r = 1; r <= 6; ++r) {
        StringGrid2->SetCells(0, r, TekstLine(txt::lcWeStates, 0) + TekstLine(txt::lcWeStates, r));
        // Row r shows the byte at offset r - 1, the same mapping that StringGrid2SetEditText uses
        // for storing.
        StringGrid2->SetCells(1, r, ReadLcdChar(img[std::size_t(LcdStateCharsAddr + r - 1)]));
    }
    StringGrid3->SetCells(0, 0, TekstLine(txt::lcWeHeaders, 1));
    for (int r = 1; r <= 4; ++r) {
        StringGrid3->SetCells(0, r, QStringLiteral(" %1: ").arg(r) + ReadLcdName16(in, LcdPartitionNamesAddr, r));
        StringGrid3->SetCells(1, r, QString::number(img[std::size_t(LcdInputLimitsAddr + r - 1)]));
    }
    StringGrid4->SetCells(0, 0, QStringLiteral(" 0"));
    StringGrid4->SetCells(1, 0, QStringLiteral(" 1"));
    // The characters for states 0 and 1 are read from two separately given addresses;
    // StringGrid4SetEditText must keep the same pairing of columns and bytes.
    StringGrid4->SetCells(0, 1, ReadLcdChar(img[214]));
    StringGrid4->SetCells(1, 1, ReadLcdChar(img[LcdStateSymbolsAddr]));
    for (TStringGrid *g : {StringGrid1, StringGrid2, StringGrid3, StringGrid4}) g->Invalidate();
    // Must follow the filling, because the column widths come from the cell texts, and precede the
    // sizing below, which reads the grids' and the panel's geometry.
    LayoutGrids();
    if (ShowByPanelDisplay) {
        Panel1->move(0, 0);
        setFixedSize(Panel1->size());
    } else {
        // The dialog's own size, larger only where the texts need it.
        const int w = std::max({348, StringGrid2->geometry().right() + 4, Label2->geometry().right() + 4,
                                StringGrid1->geometry().right() + 113 + 8});
        const int h = std::max(341, StringGrid1->geometry().bottom() + 8);
        setFixedSize(w, h);
    }
    // Called outright because setting a fixed size equal to the present one brings no resize
    // event, and the button would keep its old place.
    FormResize();
}

// Sizes all grids first and then places them, since each position is derived from the edges of
// what was placed before it.
void TFormLcdWe::LayoutGrids()
{
    const QFontMetrics fm(font());
    const int rowH = fm.height() + 3, line = StringGrid1->GridLineWidth();
    // Column widths from the widest text of each column, so no text is cut.
    // Edited and bit columns keep room for any symbol, a two-digit limit and " X".
    const int minW = std::max({fm.horizontalAdvance(QStringLiteral("W")), fm.horizontalAdvance(QStringLiteral("12")),
                               fm.horizontalAdvance(QStringLiteral(" X"))}) + 6;
    // Gives each column its widest text plus 6 pixels, but at least minW, then sizes the grid to
    // its cells. With a frame of 1, a line of 1 and columns of 40 and 20 the width is 3 + 41 + 21
    // = 65.
    auto fitCols = [&](TStringGrid *g) {
        for (int c = 0; c < g->ColCount(); ++c) {
            int w = minW;
            for (int r = 0; r < g->RowCount(); ++r) w = std::max(w, fm.horizontalAdvance(g->Cells(c, r)) + 6);
            g->SetColWidths(c, w);
        }
        g->SetDefaultRowHeight(rowH);
        int w = 2 * g->frameWidth() + 1, h = 2 * g->frameWidth() + 1;
        for (int c = 0; c < g->ColCount(); ++c) w += g->ColWidths(c) + line;
        for (int r = 0; r < g->RowCount(); ++r) h += g->RowHeights(r) + line;
        g->resize(w, h);
    };
    for (TStringGrid *g : {StringGrid1, StringGrid2, StringGrid3, StringGrid4}) fitCols(g);
    const int labelH = fm.height() + 2;
    auto label = [&](TLabel *l, int x, int y) {
        l->setGeometry(x, y, fm.horizontalAdvance(l->text()) + 4, labelH);
    };
    label(Label1, 4, 2);
    StringGrid1->move(4, 4 + labelH);
    // right() is the last pixel inside the grid, so adding 6 leaves a gap of 5 pixels.
    const int x2 = StringGrid1->geometry().right() + 6;
    label(Label2, x2, 2);
    StringGrid2->move(x2, 4 + labelH);

    label(Label3, 8, 4);
    StringGrid3->move(8, 6 + labelH);
    label(Label4, 8, StringGrid3->geometry().bottom() + 10);
    StringGrid4->move(8, Label4->geometry().bottom() + 2);
    // Room for the OK button, which keeps 113 from the right and 60 from the bottom.
    const int pw = std::max({260, StringGrid3->geometry().right() + 8, Label3->geometry().right() + 8,
                             StringGrid4->geometry().right() + 113 + 8});
    // The button's top lies 60 above the bottom edge, so the second term puts it 8 pixels below
    // StringGrid3, in the free space beside StringGrid4.
    const int ph = std::max(StringGrid4->geometry().bottom() + 12, StringGrid3->geometry().bottom() + 8 + 60);
    Panel1->resize(pw, ph);
}

void TFormLcdWe::FormResize()
{
    // The check covers a resize event that arrives before FormCreate has made the button.
    if (BitBtn1) BitBtn1->move(width() - 113, height() - 60);
}

// Acts on the current cell in columns 1..4. Only a space toggles a mark, but any key there
// rewrites the partition's two mask bytes from the whole column, so the cells must already agree
// with the image.
void TFormLcdWe::StringGrid1KeyPress(TKeyChar &key)
{
    const int col = StringGrid1->Col(), row = StringGrid1->Row();
    if (col < 1 || col > 4) return;
    // An empty cell stands for a cleared bit. A space at column 3, row 5 turns an empty cell into
    // " X", and the next space empties it again.
    if (key == TKeyChar(' ') && row >= 1)
        StringGrid1->SetCells(col, row, StringGrid1->Cells(col, row).isEmpty() ? QStringLiteral(" X") : QString());
    TLcdKeypadImage &img = LcdImages[std::size_t(std::clamp(Tag, 1, 4) - 1)];
    CellsToBits(img, LcdInputMasksAddr + 2 * (col - 1), StringGrid1, col, 1, 16, false, false);
    StringGrid1->Invalidate();
}

// The double-click event brings no position, so the last mouse press supplies it. The pressed cell
// must also be the current one; a double click on a heading therefore toggles nothing.
void TFormLcdWe::StringGrid1DblClick()
{
    int c = 0, r = 0;
    if (!StringGrid1->MouseToCell(m_mouse.x(), m_mouse.y(), c, r)) return;
    if (c == StringGrid1->Col() && r == StringGrid1->Row() && c >= 1 && c <= 4) {
        TKeyChar k(' ');
        StringGrid1KeyPress(k);
    }
}

void TFormLcdWe::StringGrid1MouseDown(int x, int y) { m_mouse = QPoint(x, y); }

void TFormLcdWe::StringGrid2GetEditMask(int col, int, QString &mask)
{
    if (col == 1) mask = WithFreeBlank(QStringLiteral("c"));
}

// A text that yields no panel character, such as an empty one, leaves the stored byte as it was.
void TFormLcdWe::StringGrid2SetEditText(int col, int row, const QString &text)
{
    std::uint8_t c = 0;
    if (col == 1 && row >= 1 && row <= 6 && CharToPanel(text, c)) Byte(LcdStateCharsAddr + row - 1) = c;
}

void TFormLcdWe::StringGrid3GetEditMask(int col, int, QString &mask)
{
    if (col == 1) mask = QStringLiteral("90");
}

// Keeps the stored limit in 0..12: 7 is stored as 7, while 45 becomes 12 both in the byte and in
// the cell, so the grid shows what was stored.
void TFormLcdWe::StringGrid3SetEditText(int col, int row, const QString &text)
{
    if (col != 1 || row < 1 || row > 4) return;
    int v = StrToIntDef0(text);
    if (v > 12) {
        v = 12;
        StringGrid3->SetCells(col, row, QStringLiteral("12"));
    }
    Byte(LcdInputLimitsAddr + row - 1) = std::uint8_t(std::max(v, 0));
}

void TFormLcdWe::StringGrid4SetEditText(int col, int row, const QString &text)
{
    std::uint8_t c = 0;
    if (row == 1 && (col == 0 || col == 1) && CharToPanel(text, c)) Byte(col == 0 ? 214 : LcdStateSymbolsAddr) = c;
}
