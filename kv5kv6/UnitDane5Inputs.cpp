// KV-5 editor, Wejścia / Wyjścia page: the input grid over the 4-byte input
// records, and the outputs OUT1 to OUT3 with their times in 4-second steps.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitVAR.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10Lcd.h"
#include "kv5kv6/UnitDane5.h"
#include "platform/FieldBinding.h"
#include "platform/WindowHelpers.h"

namespace {
// Captions of the page are lines of one text, taken by number: 3 to 5 title the output groups, 6,
// 7 and 9 label the times, 11 is the sensitivity unit. A line added in the middle would shift the
// ones after it.
QString OutText(int i) { return TekstLine(txt::k5OutTexts, i); }
// The space parts the number from its unit, so LeadingDigits stops there when the cell text is
// read back.
QString Unit(const QString &u) { return QLatin1Char(' ') + u; }
// The number a cell text starts with ("3: EOL", "16 ms.").
QString LeadingDigits(const QString &t)
{
    // Collects digits until the first other character: "16 ms." gives "16". A text that starts
    // with a letter or a sign gives an empty string, so a minus never reaches the conversions in
    // BindInputs.
    QString s;
    for (QChar c : t.trimmed()) {
        if (!c.isDigit()) break;
        s += c;
    }
    return s;
}
// The leading space is part of the mark. The store in BindInputs compares the whole cell text with
// this constant, so a plain "X" would clear the bit instead of setting it.
const QString Cross = QStringLiteral(" X");
}  // namespace

// Versions below 6 stop at 7, versions 6 and 7 at 8, later ones at 10. The column hint and the
// check on typed reactions both use this limit, so they agree.
int TFormKV5::ReactionLimit() { return Kv5Version < 6 ? 7 : Kv5Version < 8 ? 8 : 10; }

void TFormKV5::FillOutputTypes()
{
    // Items are added in type order, so the list position equals the type number. Clearing drops
    // the current selection, which is why ShowInputsOutputs calls this before it refreshes the
    // bindings.
    for (TComboBox *c : {ComboBox_O2, ComboBox_O3}) {
        c->Items().Clear();
        // Highest type number, not a count: version 8 and up gets 0 to 16, versions 1 to 7 get 0
        // to 15, and version 0 gets 0 to 14.
        const int last = Kv5Version >= 8 ? 16 : Kv5Version != 0 ? 15 : 14;
        for (int i = 0; i <= last; ++i) c->Items().Add(OutputTypeNameKV5(i, true, Kv5Version));
    }
}

QString TFormKV5::InputColumnHint(int col) const
{
    // Columns 2 and 4 list the values that can be typed there, one per line; the bit columns have
    // one hint text each. Any other column returns an empty string, which removes the hint.
    QStringList l;
    if (col == 2) {
        for (int i = 0; i <= 5; ++i) l << InputWiringName(i, true);
    } else if (col == 4) {
        for (int i = 0; i <= ReactionLimit(); ++i) l << InputTypeNameKV5(i, true);
    } else if (col >= 6 && col <= 15) {
        return TekstLine(txt::k5InHints, col - 6);
    }
    return l.join(QLatin1Char('\r'));
}

// ---- building ---------------------------------------------------------------------------------
void TFormKV5::BuildInputsPage()
{
    // Builds the controls without values; ShowInputsOutputs fills them. CB6_1 to CB6_3, CB7_3 and
    // CB7_4 must already exist, because they are moved into the output groups here and not
    // created.
    auto *lay = new QVBoxLayout(TabSheet3);
    Panel1 = new TPanel(TabSheet3, OutText(0));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(22);
    lay->addWidget(Panel1);
    // The strip has no layout of its own, so SG_We5TopLeftChanged can move and resize the caption
    // in it freely.
    auto *strip = new QWidget(TabSheet3);
    strip->setFixedHeight(18);
    StaticText6 = new TStaticText(strip, OutText(1));
    StaticText6->setObjectName(QStringLiteral("StaticText6"));
    StaticText6->setAlignment(Qt::AlignCenter);
    StaticText6->setFrameShape(QFrame::Box);
    lay->addWidget(strip);

    SG_We5 = new TStringGrid(TabSheet3, 16, 6);
    SG_We5->setObjectName(QStringLiteral("SG_We5"));
    const int widths[16] = {18, 120, 90, 55, 104, 65, 22, 22, 22, 22, 22, 22, 22, 22, 22, 19};
    for (int c = 0; c < 16; ++c) {
        SG_We5->SetColWidths(c, widths[c]);
        SG_We5->SetCells(c, 0, TekstLine(txt::k5InHeads, c));
    }
    // Each column as wide as the texts it shows in our font: headings, line types, sensitivities,
    // reactions and times of every stored value.
    WidenColumnsForCells(SG_We5);
    QStringList wiring, reactions, sensitivities, times;
    // Covers all eight values of the three wiring bits, and the next line all sixteen of the
    // reaction nibble. The image can hold numbers above those accepted from typing, and the cells
    // still have to show them.
    for (int v = 0; v <= 7; ++v) wiring << InputWiringName(v, true);
    for (int v = 0; v <= 15; ++v) reactions << InputTypeNameKV5(v, true);
    for (int b = 0; b <= 255; ++b) {
        sensitivities << QString::number(ReadSensitivityMs(std::uint8_t(b))) + Unit(OutText(11));
        times << QString::number(b) + Unit(Tekst(txt::dnSec));
    }
    WidenColumnFor(SG_We5, 2, wiring);
    WidenColumnFor(SG_We5, 3, sensitivities);
    WidenColumnFor(SG_We5, 4, reactions);
    WidenColumnFor(SG_We5, 5, times);
    SG_We5->SetDefaultRowHeight(19);
    SG_We5->SetOptions(SG_We5->Options() | goColSizing);
    SG_We5->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the scroll bar off, the height has to hold the heading and five input rows: 6 * 20 + 24
    // = 144 pixels.
    SG_We5->setFixedHeight(6 * 20 + 24);
    lay->addWidget(SG_We5);
    // Columns 1 to 5 are typed in the cell editor. The bit columns get none, so their keys go to
    // InputsKeyPress.
    SG_We5->OnSelectCell = [this](TObject *, int col, int, bool &) { kv10::SetEditing(SG_We5, col >= 1 && col <= 5); };
    SG_We5->OnGetEditMask = [](TObject *, int col, int, QString &m) {
        // Indexed by column, with entry 0 as a filler. The sixteen places of column 1 match the
        // 16-byte name; the others admit one, four, two and three digits. Values that fit the mask
        // but not the field are handled by the stores in BindInputs.
        static const char *const masks[6] = {"", "cccccccccccccccc;1; ", "0", "9990", "09", "990"};
        if (col >= 1 && col <= 5) m = QLatin1String(masks[col]);
    };
    SG_We5->OnKeyPress = [this](TObject *, TKeyChar &k) { InputsKeyPress(k); };
    SG_We5->OnTopLeftChanged = [this](TObject *s) { SG_We5TopLeftChanged(s); };
    // Columns can be resized with the mouse, so the caption over the bit columns is aligned again
    // when the button is released.
    SG_We5->OnMouseUp = [this](TObject *s, TMouseButton, TShiftState, int, int) { SG_We5TopLeftChanged(s); };
    SG_We5->setMouseTracking(true);
    SG_We5->viewport()->setMouseTracking(true);
    SG_We5->OnMouseMove = [this](TObject *, TShiftState, int x, int y) { InputsMouseMove(x, y); };
    kv10::WireGrid(kv10::TGridWiring{&GridMousePos, nullptr}, SG_We5, nullptr, [](int col) { return col >= 6; });

    Panel2 = new TPanel(TabSheet3, OutText(2).toUpper());
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(22);
    lay->addWidget(Panel2);
    auto *outs = new QHBoxLayout;
    lay->addLayout(outs);
    lay->addStretch();

    auto spin = [](QWidget *p, const char *name, int tag) {
        auto *s = new TSpinEdit(p);
        s->setObjectName(QLatin1String(name));
        s->SetMinValue(0);
        // 1020 is the largest time one byte can hold in 4-second steps: 255 * 4. The Tags given
        // below number the boxes 0 to 5 in the order of the arrays in BindInputs, and SE_TA1Change
        // rejects others.
        s->SetMaxValue(1020);
        s->SetIncrement(4);
        s->SetMaxLength(4);
        s->Tag = tag;
        s->setMaximumWidth(80);
        return s;
    };
    auto combo = [](QWidget *p, const char *name, int tag) {
        auto *c = new TComboBox(p);
        c->setObjectName(QLatin1String(name));
        c->SetStyle(csDropDownList);
        c->Tag = tag;
        return c;
    };
    auto timeRow = [](QGridLayout *l, int row, QWidget *p, const QString &label, TSpinEdit *s) {
        l->addWidget(new TLabel(p, label), row, 0);
        l->addWidget(s, row, 1);
        l->addWidget(new TLabel(p, Tekst(txt::dnSec)), row, 2);
    };
    GroupBoxOut1 = new TGroupBox(TabSheet3, OutText(3));
    auto *l1 = new QGridLayout(GroupBoxOut1);
    SE_TA1 = spin(GroupBoxOut1, "SE_TA1", 0);
    SE_TO1 = spin(GroupBoxOut1, "SE_TO1", 1);
    timeRow(l1, 0, GroupBoxOut1, OutText(6), SE_TA1);
    timeRow(l1, 1, GroupBoxOut1, OutText(7), SE_TO1);
    // Rows 0 and 1 hold the two times, so the boxes continue from row 2.
    int r = 2;
    for (TCheckBox *cb : {CB6_1, CB6_2, CB6_3}) {
        cb->setParent(GroupBoxOut1);
        l1->addWidget(cb, r++, 0, 1, 3);
    }
    CheckBox1 = new TCheckBox(GroupBoxOut1, OutText(8));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    l1->addWidget(CheckBox1, r++, 0, 1, 3);

    GroupBoxOut2 = new TGroupBox(TabSheet3, OutText(4));
    auto *l2 = new QGridLayout(GroupBoxOut2);
    SE_TA2 = spin(GroupBoxOut2, "SE_TA2", 2);
    ComboBox_O2 = combo(GroupBoxOut2, "ComboBox_O2", 2);
    SE_TO2 = spin(GroupBoxOut2, "SE_TO2", 4);
    l2->addWidget(new TLabel(GroupBoxOut2, OutText(10)), 0, 0);
    l2->addWidget(ComboBox_O2, 1, 0, 1, 3);
    timeRow(l2, 2, GroupBoxOut2, OutText(9), SE_TA2);
    timeRow(l2, 3, GroupBoxOut2, OutText(7), SE_TO2);
    CB7_3->setParent(GroupBoxOut2);
    l2->addWidget(CB7_3, 4, 0, 1, 3);

    GroupBoxOut3 = new TGroupBox(TabSheet3, OutText(5));
    auto *l3 = new QGridLayout(GroupBoxOut3);
    SE_TA3 = spin(GroupBoxOut3, "SE_TA3", 3);
    ComboBox_O3 = combo(GroupBoxOut3, "ComboBox_O3", 3);
    SE_TO3 = spin(GroupBoxOut3, "SE_TO3", 5);
    l3->addWidget(new TLabel(GroupBoxOut3, OutText(10)), 0, 0);
    l3->addWidget(ComboBox_O3, 1, 0, 1, 3);
    timeRow(l3, 2, GroupBoxOut3, OutText(9), SE_TA3);
    timeRow(l3, 3, GroupBoxOut3, OutText(7), SE_TO3);
    CB7_4->setParent(GroupBoxOut3);
    l3->addWidget(CB7_4, 4, 0, 1, 3);
    outs->addWidget(GroupBoxOut1);
    outs->addWidget(GroupBoxOut2);
    outs->addWidget(GroupBoxOut3);
    outs->addStretch();
}

void TFormKV5::SG_We5TopLeftChanged(TObject *)
{
    // Keeps the caption over columns 6 to 15. The strip and the grid viewport have different
    // origins, so positions go through global coordinates.
    QWidget *strip = StaticText6->parentWidget();
    const auto xOf = [this, strip](int x) { return strip->mapFromGlobal(SG_We5->viewport()->mapToGlobal(QPoint(x, 0))).x(); };
    const int x0 = xOf(SG_We5->CellRect(6, 0).Left + 1);
    StaticText6->move(x0, 0);
    const TRect r15 = SG_We5->CellRect(15, 0);
    // If the rectangle of the last column is empty or its width is zero, there is no right edge to
    // measure and the caption keeps its previous width.
    if (r15.Right > r15.Left && SG_We5->ColWidths(15) > 0) StaticText6->resize(xOf(r15.Right) + 2 - x0, 18);
}

void TFormKV5::InputsMouseMove(int x, int y)
{
    int c, r;
    // Moves inside the same cell are ignored, so the hint is rebuilt once per cell entered.
    if (!SG_We5->MouseToCell(x, y, c, r) || (c == m_hintCol && r == m_hintRow)) return;
    m_hintCol = c;
    m_hintRow = r;
    // Closes the tip of the previous cell, which could otherwise stay open over the new one.
    QToolTip::hideText();
    SG_We5->SetHint(InputColumnHint(c).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void TFormKV5::InputsKeyPress(TKeyChar &k)
{
    const int col = SG_We5->Col(), row = SG_We5->Row();
    // Keys in the typed columns and in the heading are left alone.
    if (col < 6 || col > 15 || row < 1) return;
    if (k == TKeyChar(' ')) {
        kv10::ToggleBitCell(SG_We5, col, row);
        // Consumes the space, so that it is not handled a second time as ordinary input.
        k = 0;
    }
    // The five cells of the byte into its bits 0 to 4.
    const int first = col <= 10 ? 6 : 11;
    // There is no table before the first BindInputs, and a cell without a binding is skipped. Each
    // binding stores its own bit, so the rest of the byte is kept.
    if (m_inputs)
        for (int c = first; c < first + 5; ++c)
            if (TFieldBinding *b = m_inputs->FindCell(SG_We5, c, row)) b->Store();
    SG_We5->Invalidate();
}

// ---- bindings ---------------------------------------------------------------------------------
void TFormKV5::BindInputs()
{
    // The bindings hold addresses, so they stay valid as long as the layout key is unchanged. A
    // repeated call then returns at once and leaves the controls as they are.
    const QString layout = LayoutKey();
    if (m_inputs && layout == m_inputsLayout) return;
    // The old table goes first. Handlers and disabled states set for the earlier layout are then
    // cleared, so that the new bindings start from neutral controls.
    m_inputs.reset();
    for (TCheckBox *cb : {CB6_1, CB6_2, CB6_3, CB7_3, CB7_4, CheckBox1}) {
        cb->OnClick = nullptr;
        cb->setEnabled(true);
    }
    for (TSpinEdit *e : {SE_TA1, SE_TO1, SE_TA2, SE_TA3, SE_TO2, SE_TO3}) {
        e->OnChange = nullptr;
        e->setEnabled(true);
    }
    for (TComboBox *c : {ComboBox_O2, ComboBox_O3}) {
        c->OnChange = nullptr;
        c->setEnabled(true);
    }
    ResetGrid(SG_We5);
    // The in-place editor starts from the number a cell shows.
    SG_We5->OnGetEditText = [](TObject *, int col, int, QString &v) {
        // "16 ms." opens as "16"; the unit would not fit the digit masks of these columns.
        if (col >= 2 && col <= 5) v = LeadingDigits(v);
    };
    m_inputs = std::make_unique<TFieldBindings>();
    m_inputsLayout = layout;
    TFieldBindings &page = *m_inputs;

    for (int n = 1; n <= 5; ++n) {
        // Records are 4 bytes apart, so input 3 starts at offset 8. The length 4 asks for the
        // whole record, and a negative result means that this layout has none.
        const int rec = kv10::Addr(pv::TypCzWe0, 4 * (n - 1), 4);
        // Adding k to a negative base could give an address that looks valid: -1 + 3 is byte 2 of
        // the image. An absent record therefore stays absent for each of its bytes.
        auto byte = [rec](int k) { return rec < 0 ? AbsentAddress : rec + k; };
        page.BindCell(SG_We5, 1, n, {FieldAddress(kv10::Addr(pv::OpisWe0, (n - 1) * 16, 16)), 16, 0})
            .Text([](const TFieldBytes &b) { return ReadName16(TBytesIn(b.data(), b.size()), 0, 1); },
                  [](const QString &t, TFieldBytes &b) { WriteName16(TBytesOut(b.data(), b.size()), 0, 1, t.left(16)); });
        // The line type is in bits 4 to 6. The mask 0x8F keeps bit 7 and the reaction below:
        // typing 5 over 0x23 leaves 0x03, then gives 0x53.
        page.BindCell(SG_We5, 2, n, {byte(0), 1, 0x70})
            .Text([](const TFieldBytes &b) { return InputWiringName((b.at(0) >> 4) & 7, true); },
                  [](const QString &t, TFieldBytes &b) {
                      int v = StrToIntDef0(LeadingDigits(t));
                      // The mask admits one digit, so 6 to 9 can be typed; they become type 0.
                      if (v > 5) v = 0;
                      b.at(0) = std::uint8_t((b.at(0) & 0x8F) | (v << 4));
                  });
        // The sensitivity is not part of the 4-byte record. It has an array of its own with one
        // byte per input.
        page.BindCell(SG_We5, 3, n, {FieldAddress(kv10::Addr(pv::FltrWe0, n - 1)), 1, 0})
            .Text([](const TFieldBytes &b) { return QString::number(ReadSensitivityMs(b.at(0))) + Unit(OutText(11)); },
                  [](const QString &t, TFieldBytes &b) { b.at(0) = SensitivityByte(StrToIntDef0(LeadingDigits(t))); });
        // The reaction is the low nibble of the byte that also holds the line type, so the store
        // keeps the high nibble: typing 4 over 0x53 gives 0x54.
        page.BindCell(SG_We5, 4, n, {byte(0), 1, 0x0F})
            .Text([](const TFieldBytes &b) { return InputTypeNameKV5(b.at(0) & 15, true); },
                  [](const QString &t, TFieldBytes &b) {
                      int v = StrToIntDef0(LeadingDigits(t));
                      // Two digits can be typed, up to 99. Anything above the limit becomes 0,
                      // which also keeps the number inside four bits, away from the line type.
                      if (v > ReactionLimit()) v = 0;
                      b.at(0) = std::uint8_t((b.at(0) & 0xF0) | v);
                  });
        // Seconds fill the whole second byte. Three digits can be typed, so 300 is cut to 255
        // instead of wrapping round to 44.
        page.BindCell(SG_We5, 5, n, {byte(1), 1, 0})
            .Text([](const TFieldBytes &b) { return QString::number(b.at(0)) + Unit(Tekst(txt::dnSec)); },
                  [](const QString &t, TFieldBytes &b) { b.at(0) = std::uint8_t(std::min(StrToIntDef0(LeadingDigits(t)), 255)); });
        for (int c = 6; c <= 15; ++c) {
            // Columns 6 to 10 are bits 0 to 4 of record byte 2, and 11 to 15 the same bits of byte
            // 3. Column 13 is thus byte 3, bit 2, mask 0x04. Bits 5 to 7 have no column and are
            // not changed.
            const int k = c <= 10 ? 2 : 3;
            const std::uint8_t mask = std::uint8_t(1u << (c <= 10 ? c - 6 : c - 11));
            page.BindCell(SG_We5, c, n, {byte(k), 1, mask})
                .Text([mask](const TFieldBytes &b) { return (b.at(0) & mask) ? Cross : QString(); },
                      [mask](const QString &t, TFieldBytes &b) {
                          b.at(0) = t == Cross ? std::uint8_t(b.at(0) | mask) : std::uint8_t(b.at(0) & ~mask);
                      });
        }
    }

    // Output times in 4-second steps.
    const Dl_Dt *times[6] = {&pv::iCzasAlSygn, &pv::iCzasOpSygn, &pv::CzasOut2, &pv::CzasOut3, &pv::OpznOut2, &pv::OpznOut3};
    // Paired by index with the variables above, and in the order of the boxes' Tags; a change in
    // one list needs the same change in the other.
    TSpinEdit *spins[6] = {SE_TA1, SE_TO1, SE_TA2, SE_TA3, SE_TO2, SE_TO3};
    for (int i = 0; i < 6; ++i) {
        // The last two entries, OpznOut2 and OpznOut3, are bound from version 8 on. Earlier
        // versions get an absent address.
        const bool has = i < 4 || Kv5Version > 7;
        page.Bind(spins[i], {has ? FieldAddress(kv10::Addr(*times[i])) : AbsentAddress, 1, 0})
            .Value([](const TFieldBytes &b) { return FourSecondSeconds(b.at(0)); },
                   [](int v, TFieldBytes &b) { b.at(0) = FourSecondByte(v); });
    }
    page.Bind(ComboBox_O2, {FieldAddress(kv10::Addr(pv::TypOut2)), 1, 0});
    page.Bind(ComboBox_O3, {FieldAddress(kv10::Addr(pv::TypOut3)), 1, 0});
    for (TCheckBox *cb : {CB6_1, CB6_2, CB6_3, CB7_3, CB7_4}) {
        // A box the version lacks gets -1 even if its Tag names a byte, so it cannot change a bit
        // there.
        const int a = BoxInVersion(cb, this) ? OptionByte(cb->Tag) : -1;
        page.Bind(cb, {FieldAddress(a), 1, 1u << OptionTag10Bit(cb->Tag)});
    }
    // Bit 3 of its byte, from version 10 on; earlier versions hide the box.
    page.Bind(CheckBox1, {Kv5Version > 9 ? FieldAddress(kv10::Addr(pv::iOpcje5)) : AbsentAddress, 1, 0x08}).HideWhenAbsent();
}

// ---- refresh ----------------------------------------------------------------------------------
void TFormKV5::ShowInputsOutputs()
{
    // Marks the changes below as coming from the program. The former value returns on leaving, so
    // a nested refresh does not end the state too early.
    const QScopedValueRollback<bool> showing(m_refreshing, true);
    CheckBox1->SetVisible(Kv5Version > 9);
    FillOutputTypes();
    for (int n = 1; n <= 5; ++n) SG_We5->SetCells(0, n, QString::number(n));
    BindInputs();
    m_inputs->Refresh();
    ClearAbsentBoxes({CB6_1, CB6_2, CB6_3, CB7_3, CB7_4, CheckBox1}, m_inputs.get());
    // Selecting a cell sets the editor state, but a refresh selects nothing, so it is set here for
    // the current column.
    kv10::SetEditing(SG_We5, SG_We5->Col() >= 1 && SG_We5->Col() <= 5);
    SG_We5TopLeftChanged();
    QTimer::singleShot(0, SG_We5, [this] { SG_We5TopLeftChanged(); });  // after the page is laid out
    SG_We5->Invalidate();
}

// ---- handlers -----------------------------------------------------------------------------------
void TFormKV5::SE_TA1Change(TObject *Sender)
{
    auto *s = dynamic_cast<TSpinEdit *>(static_cast<QObject *>(Sender));
    // Does nothing for a sender that is not a spin box, for a Tag outside 0 to 5, or before the
    // page is bound.
    if (!s || s->Tag < 0 || s->Tag > 5 || !m_inputs) return;
    if (TFieldBinding *b = m_inputs->Find(s); b && !b->Absent()) b->Store();
}

void TFormKV5::ComboBox_O2Change(TObject *Sender)
{
    if (!m_inputs) return;
    if (auto *c = dynamic_cast<TComboBox *>(static_cast<QObject *>(Sender)))
        if (TFieldBinding *b = m_inputs->Find(c); b && !b->Absent()) b->Store();  // nothing selected stores nothing
    // Both lists are coloured again, whichever of them changed.
    for (TComboBox *c : {ComboBox_O2, ComboBox_O3})
        if (TFieldBinding *b = m_inputs->Find(c)) b->Highlight();
}

void TFormKV5::CheckBox1Click(TObject *)
{
    // Before the first binding the pointer is null, and a version without the option has an absent
    // binding; neither stores anything.
    if (TFieldBinding *b = m_inputs ? m_inputs->Find(CheckBox1) : nullptr; b && !b->Absent()) b->Store();
}
