/*
 * Fills a grid from PanelImage and writes each edited byte straight back, with no separate save
 * step. CellAddress ties a cell to its image address; SecretByte and SecretsAllowed decide byte by
 * byte what filling, selecting, editing and painting may touch. SG1TopLeftChanged rereads only the
 * rows in view, so it is hooked to scrolling, activation, entry and double click. The form frees
 * itself on close, and FormTbl is emptied at that moment.
 */
#include "shell/UnitTbl.h"
#include "cmx/CmxRules.h"
#include <QVBoxLayout>
#include "core/AccessId.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"

TFormTbl *FormTbl = nullptr;

namespace {
constexpr int ByteCol0 = 2, TextCol = 10, Rows = 128;
const QString HiddenByte = QStringLiteral("**");

// The end is exclusive: start 16 with 4 bytes covers 16 to 19. A negative start means there is no
// such field and nothing matches.
bool InField(int a, int start, int bytes) { return start >= 0 && a >= start && a < start + bytes; }

// The length depends on the device type; 0 makes InField match no address.
int ServicePasswordBytes()
{
    if (IsKv10(DeviceType)) return IsKv10Plus(DeviceType) ? 3 : 6;
    if (IsKv6(DeviceType)) return 6;
    return 0;
}
}  // namespace

TFormTbl::TFormTbl(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("FormTbl"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    SetCaption(Tekst(txt::hxCaption));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    SG1 = new TStringGrid(this, 11, Rows + 1);
    SG1->setObjectName(QStringLiteral("SG1"));
    lay->addWidget(SG1);
    SG1->SetFixedCols(2);
    SG1->SetFixedRows(1);
    SG1->SetDefaultRowHeight(18);
    SG1->SetColWidths(0, 50);
    SG1->SetColWidths(1, 92);
    for (int c = ByteCol0; c < TextCol; ++c) SG1->SetColWidths(c, 24);
    SG1->SetColWidths(TextCol, 200);
    SG1->SetOptions(SG1->Options() | goEditing);
    resize(50 + 92 + 8 * 24 + 200 + 40, 480);

    SG1->OnTopLeftChanged = [this](TObject *s) { SG1TopLeftChanged(s); };
    SG1->OnSelectCell = [this](TObject *s, int c, int r, bool &ok) { SG1SelectCell(s, c, r, ok); };
    SG1->OnGetEditMask = [this](TObject *s, int c, int r, QString &v) { SG1GetEditMask(s, c, r, v); };
    SG1->OnKeyPress = [this](TObject *s, TKeyChar &k) { SG1KeyPress(s, k); };
    SG1->OnKeyDown = [this](TObject *s, int &k, TShiftState sh) { SG1KeyDown(s, k, sh); };
    SG1->OnSetEditText = [this](TObject *s, int c, int r, const QString &v) { SG1SetEditText(s, c, r, v); };
    SG1->OnDrawCell = [this](TObject *s, int c, int r, const TRect &rc, TGridDrawState st) { SG1DrawCell(s, c, r, rc, st); };
    SG1->OnDblClick = [this](TObject *s) { SG1TopLeftChanged(s); };
    SG1->OnEnter = [this](TObject *s) { SG1TopLeftChanged(s); };
    OnDblClick = [this](TObject *s) { SG1TopLeftChanged(s); };
    OnActivate = [this](TObject *s) { SG1TopLeftChanged(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // The global goes with the close, so that the next command opens a new table at once.
    OnClose = [this](TObject *, TCloseAction &a) {
        a = caFree;
        if (FormTbl == this) FormTbl = nullptr;
    };
    FormCreate();
}

TFormTbl::~TFormTbl()
{
    // Covers destruction without a close, for example by the owner. The comparison keeps an old
    // form from clearing the pointer to a newer one.
    if (FormTbl == this) FormTbl = nullptr;
}

// Addresses are padded to four digits: row 2 shows 0008 and row 128 shows 03F8. ShowVariableNames
// reads them back from column 0, so that column must stay plain hex.
void TFormTbl::FormCreate()
{
    for (int r = 1; r <= Rows; ++r) {
        QString a = IntToHexEven(std::uint32_t((r - 1) * 8));
        if (a.size() < 4) a = QStringLiteral("00") + a;
        SG1->SetCells(0, r, a);
    }
    for (int c = 0; c < 8; ++c) SG1->SetCells(ByteCol0 + c, 0, IntToHexEven(std::uint32_t(c)));
}

void TFormTbl::FormShow(TObject *)
{
    ShowVariableNames();
    SG1TopLeftChanged(nullptr);
}

int TFormTbl::CellAddress(int col, int row)
{
    // Column 2 of row 1 is address 0 and column 9 of row 128 is 1023. Callers must test for -1
    // before indexing the image.
    if (col < ByteCol0 || col >= TextCol || row < 1 || row > Rows) return -1;
    return (row - 1) * 8 + (col - ByteCol0);
}

bool TFormTbl::SecretsAllowed()
{
    return CurrentUserHas(urCommPasswords);
}

bool TFormTbl::SecretByte(int a)
{
    const int t = DeviceType;
    if (IsCmx(t)) return CmxSecretByte(a);
    // For other device types no byte counts as secret.
    if (!IsKv10(t) && !IsKv5(t) && !IsKv6(t) && !IsWirelessCtl(t)) return false;
    // Both identifier fields are tested. A wireless controller has a single one, looked up as
    // "TRU", so its second pass is skipped.
    for (const char *kind : {"PC", "KV"}) {
        if (IsWirelessCtl(t) && QLatin1String(kind) == QLatin1String("KV")) continue;
        const TIdentifierField f = IdentifierField(IsWirelessCtl(t) ? QStringLiteral("TRU") : QString::fromLatin1(kind));
        if (InField(a, f.Addr, f.Bytes)) return true;
    }
    if (IsWirelessCtl(t)) return false;
    if (IsKv5(t)) {
        if (InField(a, pv::NoweHas.a, 8)) return true;
        for (const Dl_Dt *d : {&pv::HasloMst, &pv::HasloUz1, &pv::HasloUz2, &pv::HasloUz3, &pv::HasloUz4, &pv::HasloUz5,
                               &pv::HasloSerw})
            if (d->a != NoVarAddress && InField(a, d->a, 4)) return true;
        return false;
    }
    return pv::haslo_serw.a != NoVarAddress && InField(a, pv::haslo_serw.a, ServicePasswordBytes());
}

void TFormTbl::SG1TopLeftChanged(TObject *)
{
    const bool secrets = SecretsAllowed();
    // One row more than the visible count is filled, so that a partly visible bottom row is
    // current too: from row 1 with 20 visible, rows 1 to 21.
    const int last = SG1->TopRow() + SG1->VisibleRowCount();
    for (int r = std::max(1, SG1->TopRow()); r <= last && r <= Rows; ++r) {
        std::uint8_t row[8];
        for (int c = 0; c < 8; ++c) {
            const int a = (r - 1) * 8 + c;
            const bool hide = !secrets && SecretByte(a);
            // The text column is built from this copy, so a hidden byte does not show there as a
            // character either.
            row[c] = hide ? std::uint8_t('*') : PanelImage[a];
            SG1->SetCells(ByteCol0 + c, r, hide ? HiddenByte : IntToHexEven(PanelImage[a]));
        }
        SG1->SetCells(TextCol, r, PrintableText(row, 8));
    }
    // The paint of a cell also depends on PanelImageRef, which can change while the cell texts
    // stay the same; hence a full repaint.
    SG1->Invalidate();
}

void TFormTbl::ShowVariableNames()
{
    for (int r = 0; r <= Rows; ++r) SG1->SetCells(1, r, QString());
    if (IsCmx(DeviceType)) return;
    for (int r = 1; r <= Rows; ++r) {
        const std::uint32_t a = HexToInt(SG1->Cells(0, r));
        // A name appears only when a variable starts exactly at the row's first address. If
        // several do, the last one in LPDT stays.
        for (const Dl_Dt *d : LPDT)
            if (d && d->a == a) SG1->SetCells(1, r, d->name);
    }
}

void TFormTbl::SG1SelectCell(TObject *, int ACol, int ARow, bool &CanSelect)
{
    if (ACol >= TextCol) {
        CanSelect = false;
        return;
    }
    const int a = CellAddress(ACol, ARow);
    // Cells outside the byte columns leave CanSelect as the grid passed it.
    if (a < 0) return;
    if (!SecretsAllowed() && SecretByte(a)) {
        CanSelect = false;
        return;
    }
    // The heading of column 1 shows the address of the selected byte: column 4 in row 3 is 18,
    // shown as 12.
    SG1->SetCells(1, 0, IntToHexEven(std::uint32_t(a)));
}

void TFormTbl::SG1GetEditMask(TObject *, int, int, QString &Value) { Value = QStringLiteral(">AA;;"); }

void TFormTbl::SG1KeyPress(TObject *, TKeyChar &Key)
{
    if (SG1->Col() > 9) return;
    const QChar c = Key;
    // Everything below ':' passes, which takes in the digits and control characters such as
    // Backspace. Any other character that is no hex digit becomes a space.
    const bool ok = c < QLatin1Char(':') || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
                    (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    if (!ok) Key = TKeyChar(' ');
}

// A handled key is set to 0 so that the grid does not act on it again. While a cell is being
// edited, the right arrow moves on to the next cell.
void TFormTbl::SG1KeyDown(TObject *, int &Key, TShiftState Shift)
{
    if (Key == VK_END && (Shift & ssCtrl)) {
        SG1->SetRow(Rows);
        Key = 0;
    } else if (Key == VK_RIGHT && SG1->EditorMode() && SG1->Col() < SG1->ColCount() - 1) {
        SG1->SetCol(SG1->Col() + 1);
        Key = 0;
    }
}

void TFormTbl::SG1SetEditText(TObject *, int ACol, int ARow, const QString &Value)
{
    if (Value.isEmpty()) return;
    const int a = CellAddress(ACol, ARow);
    if (a < 0) return;
    if (!SecretsAllowed() && SecretByte(a)) return;
    // The byte changes in the image at once: "1F" stores 31. PanelImageRef is left alone, which is
    // how SG1DrawCell recognises the change.
    PanelImage[a] = std::uint8_t(HexToInt(Value) & 0xFF);
    std::uint8_t row[8];
    const bool secrets = SecretsAllowed();
    for (int c = 0; c < 8; ++c) {
        const int b = (ARow - 1) * 8 + c;
        // The secrecy test is repeated for all eight bytes, since the row's text can include
        // hidden neighbours of the edited byte.
        row[c] = !secrets && SecretByte(b) ? std::uint8_t('*') : PanelImage[b];
    }
    SG1->SetCells(TextCol, ARow, PrintableText(row, 8));
}

void TFormTbl::SG1DrawCell(TObject *, int ACol, int ARow, const TRect &Rect, TGridDrawState)
{
    const int a = CellAddress(ACol, ARow);
    if (a < 0 || PanelImage[a] == PanelImageRef[a]) return;
    // A hidden byte is not painted as changed, so the colour does not give away that it differs.
    if (!SecretsAllowed() && SecretByte(a)) return;
    TCanvas *c = SG1->Canvas();
    c->Brush().SetColor(clChanged);
    c->Font().SetColor(clWindowText);
    c->TextRect(Rect, Rect.Left + 2, Rect.Top + 2, SG1->Cells(ACol, ARow));
}
