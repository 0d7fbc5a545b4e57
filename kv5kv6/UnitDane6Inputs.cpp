// KV-6 inputs page (8 inputs in SG_we, the control input CTL) and zones page
// (zones A and B in SG_Str, zone and keypad option boxes).
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10Lcd.h"
#include "kv5kv6/UnitDane6.h"
#include "platform/FieldBinding.h"

namespace {
constexpr int Inputs = 8;
using kv10::TInputColumn;

// The typed columns 3..6 (types up to 19).
const std::vector<TInputColumn> InputColumns = kv10::TypedInputColumns(19);
// Column 3 maps to element 0 and column 6 to element 3. Null doubles as the test for "not a typed
// column" throughout the inputs page.
const TInputColumn *ColumnOf(int col) { return col >= 3 && col <= 6 ? &InputColumns[col - 3] : nullptr; }
bool IsZoneCol(int col) { return col == 1 || col == 2; }
bool IsOptionCol(int col) { return col >= 7 && col <= 14; }
// Storage differs by column kind. Typed and option columns have one byte per input, so the row
// picks the byte; zone columns have one byte per zone, so the column picks it and the row picks a
// bit. Column 2, row 5 is therefore the second byte of we_strefy0, bit 4. The name column, and
// rows outside 1 to 8, give -1.
int ColumnAddr(int col, int row)
{
    if (row < 1 || row > Inputs) return -1;
    if (const TInputColumn *c = ColumnOf(col)) return kv10::Addr(*c->var, row - 1);
    if (IsZoneCol(col)) return kv10::Addr(pv::we_strefy0, col - 1);
    if (IsOptionCol(col)) return kv10::Addr(pv::opcje_we, row - 1);
    return -1;
}
// Option columns run from the high bit down: column 7 is 0x80 and column 14 is 0x01. The result
// 0xFF marks a typed column that owns its whole byte. The row must be 1 to 8, as it is not checked
// here and sets the shift count.
std::uint8_t ColumnMask(int col, int row)
{
    if (IsZoneCol(col)) return std::uint8_t(1u << (row - 1));
    if (IsOptionCol(col)) return std::uint8_t(1u << (14 - col));
    return 0xFF;
}
// The text of a set bit, leading space included. The store functions compare a cell with it
// exactly, so any other text, even "X" without the space, clears the bit.
const QString X = QStringLiteral(" X");
}

void TFormKV6::BuildInputsPage()
{
    auto *lay = new QVBoxLayout(TabSheetWe);
    kv10::BuildInputHeadings(TabSheetWe, lay, Tekst(txt::dnStrZone), StaticText5, StaticText6);
    SG_we = new TStringGrid(TabSheetWe, 15, 9);
    SG_we->setObjectName(QStringLiteral("SG_we"));
    SG_we->SetOptions(SG_we->Options() | goColSizing);
    SG_we->SetDefaultRowHeight(17);
    SG_we->SetDefaultColWidth(26);
    SG_we->SetColWidths(0, 170);
    const int widths[] = {80, 150, 190, 80};
    for (int c = 3; c <= 6; ++c) SG_we->SetColWidths(c, widths[c - 3]);
    SG_we->setFixedHeight(9 * 18 + 20);
    lay->addWidget(SG_we);
    ChListBox = new TListBox(TabSheetWe);
    ChListBox->setObjectName(QStringLiteral("ChListBox"));
    // A zero means no caption from the text table; columns 1 and 2 get their zone letters just
    // below.
    const int heads[] = {txt::dnWeInput, 0, 0, txt::dnWeSens, txt::dnWeWiring, txt::dnWeType, txt::dnWeDelay};
    for (int c = 0; c <= 6; ++c)
        if (heads[c]) SG_we->SetCells(c, 0, Tekst(heads[c]));
    SG_we->SetCells(1, 0, QStringLiteral("A"));
    SG_we->SetCells(2, 0, QStringLiteral("B"));
    const char *opt[] = {"P", "G", "A1", "A3", "AD", "PU", "RB", "RD"};
    for (int c = 7; c <= 14; ++c) SG_we->SetCells(c, 0, QString::fromLatin1(opt[c - 7]));

    SG_we->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (col < 1 || row < 1) return;
        const bool editing = SG_we->EditorMode() && SG_we->Col() == col && SG_we->Row() == row;
        // While a cell is being edited the grid's own text is drawn, so half-typed input stays
        // visible. Otherwise a typed column shows the value read through its binding, and the bit
        // columns show their cell text.
        const QString text = editing || !ColumnOf(col) ? SG_we->Cells(col, row) : InputCellText(col, row);
        kv10::PaintCell(SG_we, r, text, CellChanged(SG_we, col, row));
    };
    WireInputsGrid({2, 3, 7, &InputColumns});
    kv10::WireCellHints(SG_we, m_weHintCol, m_weHintRow, [this](int c, int) { return InputColumnHint(c); });

    // The control input.
    auto *gCtl = new TGroupBox(TabSheetWe, Tekst(txt::k6Ctl));
    gCtl->setObjectName(QStringLiteral("GroupBoxCTL"));
    auto *lc = new QHBoxLayout(gCtl);
    RG_CTLz = new TRadioGroup(gCtl, Tekst(txt::k6CtlScope));
    RG_CTLz->setObjectName(QStringLiteral("RG_CTLz"));
    const QString zone = Tekst(txt::dnStrZone);
    // The item order is the stored code: 0 unused, 1 zone A, 2 zone B, 3 both. BindInputs writes
    // the index as it is, so the items must not be rearranged.
    for (const QString &s : {Tekst(txt::k6Unused), zone + QStringLiteral(" A"), zone + QStringLiteral(" B"),
                             zone + QStringLiteral(" A && B")})
        RG_CTLz->Items().Add(s);
    RG_CTLf = new TRadioGroup(gCtl, Tekst(txt::dnTmrFunc));
    RG_CTLf->setObjectName(QStringLiteral("RG_CTLf"));
    RG_CTLf->SetColumns(2);
    RG_CTLf->Items().Add(Tekst(txt::k6Unused));
    // With the unused item this makes eight entries, indexes 0 to 7, which fills the three bits
    // BindInputs reads for the function.
    for (int i = 0; i < 7; ++i) RG_CTLf->Items().Add(TekstLine(txt::k6CtlFunctions, i));
    lc->addWidget(RG_CTLz);
    lc->addWidget(RG_CTLf, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(gCtl);
    row->addStretch(1);
    lay->addLayout(row);
    lay->addStretch(1);
}

// Gives an empty text for a cell that has no binding or whose field the layout lacks, so the draw
// handler can call it before the page is bound.
QString TFormKV6::InputCellText(int col, int row) const
{
    const TFieldBinding *b = BoundCell(SG_we, col, row);
    return b && !b->Absent() ? b->ReadString() : QString();
}

// Accepts typed columns only; bit columns are changed through StoreInputBits. Highlight follows
// the write so that the mark reflects the new value.
void TFormKV6::StoreInputCell(int col, int row, const QString &text)
{
    if (TFieldBinding *b = BoundCell(SG_we, col, row); b && !b->Absent() && ColumnOf(col)) {
        b->WriteString(text);
        b->Highlight();
    }
}

// Space on a bit cell: the cell flips and goes into its bit.
void TFormKV6::StoreInputBits(int col, int row)
{
    TFieldBinding *b = BoundCell(SG_we, col, row);
    // Checked before the toggle, otherwise the grid would show a mark with no byte behind it.
    if (!b || b->Absent()) return;
    // The toggle has to come before Store, which takes no value of its own and works from the text
    // now in the cell.
    kv10::ToggleBitCell(SG_we, col, row);
    b->Store();
    SG_we->Invalidate();
}

void TFormKV6::BindInputs()
{
    // Null means the layout is unchanged and the table still holds; the radio groups are passed so
    // that a rebuild enables them again.
    TFieldBindings *page = Rebind(m_inputs, {RG_CTLz, RG_CTLf});
    if (!page) return;
    for (int n = 1; n <= Inputs; ++n)
        for (int c = 1; c <= 14; ++c) {
            const std::uint8_t mask = ColumnMask(c, n);
            // A whole-byte column passes mask 0 instead of 0xFF; bit columns pass their single
            // bit, so eight cells can share one byte.
            TFieldBinding &b = page->BindCell(SG_we, c, n, {FieldAddress(ColumnAddr(c, n)), 1, mask == 0xFF ? 0u : mask});
            b.PaintedByGrid();
            // The lambdas keep the pointer t, which stays valid because InputColumns is a constant
            // of the whole file and is never resized.
            if (const TInputColumn *t = ColumnOf(c))
                b.Text([t](const TFieldBytes &v) { return t->text(v.at(0)); },
                       [t](const QString &typed, TFieldBytes &v) { v.at(0) = t->store(typed); });
            else
                b.Text([mask](const TFieldBytes &v) { return v.at(0) & mask ? X : QString(); },
                       [mask](const QString &t, TFieldBytes &v) {
                           // Changes only this cell's bit. With 0x21 in the byte and mask 0x80, a
                           // marked cell gives 0xA1 and an empty one leaves 0x21; the neighbours
                           // keep their values.
                           v.at(0) = t == X ? std::uint8_t(v.at(0) | mask) : std::uint8_t(v.at(0) & ~mask);
                       });
        }
    // The control input: the scope in bits 0-1, the function in bits 4-6; an item stores its whole nibble.
    const int aux = FieldAddress(kv10::Addr(pv::fun_aux));
    // Both groups share one byte, split by their masks. Byte 0x52 reads as scope 2, zone B;
    // choosing item 3 gives 0x50 + 3 = 0x53. Bit 2 is ignored in reading and cleared by a store,
    // so 0x56 also reads as 2.
    page->Bind(RG_CTLz, {aux, 1, 0x0F})
        .Value([](const TFieldBytes &b) { return b.at(0) & 3; }, [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t((b.at(0) & 0xF0) + v); });
    // For 0x52 the function is 5; choosing item 1 gives 0x02 + 16 = 0x12, with the scope
    // untouched. Bit 7 is dropped in reading and becomes 0 on a store, as items stop at 7.
    page->Bind(RG_CTLf, {aux, 1, 0xF0})
        .Value([](const TFieldBytes &b) { return (b.at(0) >> 4) & 7; },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t((b.at(0) & 0x0F) + v * 16); });
}

// The wiring and type columns list their codes one per line. An option column takes its own text,
// counted from dnInOpt1, so the eight texts must have consecutive ids in column order. Other
// columns return an empty string, hence no hint text.
QString TFormKV6::InputColumnHint(int col) const
{
    QStringList l;
    if (col == 4)
        for (int i = 0; i <= 5; ++i) l << InputWiringName(i, true);
    else if (col == 5)
        for (int i = 0; i <= 19; ++i) l << InputTypeName(i, true);
    else if (IsOptionCol(col))
        l = Tekst(txt::dnInOpt1 + col - 7).split(QLatin1Char('\r'));
    return l.join(QLatin1Char('\n'));
}

void TFormKV6::ShowInputs()
{
    // Holds m_refreshing true for the whole method and restores its earlier value on return, even
    // if something below throws.
    const QScopedValueRollback<bool> showing(m_refreshing, true);
    // Only a typed column allows text editing; on a bit column the pointer is null and the editor
    // is turned off.
    kv10::SetEditing(SG_we, ColumnOf(SG_we->Col()));
    // The labels are read from the LCD image on each showing, so names changed since the last
    // visit appear here.
    for (int n = 1; n <= Inputs; ++n)
        SG_we->SetCells(0, n, QString::number(n) + QStringLiteral(": ") +
                                  ReadLcdName16(TBytesIn(LcdImages[0].data(), LcdImages[0].size()), LcdInputNamesAddr, n));
    // Binding precedes Fill, which returns at once when the page has no table.
    BindInputs();
    Fill(m_inputs);
    SG_we->Invalidate();
    SG_weTopLeftChanged(SG_we);
}

void TFormKV6::RG_CTLzClick(TObject *) { StoreBound(RG_CTLz); }

void TFormKV6::RG_CTLfClick(TObject *) { StoreBound(RG_CTLf); }

// ---- zones page -------------------------------------------------------------------------------------
int TFormKV6::ZoneRowAddress(int row) const
{
    // The three fields repeat for each zone: rows 1 to 3 are zone A and rows 4 to 6 zone B, one
    // byte further. Row 5 gives (5 - 1) % 3 = 1, so we_blkc_s0 at offset 1.
    static Dl_Dt *const v[3] = {&pv::we_strefy0, &pv::we_blkc_s0, &pv::we_blks_s0};
    if (row < 1 || row > 6) return -1;
    return kv10::Addr(*v[(row - 1) % 3], row > 3 ? 1 : 0);
}

void TFormKV6::BuildZonesPage()
{
    auto *lay = new QVBoxLayout(TabSheetStr);
    SG_Str = new TStringGrid(TabSheetStr, 9, 7);
    SG_Str->setObjectName(QStringLiteral("SG_Str"));
    SG_Str->SetDefaultRowHeight(18);
    SG_Str->SetDefaultColWidth(26);
    SG_Str->SetColWidths(0, 190);
    SG_Str->SetCells(0, 0, Tekst(txt::dnTabWe));
    for (int c = 1; c <= 8; ++c) SG_Str->SetCells(c, 0, QString::number(c));
    const int rows[3] = {txt::dnStrMember, txt::dnStrAuto, txt::dnStrOutBlock};
    for (int r = 1; r <= 6; ++r) SG_Str->SetCells(0, r, Tekst(rows[(r - 1) % 3]));
    // Only a space on a bound, present cell acts; other keys pass on unchanged. Clearing k marks
    // the key as used, and the toggle precedes Store because the store works from the cell text.
    SG_Str->OnKeyPress = [this](TObject *, TKeyChar &k) {
        const int col = SG_Str->Col(), row = SG_Str->Row();
        TFieldBinding *b = BoundCell(SG_Str, col, row);
        if (!b || b->Absent() || k != TKeyChar(' ')) return;
        k = 0;
        kv10::ToggleBitCell(SG_Str, col, row);
        b->Store();
        SG_Str->Invalidate();
    };
    SG_Str->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (col < 1 || row < 1) return;
        const bool member = row == 1 || row == 4;
        // Lower case is for drawing only, to set the blocking rows apart from membership. The cell
        // itself keeps " X", which the store function compares against.
        const QString t = member ? SG_Str->Cells(col, row) : SG_Str->Cells(col, row).toLower();
        kv10::PaintCell(SG_Str, r, t, CellChanged(SG_Str, col, row), clWindow, clWindowText, member);
        TCanvas *cv = SG_Str->Canvas();
        if (row == 3) {  // the rows of zone A end with a separator
            cv->Pen().SetColor(clWhite);
            cv->MoveTo(r.Left, r.Bottom - 2);
            cv->LineTo(r.Right, r.Bottom - 2);
            cv->Brush().SetColor(clBtnFace);
            cv->FillRect(TRect{r.Left, r.Bottom - 1, r.Right + 1, r.Bottom + 1});
        } else if (row == 4) {
            // Completes the separator begun under row 3, with a shadow line along the top of zone
            // B's first row.
            cv->Pen().SetColor(clBtnShadow);
            cv->MoveTo(r.Left, r.Top);
            cv->LineTo(r.Right + 1, r.Top);
        }
    };
    kv10::WireGrid(this, SG_Str, nullptr, [](int col) { return col >= 1; });
    kv10::FitGrid(SG_Str);
    auto *head = new QHBoxLayout;
    auto *zA = new TStaticText(TabSheetStr, Tekst(txt::dnStrZone) + QStringLiteral(" A"));
    auto *zB = new TStaticText(TabSheetStr, Tekst(txt::dnStrZone) + QStringLiteral(" B"));
    zA->setObjectName(QStringLiteral("StaticTextA"));
    zB->setObjectName(QStringLiteral("StaticTextB"));
    auto *labels = new QVBoxLayout;
    labels->addSpacing(18);
    labels->addWidget(zA);
    labels->addWidget(zB);
    head->addLayout(labels);
    head->addWidget(SG_Str);
    head->addStretch(1);
    lay->addLayout(head);

    auto *boxes = new QHBoxLayout;
    const int gTitles[2] = {txt::k6GrpZone, txt::k6GrpKeypad};
    for (int g = 0; g < 2; ++g) {
        auto *gb = new TGroupBox(TabSheetStr, Tekst(gTitles[g]));
        gb->setObjectName(QStringLiteral("GroupBox%1").arg(g + 1));
        auto *gl = new QVBoxLayout(gb);
        for (int i = 0; i < 8; ++i) {
            // The first group holds numbers 14 to 21 and the second 22 to 29, the order in which
            // FormCreate fills ZoneBoxes.
            const int n = 14 + 8 * g + i;
            QString text;
            // The first three captions are lines of one text, the fourth box has none, and boxes 4
            // to 7 take the four texts starting at dnSo4.
            if (g == 0)
                text = i < 3 ? TekstLine(txt::k6ZoneOpts, i) : i == 3 ? QString() : Tekst(txt::dnSo4 + i - 4);
            else
                text = Tekst(txt::dnSo8 + i);
            auto *cb = new TCheckBox(gb, text);
            cb->setObjectName(QStringLiteral("CheckBox%1").arg(n));
            // Tags 50 to 57 select opc_man and 60 to 67 sygn_man in OptionTagAddress, the last
            // digit being the bit.
            cb->Tag = (g == 0 ? 50 : 60) + i;
            m_boxes[std::size_t(n)] = cb;
            // CheckBox17, the one without a caption, is hidden but still created, so the numbering
            // and the ZoneBoxes array have no gap.
            if (n == 17) cb->hide();
            gl->addWidget(cb);
        }
        boxes->addWidget(gb);
    }
    boxes->addStretch(1);
    lay->addLayout(boxes);
    lay->addStretch(1);
}

void TFormKV6::BindZones()
{
    TFieldBindings *page = Rebind(m_zones, {});
    if (!page) return;
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 8; ++c) {
            // Column 1 is bit 0 and column 8 is bit 7. Rows 1 and 4 use the same we_strefy0 bytes
            // as columns A and B of the inputs grid, so both pages edit the same membership bits.
            const std::uint8_t bit = std::uint8_t(1u << (c - 1));
            page->BindCell(SG_Str, c, r, {FieldAddress(ZoneRowAddress(r)), 1, bit})
                .Text([bit](const TFieldBytes &b) { return b.at(0) & bit ? X : QString(); },
                      [bit](const QString &t, TFieldBytes &b) {
                          b.at(0) = t == X ? std::uint8_t(b.at(0) | bit) : std::uint8_t(b.at(0) & ~bit);
                      })
                .PaintedByGrid();
        }
    BindOptionBoxes(*page, ZoneBoxes.data(), ZoneBoxes.size());
}

// Fill runs on every showing, even when BindZones kept its table, so membership changed on the
// inputs page is picked up here.
void TFormKV6::ShowZones()
{
    BindZones();
    Fill(m_zones);
    SG_Str->Invalidate();
}
