// Partitions tab: inputs by partition (SG_Str) and partition options (SG_SO).
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "platform/FieldBinding.h"
#include "platform/WindowHelpers.h"

namespace {
// Shows two grids in which each cell is one bit of a 16-bit word in the settings image, and
// handles their painting, focus and keys. BuildZonesTab must run first, because BindZonesPage
// saves the painters it installs. ShowZones then binds the cells, or keeps the bindings while the
// layout is unchanged, and refreshes them. A space goes through ZonesKeyPress, which stores the
// cell's bit and refreshes the cells of the same word; ZonesDraw reads its text from the same
// bindings. With the old zone layout one row in four of SG_Str is blanked and skipped.
bool OldLayout() { return HasOldZones(DeviceType); }
}

// Each partition takes four rows, and remainder 2 is the output-block row, so the old layout hides
// rows 3, 7, 11 and 15.
bool TFormDn::ZoneRowHidden(int row) { return OldLayout() && row >= 1 && (row - 1) % 4 == 2; }

void TFormDn::BuildZonesTab()
{
    QWidget *box = ScrollingPage(TabSheetStr, QStringLiteral("ScrollBox1"), false);
    auto *lay = new QHBoxLayout(box);

    auto *labels = new QWidget(box);
    labels->setFixedWidth(70);
    SG_Str = new TStringGrid(box, 17, 17);
    SG_Str->setObjectName(QStringLiteral("SG_Str"));
    // ZoneWordAddress tells the grids apart by this Tag: 1 is the options grid, anything else the
    // partition rows.
    SG_Str->Tag = 0;
    SG_Str->SetDefaultColWidth(24);
    SG_Str->SetColWidths(0, 170);
    SG_Str->SetDefaultRowHeight(18);
    kv10::FitGrid(SG_Str);
    SG_Str->SetCells(0, 0, Tekst(txt::dnStrInputs));
    for (int c = 1; c <= 16; ++c) SG_Str->SetCells(c, 0, QString::number(c));
    const int kinds[4] = {txt::dnStrMember, txt::dnStrAuto, txt::dnStrOutBlock, txt::dnStrLed};
    // The order of kinds must match the kind numbers of kv10::ZoneWord, as both are indexed by
    // (row - 1) % 4: row 6 gives 1, the auto-block of partition B.
    for (int r = 1; r <= 16; ++r) SG_Str->SetCells(0, r, Tekst(kinds[(r - 1) % 4]));
    auto *ll = new QVBoxLayout(labels);
    // A grid row counts as 19 pixels, its height of 18 plus one, so this margin passes the header
    // row and each label below spans its partition's four rows.
    ll->setContentsMargins(0, 19, 0, 0);
    ll->setSpacing(0);
    for (int p = 0; p < 4; ++p) {
        auto *t = new TStaticText(labels, Tekst(txt::dnStrZone) + QStringLiteral(" ") + QChar('A' + p));
        t->setObjectName(QStringLiteral("StaticText%1").arg(7 + p));
        t->setFixedHeight(4 * 19);
        t->setAlignment(Qt::AlignCenter);
        t->setFrameShape(QFrame::Panel);
        ll->addWidget(t);
    }
    ll->addStretch();

    SG_SO = new TStringGrid(box, 5, 17);
    SG_SO->setObjectName(QStringLiteral("SG_SO"));
    SG_SO->Tag = 1;
    SG_SO->SetDefaultColWidth(26);
    SG_SO->SetColWidths(0, 190);
    SG_SO->SetDefaultRowHeight(18);
    kv10::FitGrid(SG_SO);
    SG_SO->SetCells(0, 0, Tekst(txt::dnSoCaption));
    for (int c = 1; c <= 4; ++c) SG_SO->SetCells(c, 0, QString(QChar('A' + c - 1)));
    for (int r = 1; r <= 3; ++r) SG_SO->SetCells(0, r, Tekst(txt::dnSoGoto));
    // The thirteen texts must have consecutive numbers: row 4 takes dnSo3 and row 16 takes dnSo3 +
    // 12.
    for (int r = 4; r <= 16; ++r) SG_SO->SetCells(0, r, Tekst(txt::dnSo3 + r - 4));

    for (TStringGrid *g : {SG_Str, SG_SO}) {
        g->OnDrawCell = [this, g](TObject *, int col, int row, const TRect &r, TGridDrawState) {
            if (col >= 1 && row >= 1) ZonesDraw(g, col, row, r);
        };
        g->OnKeyPress = [this, g](TObject *, TKeyChar &k) { ZonesKeyPress(g, k); };
        kv10::WireGrid(this, g, nullptr, [](int col) { return col >= 1; });
    }
    SG_Str->OnSelectCell = [](TObject *, int, int row, bool &can) {
        if (ZoneRowHidden(row)) can = false;
    };
    SG_Str->OnKeyDown = [this](TObject *, int &k, TShiftState) {
        if (!OldLayout()) return;
        const int r = SG_Str->Row();
        // Steps over the hidden row: Down goes from row 2 to 4 and Up from row 4 to 2. Clearing k
        // keeps the grid from handling the key as well.
        if (k == Qt::Key_Down && (r - 1) % 4 == 1 && r + 2 <= 16) {
            SG_Str->FocusCell(SG_Str->Col(), r + 2);
            k = 0;
        } else if (k == Qt::Key_Up && (r - 1) % 4 == 3) {
            SG_Str->FocusCell(SG_Str->Col(), r - 2);
            k = 0;
        }
    };
    lay->addWidget(labels, 0, Qt::AlignTop);
    lay->addWidget(SG_Str, 0, Qt::AlignTop);
    lay->addSpacing(12);
    lay->addWidget(SG_SO, 0, Qt::AlignTop);
    lay->addStretch();
}

// Address of the two-byte word behind a cell, or -1 for a header cell or an absent variable. In
// the options grid the column picks the word (column 3 is offset 4), while in SG_Str the row does:
// row 6 is kind 1 of partition 1.
int TFormDn::ZoneWordAddress(const TStringGrid *g, int col, int row) const
{
    if (col < 1 || row < 1) return -1;
    if (g->Tag == 1) return kv10::Addr(pv::opc_str0, 2 * (col - 1), 2);
    return kv10::ZoneWord((row - 1) % 4, (row - 1) / 4);
}

// One binding per cell, each the bit of its word; rebuilt when the layout changes.
void TFormDn::BindZonesPage()
{
    // The device type belongs in the key beside the addresses, because ZoneRowHidden depends on it
    // and is evaluated while the cells are bound.
    QString layout = QString::number(DeviceType);
    for (const Dl_Dt *v : {&pv::we_strefy0, &pv::we_blkc_s0, &pv::we_blks_s0, &pv::we_blks_s1, &pv::we_blks_s2,
                           &pv::we_blks_s3, &pv::we_wysw_s0, &pv::opc_str0})
        layout += QLatin1Char(',') + QString::number(v->a);
    if (m_zonesPage && layout == m_zonesLayout) return;
    // Saved once, before a page exists; on later calls the grids may already hold a painter
    // chained by the bindings.
    if (!m_zonesPage) m_zonesDraw = {SG_Str->OnDrawCell, SG_SO->OnDrawCell};
    // The grids' own painters again, so a new page chains to them and not to the old one.
    m_zonesPage.reset();
    SG_Str->OnDrawCell = m_zonesDraw[0];
    SG_SO->OnDrawCell = m_zonesDraw[1];
    m_zonesPage = std::make_unique<TFieldBindings>();
    m_zonesLayout = layout;
    for (TStringGrid *g : {SG_Str, SG_SO})
        for (int col = 1; col < g->ColCount(); ++col)
            for (int row = 1; row <= 16; ++row) {
                // The grids are transposed: an options column is one word with its bits down the
                // rows, a partition row is one word with its bits across the columns.
                const int bit = g == SG_SO ? row - 1 : col - 1;
                // The mark of a set bit: a member, an auto-block, an output block, or the input's
                // place among the partition's LEDs; a partition's "go to" rows name the partition.
                const int kind = g == SG_SO ? (row <= 3 ? 4 : 5) : (row - 1) % 4;
                // The mask narrows the field to one bit (column 5 of SG_Str gives 0x0010), yet the
                // reader takes both bytes, since an LED mark depends on the lower bits too.
                m_zonesPage->BindCell(g, col, row, {FieldAddress(ZoneWordAddress(g, col, row)), 2, 1u << bit})
                    .Text([kind, bit, col, row](const TFieldBytes &b) {
                              const unsigned word = b.at(0) | unsigned(b.at(1)) << 8;
                              if (!((word >> bit) & 1)) return QString();
                              switch (kind) {
                              case 0: return QStringLiteral(" X");
                              case 1: return QStringLiteral(" a");
                              case 2: return QStringLiteral(" b");
                              case 3: return BitOrdinalText(word, col);
                              // The partition skips itself in its own list: column 2 (B) shows A,
                              // C and D in rows 1 to 3, the added 1 starting at row 2.
                              case 4: return QStringLiteral(" ") + QChar('A' + row - 1 + (row >= col ? 1 : 0));
                              default: return QStringLiteral(" X");
                              }
                          },
                          [bit](const QString &t, TFieldBytes &b) {
                              // Bit 10 is mask 0x04 of byte 1. Any non-empty text sets the bit,
                              // whatever the mark.
                              const auto m = std::uint8_t(1u << (bit % 8));
                              std::uint8_t &v = b.at(std::size_t(bit / 8));
                              v = t.isEmpty() ? std::uint8_t(v & ~m) : std::uint8_t(v | m);
                          })
                    .PaintedByGrid()
                    .NoHighlight(g == SG_Str && ZoneRowHidden(row));
            }
}

void TFormDn::ShowZones()
{
    // Binding comes first, since m_zonesPage is null before the first call and may be replaced on
    // a layout change.
    BindZonesPage();
    m_zonesPage->Refresh();
    SG_Str->Invalidate();
    SG_SO->Invalidate();
}

void TFormDn::ZonesKeyPress(TStringGrid *g, TKeyChar &key)
{
    const int col = g->Col(), row = g->Row();
    if (row < 1 || col < 1 || !m_zonesPage) return;
    if (g == SG_Str && ZoneRowHidden(row)) return;
    TFieldBinding *b = m_zonesPage->FindCell(g, col, row);
    // Other keys leave here with key untouched; it is cleared only when a toggle follows.
    if (!b || b->Absent() || key != TKeyChar(' ')) return;
    key = 0;
    // Only the cell's own bit flips; the word's other cells are shown from the image again.
    g->SetCells(col, row, b->ReadString().isEmpty() ? QStringLiteral(" X") : QString());
    // Store takes the text just put in the cell. The X only has to be non-empty, as the refresh
    // below replaces it with the mark of the row's kind.
    b->Store();
    // One LED bit renumbers those after it: with inputs 2, 5 and 9 set, clearing 2 turns 5 from
    // second to first and 9 from third to second.
    for (TFieldBinding *o : m_zonesPage->All())
        if (o->Control() == g && o->Field().Address == b->Field().Address) o->Refresh();
    g->Invalidate();
}

// Position of the column's bit among the set bits, counted from column 1, or empty when that bit
// is clear. With columns 2, 3 and 5 set, column 5 gives 3.
QString TFormDn::BitOrdinalText(unsigned mask, int col)
{
    if (col <= 0 || mask == 0 || col > 32 || !(mask & BitMask[col - 1])) return QString();
    int n = 0;
    for (int i = 0; i < col; ++i)
        if (mask & BitMask[i]) ++n;
    // Two characters at most: 9 gets a leading space, 12 fills both, and 13 or more shows a
    // question mark.
    if (n > 12) return QStringLiteral(" ?");
    return n < 10 ? QStringLiteral(" ") + QString::number(n) : QString::number(n);
}

QString TFormDn::ZoneCellText(const TStringGrid *g, int col, int row) const
{
    const TFieldBinding *b = m_zonesPage ? m_zonesPage->FindCell(g, col, row) : nullptr;
    return b && !b->Absent() ? b->ReadString() : QString();
}

void TFormDn::ZonesDraw(TStringGrid *g, int col, int row, const TRect &r)
{
    const TFieldBinding *b = m_zonesPage ? m_zonesPage->FindCell(g, col, row) : nullptr;
    if (!b || b->Absent()) return;
    // Text and background share one colour, so the row looks empty although its cells stay bound.
    if (g == SG_Str && ZoneRowHidden(row)) {
        kv10::PaintCell(g, r, QString(), false, clBtnFace, clBtnFace);
        return;
    }
    const bool bold = g == SG_Str && (row - 1) % 4 == 0;
    kv10::PaintCell(g, r, b->ReadString(), b->Changed(), clWindow, clWindowText, bold);
    if (g == SG_Str) {
        QPainter *p = g->Canvas()->Painter();
        if (!p) return;
        // Partitions are divided below rows 4, 8 and 12 and, in the shadow colour, above rows 5, 9
        // and 13; the outer edges get no line.
        if (row % 4 == 0 && row < 16) {
            p->setPen(ToQColor(clWhite));
            p->drawLine(r.Left, r.Bottom - 2, r.Right, r.Bottom - 2);
            p->setPen(ToQColor(clBtnFace));
            p->drawLine(r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
            p->drawLine(r.Left, r.Bottom, r.Right, r.Bottom);
        }
        if (row % 4 == 1 && row > 1) {
            p->setPen(ToQColor(clBtnShadow));
            p->drawLine(r.Left, r.Top, r.Right + 1, r.Top);
        }
    }
}
