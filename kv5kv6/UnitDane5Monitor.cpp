// KV-5 editor, Monitorowanie page: stations, formats, panel identifier,
// event codes, test transmissions and the import of another file's settings.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QToolTip>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitVAR.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Import.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10Lcd.h"
#include "kv5kv6/UnitDane5.h"
#include "platform/FieldBinding.h"
#include "platform/WindowHelpers.h"

namespace {
QString MonText(int i) { return TekstLine(txt::k5MonTexts, i); }
TBytesIn ImageIn(const TPanelImage &img) { return TBytesIn(img.data(), img.size()); }
// Takes no argument, unlike ImageIn: the stores made through it always go to PanelImage.
TBytesOut ImageOut() { return TBytesOut(PanelImage.data(), PanelImage.size()); }

// The variable of a code cell (grid Tag 0 inputs, 1 arming and alarms, 2 system) and the byte in it.
bool CodeVar(int tag, int col, int row, const Dl_Dt *&v, int &off)
{
    // One table decides which code cells exist, for drawing, editing and binding alike. Both
    // results are reset first, so a cell without a variable returns false with a null pointer, and
    // single-byte variables can leave the offset at 0.
    v = nullptr;
    off = 0;
    if (tag == 0) {
        static const Dl_Dt *const vars[6] = {&pv::KodyAlWe, &pv::KodyRAlWe, &pv::KodySabWe,
                                             &pv::KodyRSaWe, &pv::KodyBlk, &pv::KodyRBlk};
        // Refuses headings and cells outside the grid, and columns 5 and 6 for versions below 8.
        if (row < 1 || row > 5 || col < 1 || col > 6 || (col >= 5 && Kv5Version < 8)) return false;
        // The column picks the variable and the row its byte: column 3, row 2 is byte 1 of
        // KodySabWe.
        v = vars[col - 1];
        off = row - 1;
    } else if (tag == 1) {
        if (col < 1 || col > 2 || row < 1 || row > 14) return false;
        // Rows 1 to 6 are consecutive bytes: five rows labelled U1 to U5, then the one labelled M
        // at byte 5.
        if (row <= 6) {
            v = col == 1 ? &pv::KodyZal : &pv::KodyWyl;
            off = row - 1;
        } else if (row == 7) {
            v = col == 1 ? &pv::KodZalWe : &pv::KodWylWe;
        } else if (row == 8) {
            // Row 8 has a code in column 1 alone, and row 9 in column 2 alone. The null pointer
            // marks the other cell as blank.
            v = col == 1 ? &pv::KodQuickA : nullptr;
        } else if (row == 9) {
            v = col == 2 ? &pv::KodKasAl : nullptr;
        } else if (col == 1) {
            static const Dl_Dt *const alarms[5] = {&pv::PanicKpd, &pv::FireKpd, &pv::AuxKpd, &pv::KodDuress, &pv::Kod3PErr};
            // Rows 10 to 14 take entries 0 to 4, so row 12 is AuxKpd. Column 2 is blank in these
            // rows.
            v = alarms[row - 10];
        }
    } else if (tag == 2) {
        if (col < 1 || col > 2 || row < 1 || row > 15) return false;
        if (row <= 7) {
            // Rows 1 to 7 pair byte 0 to 6 of KdSyst1 with the same byte of ReSyst1.
            v = col == 1 ? &pv::KdSyst1 : &pv::ReSyst1;
            off = row - 1;
        } else if (row == 8) {
            // Row 8 is the eighth byte of KdSyst1, which has no partner in column 2.
            v = col == 1 ? &pv::KdSyst1 : nullptr;
            off = 7;
        } else if (row <= 14) {
            v = col == 1 ? &pv::KdSyst2 : nullptr;
            // Rows 9 to 14 start again at byte 0 of the second variable, so row 14 is its byte 5.
            off = row - 9;
        } else {
            v = col == 1 ? &pv::KodSabKpd : &pv::RESabKpd;
        }
    }
    // Catches the blank cells inside the valid range, which the range checks let through.
    return v != nullptr;
}

void TestPeriodShow(TMaskEdit *e, bool &refreshing, const Dl_Dt &var)
{
    // Shows the period held in three bytes, or nothing if the variable is absent. The flag comes
    // by reference because it is raised while the text is set; the change handler that this
    // triggers then writes nothing back.
    const int a = kv10::Addr(var, 0, 3);
    const QScopedValueRollback<bool> showing(refreshing, true);
    e->SetText(a >= 0 ? ReadKv5Period(ImageIn(PanelImage), a) : QString());
}

void TestPeriodChange(TMaskEdit *e, bool refreshing, const Dl_Dt &var)
{
    const int a = kv10::Addr(var, 0, 3);
    if (a < 0) return;  // absent: nothing shown, stored or highlighted
    // Stores while the user types: the field has the focus and no refresh is running. Text set by
    // the program only gets its colour.
    if (!refreshing && e->hasFocus()) WriteKv5Period(ImageOut(), a, e->Text());
    // The mask 0xFFFFFF covers all 24 bits of the three bytes, so a difference in any of them
    // colours the field.
    e->SetColor(kv10::CellColor(kv10::Differs(a, 3, 0xFFFFFF)));
}
}  // namespace

int TFormKV5::CodeCellAddr(const TStringGrid *g, int col, int row) const
{
    const Dl_Dt *v;
    int off;
    // The result is -1 for a blank cell, and it is also negative when the cell has a variable that
    // this layout lacks. Callers test for a >= 0.
    if (!CodeVar(g->Tag, col, row, v, off)) return -1;
    return kv10::Addr(*v, off);
}

bool TFormKV5::CodeCellHasVariable(const TStringGrid *g, int col, int row) const
{
    const Dl_Dt *v;
    int off;
    // Asks the table alone, not the addresses. The answer can be true for a cell whose variable is
    // absent from the layout and whose address is negative.
    return CodeVar(g->Tag, col, row, v, off);
}

// ---- building ---------------------------------------------------------------------------------
void TFormKV5::BuildMonitoringPage()
{
    // Builds the controls and wires the handlers that need no address; the rest is attached in
    // BindMonitoring. CB4_0b, CB5_2 and CB6_4 must already exist, because they are only moved to
    // their places here.
    QWidget *box = ScrollingPage(TabSheet4, QString(), true);
    auto *grid = new QGridLayout(box);

    GroupBoxStation = new TGroupBox(box, MonText(0));
    GroupBoxStation->setObjectName(QStringLiteral("GroupBoxStation"));
    auto *ls = new QGridLayout(GroupBoxStation);
    CB4_0b->setParent(GroupBoxStation);
    ls->addWidget(CB4_0b, 0, 0, 1, 2);
    ls->addWidget(new TLabel(GroupBoxStation, MonText(1)), 1, 1);
    ls->addWidget(new TLabel(GroupBoxStation, MonText(4)), 1, 2);
    TelS1 = new TEdit(GroupBoxStation);
    TelS1->setObjectName(QStringLiteral("TelS1"));
    TelS2 = new TEdit(GroupBoxStation);
    TelS2->setObjectName(QStringLiteral("TelS2"));
    ComboBox_FS1 = new TComboBox(GroupBoxStation);
    ComboBox_FS1->setObjectName(QStringLiteral("ComboBox_FS1"));
    ComboBox_FS2 = new TComboBox(GroupBoxStation);
    ComboBox_FS2->setObjectName(QStringLiteral("ComboBox_FS2"));
    for (TComboBox *c : {ComboBox_FS1, ComboBox_FS2}) {
        c->SetStyle(csDropDownList);
        // All sixteen codes are added in order, because the binding selects the item by the low
        // four bits of the format byte: 0x2D selects item 13. That entry is shown as the first 12
        // characters of format 0 with an ending of its own.
        for (int code = 0; code < 16; ++code)
            c->Items().Add(code == 13 ? IntToHexEven(13u) + QLatin1Char(':') + MonitoringFormatName(0).left(12) + MonText(14)
                                      : IntToHexEven(unsigned(code)) + QLatin1Char(':') + MonitoringFormatName(code));
    }
    ls->addWidget(new TLabel(GroupBoxStation, MonText(2)), 2, 0);
    ls->addWidget(TelS1, 2, 1);
    ls->addWidget(ComboBox_FS1, 2, 2);
    ls->addWidget(new TLabel(GroupBoxStation, MonText(3)), 3, 0);
    ls->addWidget(TelS2, 3, 1);
    ls->addWidget(ComboBox_FS2, 3, 2);
    LabelKvId = new TLabel(GroupBoxStation, MonText(5));
    KV_ID = new TEdit(GroupBoxStation);
    KV_ID->setObjectName(QStringLiteral("KV_ID"));
    KV_ID->setMaximumWidth(60);
    ls->addWidget(LabelKvId, 4, 0, 1, 2, Qt::AlignRight);
    ls->addWidget(KV_ID, 4, 2, Qt::AlignLeft);
    ls->setRowStretch(5, 1);
    for (TEdit *e : {TelS1, TelS2}) e->setMinimumWidth(150);

    auto *opts = new QGridLayout;
    SE_OkrZaw = new TSpinEdit(box);
    SE_OkrZaw->setObjectName(QStringLiteral("SE_OkrZaw"));
    SE_ACdel = new TSpinEdit(box);
    SE_ACdel->setObjectName(QStringLiteral("SE_ACdel"));
    for (TSpinEdit *s : {SE_OkrZaw, SE_ACdel}) {
        s->SetMinValue(0);
        s->SetMaxValue(99);
        s->setMaximumWidth(60);
    }
    opts->addWidget(new TLabel(box, MonText(6)), 0, 0);
    opts->addWidget(SE_OkrZaw, 0, 1);
    opts->addWidget(new TLabel(box, Tekst(txt::dnMin)), 0, 2);
    opts->addWidget(new TLabel(box, MonText(8)), 1, 0);
    opts->addWidget(SE_ACdel, 1, 1);
    opts->addWidget(new TLabel(box, Tekst(txt::dnMin)), 1, 2);
    // Moves a box into a named panel. The text stands beside the box as a separate label;
    // CheckBox2 has its own caption and passes an empty one.
    auto framed = [box](const char *name, TCheckBox *cb, const QString &label) {
        auto *p = new TPanel(box);
        p->setObjectName(QLatin1String(name));
        auto *l = new QHBoxLayout(p);
        l->setContentsMargins(4, 2, 4, 2);
        cb->setParent(p);
        l->addWidget(cb);
        if (!label.isEmpty()) l->addWidget(new TLabel(p, label), 1);
        return p;
    };
    CheckBox2 = new TCheckBox(box, MonText(7));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Panel4 = framed("Panel4", CB5_2, MonText(15));
    Panel5 = framed("Panel5", CB6_4, MonText(16));
    Panel7 = framed("Panel7", CheckBox2, QString());
    opts->addWidget(Panel4, 2, 0, 1, 3);
    opts->addWidget(Panel5, 3, 0, 1, 3);
    opts->addWidget(Panel7, 4, 0, 1, 3);

    GroupBoxTest = new TGroupBox(box, MonText(9));
    GroupBoxTest->setObjectName(QStringLiteral("GroupBoxTest"));
    auto *lt = new QGridLayout(GroupBoxTest);
    ME_TMtest = new TMaskEdit(GroupBoxTest);
    ME_TMtest->setObjectName(QStringLiteral("ME_TMtest"));
    // The 1 between the semicolons keeps the colon in the text, so the time is read as "12:30" and
    // not as "1230". The 9s accept a digit or a blank.
    ME_TMtest->SetEditMask(QStringLiteral("!99:99;1;_"));
    ME_OMtest = new TMaskEdit(GroupBoxTest);
    ME_OMtest->setObjectName(QStringLiteral("ME_OMtest"));
    ME_OMtestCZ = new TMaskEdit(GroupBoxTest);
    ME_OMtestCZ->setObjectName(QStringLiteral("ME_OMtestCZ"));
    lt->addWidget(new TLabel(GroupBoxTest, MonText(10)), 0, 0);
    lt->addWidget(ME_TMtest, 0, 1);
    lt->addWidget(new TLabel(GroupBoxTest, MonText(11)), 1, 0);
    lt->addWidget(ME_OMtest, 1, 1);
    lt->addWidget(new TLabel(GroupBoxTest, MonText(12)), 2, 0);
    lt->addWidget(ME_OMtestCZ, 2, 1);
    BitBtn7 = new TButton(box, MonText(13));
    BitBtn7->setObjectName(QStringLiteral("BitBtn7"));

    auto codeGrid = [box](const char *name, int tag, int cols, int rows, std::initializer_list<int> widths) {
        auto *g = new TStringGrid(box, cols, rows);
        g->setObjectName(QLatin1String(name));
        // The Tag selects the grid's part of the table in CodeVar, so it must match the order
        // given there.
        g->Tag = tag;
        g->SetDefaultRowHeight(18);
        int c = 0;
        for (int w : widths) g->SetColWidths(c++, w);
        g->SetOptions(g->Options() | goEditing);
        return g;
    };
    SG_KodyWe = codeGrid("SG_KodyWe", 0, 7, 6, {130, 35, 35, 35, 35, 35, 46});
    SG_KodySTR = codeGrid("SG_KodySTR", 1, 3, 15, {140, 37, 37});
    SG_KodySys = codeGrid("SG_KodySys", 2, 3, 16, {146, 40, 40});
    for (int c = 0; c < 7; ++c) SG_KodyWe->SetCells(c, 0, TekstLine(txt::k5CodesWe, c));
    for (int c = 0; c < 3; ++c) {
        SG_KodySTR->SetCells(c, 0, TekstLine(txt::k5CodesStr, c));
        SG_KodySys->SetCells(c, 0, TekstLine(txt::k5CodesSys, c));
    }
    // Placeholders until ShowMonitoring adds the names stored in the image.
    for (int n = 1; n <= 5; ++n) SG_KodySTR->SetCells(0, n, QStringLiteral("U%1:").arg(n));
    SG_KodySTR->SetCells(0, 6, QStringLiteral("M :"));
    for (int r = 7; r <= 14; ++r) SG_KodySTR->SetCells(0, r, TekstLine(txt::k5CodesStr, r - 4));
    for (int r = 1; r <= 15; ++r) SG_KodySys->SetCells(0, r, TekstLine(txt::k5CodesSys, r + 2));
    for (TStringGrid *g : {SG_KodyWe, SG_KodySTR, SG_KodySys}) {
        WireCodeGrid(g, g->Tag);
        // Comes after the headings and labels are set, because the widths are measured from them,
        // and before the grid is fitted to its columns.
        WidenColumnsForCells(g);
        kv10::FitGrid(g);
    }

    grid->addWidget(GroupBoxStation, 0, 0, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    right->addLayout(opts);
    right->addWidget(GroupBoxTest);
    right->addWidget(BitBtn7, 0, Qt::AlignLeft);
    grid->addLayout(right, 0, 1);
    grid->addWidget(SG_KodyWe, 1, 0, Qt::AlignTop);
    auto *codes = new QHBoxLayout;
    codes->addWidget(SG_KodySTR, 0, Qt::AlignTop);
    codes->addWidget(SG_KodySys, 0, Qt::AlignTop);
    codes->addStretch();
    grid->addLayout(codes, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);

    // Hand-coded handlers (the bindings store the rest).
    PhoneEditWire(TelS1, pv::NrStacji1);
    PhoneEditWire(TelS2, pv::NrStacji2);
    // Four digits fill the two bytes of the identifier.
    KV_ID->SetMaxLength(4);
    KV_ID->OnKeyPress = [](TObject *, TKeyChar &k) { Edit3KeyPress(k); };
    KV_ID->OnChange = [this](TObject *s) { KV_IDChange(s); };
    // The typed form keeps the zero digits that the shown form leaves blank.
    KV_ID->OnEnter = [this](TObject *) {
        const int a = kv10::Addr(pv::IdCentr, 0, 2);
        if (a < 0) return;
        // Setting the text runs KV_IDChange. With the flag raised it renews the colour but does
        // not write the image.
        const QScopedValueRollback<bool> showing(m_refreshing, true);
        KV_ID->SetText(IdCentrDigits(PanelImage[a], PanelImage[a + 1]));
    };
    KV_ID->OnExit = [this](TObject *) {
        const int a = kv10::Addr(pv::IdCentr, 0, 2);
        if (a < 0) return;
        // The flag matters here too: the form with blanks is for display, and without the guard it
        // would be read back and stored as if typed.
        const QScopedValueRollback<bool> showing(m_refreshing, true);
        KV_ID->SetText(IdCentrText(PanelImage[a], PanelImage[a + 1]));
    };
    ME_OMtest->OnChange = [this](TObject *s) { ME_OMtestChange(s); };
    ME_OMtest->OnExit = [this](TObject *s) { ME_OMtestExit(s); };
    ME_OMtestCZ->OnChange = [this](TObject *s) { ME_OMtestCZChange(s); };
    ME_OMtestCZ->OnExit = [this](TObject *s) { ME_OMtestCZExit(s); };
    BitBtn7->OnClick = [this](TObject *s) { BitBtn7Click(s); };
}

void TFormKV5::WireCodeGrid(TStringGrid *g, int)
{
    // Two characters, as a code is one byte written with two hexadecimal digits.
    g->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("cc"); };
    g->OnKeyPress = [](TObject *, TKeyChar &k) { Edit3KeyPress(k); };
    g->OnSelectCell = [this, g](TObject *, int col, int row, bool &can) {
        // Headings are left to the grid's own rules and do not change the editor state.
        if (row < 1 || col < 1) return;
        const bool has = CodeCellHasVariable(g, col, row);
        // Cells without a variable are refused in these two ranges. The blank ones in SG_KodySTR
        // can still be selected, but they open no editor because has is false.
        if (g == SG_KodyWe && col >= 5 && Kv5Version < 8) can = false;
        if (g == SG_KodySys && col == 2 && row >= 8 && row <= 14) can = false;
        if (can) kv10::SetEditing(g, has);  // refused: the current cell stays as it was
    };
    g->setMouseTracking(true);
    g->viewport()->setMouseTracking(true);
    g->OnMouseMove = [this, g](TObject *, TShiftState, int x, int y) { CodeGridMouseMove(g, x, y); };
    kv10::WireGrid(kv10::TGridWiring{&GridMousePos, nullptr}, g, nullptr);
}

void TFormKV5::CodeGridMouseMove(TStringGrid *g, int x, int y)
{
    int c, r;
    // The three grids share one remembered cell, so the grid is compared as well; otherwise the
    // same column and row in another grid would keep the old hint.
    if (!g->MouseToCell(x, y, c, r) || (g == m_codeHintGrid && c == m_codeHintCol && r == m_codeHintRow)) return;
    m_codeHintGrid = g;
    m_codeHintCol = c;
    m_codeHintRow = r;
    QToolTip::hideText();
    // A heading repeats its own text as the hint, readable even where the column is narrow. The
    // other cells clear it.
    g->SetHint(r == 0 ? g->Cells(c, 0) : QString());
}

// ---- bindings ---------------------------------------------------------------------------------
void TFormKV5::BindMonitoring()
{
    const QString layout = LayoutKey();
    // Bindings hold addresses, so the table is kept until the layout key changes. After that, what
    // was set for the old layout is removed before anything new is bound.
    if (m_monitoring && layout == m_monitoringLayout) return;
    m_monitoring.reset();
    for (TCheckBox *cb : {CB4_0b, CB5_2, CB6_4, CheckBox2}) {
        cb->OnClick = nullptr;
        cb->setEnabled(true);
    }
    for (TComboBox *c : {ComboBox_FS1, ComboBox_FS2}) {
        c->OnChange = nullptr;
        c->setEnabled(true);
    }
    for (TSpinEdit *s : {SE_OkrZaw, SE_ACdel}) {
        s->OnChange = nullptr;
        s->setEnabled(true);
    }
    for (TStringGrid *g : {SG_KodyWe, SG_KodySTR, SG_KodySys}) {
        ResetGrid(g);
        // Cells without a variable are grey.
        g->OnDrawCell = [this, g](TObject *, int col, int row, const TRect &r, TGridDrawState) {
            if (col < 1 || row < 1) return;
            kv10::PaintCell(g, r, g == SG_KodySTR ? g->Cells(col, row) : QString(), false, clBtnFace);
        };
        // The cell editor starts from the stored digits, zeros as "0".
        g->OnGetEditText = [this, g](TObject *, int col, int row, QString &v) {
            const int a = CodeCellAddr(g, col, row);
            // Reads the image and not the cell, whose text may be written differently. A byte of 0
            // opens an empty editor.
            if (a >= 0) v = PanelImage[a] ? IntToHexEven(PanelImage[a]) : QString();
        };
    }
    m_monitoring = std::make_unique<TFieldBindings>();
    m_monitoringLayout = layout;
    TFieldBindings &page = *m_monitoring;

    // The Tag of a box gives both the byte and the bit within it. A change also repaints the
    // panels around the boxes.
    for (TCheckBox *cb : {CB4_0b, CB5_2, CB6_4})
        page.Bind(cb, {FieldAddress(OptionByte(cb->Tag)), 1, 1u << OptionTag10Bit(cb->Tag)}).After([this](TObject *) { PaintBoxPanels(); });
    // Bit 3 of its byte, from version 10 on. Earlier versions get an absent address and a hidden
    // box.
    page.Bind(CheckBox2, {Kv5Version > 9 ? FieldAddress(kv10::Addr(pv::iOpcje4)) : AbsentAddress, 1, 0x08})
        .HideWhenAbsent()
        .After([this](TObject *) { PaintBoxPanels(); });
    // Four bits shown, the whole byte stored.
    for (auto [c, v] : {std::pair{ComboBox_FS1, &pv::iFormatS1}, std::pair{ComboBox_FS2, &pv::iFormatS2}})
        page.Bind(c, {FieldAddress(kv10::Addr(*v)), 1, 0})
            .Value([](const TFieldBytes &b) { return b.at(0) & 15; }, [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t(v); });
    // These two bytes are shown and stored as plain numbers, without a conversion.
    page.Bind(SE_OkrZaw, {FieldAddress(kv10::Addr(pv::OkresZaw)), 1, 0});
    page.Bind(SE_ACdel, {FieldAddress(kv10::Addr(pv::iMaxBrakAC)), 1, 0});

    // Starts at 1 to pass over the heading row and the label column.
    for (TStringGrid *g : {SG_KodyWe, SG_KodySTR, SG_KodySys})
        for (int col = 1; col < g->ColCount(); ++col)
            for (int row = 1; row < g->RowCount(); ++row) {
                const Dl_Dt *v;
                int off;
                // Blank cells get no binding. One whose variable is missing from this layout is
                // still bound, but to an absent address.
                if (!CodeVar(g->Tag, col, row, v, off)) continue;
                page.BindCell(g, col, row, {FieldAddress(kv10::Addr(*v, off)), 1, 0})
                    .Text([](const TFieldBytes &b) { return CodeByteTextKV5(b.at(0)); },
                          [](const QString &t, TFieldBytes &b) { b.at(0) = std::uint8_t(CodeTextToWordKV5(t) & 0xFF); });
            }

    // The test transmission's time of day; a changed time left shows what was stored of it.
    ME_TMtest->OnChange = [this](TObject *s) { ME_TMtestChange(s); };
    ME_TMtest->OnExit = [this](TObject *s) { ME_TMtestExit(s); };
    // Two neighbouring bytes form one field: the text is made from both, and a store writes both.
    page.Bind(ME_TMtest, {FieldAddress(kv10::Addr(pv::CzasTMO, 0, 2)), 2})
        .Text([](const TFieldBytes &b) { return TimeHHMMText(b.at(0), b.at(1)); },
              [](const QString &t, TFieldBytes &b) { TimeHHMMBytes(t, b.at(0), b.at(1)); })
        .WhenLeftChanged([](TFieldBinding &b) { b.Refresh(); });
}

// ---- refresh ----------------------------------------------------------------------------------
void TFormKV5::ShowMonitoring()
{
    // All text set below runs the change handlers. While the flag is up they colour their fields
    // but do not write to the image.
    const QScopedValueRollback<bool> showing(m_refreshing, true);
    CheckBox2->SetVisible(Kv5Version > 9);
    Panel7->SetVisible(Kv5Version > 9);
    // Must come before the refresh: it creates the table on the first call and replaces it when
    // the addresses have moved.
    BindMonitoring();
    m_monitoring->Refresh();
    ClearAbsentBoxes({CB4_0b, CB5_2, CB6_4, CheckBox2}, m_monitoring.get());
    PaintBoxPanels();

    for (TEdit *e : {TelS1, TelS2}) {
        const Dl_Dt &var = e == TelS1 ? pv::NrStacji1 : pv::NrStacji2;
        // Eight bytes must be present for a number. Without them the field is emptied and
        // disabled; the other branch enables it again when a later layout has the variable.
        if (const int a = kv10::Addr(var, 0, 8); a >= 0) {
            e->setEnabled(true);
            e->SetText(ReadPhoneKV5(PanelImage, a));
            PhoneEditChange(e, var);  // colour only
        } else {
            e->SetText(QString());
            e->setEnabled(false);
        }
    }
    if (const int a = kv10::Addr(pv::IdCentr, 0, 2); a >= 0) {
        KV_ID->setEnabled(true);
        // A refresh can arrive while the user is typing here, so the field keeps the form that
        // OnEnter gave it until it is left.
        KV_ID->SetText(KV_ID->hasFocus() ? IdCentrDigits(PanelImage[a], PanelImage[a + 1])
                                         : IdCentrText(PanelImage[a], PanelImage[a + 1]));
        KV_IDChange(KV_ID);
    } else {
        KV_ID->SetText(QString());
        KV_ID->setEnabled(false);
    }

    // Row labels with the names the image holds now.
    auto name = [](const Dl_Dt &v, int slot) {
        // Slots count from 1 and are 16 bytes long, so slot 3 starts at offset 32. An absent name
        // gives an empty string.
        const int a = kv10::Addr(v, (slot - 1) * 16, 16);
        return a < 0 ? QString() : ReadName16(ImageIn(PanelImage), a, 1);
    };
    for (int n = 1; n <= 5; ++n) {
        // The labels are read from the image at each refresh, so a name changed elsewhere appears
        // when the page is shown again.
        SG_KodyWe->SetCells(0, n, QString::number(n) + QStringLiteral(": ") + name(pv::OpisWe0, n));
        const QString u = name(pv::OpisUz1, n);
        // A name of blanks counts as none, which leaves just "U3:" without a trailing space.
        SG_KodySTR->SetCells(0, n, HasVisibleChars(u) ? QStringLiteral("U%1: ").arg(n) + u : QStringLiteral("U%1:").arg(n));
    }
    const QString m = name(pv::OpisUzM, 1);
    SG_KodySTR->SetCells(0, 6, HasVisibleChars(m) ? QStringLiteral("M : ") + m : QStringLiteral("M :"));
    for (TStringGrid *g : {SG_KodyWe, SG_KodySTR, SG_KodySys}) {
        // The current cell does not change in a refresh, so OnSelectCell may not run. The editor
        // state is set here, as the variables may differ after a new layout.
        kv10::SetEditing(g, CodeCellHasVariable(g, g->Col(), g->Row()));
        g->Invalidate();
    }

    // A panel without the time shows none.
    if (const TFieldBinding *b = m_monitoring->Find(ME_TMtest); b && b->Absent()) ME_TMtest->SetText(QString());
    // Exit puts the stored period into the field and Change then colours it. Neither writes here,
    // because the refresh flag is up.
    ME_OMtestExit();
    ME_OMtestChange();
    if (Kv5Version > 9) {
        ME_OMtestCZExit();
        ME_OMtestCZChange();
    } else {
        // Below version 10 the field is blanked and gets the plain colour, or the highlight of a
        // file shown before would remain.
        ME_OMtestCZ->SetText(QString());
        ME_OMtestCZ->SetColor(clWindow);
    }
}

// ---- handlers -----------------------------------------------------------------------------------
void TFormKV5::KV_IDChange(TObject *)
{
    const int a = kv10::Addr(pv::IdCentr, 0, 2);
    if (a < 0) return;
    // A typed change goes straight into the image. Text set by a refresh, or on entering or
    // leaving the field, is held back by the flag.
    if (!m_refreshing) WriteIdCentr(ImageOut(), a, KV_ID->Text());
    // Compares both bytes, after the store, so the colour already reflects the new value.
    KV_ID->SetColor(kv10::CellColor(kv10::Differs(a, 2)));
}

// The time is stored, highlighted and shown again when left by its binding.
void TFormKV5::ME_TMtestChange(TObject *) {}
void TFormKV5::ME_TMtestExit(TObject *) {}

void TFormKV5::ME_OMtestChange(TObject *) { TestPeriodChange(ME_OMtest, m_refreshing, pv::OkresTMO); }
// On leaving, the field is filled again from the image, so an incomplete entry gives way to what
// was actually stored.
void TFormKV5::ME_OMtestExit(TObject *) { TestPeriodShow(ME_OMtest, m_refreshing, pv::OkresTMO); }

void TFormKV5::ME_OMtestCZChange(TObject *)
{
    // The second period exists from version 10 on. The same test guards the exit handler, and
    // ShowMonitoring blanks the field for earlier versions.
    if (Kv5Version > 9) TestPeriodChange(ME_OMtestCZ, m_refreshing, pv::OkresTMO1);
}

void TFormKV5::ME_OMtestCZExit(TObject *)
{
    // The presence test comes before the field is touched, so without the variable its text stays
    // as it is.
    if (Kv5Version > 9 && kv10::Has(pv::OkresTMO1)) TestPeriodShow(ME_OMtestCZ, m_refreshing, pv::OkresTMO1);
}

void TFormKV5::BitBtn7Click(TObject *) { ImportMonitoringData(); }
