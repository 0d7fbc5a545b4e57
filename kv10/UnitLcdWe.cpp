#include "kv10/UnitLcdWe.h"
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "kv10/UnitDane10Lcd.h"
#include "platform/WindowHelpers.h"

TFormLcdWe *FormLcdWe = nullptr;

namespace {
// The first character of a typed text as a panel byte; false for none.
bool CharToPanel(const QString &text, std::uint8_t &out) { return !text.isEmpty() && WriteLcdChar(text[0], out); }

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
    Label1 = new TLabel(this, TekstLine(txt::lcWeHeaders, 0));
    Label1->setGeometry(4, 2, 200, 16);
    StringGrid1 = Grid(this, "StringGrid1", 5, 17, 112, 22);
    StringGrid1->SetDefaultRowHeight(14);
    StringGrid1->setGeometry(4, 20, 112 + 4 * 23 + 8, 17 * 15 + 8);
    Label2 = new TLabel(this, TekstLine(txt::lcWeHeaders, 2));
    Label2->setGeometry(220, 2, 126, 16);
    StringGrid2 = Grid(this, "StringGrid2", 2, 7, 104, 16);
    StringGrid2->SetDefaultRowHeight(14);
    StringGrid2->SetOptions(StringGrid2->Options() | goEditing);
    StringGrid2->setGeometry(220, 20, 104 + 17 + 6, 7 * 15 + 8);
    for (TStringGrid *g : {StringGrid1, StringGrid2}) g->SetFontSize(7);
    Label1->SetFontSize(7);
    Label2->SetFontSize(7);

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 260, 250);
    Label3 = new TLabel(Panel1, TekstLine(txt::lcWeHeaders, 4));
    Label3->setGeometry(8, 4, 240, 16);
    StringGrid3 = Grid(Panel1, "StringGrid3", 2, 5, 170, 40);
    StringGrid3->SetOptions(StringGrid3->Options() | goEditing);
    StringGrid3->setGeometry(8, 22, 170 + 41 + 8, 5 * 19 + 8);
    Label4 = new TLabel(Panel1, TekstLine(txt::lcWeHeaders, 2));
    Label4->setGeometry(8, 124, 240, 16);
    StringGrid4 = Grid(Panel1, "StringGrid4", 2, 2, 40, 40);
    StringGrid4->SetFixedCols(0);
    StringGrid4->SetOptions(StringGrid4->Options() | goEditing);
    StringGrid4->setGeometry(8, 142, 2 * 41 + 8, 2 * 19 + 8);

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
    StringGrid4->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("c"); };
    StringGrid4->OnSetEditText = [this](TObject *, int c, int r, const QString &v) { StringGrid4SetEditText(c, r, v); };
}

std::uint8_t &TFormLcdWe::Byte(int addr)
{
    return LcdImages[std::size_t(std::clamp(Tag, 1, 4) - 1)][std::size_t(addr)];
}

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

void TFormLcdWe::FormShow()
{
    if (ShowByPanelDisplay) {
        Panel1->show();
        Panel1->move(0, 0);
        for (QWidget *w : {static_cast<QWidget *>(StringGrid1), static_cast<QWidget *>(StringGrid2),
                           static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2)})
            w->hide();
        setFixedSize(Panel1->width(), Panel1->height());
        HelpContext = 1024;
    } else {
        Panel1->hide();
        for (QWidget *w : {static_cast<QWidget *>(StringGrid1), static_cast<QWidget *>(StringGrid2),
                           static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2)})
            w->show();
        setFixedSize(348, 341);
        HelpContext = 1022;
    }
    const TLcdKeypadImage &img = LcdImages[std::size_t(std::clamp(Tag, 1, 4) - 1)];
    const TBytesIn in(img.data(), img.size());
    StringGrid1->SetCells(0, 0, QStringLiteral("      ") + TekstLine(txt::lcWeHeaders, 1));
    for (int n = 1; n <= 16; ++n)
        StringGrid1->SetCells(0, n, LcdRowLabel(n) + QStringLiteral(": ") + ReadLcdName16(in, LcdInputNamesAddr, n));
    for (int k = 1; k <= 4; ++k) {
        StringGrid1->SetCells(k, 0, QStringLiteral(" %1").arg(k));
        BitsToCells(img, LcdInputMasksAddr + 2 * (k - 1), StringGrid1, k, 1, 16, false, false);
    }
    StringGrid2->SetCells(0, 0, TekstLine(txt::lcWeHeaders, 3));
    for (int r = 1; r <= 6; ++r) {
        StringGrid2->SetCells(0, r, TekstLine(txt::lcWeStates, 0) + TekstLine(txt::lcWeStates, r));
        StringGrid2->SetCells(1, r, ReadLcdChar(img[std::size_t(LcdStateCharsAddr + r - 1)]));
    }
    StringGrid3->SetCells(0, 0, TekstLine(txt::lcWeHeaders, 1));
    for (int r = 1; r <= 4; ++r) {
        StringGrid3->SetCells(0, r, QStringLiteral(" %1: ").arg(r) + ReadLcdName16(in, LcdPartitionNamesAddr, r));
        StringGrid3->SetCells(1, r, QString::number(img[std::size_t(LcdInputLimitsAddr + r - 1)]));
    }
    StringGrid4->SetCells(0, 0, QStringLiteral(" 0"));
    StringGrid4->SetCells(1, 0, QStringLiteral(" 1"));
    StringGrid4->SetCells(0, 1, ReadLcdChar(img[214]));
    StringGrid4->SetCells(1, 1, ReadLcdChar(img[LcdStateSymbolsAddr]));
    for (TStringGrid *g : {StringGrid1, StringGrid2, StringGrid3, StringGrid4}) g->Invalidate();
    FormResize();
}

void TFormLcdWe::FormResize()
{
    if (BitBtn1) BitBtn1->move(width() - 113, height() - 60);
}

void TFormLcdWe::StringGrid1KeyPress(TKeyChar &key)
{
    const int col = StringGrid1->Col(), row = StringGrid1->Row();
    if (col < 1 || col > 4) return;
    if (key == TKeyChar(' ') && row >= 1)
        StringGrid1->SetCells(col, row, StringGrid1->Cells(col, row).isEmpty() ? QStringLiteral(" X") : QString());
    TLcdKeypadImage &img = LcdImages[std::size_t(std::clamp(Tag, 1, 4) - 1)];
    CellsToBits(img, LcdInputMasksAddr + 2 * (col - 1), StringGrid1, col, 1, 16, false, false);
    StringGrid1->Invalidate();
}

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
    if (col == 1) mask = QStringLiteral("c");
}

void TFormLcdWe::StringGrid2SetEditText(int col, int row, const QString &text)
{
    std::uint8_t c = 0;
    if (col == 1 && row >= 1 && row <= 6 && CharToPanel(text, c)) Byte(LcdStateCharsAddr + row - 1) = c;
}

void TFormLcdWe::StringGrid3GetEditMask(int col, int, QString &mask)
{
    if (col == 1) mask = QStringLiteral("90");
}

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
