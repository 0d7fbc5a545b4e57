#include "kv10/CodeGridRules.h"
#include <memory>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/UnitConst.h"
#include "kv10/Kv10Fields.h"
#include "platform/MaskEdit.h"
#include "platform/VclControls.h"

namespace kv10 {
QString CodeEditText(int addr)
{
    if (addr < 0) return QString();
    CheckField(PanelImage.size(), addr, 1);
    return SwappedHex(PanelImage[addr]);
}

void ToggleCodeFlag(TStringGrid *g, const TCodeGridRoles &roles, int col, int row)
{
    const TCodeCell c = roles.Cell(col, row);
    if (c.Kind != TCodeCell::Flag || c.Addr < 0 || roles.StationMode() != 3) return;
    ToggleBitCell(g, col, row);
    const bool on = g->Cells(col, row) == QStringLiteral(" X");
    if (roles.Toggled) roles.Toggled(col, row, on);
    SetBits(c.Addr, std::uint8_t(1u << c.Bit), on);
    g->Invalidate();
}

void WireCodeGrid(TGridHost *host, TStringGrid *g, const TCodeGridRoles &rolesIn)
{
    auto roles = std::make_shared<TCodeGridRoles>(rolesIn);
    g->SetOptions(g->Options() | goEditing);
    g->OnGetEditMask = [roles](TObject *, int, int, QString &m) { m = roles->Mask(); };
    g->OnGetEditText = [roles](TObject *, int c, int r, QString &v) {
        const TCodeCell cell = roles->Cell(c, r);
        if (cell.Kind == TCodeCell::Code && cell.Addr >= 0 && roles->EditFromDigits && roles->EditFromDigits())
            v = CodeEditText(cell.Addr);
    };
    g->OnSelectCell = [roles, g](TObject *, int c, int r, bool &can) {
        const TCodeCell cell = roles->Cell(c, r);
        if (r < 1 || c < 1) return;
        if (cell.Kind == TCodeCell::Flag) can = roles->StationMode() == 3;
        else if (cell.Kind == TCodeCell::Code) can = cell.Addr >= 0;
        else can = false;
        if (can) SetEditing(g, cell.Kind == TCodeCell::Code);
    };
    g->OnKeyPress = [roles, g](TObject *, TKeyChar &k) {
        const int c = g->Col(), r = g->Row();
        if (roles->Cell(c, r).Kind == TCodeCell::Flag) {
            if (k == TKeyChar(' ')) ToggleCodeFlag(g, *roles, c, r);
            if (k.unicode() >= 32) k = 0;
            return;
        }
        HexKeyFilter(k);
    };
    g->OnKeyDown = [roles](TObject *, int &k, TShiftState) {
        if (roles->KeyDown && roles->KeyDown(k)) k = 0;
    };
    // A typed code is stored at every keystroke; nothing is stored by showing.
    g->OnSetEditText = [roles](TObject *, int c, int r, const QString &v) {
        const TCodeCell cell = roles->Cell(c, r);
        if (cell.Kind != TCodeCell::Code || cell.Addr < 0) return;
        if (roles->Store && roles->Store(c, r, v)) return;
        PanelImage[cell.Addr] = std::uint8_t(CodeTextToWord(v) & 0xFF);
    };
    g->OnDrawCell = [roles, g](TObject *, int c, int r, const TRect &rect, TGridDrawState) {
        if (c < 1 || r < 1) return;
        const TCodeCell cell = roles->Cell(c, r);
        if (cell.Kind == TCodeCell::None) return;
        if (cell.Kind == TCodeCell::Grey || cell.Addr < 0) {
            PaintCell(g, rect, QString(), false, clBtnFace);
            return;
        }
        if (cell.Kind == TCodeCell::Flag) {
            if (roles->StationMode() != 3) {
                PaintCell(g, rect, g->Cells(c, r), false, clBtnFace, clBtnFace);  // hidden
                return;
            }
            const bool ref = (PanelImageRef[cell.Addr] >> cell.Bit) & 1;
            PaintCell(g, rect, g->Cells(c, r), (g->Cells(c, r) == QStringLiteral(" X")) != ref, clBtnHighlight);
            return;
        }
        PaintCell(g, rect, roles->Shown ? roles->Shown(c, r) : g->Cells(c, r), Differs(cell.Addr));
    };
    WireGrid(host, g, nullptr, [roles, g](int c) { return roles->Cell(c, g->Row()).Kind == TCodeCell::Flag; });
}

void StorePeriod(TMaskEdit *e, bool store, int d, int h, int m)
{
    if (store && e->hasFocus()) {
        WriteBcdPeriod(std::span<std::uint8_t>(PanelImage.data(), PanelImage.size()), d, h, m, e->Text());
    }
    e->SetColor(CellColor(Differs(d) || Differs(h) || Differs(m)));
}

void ShowPeriod(TMaskEdit *e, bool &refreshing, int d, int h, int m)
{
    const bool was = refreshing;
    refreshing = true;
    e->SetText(ReadBcdPeriod(BytesOf(PanelImage, 0, 1024), d, h, m));
    refreshing = was;
}

void TestTimeChange(TMaskEdit *e, bool refreshing)
{
    const int a = Addr(pv::czas_tlm, 0, 2);
    if (a < 0) return;
    if (!refreshing) WriteTimeHHMM(a, e->Text());
    e->SetColor(CellColor(Differs(a, 2)));
}

void TestTimeExit(TMaskEdit *e, bool &refreshing)
{
    const int a = Addr(pv::czas_tlm, 0, 2);
    if (a < 0) return;
    const QString stored = ReadTimeHHMM(a);
    if (e->Text() != stored) {
        const bool was = refreshing;
        refreshing = true;
        e->SetText(stored);
        refreshing = was;
    }
    e->SetColor(CellColor(Differs(a, 2)));
}

void AcDelayChange(TSpinEdit *e, bool refreshing)
{
    const int a = Addr(pv::ac_trdel);
    if (a < 0) return;
    if (!refreshing) PanelImage[a] = std::uint8_t(HexToInt(QString::number(e->Value())));
    e->SetColor(CellColor(Differs(a)));
}
}
