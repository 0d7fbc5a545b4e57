// Options tab: option boxes, radio groups, spin edits, global times,
// counting inputs and timers.
#include <QRadioButton>
#include <QGridLayout>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv10/UnitDane10Lcd.h"
#include "platform/FieldBinding.h"
#include "platform/WindowHelpers.h"

namespace {
// The option boxes in the order of OptionBoxes: Tag, caption, lowest device type
// (0: enabled state not set here).
struct TOptionBox {
    // The tag names the place of the bit. Its upper half selects the byte in OptionByteAddress: 39
    // is 0x27, so byte 2, ee_swtch2. OptionTagBit takes the bit from the tag when the page is
    // bound.
    int tag;
    int text;
    // The box is usable from this device type up to type 15. With 0 OptionBoxEnabled says no for
    // every type, and the page has a rule of its own for that box.
    int minType;
};
// The position matters: entry i becomes CheckBox i + 1, and the last entry, index 27, is CB_vis,
// which several places treat apart.
const TOptionBox OptionBoxTable[28] = {
    {20, txt::dnOpt1, 1},  {19, txt::dnOpt2, 1},  {23, txt::dnOpt3, 1},  {22, txt::dnOpt4, 1},
    {21, txt::dnOpt5, 1},  {39, txt::dnOpt6, 1},  {37, txt::dnOpt7, 1},  {36, txt::dnOpt8, 1},
    {35, txt::dnOpt9, 1},  {34, txt::dnOpt10, 1}, {32, txt::dnOpt11, 1}, {55, txt::dnOpt12, 3},
    {54, txt::dnOpt13, 3}, {53, txt::dnOpt14, 3}, {52, txt::dnOpt15, 3}, {51, txt::dnOpt16, 3},
    {71, txt::dnOpt17, 4}, {68, txt::dnOpt18, 4}, {70, txt::dnOpt19, 4}, {50, txt::dnOpt20, 3},
    {85, txt::dnOpt21, 5}, {86, txt::dnOpt22, 5}, {87, txt::dnOpt23, 5}, {84, txt::dnOpt24, 5},
    {83, txt::dnOpt25, 6}, {82, txt::dnOpt26, 6}, {81, txt::dnOpt27, 6}, {80, txt::dnOptVis, 0},
};

// Radio groups that select their item by the value of some bits of one byte.
struct TRadioBits {
    // A pointer to the member and not to the control, since the table exists before any form does;
    // it is resolved against the form when the page is bound.
    TRadioGroup *TFormDn::*group;
    Dl_Dt *var;
    std::uint8_t mask;
    // The values are already in their bit positions under the mask, so they can be compared and
    // merged without shifting. A group of two items leaves the third value unused, and items keeps
    // the search from reaching it.
    std::uint8_t values[3];  // per item
    int items;
};

const TRadioBits RadioTable[] = {
    {&TFormDn::RG_PA, &pv::ee_swtch1, 0x03, {0x00, 0x02, 0x03}, 3},
    {&TFormDn::RG_BPS, &pv::ee_swtch1, 0x04, {0x00, 0x04, 0}, 2},
    {&TFormDn::RG_TP, &pv::ee_swtch2, 0x40, {0x00, 0x40, 0}, 2},
    {&TFormDn::RG_PRatio, &pv::ee_swtch4, 0x20, {0x00, 0x20, 0}, 2},
};

// Compares the masked bits with each item's value. For RG_PA a byte of 0x06 leaves 0x02, item 1,
// while 0x01 matches no item and gives 0.
int RadioIndexOf(const TRadioBits &r, std::uint8_t byte)
{
    for (int i = 0; i < r.items; ++i)
        if ((byte & r.mask) == r.values[i]) return i;
    return 0;  // a pattern no item shows reads as the first item
}
}

// ---- building -----------------------------------------------------------------------------
void TFormDn::BuildOptionsTab()
{
    QWidget *box = ScrollingPage(TabSheetOpc, QStringLiteral("ScrollBox5"), true);
    auto *grid = new QGridLayout(box);

    for (int i = 0; i < 28; ++i) {
        auto *cb = new TCheckBox(box, Tekst(OptionBoxTable[i].text));
        // The object names start at 1, while the table and OptionBoxes start at 0.
        cb->setObjectName(i == 27 ? QStringLiteral("CB_vis") : QStringLiteral("CheckBox%1").arg(i + 1));
        cb->Tag = OptionBoxTable[i].tag;
        OptionBoxes[std::size_t(i)] = cb;
    }
    CB_vis = OptionBoxes[27];
    // CB_vis also changes how the monitoring identifiers show (their page redraws them).
    CB_vis->OnClick = [](TObject *) {};

    // The order in which items are added is their index, so for the groups in RadioTable it must
    // match the order of the values there: none, odd and even parity stand for 0x00, 0x02 and
    // 0x03.
    auto makeRadio = [box](const char *name, int caption, std::initializer_list<QString> items) {
        auto *g = new TRadioGroup(box, Tekst(caption));
        g->setObjectName(QString::fromLatin1(name));
        for (const QString &s : items) g->Items().Add(s);
        return g;
    };
    RG_PA = makeRadio("RG_PA", txt::dnRgParity, {Tekst(txt::dnParNone), Tekst(txt::dnParOdd), Tekst(txt::dnParEven)});
    RG_BPS = makeRadio("RG_BPS", txt::dnRgBps, {QStringLiteral("1200"), QStringLiteral("2400")});
    RG_TP = makeRadio("RG_TP", txt::dnRgDial, {Tekst(txt::dnDialPulse), Tekst(txt::dnDialTone)});
    RG_PRatio = makeRadio("RG_PRatio", txt::dnRgPulseRatio, {QStringLiteral("1/2"), QStringLiteral("1/1,5")});
    // This group is not in RadioTable because its choice is spread over two bytes; BindOptionsPage
    // gives it its own reader and writer.
    RG_56 = makeRadio("RG_56", txt::dnRg56,
                      {Tekst(txt::dn56No), Tekst(txt::dn56Pc16), Tekst(txt::dn56Ua), Tekst(txt::dn56Lv)});

    auto makeSpin = [box](const char *name, int lo, int hi) {
        auto *s = new TSpinEdit(box);
        s->setObjectName(QString::fromLatin1(name));
        s->SetMinValue(lo);
        s->SetMaxValue(hi);
        return s;
    };
    SE_dz = makeSpin("SE_dz", 0, 7);
    SE_tdel = makeSpin("SE_tdel", 0, 99);
    // The same limits are applied again when the value is stored, so the two places have to be
    // changed together.
    SpinEdit_kor = makeSpin("SpinEdit_kor", -19, 19);
    Edit1 = new TEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->SetReadOnly(true);
    Edit1->setMaximumWidth(40);

    // Global times.
    SG_T = kv10::BuildGlobalTimesGrid(box);
    // Value cells: bound in BindOptionsPage.

    // Counting inputs.
    SG_L = kv10::BuildCountersGrid(box);
    // Value cells: bound in BindOptionsPage.

    // Timers.
    SG_TMR = kv10::BuildTimersGrid(box, 230, true);
    SG_TMR->OnSelectCell = [this](TObject *, int col, int, bool &can) {
        // The switch column can't be entered on devices without it, which also keeps the space key
        // below from reaching it.
        if (col == 4 && !IsKv10Plus(DeviceType)) can = false;
        if (can) kv10::SetEditing(SG_TMR, col >= 1 && col <= 3);  // refused: the current cell stays as it was
    };
    // Timer cells are stored by their bindings and painted here (the switch column greyed below type 4).
    SG_TMR->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        if (col < 1 || row < 1) return;
        // Painting can come before the page is bound; then the table is missing and just the
        // greyed column is painted.
        const TFieldBinding *b = m_optionsPage ? m_optionsPage->FindCell(SG_TMR, col, row) : nullptr;
        if (col == 4 && !IsKv10Plus(DeviceType)) kv10::PaintCell(SG_TMR, r, QString(), false, clBtnFace);
        else if (b && !b->Absent())
            kv10::PaintCell(SG_TMR, r, col == 4 ? SG_TMR->Cells(col, row) : b->ReadString(), b->Changed());
    };
    SG_TMR->OnKeyPress = [this](TObject *, TKeyChar &k) {
        if (SG_TMR->Col() != 4 || SG_TMR->Row() < 1 || k != TKeyChar(' ')) return;
        // The mark changes in the cell first and Store then carries it into the image; the other
        // way round the old state would be stored.
        kv10::ToggleBitCell(SG_TMR, 4, SG_TMR->Row());
        TFieldBinding *b = m_optionsPage ? m_optionsPage->FindCell(SG_TMR, 4, SG_TMR->Row()) : nullptr;
        if (b && IsKv10Plus(DeviceType)) b->Store();
        SG_TMR->Invalidate();
    };
    ListBox1 = new TListBox(box);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Comes after the handlers above have been set, so the shared grid wiring finds them in place.
    kv10::WireGrid(this, SG_TMR, [](int col) { return col == 3; }, [](int col) { return col == 4; });
    HookPickList(SG_TMR, ListBox1);

    // Download numbers, passwords, keypad addresses: filled here, edited by their own page rules.
    EditTelDwnl = new TEdit(box);
    EditTelDwnl->setObjectName(QStringLiteral("EditTelDwnl"));
    // Shown only: ShowOptions fills it from PanelPhone, and it has no binding of its own.
    EditTelDwnl->SetReadOnly(true);
    TelDwnlPC = new TEdit(box);
    TelDwnlPC->setObjectName(QStringLiteral("TelDwnlPC"));
    TelDwnlPC->SetMaxLength(16);
    kv10::BuildPasswordEdits(box, Edit2, Edit3, Edit4);
    // Four keypads by four partitions, with one row and one column for the headings.
    SG_ADR = new TStringGrid(box, 5, 5);
    SG_ADR->setObjectName(QStringLiteral("SG_ADR"));
    SG_ADR->SetDefaultColWidth(40);
    SG_ADR->SetDefaultRowHeight(20);
    for (int i = 1; i <= 4; ++i) {
        SG_ADR->SetCells(0, i, QStringLiteral("CLK %1").arg(i));
        SG_ADR->SetCells(i, 0, QStringLiteral(" ") + QChar('A' + i - 1));
    }

    // Layout of the groups.
    auto group = [box](int caption, const char *name) {
        auto *g = new TGroupBox(box, Tekst(caption));
        g->setObjectName(QString::fromLatin1(name));
        return g;
    };
    auto *gPrint = group(txt::dnGrpPrint, "GroupPrint");
    auto *lp = new QGridLayout(gPrint);
    lp->addWidget(CheckBox(1), 0, 0);
    lp->addWidget(CheckBox(2), 1, 0);
    lp->addWidget(RG_BPS, 0, 1, 2, 1);
    lp->addWidget(RG_PA, 0, 2, 2, 1);

    auto *gDial = group(txt::dnGrpDialer, "GroupDialer");
    auto *ld = new QGridLayout(gDial);
    // Boxes 3 to 11 take rows 0 to 8 of the first column; the radio groups, labels and spin edits
    // stand beside them in the second.
    for (int i = 3; i <= 11; ++i) ld->addWidget(CheckBox(i), i - 3, 0);
    ld->addWidget(RG_TP, 0, 1, 2, 1);
    ld->addWidget(RG_PRatio, 2, 1, 2, 1);
    // The two radio groups above take two rows each, so the labels and spin edits start at row 4.
    auto *lRings = new TLabel(gDial, Tekst(txt::dnRings));
    auto *lTel = new TLabel(gDial, Tekst(txt::dnTelDelay));
    ld->addWidget(lRings, 4, 1);
    ld->addWidget(SE_dz, 5, 1);
    ld->addWidget(lTel, 6, 1);
    ld->addWidget(SE_tdel, 7, 1);

    auto *gOpt = group(txt::dnTabOpc, "GroupOptions");
    auto *lo = new QVBoxLayout(gOpt);
    // Number 20 is left out of this group, and the tab order further down uses the same list.
    for (int i : {12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27}) lo->addWidget(CheckBox(i));

    auto *gGlob = group(txt::dnGrpGlobal, "GroupGlobal");
    auto *lg = new QVBoxLayout(gGlob);
    for (TStringGrid *g : {SG_T, SG_L}) kv10::WireGrid(this, g, nullptr);
    PlaceGlobalGrids(lg);

    auto *gClock = group(txt::dnGrpClock, "GroupClock");
    auto *lc = new QHBoxLayout(gClock);
    lc->addWidget(SpinEdit_kor);
    lc->addWidget(new TLabel(gClock, Tekst(txt::dnClockUnit)));
    lc->addWidget(Edit1);

    auto *gDown = group(txt::dnGrpDownload, "GroupDownload");
    auto *ldn = new QVBoxLayout(gDown);
    ldn->addWidget(new TLabel(gDown, Tekst(txt::dnRepTelPanel)));
    ldn->addWidget(EditTelDwnl);
    ldn->addWidget(new TLabel(gDown, Tekst(txt::dnRepTelPc)));
    ldn->addWidget(TelDwnlPC);
    ldn->addWidget(new TLabel(gDown, TekstLine(txt::dnPassLabels, 0)));
    ldn->addWidget(Edit2);
    ldn->addWidget(new TLabel(gDown, TekstLine(txt::dnPassLabels, 1)));
    ldn->addWidget(Edit3);
    auto *gServ = group(txt::dnGrpService, "GroupService");
    (new QVBoxLayout(gServ))->addWidget(Edit4);
    auto *gAdr = group(txt::dnGrpKeypads, "GroupKeypads");
    kv10::FitGrid(SG_ADR);
    (new QVBoxLayout(gAdr))->addWidget(SG_ADR);

    grid->addWidget(gPrint, 0, 0);
    grid->addWidget(gDial, 1, 0, 2, 1);
    grid->addWidget(RG_56, 3, 0);
    grid->addWidget(gOpt, 0, 1, 2, 1);
    grid->addWidget(gGlob, 2, 1, 2, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(gClock);
    right->addWidget(gDown);
    right->addWidget(gServ);
    right->addWidget(gAdr);
    right->addStretch();
    grid->addLayout(right, 0, 2, 4, 1);
    // Row 4 and column 3 hold no group, so they take up the spare room and the groups keep their
    // size.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(3, 1);

    // Tab goes through the page as it reads: each column's groups top to bottom, left to right.
    QList<QWidget *> chain{CheckBox(1), CheckBox(2), RG_BPS, RG_PA};
    for (int i = 3; i <= 11; ++i) chain << CheckBox(i);
    chain << RG_TP << RG_PRatio << SE_dz << SE_tdel << RG_56;
    for (int i : {12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27}) chain << CheckBox(i);
    chain << SG_T << SG_L << SG_TMR << SpinEdit_kor << Edit1 << EditTelDwnl << TelDwnlPC << Edit2 << Edit3 << Edit4 << SG_ADR;
    // A radio group takes focus in its buttons.
    QList<QWidget *> stops;
    for (QWidget *w : chain) {
        // A control with radio buttons inside is replaced by its buttons in their order; the
        // others stay in the list themselves.
        const QList<QRadioButton *> buttons = w->findChildren<QRadioButton *>();
        if (buttons.isEmpty()) stops << w;
        else
            for (QRadioButton *b : buttons) stops << b;
    }
    // Links neighbours in pairs, so with n stops there are n - 1 calls.
    for (int i = 0; i + 1 < stops.size(); ++i) QWidget::setTabOrder(stops[i], stops[i + 1]);
}

// ---- refresh --------------------------------------------------------------------------------
int TFormDn::OptionByteAddress(int tag) const
{
    const int sel = (tag >> 4) & 15;
    // Pointers are kept, not addresses, because the table is made once while the addresses change
    // with the layout.
    static Dl_Dt *const sw[4] = {&pv::ee_swtch1, &pv::ee_swtch2, &pv::ee_swtch3, &pv::ee_swtch4};
    if (sel >= 1 && sel <= 4) return kv10::Addr(*sw[sel - 1]);
    if (sel == 5) {
        // This byte has no variable of its own, so a temporary one with the fixed address goes
        // through the same address function as the others.
        if (IsKv10Telim(DeviceType)) return kv10::Addr(Dl_Dt{QString(), 816});
        if (IsKv10V43(DeviceType)) return kv10::Addr(pv::_zd_str0, 5);
    }
    return -1;
}

// Depends on nothing but the table and the type, so it can be asked without a form. An index
// outside the table is moved to the nearest end. Index 11 has lowest type 3, so it is off for type
// 2 and on for types 3 to 15.
bool TFormDn::OptionBoxEnabled(int boxIndex, int deviceType)
{
    const int lo = OptionBoxTable[std::clamp(boxIndex, 0, 27)].minType;
    return lo > 0 && deviceType >= lo && deviceType <= 15;
}

// Brings the whole page up to date. The bindings are made for the present layout first, then the
// controls are filled, and fields this layout lacks are emptied last, so that they do not keep the
// values of the file shown before.
void TFormDn::ShowOptions()
{
    EditTelDwnl->SetText(PanelPhone);
    BindOptionsPage();
    m_optionsPage->Refresh();
    // Has to follow the refresh, since the box's binding decides whether it is absent.
    for (TCheckBox *cb : OptionBoxes) ClearAbsentBox(cb);
    // Not in this layout: nothing of another file shows (the clock byte's edit stays usable).
    for (TEdit *e : {TelDwnlPC, Edit1, Edit2, Edit3, Edit4})
        if (m_optionsPage->Find(e)->Absent()) e->SetText(QString());
    if (m_optionsPage->Find(Edit1)->Absent()) Edit1->setEnabled(true);
    // The editor is set for the current column again, as no cell selection takes place here to do
    // it.
    kv10::SetEditing(SG_TMR, SG_TMR->Col() >= 1 && SG_TMR->Col() <= 3);
    SG_T->Invalidate();
    SG_L->Invalidate();
    SG_TMR->Invalidate();
    SG_ADR->Invalidate();
}

// ---- handlers ---------------------------------------------------------------------------------
// The named handlers store through the control's binding (the user's changes reach it by the chain).
static void StoreOptionField(TFieldBindings *page, TObject *Sender)
{
    auto *w = qobject_cast<QWidget *>(Sender);
    if (TFieldBinding *b = page && w ? page->Find(w) : nullptr; b && !b->Absent()) b->Store();
}

// A call without a sender does nothing here: unlike the handlers below, this one has no single
// control to fall back on.
void TFormDn::CheckBox2Click(TObject *Sender) { StoreOptionField(m_optionsPage.get(), Sender); }
// A null sender stands for the group itself, so the value can also be stored by a direct call from
// code.
void TFormDn::RG_PAClick(TObject *Sender) { StoreOptionField(m_optionsPage.get(), Sender ? Sender : RG_PA); }
void TFormDn::RG_BPSClick(TObject *Sender) { StoreOptionField(m_optionsPage.get(), Sender ? Sender : RG_BPS); }
void TFormDn::RG_TPClick(TObject *Sender) { StoreOptionField(m_optionsPage.get(), Sender ? Sender : RG_TP); }
void TFormDn::RG_PRatioClick(TObject *Sender) { StoreOptionField(m_optionsPage.get(), Sender ? Sender : RG_PRatio); }
void TFormDn::SE_dzChange(TObject *Sender) { StoreOptionField(m_optionsPage.get(), Sender ? Sender : SE_dz); }
void TFormDn::SE_tdelChange(TObject *Sender) { StoreOptionField(m_optionsPage.get(), Sender ? Sender : SE_tdel); }
void TFormDn::SpinEdit_korChange(TObject *Sender) { StoreOptionField(m_optionsPage.get(), Sender ? Sender : SpinEdit_kor); }
void TFormDn::RG_56Click(TObject *Sender) { StoreOptionField(m_optionsPage.get(), Sender ? Sender : RG_56); }
void TFormDn::TelDwnlPCChange(TObject *Sender) { StoreOptionField(m_optionsPage.get(), Sender ? Sender : TelDwnlPC); }
// The password handlers take no sender, so the edit is named directly.
void TFormDn::Edit2Change() { StoreOptionField(m_optionsPage.get(), Edit2); }
void TFormDn::Edit3Change() { StoreOptionField(m_optionsPage.get(), Edit3); }
void TFormDn::Edit4Change() { StoreOptionField(m_optionsPage.get(), Edit4); }

void TFormDn::ColorRadio(TRadioGroup *g, bool differs) { g->SetColor(kv10::BoxColor(differs)); }

// The page as a table of bindings; addresses follow the layout, so it is rebuilt when that changes.
void TFormDn::BindOptionsPage()
{
    // A variable whose address can change with the layout must be in this list; without it a
    // change of that address alone would leave its binding at the old place.
    QString layout = QString::number(DeviceType);
    for (const Dl_Dt *v : {&pv::ee_swtch1, &pv::ee_swtch2, &pv::ee_swtch3, &pv::ee_swtch4, &pv::_zd_str0,
                           &pv::ee_ilrng, &pv::tawl_min, &pv::kor_RTC, &pv::tel_dwnl, &pv::has_cent, &pv::has_komp,
                           &pv::haslo_serw, &pv::timer_0, &pv::timer_1, &pv::timer_2, &pv::timer_3, &pv::tim_fun,
                           &pv::adr_man})
        layout += QLatin1Char(',') + QString::number(v->a);
    if (m_optionsPage && layout == m_optionsLayout) return;
    std::vector<QWidget *> controls(OptionBoxes.begin(), OptionBoxes.end());
    controls.insert(controls.end(), {RG_PA, RG_BPS, RG_TP, RG_PRatio, RG_56, SE_dz, SE_tdel, SpinEdit_kor, TelDwnlPC,
                                     Edit1, Edit2, Edit3, Edit4});
    // Done once, while the controls still have their own handlers. From the second rebuild on, the
    // current ones would already lead into an old table.
    if (!m_optionsPage) {
        for (TCheckBox *cb : OptionBoxes) m_optionsSlots.push_back(cb->OnClick);
        for (TRadioGroup *g : {RG_PA, RG_BPS, RG_TP, RG_PRatio, RG_56}) m_optionsSlots.push_back(g->OnClick);
        for (TSpinEdit *e : {SE_dz, SE_tdel, SpinEdit_kor}) m_optionsSlots.push_back(e->OnChange);
        for (TEdit *e : {TelDwnlPC, Edit1, Edit2, Edit3, Edit4}) m_optionsSlots.push_back(e->OnChange);
        m_tmrDraw = SG_TMR->OnDrawCell;
        m_adrDraw = SG_ADR->OnDrawCell;
    }
    // The controls' own handlers again, and usable, before the new table chains to them.
    m_optionsPage.reset();
    // The handlers are taken out by position, so these four loops must run over the same controls
    // in the same order as the saving above. The 28 boxes use slots 0 to 27, which makes RG_PA
    // slot 28.
    std::size_t k = 0;
    for (TCheckBox *cb : OptionBoxes) cb->OnClick = m_optionsSlots[k++];
    for (TRadioGroup *g : {RG_PA, RG_BPS, RG_TP, RG_PRatio, RG_56}) g->OnClick = m_optionsSlots[k++];
    for (TSpinEdit *e : {SE_dz, SE_tdel, SpinEdit_kor}) e->OnChange = m_optionsSlots[k++];
    for (TEdit *e : {TelDwnlPC, Edit1, Edit2, Edit3, Edit4}) e->OnChange = m_optionsSlots[k++];
    // A control left disabled under the last layout may have its field in this one, so all start
    // usable and the new table decides afresh.
    for (QWidget *w : controls)
        if (w != Edit2 && w != Edit3) w->setEnabled(true);  // the passwords follow the user's right
    // The grids' own handlers were none; a new page hooks them afresh.
    for (TStringGrid *g : {SG_T, SG_L, SG_TMR, SG_ADR}) {
        g->OnDrawCell = nullptr;
        g->OnSetEditText = nullptr;
        g->OnGetEditText = nullptr;
    }
    // After the loop that clears all four grids, since these two had drawing handlers of their own
    // that it has just removed.
    SG_TMR->OnDrawCell = m_tmrDraw;
    SG_ADR->OnDrawCell = m_adrDraw;
    m_optionsPage = std::make_unique<TFieldBindings>();
    m_optionsLayout = layout;
    TFieldBindings &page = *m_optionsPage;
    // A missing address may come as any negative number; the bindings expect the one value
    // AbsentAddress.
    auto at = [](int a) { return a < 0 ? AbsentAddress : a; };

    // Option boxes: a box not enabled for this device type counts as absent (never read nor written).
    for (int i = 0; i < 28; ++i) {
        TCheckBox *cb = OptionBoxes[std::size_t(i)];
        const int a = OptionByteAddress(cb->Tag);
        // CB_vis has lowest type 0 in the table, for which OptionBoxEnabled always answers no, so
        // its device type is tested here instead.
        const bool usable = i == 27 ? a >= 0 && IsKv10Telim(DeviceType) : a >= 0 && OptionBoxEnabled(i, DeviceType);
        page.Bind(cb, {usable ? a : AbsentAddress, 1, 1u << OptionTagBit(cb->Tag)});
    }
    // Radio groups: the item from the bits; a pattern no item shows reads as the first item.
    for (const TRadioBits &r : RadioTable) {
        TRadioGroup *g = this->*r.group;
        // The pulse ratio shares ee_swtch4 with other settings, so the byte may well exist on a
        // device that lacks this choice; the type has to decide.
        const int a = g == RG_PRatio && !IsKv10Plus(DeviceType) ? -1 : kv10::Addr(*r.var);
        // The readers and writers run long after this loop has ended, so they keep a pointer to
        // the table entry, which lasts as long as the program.
        const TRadioBits *rp = &r;
        page.Bind(g, {at(a), 1, r.mask})
            .Value([rp](const TFieldBytes &b) { return RadioIndexOf(*rp, b.at(0)); },
                   [rp](int v, TFieldBytes &b) {
                       // The bits outside the mask belong to other settings and are kept: item 2
                       // of RG_PA stored into 0x44 gives 0x47. An index outside the items, such as
                       // -1 for no choice, leaves the byte alone.
                       if (v >= 0 && v < rp->items) b.at(0) = std::uint8_t((b.at(0) & ~rp->mask) | rp->values[v]);
                   });
    }
    kv10::BindGlobalTimes(page, SG_T, false);
    kv10::BindCounters(page, SG_L, false);
    // The low three bits are shown, but a store replaces the whole byte with the number from 0 to
    // 7.
    page.Bind(SE_dz, {at(kv10::Addr(pv::ee_ilrng)), 1, 0})
        .Value([](const TFieldBytes &b) { return b.at(0) & 7; },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t(std::clamp(v, 0, 7)); });
    // The byte holds two decimal digits, one in each half: 45 is kept as 0x45. The limit of 99 is
    // the most that two digits can hold.
    page.Bind(SE_tdel, {at(kv10::Addr(pv::tawl_min)), 1, 0})
        .Value([](const TFieldBytes &b) { return kv10::BcdNumber(b.at(0)); },
               [](int v, TFieldBytes &b) { b.at(0) = ByteToBcd(std::clamp(v, 0, 99)); });
    page.Bind(SpinEdit_kor, {at(IsKv10Plus(DeviceType) ? kv10::Addr(pv::kor_RTC) : -1), 1, 0})
        .Value([](const TFieldBytes &b) { return ReadClockCorrection(b.at(0)); },
               [](int v, TFieldBytes &b) { b.at(0) = ClockCorrectionByte(std::clamp(v, -19, 19)); })
        .After([this](TObject *) { m_optionsPage->Find(Edit1)->Refresh(); });
    // The clock byte itself, shown only.
    page.Bind(Edit1, {at(IsKv10Plus(DeviceType) ? kv10::Addr(pv::kor_RTC) : -1), 1, 0})
        .Text([](const TFieldBytes &b) { return IntToHexEven(b.at(0)); }, [](const QString &, TFieldBytes &) {})
        .NoHighlight();

    // Radio group 5/6: bit 1 of ee_swtch2 and bits 0-1 of ee_swtch3, two bytes apart; the field spans
    // them and the group shows (and is highlighted by) the item they make.
    {
        const int a2 = kv10::Addr(pv::ee_swtch2), a3 = kv10::Addr(pv::ee_swtch3);
        const bool has = a2 >= 0 && a3 >= 0;
        // Offsets are counted from the lower address, whichever variable has it. With the bytes at
        // 100 and 102 the field starts at 100, is three bytes long, and i2 and i3 are 0 and 2.
        const int lo = std::min(a2, a3), i2 = a2 - lo, i3 = a3 - lo;
        page.Bind(RG_56, {has ? lo : AbsentAddress, has ? std::abs(a3 - a2) + 1 : 1, 0})
            .Value([i2, i3](const TFieldBytes &b) {
                       // Bit 1 of ee_swtch2 turns the choice on; while it is clear the group shows
                       // item 0, whatever ee_swtch3 holds.
                       if (!(b.at(i2) & 0x02)) return 0;
                       // Bit 1 is tested first, so if both bits are set the group shows item 2.
                       // With neither set it is item 1.
                       return b.at(i3) & 0x02 ? 2 : b.at(i3) & 0x01 ? 3 : 1;
                   },
                   [i2, i3](int v, TFieldBytes &b) {
                       // Item 3 sets bit 1 here and leaves 01 in the low bits of ee_swtch3; item 0
                       // clears all three bits. Everything else in both bytes, and the byte
                       // between them, is kept.
                       b.at(i2) = std::uint8_t(v > 0 ? b.at(i2) | 0x02 : b.at(i2) & ~0x02);
                       b.at(i3) = std::uint8_t((b.at(i3) & ~0x03) | (v == 2 ? 0x02 : v == 3 ? 0x01 : 0));
                   })
            .HighlightByText();
    }

    // The panel's number for the download: its digits; a number longer than the field holds is
    // refused (never cut) and the stored one shows again.
    page.Bind(TelDwnlPC, {at(kv10::Addr(pv::tel_dwnl, 0, 8)), 8})
        .Text(kv10::PhoneReader(kv10::Kv10NewerPhone), kv10::PhoneWriter())
        .HighlightByText()
        .After([this](TObject *) {
            // The edit still holds the refused number at this point, so its length tells that the
            // stored one has to be put back.
            if (PhoneTooLong(TelDwnlPC->Text())) m_optionsPage->Find(TelDwnlPC)->Refresh();
        });
    // Passwords: stored only by a user with the right; never highlighted.
    kv10::BindPasswords(page, Edit2, Edit3, Edit4, !IsKv10Plus(DeviceType));

    // Timers: on and off times of day, the function nibble, the switch bit (stored from type 4).
    kv10::BindTimers(page, SG_TMR,
                     [](int r, int code) {
                         QString t = TimerFunctionName(code, true);
                         // Function 7 also names a partition, which goes with the timer's row: in
                         // row 3 the text ends in C.
                         if (code == 7) t += QLatin1Char(' ') + QChar('A' + r - 1);
                         return t;
                     },
                     false);
    for (int r = 1; r <= 4; ++r) {
        // Timer 1 is bit 3 and timer 4 is bit 0. The same byte also holds option boxes and the
        // pulse ratio, so the writer changes just its own bit.
        const std::uint8_t bit = std::uint8_t(1u << (4 - r));
        page.BindCell(SG_TMR, 4, r, {at(kv10::Addr(pv::ee_swtch4)), 1, bit})
            .Text([bit](const TFieldBytes &b) { return b.at(0) & bit ? QStringLiteral(" X") : QString(); },
                  [bit](const QString &t, TFieldBytes &b) {
                      b.at(0) = t == QStringLiteral(" X") ? std::uint8_t(b.at(0) | bit) : std::uint8_t(b.at(0) & ~bit);
                  })
            .PaintedByGrid()
            .NoHighlight(!IsKv10Plus(DeviceType));  // greyed below type 4
    }
    // Keypad addresses, shown only: a nibble per keypad, its bits the keypad's columns.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            // Two keypads share a byte: rows 1 and 2 are the upper and lower half of the first
            // one, rows 3 and 4 those of the second.
            const bool high = r % 2;
            page.BindCell(SG_ADR, c, r, {at(kv10::Addr(pv::adr_man, (r - 1) / 2, 1)), 1, high ? 0xF0u : 0x0Fu})
                .Text([high, c](const TFieldBytes &b) {
                          const int nib = high ? b.at(0) >> 4 : b.at(0) & 15;
                          // With all bits clear or all set, every column of the row shows a dash
                          // in place of marks.
                          if (nib == 0 || nib == 15) return QStringLiteral("  -");
                          // Column 1 is the highest bit of the half: a value of 5, binary 0101,
                          // puts marks in columns 2 and 4.
                          return (nib >> (4 - c)) & 1 ? QStringLiteral(" X") : QString();
                      },
                      [](const QString &, TFieldBytes &) {})
                .PaintedByGrid()
                .NoHighlight();
        }
}

void TFormDn::ClearAbsentBox(TCheckBox *cb)
{
    const TFieldBinding *b = m_optionsPage ? m_optionsPage->Find(cb) : nullptr;
    if (!b || !b->Absent()) return;
    // Not in this layout: never the state of another file.
    const QSignalBlocker blk(cb);
    cb->setChecked(false);
    cb->SetColor(clBtnFace);
}

// ---- grid texts and stores -------------------------------------------------------------------------
QString TFormDn::TimesCellText(int row) const
{
    // The table is not made here, as this method is const; before the page has been bound the text
    // is empty, like that of an absent field.
    const TFieldBinding *b = m_optionsPage && row >= 0 && row <= 3 ? m_optionsPage->FindCell(SG_T, 1, row) : nullptr;
    return b && !b->Absent() ? b->ReadString() : QString();
}

QString TFormDn::CountersCellText(int col, int row) const
{
    // The range check keeps headings and cells outside the two counters from being looked up.
    const TFieldBinding *b =
        m_optionsPage && col >= 1 && col <= 3 && row >= 1 && row <= 2 ? m_optionsPage->FindCell(SG_L, col, row) : nullptr;
    return b && !b->Absent() ? b->ReadString() : QString();
}

QString TFormDn::TimerCellText(int col, int row)
{
    // Unlike the two methods above, this one makes or renews the bindings itself, so it gives the
    // stored text even if the page has not been shown yet.
    BindOptionsPage();
    const TFieldBinding *b = col >= 1 && col <= 3 ? m_optionsPage->FindCell(SG_TMR, col, row) : nullptr;
    return b && !b->Absent() ? b->ReadString() : QString();
}

// Takes the two times and the function, columns 1 to 3; the switch in column 4 is stored by the
// space key. Without a bound page or with an absent field the text is dropped.
void TFormDn::StoreTimerCell(int col, int row, const QString &text)
{
    TFieldBinding *b = m_optionsPage && col >= 1 && col <= 3 ? m_optionsPage->FindCell(SG_TMR, col, row) : nullptr;
    if (!b || b->Absent()) return;
    b->WriteString(text);
    // The colour is set anew after the write, since the new value may or may not differ from the
    // one it is compared with.
    b->Highlight();
}
