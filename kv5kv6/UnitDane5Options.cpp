// KV-5 editor, Opcje page: keypad, dialler and service options, download
// numbers, communication and service passwords, clock correction and names.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitVAR.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv10/UnitDane10Lcd.h"
#include "kv5kv6/UnitDane5.h"
#include "platform/FieldBinding.h"
#include "platform/WindowHelpers.h"

namespace {
// Builds the Opcje page, ties its controls to bytes of the panel image and fills them from it.
// BuildOptionsPage has to run first, because BindOptions and ShowOptions dereference the controls
// it creates. Check boxes, radio groups, spin edits and name cells go through the binding table in
// m_options, while phone numbers and passwords have change handlers of their own. ShowOptions
// raises m_refreshing while it fills the page, and those handlers test the flag so that showing a
// value is not taken for an edit. A negative address from kv10::Addr means the current layout has
// no such variable.
QString OptLabel(int i) { return TekstLine(txt::k5OptLabels, i); }
// A printable key typed into a number edit that already holds its 16 characters.
bool KeyOverfills(const TEdit *e, TKeyChar k) { return k.unicode() >= 32 && e->Text().size() - e->selectedText().size() >= 16; }

TSpinEdit *MakeSpin(QWidget *parent, const char *name, int lo, int hi)
{
    auto *s = new TSpinEdit(parent);
    s->setObjectName(QLatin1String(name));
    s->SetMinValue(lo);
    s->SetMaxValue(hi);
    s->setMaximumWidth(70);
    return s;
}

TRadioGroup *MakeRadio(QWidget *parent, const char *name, const QString &caption, std::initializer_list<QString> items)
{
    auto *g = new TRadioGroup(parent, caption);
    g->setObjectName(QLatin1String(name));
    for (const QString &s : items) g->Items().Add(s);
    return g;
}

// Makes an editable grid of two columns, a narrow one for the row number and one for the name,
// with row 0 left for headings. The mask has sixteen optional characters, the same length as the
// 16-byte slot that BindName stores.
TStringGrid *MakeNameGrid(QWidget *parent, const char *name, int rows)
{
    auto *g = new TStringGrid(parent, 2, rows);
    g->setObjectName(QLatin1String(name));
    g->SetDefaultRowHeight(18);
    g->SetColWidths(0, 20);
    g->SetColWidths(1, 140);
    g->SetOptions(g->Options() | goEditing);
    g->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("cccccccccccccccc;1; "); };
    kv10::FitGrid(g);
    return g;
}

// A name slot (Name16) as a field binding.
TFieldBinding &BindName(TFieldBindings &page, TStringGrid *g, int row, const Dl_Dt &var, int slot)
{
    // Slots count from 1, so slot 3 starts (3 - 1) * 16 = 32 bytes into the variable. Each binding
    // sees just its own 16 bytes, which is why both callbacks use offset 0 and slot 1, and longer
    // text is cut to 16 characters before it is written.
    return page.BindCell(g, 1, row, {FieldAddress(kv10::Addr(var, (slot - 1) * 16, 16)), 16, 0})
        .Text([](const TFieldBytes &b) { return ReadName16(TBytesIn(b.data(), b.size()), 0, 1); },
              [](const QString &t, TFieldBytes &b) { WriteName16(TBytesOut(b.data(), b.size()), 0, 1, t.left(16)); });
}
}  // namespace

// ---- building -------------------------------------------------------------------------------
void TFormKV5::BuildOptionsPage()
{
    QWidget *box = ScrollingPage(TabSheet2, QString(), true);
    auto *grid = new QGridLayout(box);
    auto group = [box](const QString &caption, const char *name) {
        auto *g = new TGroupBox(box, caption);
        g->setObjectName(QLatin1String(name));
        return g;
    };

    // Keypad options.
    GroupBoxKpd = group(TekstLine(txt::k5OptGroups, 0), "GroupBox1");
    auto *lk = new QGridLayout(GroupBoxKpd);
    int r = 0;
    for (TCheckBox *cb : {CB1_0, CB1_1, CB1_2, CB1_3, CB1_4, CB2_0, CB2_1, CB2_2, CB3_0, CB3_1, CB3_2, CB3_3, CB3_4,
                          CB7_0, CB7_1, CB7_2, CB7_1n, CB7_2n}) {
        // The boxes must exist before this page is built: they are only moved into the group here,
        // one per row, and r carries the next free row on to the controls below.
        cb->setParent(GroupBoxKpd);
        lk->addWidget(cb, r++, 0, 1, 2);
    }
    RG2_34 = MakeRadio(GroupBoxKpd, "RG2_34", OptLabel(0), {OptLabel(1), OptLabel(2), OptLabel(3), OptLabel(4)});
    RG2_34->SetColumns(2);
    lk->addWidget(RG2_34, r++, 0, 1, 2);
    SE_TWY = MakeSpin(GroupBoxKpd, "SE_TWY", 0, 255);
    SE_TAL = MakeSpin(GroupBoxKpd, "SE_TAL", 0, 255);
    lk->addWidget(new TLabel(GroupBoxKpd, OptLabel(9)), r, 0);
    lk->addWidget(SE_TWY, r, 1);
    // Label, spin edit and unit share one row, so r advances only with the last of the three.
    lk->addWidget(new TLabel(GroupBoxKpd, Tekst(txt::dnSec)), r++, 2);
    lk->addWidget(new TLabel(GroupBoxKpd, OptLabel(10)), r, 0);
    lk->addWidget(SE_TAL, r, 1);
    lk->addWidget(new TLabel(GroupBoxKpd, Tekst(txt::dnSec)), r++, 2);

    // Dialler options.
    GroupBoxDial = group(TekstLine(txt::k5OptGroups, 1), "GroupBox2");
    auto *ld = new QGridLayout(GroupBoxDial);
    r = 0;
    for (TCheckBox *cb : {CB4_0, CB4_1, CB4_2, CB5_0, CB5_1}) {
        cb->setParent(GroupBoxDial);
        ld->addWidget(cb, r++, 0, 1, 2);
    }
    RG_T1_4 = MakeRadio(GroupBoxDial, "RG_T1_4", OptLabel(5), {OptLabel(6), OptLabel(7)});
    RG_T1_3 = MakeRadio(GroupBoxDial, "RG_T1_3", OptLabel(8), {QStringLiteral("1/2"), QStringLiteral("1/1,5")});
    ld->addWidget(RG_T1_4, r++, 0, 1, 2);
    ld->addWidget(RG_T1_3, r++, 0, 1, 2);
    // The limit of 7 matches the three bits that the binding of this control reads from its byte.
    SE_dz = MakeSpin(GroupBoxDial, "SE_dz", 0, 7);
    SE_tdel = MakeSpin(GroupBoxDial, "SE_tdel", 0, 99);
    ld->addWidget(new TLabel(GroupBoxDial, OptLabel(11)), r, 0);
    ld->addWidget(SE_dz, r++, 1);
    ld->addWidget(new TLabel(GroupBoxDial, OptLabel(12)), r, 0);
    ld->addWidget(SE_tdel, r++, 1);

    // Service options, clock correction, service password.
    GroupBoxServ = group(TekstLine(txt::k5OptGroups, 2), "GroupBox3");
    auto *ls = new QVBoxLayout(GroupBoxServ);
    for (TCheckBox *cb : {CB6_0, CB5_3}) {
        cb->setParent(GroupBoxServ);
        ls->addWidget(cb);
    }
    auto *gClock = new TGroupBox(GroupBoxServ, TekstLine(txt::k5OptGroups, 5));
    auto *lc = new QHBoxLayout(gClock);
    // The same limits of -19 and 19 are applied again in the binding before the value is encoded,
    // so change both together.
    SpinEdit_kor = MakeSpin(gClock, "SpinEdit_kor", -19, 19);
    Edit1 = new TEdit(gClock);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->SetReadOnly(true);
    Edit1->setMaximumWidth(40);
    lc->addWidget(SpinEdit_kor);
    lc->addWidget(new TLabel(gClock, OptLabel(13)));
    lc->addWidget(Edit1);
    ls->addWidget(gClock);
    auto *gServ = new TGroupBox(GroupBoxServ, TekstLine(txt::k5OptGroups, 6));
    auto *lsv = new QHBoxLayout(gServ);
    Edit4 = new TEdit(gServ);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    lsv->addWidget(Edit4);
    ls->addWidget(gServ);

    // Download numbers and communication passwords.
    auto *gDown = group(TekstLine(txt::k5OptGroups, 3), "GroupBox4");
    auto *ldn = new QVBoxLayout(gDown);
    EditTelDwnl = new TEdit(gDown);
    EditTelDwnl->setObjectName(QStringLiteral("EditTelDwnl"));
    TelDwnlPC = new TEdit(gDown);
    TelDwnlPC->setObjectName(QStringLiteral("TelDwnlPC"));
    Edit2 = new TEdit(gDown);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new TEdit(gDown);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    ldn->addWidget(new TLabel(gDown, OptLabel(14)));
    ldn->addWidget(EditTelDwnl);
    ldn->addWidget(new TLabel(gDown, OptLabel(15)));
    ldn->addWidget(TelDwnlPC);
    ldn->addWidget(new TLabel(gDown, OptLabel(16)));
    auto *row2 = new QHBoxLayout;
    ldn->addLayout(row2);
    ldn->addWidget(new TLabel(gDown, OptLabel(17)));
    auto *row3 = new QHBoxLayout;
    ldn->addLayout(row3);
    SpeedButton1 = new TSpeedButton(gDown, QStringLiteral("?"));
    SpeedButton2 = new TSpeedButton(gDown, QStringLiteral("?"));
    // This button is created with the other two but belongs to the service password group, so it
    // goes into that group's layout, lsv, and not into a download row.
    SpeedButton3 = new TSpeedButton(gServ, QStringLiteral("?"));
    row2->addWidget(Edit2, 1);
    row2->addWidget(SpeedButton1);
    row3->addWidget(Edit3, 1);
    row3->addWidget(SpeedButton2);
    lsv->addWidget(SpeedButton3);

    // Names.
    auto *gNames = group(TekstLine(txt::k5NameHeads, 3), "GroupBox5");
    auto *ln = new QVBoxLayout(gNames);
    SG_NazwyU = MakeNameGrid(gNames, "SG_NazwyU", 7);
    SG_NazwyW = MakeNameGrid(gNames, "SG_NazwyW", 6);
    SG_NazwyU->SetCells(0, 0, TekstLine(txt::k5NameHeads, 0));
    SG_NazwyU->SetCells(1, 0, TekstLine(txt::k5NameHeads, 1));
    SG_NazwyW->SetCells(0, 0, TekstLine(txt::k5NameHeads, 0));
    SG_NazwyW->SetCells(1, 0, TekstLine(txt::k5NameHeads, 2));
    ln->addWidget(SG_NazwyU);
    ln->addWidget(SG_NazwyW);
    ln->addStretch();

    grid->addWidget(GroupBoxKpd, 0, 0, 2, 1);
    grid->addWidget(GroupBoxDial, 0, 1);
    grid->addWidget(GroupBoxServ, 1, 1);
    grid->addWidget(gDown, 0, 2);
    grid->addWidget(gNames, 1, 2);
    // Row 2 and column 3 hold no widget. They take the spare space, which keeps the groups packed
    // at the top left when the window grows.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(3, 1);

    // Handlers of the controls the bindings do not store.
    // A longer number is refused with a message (a paste), never cut: no edit limit.
    EditTelDwnl->SetMaxLength(0);
    EditTelDwnl->OnKeyPress = [this](TObject *, TKeyChar &k) {
        EditTelDwnlKeyPress(k);
        // Runs after the character filter, on whatever key that left. Setting k to 0 drops the
        // key. Selected text counts as already replaced: with 16 characters and 3 selected the sum
        // is 13, so the key is accepted.
        if (KeyOverfills(EditTelDwnl, k)) k = 0;
    };
    EditTelDwnl->OnChange = [this](TObject *s) { EditTelDwnlChange(s); };
    PhoneEditWire(TelDwnlPC, pv::NrKomp);
    // Sixteen characters are the hex digits of the eight bytes that StoreHexCode addresses.
    for (TEdit *e : {Edit2, Edit3}) {
        e->SetMaxLength(16);
        e->OnKeyPress = [](TObject *, TKeyChar &k) { Edit3KeyPress(k); };
    }
    Edit2->OnChange = [this](TObject *s) { Edit2Change(s); };
    Edit3->OnChange = [this](TObject *s) { Edit3Change(s); };
    Edit4->SetMaxLength(6);
    Edit4->OnKeyPress = [](TObject *, TKeyChar &k) { Edit4KeyPress(k); };
    Edit4->OnChange = [this](TObject *s) { Edit4Change(s); };
    Edit4->SetEnabled(false);
    for (TEdit *e : {Edit2, Edit3, Edit4}) e->SetPasswordChar(QLatin1Char('*'));
    // Edits and buttons are paired by index, so both arrays must keep the same order. Index 2, the
    // service password, is the one wired with true as the last argument.
    TEdit *edits[3] = {Edit2, Edit3, Edit4};
    TSpeedButton *buttons[3] = {SpeedButton1, SpeedButton2, SpeedButton3};
    for (int i = 0; i < 3; ++i) {
        TSpeedButton *b = buttons[i];
        TEdit *e = edits[i];
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setFixedWidth(24);
        // Without focus of its own the button leaves the keyboard focus where it was when it is
        // clicked.
        b->setFocusPolicy(Qt::NoFocus);
        kv10::WireRevealButton(b, e, i == 2);
    }
    for (TStringGrid *g : {SG_NazwyU, SG_NazwyW}) kv10::WireGrid(kv10::TGridWiring{&GridMousePos, nullptr}, g, nullptr);
}

// ---- bindings -------------------------------------------------------------------------------------
void TFormKV5::BindOptions()
{
    // Byte addresses are worked out once, while binding, so a table is valid for one layout only.
    // With an unchanged key the existing table is kept and ShowOptions merely refreshes it.
    const QString layout = LayoutKey();
    if (m_options && layout == m_optionsLayout) return;
    // The old table goes first, then the controls are reset, and only then is the new table
    // filled. Clearing the handlers after the Bind calls would also remove those of the new table.
    m_options.reset();
    const std::vector<TCheckBox *> boxes = {CB1_0, CB1_1, CB1_2, CB1_3, CB1_4, CB2_0, CB2_1, CB2_2, CB3_0,
                                            CB3_1, CB3_2, CB3_3, CB3_4, CB7_0, CB7_1, CB7_2, CB7_1n, CB7_2n,
                                            CB4_0, CB4_1, CB4_2, CB5_0, CB5_1, CB6_0, CB5_3};
    // The controls usable again and without the old table's handlers.
    for (TCheckBox *cb : boxes) {
        cb->OnClick = nullptr;
        cb->setEnabled(true);
    }
    for (TRadioGroup *g : {RG2_34, RG_T1_4, RG_T1_3}) {
        g->OnClick = nullptr;
        g->setEnabled(true);
    }
    for (TSpinEdit *e : {SE_TWY, SE_TAL, SE_dz, SE_tdel, SpinEdit_kor}) {
        e->OnChange = nullptr;
        e->setEnabled(true);
    }
    for (TStringGrid *g : {SG_NazwyU, SG_NazwyW}) ResetGrid(g);
    m_options = std::make_unique<TFieldBindings>();
    m_optionsLayout = layout;
    TFieldBindings &page = *m_options;

    // A box the version lacks is absent: never read nor written, so it keeps the bit another box shows.
    for (TCheckBox *cb : boxes) {
        const int a = BoxInVersion(cb, this) ? OptionByte(cb->Tag) : -1;
        // Each box owns a single bit of its option byte: bit 3, for example, gives the mask 1 << 3
        // = 0x08. Several boxes can therefore share one byte.
        page.Bind(cb, {FieldAddress(a), 1, 1u << OptionTag10Bit(cb->Tag)});
    }
    // Mask 0x18 covers bits 3 and 4, whose four combinations match the four items of the group.
    // The two groups below have two items each and need one bit each, 0x10 and 0x08, of the same
    // byte.
    page.Bind(RG2_34, {FieldAddress(kv10::Addr(pv::iOpcje2)), 1, 0x18});
    page.Bind(RG_T1_4, {FieldAddress(kv10::Addr(pv::iOpcjeT1)), 1, 0x10});
    page.Bind(RG_T1_3, {FieldAddress(kv10::Addr(pv::iOpcjeT1)), 1, 0x08});
    page.Bind(SE_TWY, {FieldAddress(kv10::Addr(pv::iCzasNaWy)), 1, 0});
    page.Bind(SE_TAL, {FieldAddress(kv10::Addr(pv::iCzasAlMan)), 1, 0});
    // Three bits shown, the whole byte stored.
    page.Bind(SE_dz, {FieldAddress(kv10::Addr(pv::IleDzwonk)), 1, 0})
        .Value([](const TFieldBytes &b) { return b.at(0) & 7; },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t(std::clamp(v, 0, 7)); });
    page.Bind(SE_tdel, {FieldAddress(kv10::Addr(pv::iMaxBrakTel)), 1, 0});
    page.Bind(SpinEdit_kor, {FieldAddress(kv10::Addr(pv::kor_RTC)), 1, 0})
        .Value([](const TFieldBytes &b) { return ReadClockCorrection(b.at(0)); },
               [](int v, TFieldBytes &b) { b.at(0) = ClockCorrectionByte(std::clamp(v, -19, 19)); })
        .After([this](TObject *) {
            if (const int a = kv10::Addr(pv::kor_RTC); a >= 0) Edit1->SetText(IntToHexEven(PanelImage[a]));
        });
    // Row 1 of the user grid comes from a variable of its own, so the numbered users start one row
    // lower: user 5 is in row 6, the last of the seven rows. Inputs have no such extra row, and
    // input n is in row n.
    BindName(page, SG_NazwyU, 1, pv::OpisUzM, 1);
    for (int n = 1; n <= 5; ++n) {
        BindName(page, SG_NazwyU, n + 1, pv::OpisUz1, n);
        BindName(page, SG_NazwyW, n, pv::OpisWe0, n);
    }
}

// ---- refresh --------------------------------------------------------------------------------------
void TFormKV5::ShowOptions()
{
    // Filling an edit can raise its change handler, and without this flag the handler would treat
    // the shown text as user input. The rollback restores the earlier value, not simply false, so
    // a nested call does not end an outer refresh.
    const QScopedValueRollback<bool> showing(m_refreshing, true);
    // This number is kept in PanelPhone, apart from the panel image, so it needs no address and is
    // shown for every layout.
    EditTelDwnl->SetText(PanelPhone);
    if (const int a = kv10::Addr(pv::NrKomp, 0, 8); a >= 0) {
        TelDwnlPC->setEnabled(true);
        TelDwnlPC->SetText(ReadPhoneKV5(PanelImage, a));
        // Called directly so that the colour is worked out again whether or not SetText raised a
        // change, for instance when the number is the same but the reference image differs.
        TelDwnlPCChange(TelDwnlPC);  // colour only while refreshing
    } else {
        TelDwnlPC->SetText(QString());
        TelDwnlPC->setEnabled(false);
    }
    for (int n = 1; n <= 5; ++n) {
        SG_NazwyW->SetCells(0, n, QString::number(n));
        SG_NazwyU->SetCells(0, n + 1, QString::number(n));
    }
    SG_NazwyU->SetCells(0, 1, QStringLiteral("M"));

    // BindOptions must come first: it creates m_options on the first call and replaces it when the
    // layout has changed. The absent boxes are cleared after the refresh, when the bound controls
    // have their values.
    BindOptions();
    m_options->Refresh();
    ClearAbsentBoxes({CB7_0, CB7_1, CB7_2, CB7_1n, CB7_2n, CB1_0, CB1_1, CB1_2, CB1_3, CB1_4, CB2_0, CB2_1, CB2_2,
                      CB3_0, CB3_1, CB3_2, CB3_3, CB3_4, CB4_0, CB4_1, CB4_2, CB5_0, CB5_1, CB6_0, CB5_3},
                     m_options.get());
    // Also covers a layout without the correction byte, where Edit1 has to be emptied; the
    // callback in the binding leaves it alone in that case.
    const int kor = kv10::Addr(pv::kor_RTC);
    Edit1->SetText(kor >= 0 ? IntToHexEven(PanelImage[kor]) : QString());

    // Secrets are shown, never stored by showing them.
    const int rightOk = CurrentUserHas(urCommPasswords);
    if (const int a = kv10::Addr(pv::HasCent, 0, 8); a >= 0)
        Edit2->SetText(ReadHexCode16(TBytesIn(PanelImage.data(), PanelImage.size()), a));
    else
        Edit2->SetText(QString());
    if (const int a = kv10::Addr(pv::HasKomp, 0, 8); a >= 0)
        Edit3->SetText(ReadHexCode16(TBytesIn(PanelImage.data(), PanelImage.size()), a));
    else
        Edit3->SetText(QString());
    // Editing needs both the user right and the variable in this layout. StoreHexCode tests the
    // right and the address again before it writes.
    Edit2->SetEnabled(rightOk && kv10::Has(pv::HasCent));
    Edit3->SetEnabled(rightOk && kv10::Has(pv::HasKomp));
    Edit4->SetText(QString());
    if (const int a = kv10::Addr(pv::HasloSerw, 0, 3); a >= 0)
        for (QChar c : ReadServiceCode(TBytesIn(PanelImage.data(), PanelImage.size()), a, false))
            Edit4->SetText(Edit4->Text() + c);
    SG_NazwyU->Invalidate();
    SG_NazwyW->Invalidate();
}

// ---- handlers -------------------------------------------------------------------------------------
void TFormKV5::EditTelDwnlChange(TObject *)
{
    // A number that does not fit leaves PanelPhone as it was. PanelPhone is also the last accepted
    // text that PhoneFits is given. During a refresh the test is skipped, since the text has just
    // come from PanelPhone.
    if (!m_refreshing && !TFormDn::PhoneFits(EditTelDwnl, PanelPhone)) return;
    PanelPhone = EditTelDwnl->Text();
}

// Wires a phone edit to an 8-byte number in the panel image: keys are filtered, a 17th character
// is dropped, and each change goes to PhoneEditChange. The handler keeps a pointer to var, not a
// copy, so var must outlive the edit; a temporary would leave it dangling.
void TFormKV5::PhoneEditWire(TEdit *e, const Dl_Dt &var)
{
    e->SetMaxLength(0);
    e->OnKeyPress = [e](TObject *, TKeyChar &k) {
        TelDwnlPCKeyPress(k);
        if (KeyOverfills(e, k)) k = 0;
    };
    const Dl_Dt *v = &var;
    e->OnChange = [this, e, v](TObject *) { PhoneEditChange(e, *v); };
}

void TFormKV5::PhoneEditChange(TEdit *e, const Dl_Dt &var)
{
    // Stores the number if it fits, then colours the edit by comparing the image with the
    // reference image. The colour comes last so that it reflects the bytes just written. While
    // refreshing only the colour is set, and without an address nothing happens.
    const int a = kv10::Addr(var, 0, 8);
    if (a < 0) return;
    if (!m_refreshing) {
        bool fits;
        {
            // Putting the stored number back stores nothing.
            const QScopedValueRollback<bool> restoring(m_refreshing, true);
            fits = TFormDn::PhoneFits(e, ReadPhoneKV5(PanelImage, a));
        }
        // A refused number never reaches the image, which still holds the last accepted one.
        if (fits) WritePhoneNumberKV5(e->Text(), TBytesOut(PanelImage.data(), PanelImage.size()), a);
    }
    // The numbers are compared, not the nibbles after their end.
    e->SetColor(kv10::CellColor(ReadPhoneKV5(PanelImage, a) != ReadPhoneKV5(PanelImageRef, a)));
}

void TFormKV5::TelDwnlPCChange(TObject *) { PhoneEditChange(TelDwnlPC, pv::NrKomp); }

namespace {
// Writes a 16-digit code to its eight bytes on each change of the edit. Nothing is stored when the
// layout lacks the variable, while the page is being filled, or when the user has no right to the
// communication passwords. The refreshing flag is passed in because this is a free function
// without access to the form.
void StoreHexCode(TEdit *e, const Dl_Dt &var, bool refreshing)
{
    const int a = kv10::Addr(var, 0, 8);
    if (a < 0 || refreshing || !CurrentUserHas(urCommPasswords)) return;
    WriteHexCode16(TBytesOut(PanelImage.data(), PanelImage.size()), a, e->Text());
}
}  // namespace

void TFormKV5::Edit2Change(TObject *) { StoreHexCode(Edit2, pv::HasCent, m_refreshing); }
void TFormKV5::Edit3Change(TObject *) { StoreHexCode(Edit3, pv::HasKomp, m_refreshing); }

void TFormKV5::Edit4Change(TObject *)
{
    // Shown only: the edit is never enabled, and showing stores nothing.
    if (m_refreshing || !Edit4->isEnabled()) return;
    const int a = kv10::Addr(pv::HasloSerw, 0, 3);
    if (a >= 0) WriteServiceCode(TBytesOut(PanelImage.data(), PanelImage.size()), a, false, Edit4->Text());
}
