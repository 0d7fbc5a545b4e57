// KV-6 options page: option boxes, dialling, global times, counters, timers,
// download numbers and passwords.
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
#include "kv10/UnitDane10.h"
#include "kv10/UnitDane10Lcd.h"
#include "kv5kv6/UnitDane6.h"
#include "platform/FieldBinding.h"
#include "platform/WindowHelpers.h"

namespace {
// Box number, Tag, text.
struct TBoxDef {
    // n is the slot in m_boxes, with 0 reserved for CB_4_4, which has a member of its own. The tag
    // is kept on the box for the binding step, and text is an index for Tekst.
    int n, tag, text;
};
// Numbers 30 and 34 are missing because those boxes are created with the monitoring tabs. The
// order here is the creation order; the visible order is set by the layout code.
const TBoxDef OptionBoxDefs[] = {
    {3, 17, txt::dnOpt3},   {4, 16, txt::dnOpt4},   {5, 15, txt::dnOpt5},   {2, 14, txt::dnOpt20},
    {6, 27, txt::dnOpt6},   {7, 25, txt::dnOpt7},   {8, 24, txt::dnOpt8},   {9, 23, txt::dnOpt9},
    {10, 22, txt::dnOpt10}, {11, 20, txt::dnOpt11}, {13, 36, txt::dnOpt13}, {12, 35, txt::dnOpt14},
    {1, 47, txt::dnOpt17},  {31, 46, txt::k6NoDownload}, {0, 44, txt::dnOpt19}, {32, 77, txt::dnOpt23},
    {33, 76, txt::dnOpt22},
};

// Compares with the ASCII range on purpose: QChar::isDigit would also accept digits of other
// scripts.
bool Digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// A number edit that already holds its 16 characters takes no further character.
bool Full(const TEdit *e) { return e->Text().size() - e->selectedText().size() >= 16; }
}

void TFormKV6::BuildOptionsPage()
{
    QWidget *box = ScrollingPage(TabSheetOpc, QString(), true);
    auto *grid = new QGridLayout(box);

    for (const TBoxDef &d : OptionBoxDefs) {
        auto *cb = new TCheckBox(box, Tekst(d.text));
        cb->setObjectName(d.n ? QStringLiteral("CheckBox%1").arg(d.n) : QStringLiteral("CB_4_4"));
        cb->Tag = d.tag;
        if (d.n)
            m_boxes[std::size_t(d.n)] = cb;
        else
            CB_4_4 = cb;
    }
    // Box 2 has the same Tag and text as CheckBox30 on the stations tab, where the option is shown
    // to the user. It still exists here, so CheckBox(2) stays valid.
    CheckBox(2)->hide();

    auto radio = [box](const char *name, const QString &caption, const QStringList &items) {
        auto *g = new TRadioGroup(box, caption);
        g->setObjectName(QString::fromLatin1(name));
        for (const QString &s : items) g->Items().Add(s);
        return g;
    };
    RG_TP = radio("RG_TP", Tekst(txt::dnRgDial), {Tekst(txt::dnDialPulse), Tekst(txt::dnDialTone)});
    RG_PRatio = radio("RG_PRatio", Tekst(txt::dnRgPulseRatio), {QStringLiteral("1/2"), QStringLiteral("1/1,5")});
    // The item order matters: BindOptions computes 0, 1 or 2 from two separate bits and uses the
    // result as the index.
    RG_56 = radio("RG_56", Tekst(txt::k6Rg56) + QStringLiteral("4/5"),
                  {Tekst(txt::dn56No), Tekst(txt::dn56Pc16), Tekst(txt::dn56Ua)});
    RG_56->SetHint(Tekst(txt::k6Rg56Hint));

    auto spin = [box](const char *name, int lo, int hi, int chars) {
        auto *s = new TSpinEdit(box);
        s->setObjectName(QString::fromLatin1(name));
        s->SetMinValue(lo);
        s->SetMaxValue(hi);
        s->SetMaxLength(chars);
        return s;
    };
    // Starting limits for the smaller device types; ShowOptions sets them again for the current
    // type before the value is filled in.
    SE_dz = spin("SE_dz", 0, 7, 1);
    SE_tdel = spin("SE_tdel", 0, 99, 2);
    // Three characters leave room for the sign, as in -19.
    SpinEdit_kor = spin("SpinEdit_kor", -19, 19, 3);
    Edit1 = new TEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Display only: ShowClockByte writes the stored byte of the clock correction here.
    Edit1->SetReadOnly(true);
    Edit1->setMaximumWidth(40);

    // Global times: the unit is part of the edited text.
    SG_T = kv10::BuildGlobalTimesGrid(box);
    SG_T->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        // Column 0 is left to the grid's own drawing; the times stand in column 1.
        if (col != 1) return;
        kv10::PaintCell(SG_T, r, SG_T->Cells(col, row), CellChanged(SG_T, col, row));
    };

    // Counters of the counting inputs.
    SG_L = kv10::BuildCountersGrid(box);
    SG_L->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (col < 1 || row < 1) return;
        // While a cell is being edited its typed text is painted. All other cells show the text
        // read through their binding, so what is seen matches the stored bytes.
        const bool editing = SG_L->EditorMode() && SG_L->Col() == col && SG_L->Row() == row;
        kv10::PaintCell(SG_L, r, editing ? SG_L->Cells(col, row) : CountersCellText(col, row),
                        CellChanged(SG_L, col, row));
    };

    // Timers.
    SG_TMR = kv10::BuildTimersGrid(box, 200, false);
    // Editing is switched with the selected column, so cells outside columns 1 to 3 can be
    // selected but not typed into. ShowOptions applies the same rule to the current column.
    SG_TMR->OnSelectCell = [this](TObject *, int col, int, bool &) { kv10::SetEditing(SG_TMR, col >= 1 && col <= 3); };
    SG_TMR->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (col < 1 || row < 1) return;
        const bool editing = SG_TMR->EditorMode() && SG_TMR->Col() == col && SG_TMR->Row() == row;
        // The cell being edited is not painted at all, so this handler does not draw over the open
        // editor.
        if (editing) return;
        kv10::PaintCell(SG_TMR, r, TimerCellText(col, row), CellChanged(SG_TMR, col, row));
    };
    ListBox1 = new TListBox(box);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    kv10::WireGrid(this, SG_TMR, [](int col) { return col == 3; });
    HookPickList(SG_TMR, ListBox1);
    for (TStringGrid *g : {SG_T, SG_L}) kv10::WireGrid(this, g, nullptr);

    // Download numbers and passwords.
    EditTelDwnl = new TEdit(box);
    EditTelDwnl->setObjectName(QStringLiteral("EditTelDwnl"));
    // A longer number is refused with a message (a paste), never cut: no edit limit.
    EditTelDwnl->SetMaxLength(0);
    EditTelDwnl->OnKeyPress = [this](TObject *, TKeyChar &k) {
        // Raising the case first lets d, e, f and w pass the test below as capitals.
        k = k.toUpper();
        const QChar c = k;
        // Besides digits, the comma and the letters D, E, F and W are accepted. Keys that are not
        // printable skip both tests, so editing keys go on working even when the number is full.
        if (Printable(k) && !(c == ',' || Digit(c) || c == 'D' || c == 'E' || c == 'F' || c == 'W')) k = 0;
        else if (Printable(k) && Full(EditTelDwnl)) k = 0;
    };
    EditTelDwnl->OnChange = [this](TObject *s) { EditTelDwnlChange(s); };  // the panel's number: no image bytes
    TelDwnlPC = new TEdit(box);
    TelDwnlPC->setObjectName(QStringLiteral("TelDwnlPC"));
    TelDwnlPC->SetMaxLength(0);
    TelDwnlPC->OnKeyPress = [this](TObject *, TKeyChar &k) {
        k = k.toUpper();
        // Selected characters count as free in Full, because typing replaces them: 16 characters
        // with 4 selected still accept a key.
        if (Printable(k) && (!PhoneDigits.contains(QChar(k)) || Full(TelDwnlPC))) k = 0;
    };
    kv10::BuildPasswordEdits(box, Edit2, Edit3, Edit4);
    for (TEdit *e : {Edit2, Edit3, Edit4}) e->SetPasswordChar(QLatin1Char('*'));
    auto passKey = [](TObject *, TKeyChar &k) { kv10::HexKeyFilter(k); };
    Edit2->OnKeyPress = passKey;
    Edit3->OnKeyPress = passKey;
    Edit4->OnKeyPress = [](TObject *, TKeyChar &k) {
        // The third password takes decimal digits, unlike the first two, which go through the
        // hexadecimal filter.
        if (Printable(k) && !Digit(k)) k = 0;
    };
    TEdit *edits[3] = {Edit2, Edit3, Edit4};
    // Pointers to the members let the loop below both create the buttons and store them in the
    // form.
    TSpeedButton **buttons[3] = {&SpeedButton1, &SpeedButton2, &SpeedButton3};
    QWidget *rows[3];
    for (int i = 0; i < 3; ++i) {
        TEdit *e = edits[i];
        // Edit and button share a small row widget, because the layout code places each pair into
        // its group as one item.
        rows[i] = new QWidget(box);
        auto *hl = new QHBoxLayout(rows[i]);
        hl->setContentsMargins(0, 0, 0, 0);
        auto *b = new TSpeedButton(rows[i], QStringLiteral("?"));
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setFixedWidth(24);
        // Clicking the button leaves the focus where it was, so revealing a password does not make
        // its edit lose focus.
        b->setFocusPolicy(Qt::NoFocus);
        hl->addWidget(e, 1);
        hl->addWidget(b);
        *buttons[i] = b;
        kv10::WireRevealButton(b, e, i == 2);
    }

    // Layout.
    auto group = [box](const QString &caption, const char *name) {
        auto *g = new TGroupBox(box, caption);
        g->setObjectName(QString::fromLatin1(name));
        return g;
    };
    auto *g7 = group(Tekst(txt::dnGrpDialer), "GroupBox7");
    auto *l7 = new QVBoxLayout(g7);
    // The element type is spelled out because check boxes and radio groups have different pointer
    // types and the loop could not deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox(3), CheckBox(4), CheckBox(5), CheckBox(6), CB_4_4,
                                                       RG_TP, RG_PRatio, CheckBox(8), CheckBox(9), CheckBox(10),
                                                       CheckBox(7), CheckBox(11)})
        l7->addWidget(w);
    auto *lRings = new TLabel(g7, Tekst(txt::dnRings));
    lRings->setObjectName(QStringLiteral("Label1"));
    auto *lTel = new TLabel(g7, Tekst(txt::dnTelDelay));
    lTel->setObjectName(QStringLiteral("Label2"));
    auto *ls = new QGridLayout;
    ls->addWidget(lRings, 0, 0);
    ls->addWidget(SE_dz, 0, 1);
    ls->addWidget(lTel, 1, 0);
    ls->addWidget(SE_tdel, 1, 1);
    l7->addLayout(ls);
    l7->addStretch();

    auto *g8 = group(Tekst(txt::dnTabOpc), "GroupBox8");
    auto *l8 = new QVBoxLayout(g8);
    // The hidden box 2 is placed too, which gives it a parent inside the group; a hidden widget
    // takes no room in a Qt layout.
    for (int n : {1, 31, 13, 12, 32, 33, 2}) l8->addWidget(CheckBox(n));

    auto *g5 = group(Tekst(txt::dnGrpGlobal), "GroupBox5");
    auto *l5 = new QVBoxLayout(g5);
    PlaceGlobalGrids(l5);

    auto *g15 = group(Tekst(txt::dnGrpDownload), "GroupBox15");
    auto *l15 = new QVBoxLayout(g15);
    l15->addWidget(new TLabel(g15, Tekst(txt::dnRepTelPanel)));
    l15->addWidget(EditTelDwnl);
    l15->addWidget(new TLabel(g15, TekstLine(txt::dnPassLabels, 0)));
    l15->addWidget(rows[0]);
    l15->addWidget(new TLabel(g15, Tekst(txt::dnRepTelPc)));
    l15->addWidget(TelDwnlPC);
    l15->addWidget(new TLabel(g15, TekstLine(txt::dnPassLabels, 1)));
    l15->addWidget(rows[1]);

    auto *g9 = group(Tekst(txt::dnGrpClock), "GroupBox9");
    g9->SetHint(Tekst(txt::k6ClockHint));
    auto *l9 = new QHBoxLayout(g9);
    l9->addWidget(SpinEdit_kor);
    l9->addWidget(Edit1);
    l9->addWidget(new TLabel(g9, Tekst(txt::dnClockUnit)));

    auto *g6 = group(Tekst(txt::dnGrpService), "GroupBox6");
    (new QVBoxLayout(g6))->addWidget(rows[2]);

    grid->addWidget(g7, 0, 0, 2, 1);
    auto *mid = new QVBoxLayout;
    mid->addWidget(g8);
    mid->addWidget(RG_56);
    mid->addWidget(g5);
    mid->addStretch();
    grid->addLayout(mid, 0, 1, 2, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(g15);
    right->addWidget(g9);
    right->addWidget(g6);
    right->addStretch();
    grid->addLayout(right, 0, 2, 2, 1);
    // The empty column 3 and row 2 take all spare space, which keeps the groups together at the
    // top left.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
}

// ---- bindings --------------------------------------------------------------------------------------
// The numbers' rule: the newer form for device types above 101; a number over the field's 16
// digits is refused, never cut: its bytes stay.
bool TFormKV6::NewerPhone() { return IsKv6V6(DeviceType); }
// NewerPhone is passed as a function and not as its result, so the form can be decided when a
// number is read, for the device type in force then.
TReadText TFormKV6::PhoneReader() { return kv10::PhoneReader(&TFormKV6::NewerPhone); }
TWriteText TFormKV6::PhoneWriter() { return kv10::PhoneWriter(); }

// The refused number gives way to the one stored.
void TFormKV6::RefuseLongPhone(TEdit *e)
{
    // A number of up to 16 digits is left alone. For a longer one the binding still reads the old
    // number, since the field was not written, and PhoneFits receives it as the text to return to.
    if (const TFieldBinding *b = Bound(e); b && PhoneNumberDigits(e->Text()) > 16) TFormDn::PhoneFits(e, b->ReadString());
}

void TFormKV6::BindOptions()
{
    // These controls belong to the page as a group. If no page is handed out there is nothing to
    // bind and the method ends.
    TFieldBindings *page = Rebind(m_options, {RG_TP, RG_PRatio, RG_56, SE_dz, SE_tdel, SpinEdit_kor, TelDwnlPC});
    if (!page) return;
    BindOptionBoxes(*page, OptionBoxes.data(), OptionBoxes.size());
    // Plain addresses, not yet passed through FieldAddress, because the two-byte field below
    // compares them and a negative one means the variable is absent.
    const int s2 = kv10::Addr(pv::ee_swtch2), s3 = kv10::Addr(pv::ee_swtch3);
    // A one-bit mask makes the item index the bit's value: item 0 clears bit 6, item 1 sets it.
    page->Bind(RG_TP, {FieldAddress(s2), 1, 0x40});
    page->Bind(RG_PRatio, {FieldAddress(kv10::Addr(pv::ee_swtch4)), 1, 0x20});
    // Bit 1 of ee_swtch2 set: item 1, or item 2 with bit 1 of ee_swtch3; the field spans the two
    // bytes and the group shows (and is highlighted by) the item they make.
    {
        // Both bytes are needed to form the item, so the field counts as absent if either address
        // is missing.
        const bool has = s2 >= 0 && s3 >= 0;
        // The field starts at the lower address, whichever variable that is. With s2 = 100 and s3
        // = 102 the field covers 3 bytes from 100, i2 is 0 and i3 is 2, and the byte between them
        // is carried along unchanged.
        const int lo = std::min(s2, s3), i2 = s2 - lo, i3 = s3 - lo;
        page->Bind(RG_56, {has ? lo : AbsentAddress, has ? std::abs(s3 - s2) + 1 : 1, 0})
            .Value([i2, i3](const TFieldBytes &b) { return !(b.at(i2) & 0x02) ? 0 : b.at(i3) & 0x02 ? 2 : 1; },
                   [i2, i3](int v, TFieldBytes &b) {
                       // Items 1 and 2 set bit 1 here, and item 2 also sets it in the other byte.
                       // Choosing item 0 clears both, so no stale second bit is left. The other
                       // seven bits of each byte are kept.
                       b.at(i2) = std::uint8_t(v >= 1 ? b.at(i2) | 0x02 : b.at(i2) & ~0x02);
                       b.at(i3) = std::uint8_t(v == 2 ? b.at(i3) | 0x02 : b.at(i3) & ~0x02);
                   })
            .HighlightByText();
    }
    // The low bits shown (3, or 4 from type 100), the whole byte stored.
    page->Bind(SE_dz, {FieldAddress(kv10::Addr(pv::ee_ilrng)), 1, 0})
        .Value([](const TFieldBytes &b) { return b.at(0) & (IsKv6Plus(DeviceType) ? 0x0F : 0x07); },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t(std::clamp(v, 0, 255)); });
    // Stored as two decimal digits in one byte, so 25 becomes 0x25. The clamp to 99 keeps the
    // number within two digits.
    page->Bind(SE_tdel, {FieldAddress(kv10::Addr(pv::tawl_min)), 1, 0})
        .Value([](const TFieldBytes &b) { return kv10::BcdNumber(b.at(0)); },
               [](int v, TFieldBytes &b) { b.at(0) = ByteToBcd(std::clamp(v, 0, 99)); });
    // The clamp repeats the spin box's limits for the byte conversion. Edit1 is updated after each
    // store, because it shows the byte and not the number.
    page->Bind(SpinEdit_kor, {FieldAddress(kv10::Addr(pv::kor_RTC)), 1, 0})
        .Value([](const TFieldBytes &b) { return ReadClockCorrection(b.at(0)); },
               [](int v, TFieldBytes &b) { b.at(0) = ClockCorrectionByte(std::clamp(v, -19, 19)); })
        .After([this](TObject *) { ShowClockByte(); });
    kv10::BindGlobalTimes(*page, SG_T, true);
    kv10::BindCounters(*page, SG_L, true);
    // The function digit in a nibble; an empty cell stores nothing.
    kv10::BindTimers(*page, SG_TMR, &TFormKV6::TimerFunctionText, true);
    page->Bind(TelDwnlPC, {FieldAddress(kv10::Addr(pv::tel_dwnl, 0, 8)), 8, 0})
        .Text(PhoneReader(), PhoneWriter())
        .HighlightByText()
        .After([this](TObject *) { RefuseLongPhone(TelDwnlPC); });
    // Secrets: never highlighted; only six characters and the user with the right store; the
    // service password in six bytes, padded with A.
    kv10::BindPasswords(*page, Edit2, Edit3, Edit4, true);
}

// ---- refresh ---------------------------------------------------------------------------------------
// Edit1: the byte of the clock correction.
void TFormKV6::ShowClockByte()
{
    // There may be no binding yet, or the field may be absent for this device; Edit1 is then
    // emptied instead of keeping the byte of an earlier image.
    const TFieldBinding *b = Bound(SpinEdit_kor);
    Edit1->SetText(b && !b->Absent() ? IntToHexEven(b->ReadBytes(b->Page().Image()).at(0)) : QString());
}

void TFormKV6::ShowOptions()
{
    // Setting the panel's number below fires EditTelDwnlChange, which returns while this flag is
    // set. The previous value comes back on leaving the method, whichever way it ends.
    const QScopedValueRollback<bool> showing(m_refreshing, true);
    EditTelDwnl->SetText(PanelPhone);
    const bool wide = IsKv6Plus(DeviceType);
    // The limits have to be in place before Fill: a stored 12 belongs within 1 to 15 and would
    // fall outside the smaller range of 0 to 7.
    SE_dz->SetMinValue(wide ? 1 : 0);
    SE_dz->SetMaxValue(wide ? 15 : 7);
    SE_dz->SetMaxLength(wide ? 2 : 1);
    BindOptions();
    Fill(m_options);
    // This option applies to the types IsKv6Plus accepts; on others the box stays visible but
    // cannot be changed.
    if (!IsKv6Plus(DeviceType)) CB_4_4->SetEnabled(false);
    ShowClockByte();
    // OnSelectCell reacts to a new selection, so the column that is already selected needs the
    // same rule applied here.
    kv10::SetEditing(SG_TMR, SG_TMR->Col() >= 1 && SG_TMR->Col() <= 3);
    SG_T->Invalidate();
    SG_L->Invalidate();
    SG_TMR->Invalidate();
}

// ---- handlers: a user's change stores through the binding -------------------------------------------
void TFormKV6::RG_TPClick(TObject *) { StoreBound(RG_TP); }

// The binding covers a single bit, 0x20, so a click leaves the rest of ee_swtch4 as it was.
void TFormKV6::RG_PRatioClick(TObject *) { StoreBound(RG_PRatio); }

void TFormKV6::RG_56Click(TObject *) { StoreBound(RG_56); }

void TFormKV6::SE_dzChange(TObject *) { StoreBound(SE_dz); }

void TFormKV6::SE_tdelChange(TObject *) { StoreBound(SE_tdel); }

void TFormKV6::SpinEdit_korChange(TObject *) { StoreBound(SpinEdit_kor); }

void TFormKV6::TelDwnlPCChange(TObject *) { StoreBound(TelDwnlPC); }

// The panel's number is kept in PanelPhone and not in the image, so it is checked and stored here
// without a binding.
void TFormKV6::EditTelDwnlChange(TObject *)
{
    if (m_refreshing) return;
    // PhoneFits gets the last accepted number along with the edit. When it reports false,
    // PanelPhone keeps that number.
    if (!TFormDn::PhoneFits(EditTelDwnl, PanelPhone)) return;
    PanelPhone = EditTelDwnl->Text();
}

void TFormKV6::Edit2Change(TObject *) { StoreBound(Edit2); }

void TFormKV6::Edit3Change(TObject *) { StoreBound(Edit3); }

void TFormKV6::Edit4Change(TObject *) { StoreBound(Edit4); }

// ---- grid texts and stores -------------------------------------------------------------------------
namespace {
// Lets the cell text methods be called for any cell: one without a binding, or with an absent
// field, yields an empty string.
QString BoundText(const TFieldBinding *b) { return b && !b->Absent() ? b->ReadString() : QString(); }
}

QString TFormKV6::TimesCellText(int row) const { return BoundText(BoundCell(SG_T, 1, row)); }

// The whole byte in decimal (after a refresh as after painting).
QString TFormKV6::CountersCellText(int col, int row) const { return BoundText(BoundCell(SG_L, col, row)); }

QString TFormKV6::TimerCellText(int col, int row) const { return BoundText(BoundCell(SG_TMR, col, row)); }

QString TFormKV6::TimerFunctionText(int row, int code)
{
    // Function 7 belongs to a zone, and rows 1 and 2 get the letters A and B from 'A' + row - 1.
    // From row 3 on there is no zone to name, so dashes are shown.
    if (code == 7 && row >= 3) return QStringLiteral("7: ------");
    QString t = TimerFunctionNameKV6(code, true);
    if (code == 7) t += QLatin1Char(' ') + QChar('A' + row - 1);
    return t;
}

// An empty function cell stores nothing.
void TFormKV6::StoreTimerCell(int col, int row, const QString &text)
{
    if (TFieldBinding *b = BoundCell(SG_TMR, col, row); b && !b->Absent()) {
        // The text goes through the binding's own writer, and the highlight is worked out
        // afterwards, so that it reflects the bytes as they now stand.
        b->WriteString(text);
        b->Highlight();
    }
}
