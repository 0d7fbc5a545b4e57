/*
 * Runs the event-code grids of the monitoring pages over a table of cell roles. Wire hooks the
 * handlers of a grid to a shared copy of its roles and remembers the grid; Refresh then binds its
 * code and flag cells to the panel image and shows them. The handlers look up a cell's binding at
 * each event, so they keep working when the table of bindings is rebuilt, and do without one
 * before the first Refresh. Typed codes reach the image through the bindings, flags through
 * Toggle. Two free functions build the partitions' grid pair and the AC delay box.
 */
#include "kv10/CodeGridRules.h"
#include <memory>
#include <QBoxLayout>
#include <QGridLayout>
#include "core/Teksty.h"
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/UnitConst.h"
#include "kv10/Kv10Fields.h"
#include "platform/MaskEdit.h"
#include "platform/VclControls.h"

namespace kv10 {
TFieldBinding *TCodeGrids::Cell(const TStringGrid *g, int col, int row) const
{
    return m_fields ? m_fields->FindCell(g, col, row) : nullptr;
}

// Collects the layout of the wired grids first and builds the bindings anew only when it differs
// from the last one. The highlight rule at the end is set on every call, since the station mode
// can change without moving a field.
void TCodeGrids::Bind()
{
    std::vector<int> layout;
    for (const TGrid &e : m_grids)
        for (int r = 1; r < e.Grid->RowCount(); ++r)
            for (int c = 1; c < e.Grid->ColCount(); ++c) {
                const TCodeCell cell = e.Roles->Cell(c, r);
                if (cell.Kind != TCodeCell::Code && cell.Kind != TCodeCell::Flag) continue;
                // Absent cells are listed too, with address -1, so a field that appears or
                // vanishes with another device type also changes the layout.
                layout.insert(layout.end(), {c, r, int(cell.Kind), cell.Addr, cell.Bit});
            }
    if (!m_fields || layout != m_layout) {
        m_layout = layout;
        // The old table's handlers stay in the grids, inert.
        m_fields = std::make_unique<TFieldBindings>();
        for (const TGrid &e : m_grids)
            for (int r = 1; r < e.Grid->RowCount(); ++r)
                for (int c = 1; c < e.Grid->ColCount(); ++c) {
                    const TCodeCell cell = e.Roles->Cell(c, r);
                    // The lambdas hold the shared roles and not e, because a later Wire may move
                    // the elements of m_grids. Dashed is asked for at each call, so a change of
                    // the code form needs no new binding.
                    const std::shared_ptr<TCodeGridRoles> roles = e.Roles;
                    if (cell.Kind == TCodeCell::Code) {
                        m_fields->BindCell(e.Grid, c, r, {FieldAddress(cell.Addr), 1, 0})
                            .Text([roles, c, r](const TFieldBytes &b) { return CodeByteText(b.at(0), roles->Cell(c, r).Dashed); },
                                  [roles, c, r](const QString &t, TFieldBytes &b) {
                                      const bool none = roles->Store && roles->Store(c, r, t);
                                      b.at(0) = none ? 0 : std::uint8_t(CodeTextToWord(t) & 0xFF);
                                  })
                            .PaintedByGrid();
                    } else if (cell.Kind == TCodeCell::Flag) {
                        // The mask also marks the field as a flag: code cells are bound with mask
                        // 0, and the tests of Field().Mask tell the two apart.
                        const std::uint8_t bit = std::uint8_t(1u << cell.Bit);
                        m_fields->BindCell(e.Grid, c, r, {FieldAddress(cell.Addr), 1, bit})
                            .Text([bit](const TFieldBytes &b) { return b.at(0) & bit ? QStringLiteral(" X") : QString(); },
                                  [bit](const QString &t, TFieldBytes &b) {
                                      // Only this bit changes, the other flags of the byte stay:
                                      // with bit 1, 0x05 becomes 0x07 when set and 0x05 again when
                                      // cleared.
                                      b.at(0) = t == QStringLiteral(" X") ? std::uint8_t(b.at(0) | bit) : std::uint8_t(b.at(0) & ~bit);
                                  })
                            .PaintedByGrid();
                    }
                }
    }
    for (const TGrid &e : m_grids) {
        const bool flags = e.Roles->StationMode() == 3;
        for (TFieldBinding *b : m_fields->All())
            if (b->Control() == e.Grid && b->Field().Mask) b->NoHighlight(!flags);
    }
}

void TCodeGrids::Refresh()
{
    Bind();
    m_fields->Refresh();
    for (const TGrid &e : m_grids) e.Grid->Invalidate();
}

void TCodeGrids::Toggle(TStringGrid *g, const TCodeGridRoles &roles, int col, int row)
{
    const TCodeCell c = roles.Cell(col, row);
    TFieldBinding *b = Cell(g, col, row);
    // Absent fields and flags hidden by the station mode stay as they are.
    if (c.Kind != TCodeCell::Flag || c.Addr < 0 || roles.StationMode() != 3 || !b || b->Absent()) return;
    ToggleBitCell(g, col, row);
    // The cell text already has its new state here. Cells sharing the bit are brought in line
    // before Store writes the image.
    if (roles.Toggled) roles.Toggled(col, row, g->Cells(col, row) == QStringLiteral(" X"));
    b->Store();
    g->Invalidate();
}

void TCodeGrids::Wire(TGridHost *host, TStringGrid *g, const TCodeGridRoles &rolesIn)
{
    // The handlers outlive the caller's struct, so they share a copy of it. They also keep this,
    // so the TCodeGrids object must stay in place as long as the grid sends events.
    auto roles = std::make_shared<TCodeGridRoles>(rolesIn);
    m_grids.push_back({g, roles});
    g->SetOptions(g->Options() | goEditing);
    g->OnGetEditMask = [roles](TObject *, int, int, QString &m) { m = roles->Mask(); };
    // The cell editor of a code starts from both digits, zeros as "0", low digit first.
    g->OnGetEditText = [this, roles, g](TObject *, int c, int r, QString &v) {
        const TFieldBinding *b = Cell(g, c, r);
        if (b && !b->Absent() && !b->Field().Mask && roles->EditFromDigits && roles->EditFromDigits())
            v = SwappedHex(b->ReadBytes(b->Page().Image()).at(0));
    };
    g->OnSelectCell = [roles, g](TObject *, int c, int r, bool &can) {
        const TCodeCell cell = roles->Cell(c, r);
        // For the heading row and column the grid's own answer in can stands.
        if (r < 1 || c < 1) return;
        if (cell.Kind == TCodeCell::Flag) can = roles->StationMode() == 3;
        else if (cell.Kind == TCodeCell::Code) can = cell.Addr >= 0;
        else can = false;
        // Editing is switched per selected cell: a flag opens no editor, so the space key reaches
        // the toggle below.
        if (can) SetEditing(g, cell.Kind == TCodeCell::Code);
    };
    g->OnKeyPress = [this, roles, g](TObject *, TKeyChar &k) {
        const int c = g->Col(), r = g->Row();
        if (roles->Cell(c, r).Kind == TCodeCell::Flag) {
            if (k == TKeyChar(' ')) Toggle(g, *roles, c, r);
            // Every printable key is swallowed on a flag, the space just used included; control
            // characters below 32 go on to the grid.
            if (k.unicode() >= 32) k = 0;
            return;
        }
        HexKeyFilter(k);
    };
    g->OnKeyDown = [roles](TObject *, int &k, TShiftState) {
        if (roles->KeyDown && roles->KeyDown(k)) k = 0;
    };
    // A typed code is stored at every keystroke by its cell's binding; nothing is stored by showing.
    g->OnDrawCell = [this, roles, g](TObject *, int c, int r, const TRect &rect, TGridDrawState) {
        if (c < 1 || r < 1) return;
        const TCodeCell cell = roles->Cell(c, r);
        if (cell.Kind == TCodeCell::None) return;
        if (cell.Kind == TCodeCell::Grey || cell.Addr < 0) {
            PaintCell(g, rect, QString(), false, clBtnFace);
            return;
        }
        const TFieldBinding *b = Cell(g, c, r);
        // Before the first Refresh there is no binding, and the cell is drawn as unchanged.
        const bool changed = b && b->Highlights() && b->Changed();
        if (cell.Kind == TCodeCell::Flag) {
            if (roles->StationMode() != 3) {
                PaintCell(g, rect, g->Cells(c, r), false, clBtnFace, clBtnFace);  // hidden
                return;
            }
            PaintCell(g, rect, g->Cells(c, r), changed, clBtnHighlight);
            return;
        }
        PaintCell(g, rect, roles->Shown ? roles->Shown(c, r) : g->Cells(c, r), changed);
    };
    WireGrid(host, g, nullptr, [roles, g](int c) { return roles->Cell(c, g->Row()).Kind == TCodeCell::Flag; });
}

void BuildZoneCodeGrids(QWidget *page, QBoxLayout *l, int zones, int rows, int nameWidth, int rowNames,
                        TStringGrid *&captions, TStringGrid *&grid, const std::function<void(TStringGrid *)> &wire)
{
    captions = new TStringGrid(page, zones, 1);
    captions->setObjectName(QStringLiteral("SG_KodyStrX"));
    captions->SetFixedCols(0);
    captions->SetFixedRows(0);
    captions->SetDefaultRowHeight(17);
    for (int p = 0; p < zones; ++p) {
        // A caption spans three columns and the two lines between them: with a line of 1 that is 3
        // * 35 - 1 = 104, and its own line makes up the 105 of the columns below. The 34 must
        // match the default column width of grid.
        captions->SetColWidths(p, 3 * (34 + captions->GridLineWidth()) - captions->GridLineWidth());
        captions->SetCells(p, 0, Tekst(txt::dnCodesZone) + QStringLiteral(" ") + QChar(u'A' + p));
    }
    captions->SetEnabled(false);
    captions->SetColor(clBtnFace);
    FitGrid(captions);
    // Partition p, from 0, owns columns 3p + 1 to 3p + 3, so four partitions make 13 columns and
    // the second one has 4, 5 and 6.
    grid = new TStringGrid(page, 3 * zones + 1, rows + 1);
    grid->setObjectName(QStringLiteral("SG_KodySTR"));
    grid->SetDefaultRowHeight(17);
    grid->SetDefaultColWidth(34);
    grid->SetColWidths(0, nameWidth);
    grid->SetCells(0, 0, Tekst(txt::dnCodesHead));
    for (int p = 0; p < zones; ++p) {
        grid->SetCells(3 * p + 1, 0, Tekst(txt::dnCodesKod));
        grid->SetCells(3 * p + 2, 0, QStringLiteral("S1"));
        grid->SetCells(3 * p + 3, 0, QStringLiteral("S2"));
    }
    for (int r = 1; r <= rows; ++r) grid->SetCells(0, r, TekstLine(rowNames, r - 1));
    wire(grid);
    FitGrid(grid);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    // The captions start after the name column and its line, above column 1. The width is read
    // after FitGrid.
    head->addSpacing(grid->ColWidths(0) + grid->GridLineWidth());
    head->addWidget(captions);
    head->addStretch();
    l->addLayout(head);
    l->addWidget(grid);
    l->addStretch();
}

TSpinEdit *BuildAcDelayBox(QWidget *p, QGridLayout *g, const QString &label, int minValue)
{
    auto *ac = new TGroupBox(p, QString());
    auto *al = new QHBoxLayout(ac);
    auto *e = new TSpinEdit(ac);
    e->setObjectName(QStringLiteral("SE_ACdel"));
    e->SetMinValue(minValue);
    e->SetMaxValue(99);
    e->SetMaxLength(2);
    al->addWidget(new TLabel(ac, label));
    al->addWidget(e);
    al->addWidget(new TLabel(ac, Tekst(txt::dnMin)));
    al->addStretch();
    g->addWidget(ac, 2, 1, Qt::AlignTop);
    g->setRowStretch(3, 1);
    g->setColumnStretch(2, 1);
    return e;
}
}
