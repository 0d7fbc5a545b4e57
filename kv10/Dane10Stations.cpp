// Monitoring tab, "Stacje i opcje": station numbers and formats, station mode,
// event identifiers, monitoring options, radio monitoring and Telim prefixes.
#include <QGridLayout>
#include <QLabel>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Import.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv10/UnitDane10Lcd.h"
#include "platform/FieldBinding.h"
#include "platform/MaskEdit.h"
#include "platform/WindowHelpers.h"

namespace {
// These bytes are reached by fixed address, not through a variable, so BindStationsPage has to
// test the device type before using them. Hours and minutes must stay next to each other because
// the period is bound as two bytes from RadioHours. Station 2's prefix follows station 1's, at
// 825.
constexpr int RadioAddrByte = 820, RadioHours = 821, RadioMinutes = 822, PrefixByte = 824;
// Stored for item 16 of the format lists, where it is listed under its hexadecimal form, 8D.
constexpr int FormatTelimNoTone = 141;

// In these three selectors a number other than 1 means station 2; there is no range check.
Dl_Dt &PhoneVar(int st) { return st == 1 ? pv::nr_tel_s1 : pv::nr_tel_s2; }
Dl_Dt &FormatVar(int st) { return st == 1 ? pv::format_s1 : pv::format_s2; }
Dl_Dt &IdentVar(int st) { return st == 1 ? pv::id_s1_lin : pv::id_s2_lin; }

// "!99 godz. 99 min.;0;_" in the Polish build.
QString RadioTestMask()
{
    if (EditionCode() == QLatin1String("CZ")) return QStringLiteral("!99 hod. 99 min.;0;_");
    // The 0 after the first semicolon leaves the literals out of the control's text, so the
    // binding receives just the typed positions. The unit texts go through MaskLiteral because
    // letters such as L or A are codes in an edit mask.
    return QStringLiteral("!99 ") + MaskLiteral(Tekst(txt::dnHours)) + QStringLiteral(" 99 ") + MaskLiteral(Tekst(txt::dnMin)) +
           QStringLiteral(";0;_");
}

}

namespace kv10 {
void BuildStationBoxes(QWidget *p, QGridLayout *g, TEdit *&ts1, TEdit *&ts2, TComboBox *&fs1, TComboBox *&fs2)
{
    // Addresses of the caller's own pointers, so one loop can fill both stations and still set the
    // right members.
    TEdit **ts[2] = {&ts1, &ts2};
    TComboBox **fs[2] = {&fs1, &fs2};
    for (int st = 1; st <= 2; ++st) {
        auto *box = new TGroupBox(p, Tekst(txt::dnStStation) + QStringLiteral(" %1").arg(st));
        auto *bl = new QVBoxLayout(box);
        TEdit *e = *ts[st - 1] = new TEdit(box);
        e->setObjectName(QStringLiteral("EditTS%1").arg(st));
        e->SetMaxLength(0);  // a longer number is refused with a message, not cut
        TComboBox *c = *fs[st - 1] = new TComboBox(box);
        c->setObjectName(QStringLiteral("ComboBox_FS%1").arg(st));
        c->SetStyle(csDropDownList);
        c->setMinimumWidth(300);  // the longest format name, also with the radio box hidden
        bl->addWidget(new TLabel(box, TekstLine(txt::dnStLabels, 0)));
        bl->addWidget(e);
        bl->addWidget(new TLabel(box, TekstLine(txt::dnStLabels, 1)));
        bl->addWidget(c);
        g->addWidget(box, 0, st - 1);
    }
}

TButton *BuildImportButton(QWidget *p, QGridLayout *g, int row)
{
    auto *b = new TButton(p, Tekst(txt::dnImportMon));
    b->setObjectName(QStringLiteral("BitBtn7"));
    g->addWidget(b, row, 1, Qt::AlignLeft | Qt::AlignTop);
    // The stretch goes to an empty row and an empty column beyond the button, which keeps the
    // boxes packed at the top left.
    g->setRowStretch(row + 1, 1);
    g->setColumnStretch(2, 1);
    return b;
}

int OptionsMon()
{
    const int om = Addr(pv::opcje_mon);
    // A negative address means the variable is absent, and it must not be used as an index into
    // the image.
    return om >= 0 ? PanelImage[om] : 0;
}

TWriteText IdentWriter()
{
    return [](const QString &text, TFieldBytes &b) {
        QString t = text.trimmed();
        // The mask's blanks have to go before the length is measured; otherwise "12__" would count
        // as four digits.
        t.remove(QLatin1Char('_'));
        if (t.size() <= 2) return;
        // Three digits get a leading zero: "123" becomes "0123" and is stored as 0x10, 0x32. Four
        // digits such as "1234" give 0x21, 0x43.
        if (t.size() == 3) t.prepend(QLatin1Char('0'));
        b.at(0) = std::uint8_t(HexToInt(QString(t[1]) + t[0]));
        b.at(1) = std::uint8_t(HexToInt(QString(t[3]) + t[2]));
    };
}

TRadioGroup *BuildStationModes(QWidget *p)
{
    auto *rg = new TRadioGroup(p, TekstLine(txt::dnStLabels, 2));
    rg->setObjectName(QStringLiteral("RGStacje"));
    // The order of the four items is fixed by ModeOfItem and ItemOfMode; moving an item means
    // changing both.
    rg->Items().Add(TekstLine(txt::dnStLabels, 4) + QStringLiteral(" 1"));
    rg->Items().Add(TekstLine(txt::dnStLabels, 4) + QStringLiteral(" 2"));
    rg->Items().Add(TekstLine(txt::dnStLabels, 5));
    rg->Items().Add(TekstLine(txt::dnStLabels, 6));
    return rg;
}

// Items 0, 1, 2, 3 stand for modes 1, 2, 0, 3. No selection (-1) also gives mode 0.
int ModeOfItem(int item) { return item == 0 ? 1 : item == 1 ? 2 : item == 3 ? 3 : 0; }
// The inverse of ModeOfItem; the two must be changed together, or showing a mode and storing it
// again would alter it.
int ItemOfMode(int mode) { return mode == 1 ? 0 : mode == 2 ? 1 : mode == 3 ? 3 : 2; }

}

void TFormDn::BuildStationsTab()
{
    // The option boxes placed here by the window's creation move into this layout.
    delete TabSheetStations->layout();
    // Qt won't install a second layout on a widget that has one, so the old one has to be deleted
    // first. Deleting a layout leaves its widgets alive, which is why the option boxes can be
    // placed again below.
    auto *g = new QGridLayout(TabSheetStations);
    QWidget *p = TabSheetStations;
    kv10::BuildStationBoxes(p, g, EditTS1, EditTS2, ComboBox_FS1, ComboBox_FS2);
    for (int st = 1; st <= 2; ++st) {
        TEdit *ts = st == 1 ? EditTS1 : EditTS2;
        ts->OnKeyPress = [](TObject *, TKeyChar &k) {
            // Setting the key to 0 drops it before the edit sees it.
            if (!PhoneKeyAllowed(k)) k = 0;
        };
        // A new format changes how the identifiers show (stored by the binding).
        (st == 1 ? ComboBox_FS1 : ComboBox_FS2)->OnChange = [this](TObject *) { FillIdents(); };
    }
    // Column 0 holds the labels and columns 1 and 2 the stations. Rows 1 to 6 hold the
    // identifiers, a layout that BindStationsPage, FillIdents and SG_IDSetEditText all count on.
    SG_ID = new TStringGrid(p, 3, 7);
    SG_ID->setObjectName(QStringLiteral("SG_ID"));
    SG_ID->SetColWidths(0, 110);
    SG_ID->SetDefaultRowHeight(20);
    SG_ID->SetCells(0, 0, TekstLine(txt::dnStIdRows, 0));
    SG_ID->SetCells(0, 1, TekstLine(txt::dnStIdRows, 1));
    for (int r = 2; r <= 5; ++r)
        SG_ID->SetCells(0, r, TekstLine(txt::dnStIdRows, 2) + QLatin1Char(' ') + QChar(u'A' + (r - 2)));
    SG_ID->SetCells(0, 6, TekstLine(txt::dnStIdRows, 3));
    for (int c = 1; c <= 2; ++c) SG_ID->SetCells(c, 0, Tekst(txt::dnStStation) + QStringLiteral(" %1").arg(c));
    SG_ID->SetOptions(SG_ID->Options() | goEditing);
    // C accepts an arbitrary character, or none, in each of the four places. The mask therefore
    // limits just the length, and the choice of characters is left to the key filter set next.
    SG_ID->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("CCCC;0;_"); };
    SG_ID->OnKeyPress = [](TObject *, TKeyChar &k) { kv10::HexKeyFilter(k); };
    // Identifier cells are stored by their bindings and painted here (a text under 3 digits shows empty).
    SG_ID->OnDrawCell = [this](TObject *, int c, int r, const TRect &rect, TGridDrawState) {
        // Headings and labels have no binding and are left to the grid's own drawing.
        if (c < 1 || r < 1) return;
        // The grid can be painted before the page is first bound, so the table may still be null.
        const TFieldBinding *b = m_stationsPage ? m_stationsPage->FindCell(SG_ID, c, r) : nullptr;
        QString t = SG_ID->Cells(c, r);
        if (t.size() < 3) t.clear();
        kv10::PaintCell(SG_ID, rect, t, b && b->Changed());
    };
    kv10::WireGrid(this, SG_ID, nullptr);
    kv10::FitGrid(SG_ID);
    g->addWidget(SG_ID, 1, 0);

    RGStacje = kv10::BuildStationModes(p);
    g->addWidget(RGStacje, 1, 1);

    auto *opt = new TGroupBox(p, TekstLine(txt::dnStLabels, 3));
    auto *ol = new QVBoxLayout(opt);
    for (int k = 0; k < 6; ++k) {
        auto *cb = new TCheckBox(opt, TekstLine(txt::dnStOptions, k));
        cb->setObjectName(QStringLiteral("CB_Mb%1").arg(k + 2));
        // The tag is the box's bit number in opcje_mon, 2 to 7, and BindStationsPage builds the
        // mask from it. Bits 0 and 1 are left out because they hold the station mode.
        cb->Tag = k + 2;
        CB_Mb[std::size_t(k)] = cb;
        ol->addWidget(cb);
    }
    ol->addWidget(CheckBox(20));
    g->addWidget(opt, 2, 0);

    GroupBox16 = new TGroupBox(p, TekstLine(txt::dnStRadio, 0));
    GroupBox16->setObjectName(QStringLiteral("GroupBox16"));
    auto *rl = new QGridLayout(GroupBox16);
    // CB_vis already exists here and is only moved into this box, so it has to be created before
    // this tab is built.
    rl->addWidget(CB_vis, 0, 0, 1, 2);
    SpinEdit1 = new TSpinEdit(GroupBox16);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->SetMinValue(0);
    // The range matches the three bits the binding reads back.
    SpinEdit1->SetMaxValue(7);
    SpinEdit1->SetMaxLength(1);
    rl->addWidget(new TLabel(GroupBox16, TekstLine(txt::dnStRadio, 1)), 1, 0);
    rl->addWidget(SpinEdit1, 1, 1);
    MaskEdit2 = new TMaskEdit(GroupBox16);
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    MaskEdit2->SetEditMask(RadioTestMask());
    MaskEdit2->OnExit = [this](TObject *s) { MaskEdit2Exit(s); };
    rl->addWidget(new TLabel(GroupBox16, TekstLine(txt::dnStRadio, 2)), 2, 0);
    rl->addWidget(MaskEdit2, 2, 1);
    g->addWidget(GroupBox16, 2, 1);
    // The radio box changes how identifiers show (zero digits kept).
    auto visPrev = CB_vis->OnClick;
    // The handler found on the box is kept and runs first; the identifiers are shown again after
    // it, since their display depends on the box's state.
    CB_vis->OnClick = [this, visPrev](TObject *s) {
        if (visPrev) visPrev(s);
        FillIdents();
    };

    GroupBox18 = new TGroupBox(p, QStringLiteral("Telim Prefix"));
    GroupBox18->setObjectName(QStringLiteral("GroupBox18"));
    auto *pl = new QGridLayout(GroupBox18);
    for (int st = 1; st <= 2; ++st) {
        auto *e = new TEdit(GroupBox18);
        e->setObjectName(QStringLiteral("EditPT%1").arg(st));
        e->SetMaxLength(2);
        e->OnKeyPress = [](TObject *, TKeyChar &k) {
            k = k.toUpper();
            const char16_t u = k.unicode();
            // After the change to upper case these ranges cover the signs between 9 and A, and the
            // characters from G to z. Such a key becomes a space instead of being dropped: g turns
            // into G (71) and then a space. Control keys such as Backspace lie below both ranges
            // and pass.
            if ((u >= 58 && u <= 64) || (u >= 71 && u <= 122)) k = ' ';
        };
        (st == 1 ? EditPT1 : EditPT2) = e;
        pl->addWidget(new TLabel(GroupBox18, Tekst(txt::dnStStation) + QStringLiteral(" %1").arg(st)), st - 1, 0);
        pl->addWidget(e, st - 1, 1);
    }
    g->addWidget(GroupBox18, 3, 0);

    BitBtn7 = kv10::BuildImportButton(p, g, 3);
    BitBtn7->OnClick = [this](TObject *s) { BitBtn7Click(s); };
}

// The page as a table of bindings; addresses follow the layout, so it is rebuilt when that changes.
void TFormDn::BindStationsPage()
{
    // The text acts as a fingerprint of the layout: the device type and the address of each
    // variable the page uses. While it is unchanged the existing table stays valid and is kept.
    QString layout = QString::number(DeviceType);
    for (const Dl_Dt *v : {&pv::opcje_mon, &pv::nr_tel_s1, &pv::nr_tel_s2, &pv::format_s1, &pv::format_s2,
                           &pv::id_s1_lin, &pv::id_s2_lin})
        layout += QLatin1Char(',') + QString::number(v->a);
    if (m_stationsPage && layout == m_stationsLayout) return;
    std::vector<QWidget *> controls(CB_Mb.begin(), CB_Mb.end());
    controls.insert(controls.end(), {RGStacje, EditTS1, EditTS2, ComboBox_FS1, ComboBox_FS2, SpinEdit1, MaskEdit2,
                                     EditPT1, EditPT2});
    // The handlers are saved on the first run only, while they are still the window's own. Saved
    // later, they would include the chain of a table about to be destroyed.
    if (!m_stationsPage) {
        for (TCheckBox *cb : CB_Mb) m_stationsSlots.push_back(cb->OnClick);
        m_stationsSlots.push_back(RGStacje->OnClick);
        for (TEdit *e : {EditTS1, EditTS2, EditPT1, EditPT2}) m_stationsSlots.push_back(e->OnChange);
        for (TComboBox *c : {ComboBox_FS1, ComboBox_FS2}) m_stationsSlots.push_back(c->OnChange);
        m_stationsSlots.push_back(SpinEdit1->OnChange);
        m_stationsSlots.push_back(MaskEdit2->OnChange);
        m_idDraw = SG_ID->OnDrawCell;
    }
    // The controls' own handlers again, and usable, before the new table chains to them.
    m_stationsPage.reset();
    // The handlers come back by position, so this sequence must match the one they were saved in.
    // A control added to one list and not to the other would shift the handlers of those after it.
    std::size_t k = 0;
    for (TCheckBox *cb : CB_Mb) cb->OnClick = m_stationsSlots[k++];
    RGStacje->OnClick = m_stationsSlots[k++];
    for (TEdit *e : {EditTS1, EditTS2, EditPT1, EditPT2}) e->OnChange = m_stationsSlots[k++];
    for (TComboBox *c : {ComboBox_FS1, ComboBox_FS2}) c->OnChange = m_stationsSlots[k++];
    SpinEdit1->OnChange = m_stationsSlots[k++];
    MaskEdit2->OnChange = m_stationsSlots[k++];
    SG_ID->OnDrawCell = m_idDraw;
    // No handlers of the window are saved for these two events, so they are emptied before the new
    // table is built.
    SG_ID->OnSetEditText = nullptr;
    SG_ID->OnGetEditText = nullptr;
    for (QWidget *w : controls) w->setEnabled(true);
    m_stationsPage = std::make_unique<TFieldBindings>();
    m_stationsLayout = layout;
    TFieldBindings &page = *m_stationsPage;
    const int om = FieldAddress(kv10::Addr(pv::opcje_mon));
    // When false, the radio and prefix controls are bound to AbsentAddress, so their fixed
    // addresses aren't used on a device that lacks those bytes.
    const bool radio = IsKv10Telim(DeviceType);  // bytes 820..825 exist only from type 6

    // Only bits 0 and 1 change and the option bits beside them are kept: with 0xA5 stored,
    // choosing item 3 (mode 3) gives 0xA7.
    page.Bind(RGStacje, {om, 1, 0x03})
        .Value([](const TFieldBytes &b) { return kv10::ItemOfMode(b.at(0) & 3); },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t((b.at(0) & ~3) | kv10::ModeOfItem(v)); });
    // The tag becomes a one-bit mask, 0x04 for tag 2 up to 0x80 for tag 7, so each box shares the
    // byte without touching the mode.
    for (TCheckBox *cb : CB_Mb) page.Bind(cb, {om, 1, 1u << cb->Tag});
    for (int st = 1; st <= 2; ++st) {
        TEdit *ts = st == 1 ? EditTS1 : EditTS2;
        // The number's digits; a number longer than the field holds is refused (never cut) and the
        // stored one shows again.
        page.Bind(ts, {FieldAddress(kv10::Addr(PhoneVar(st), 0, 8)), 8})
            .Text(kv10::PhoneReader(kv10::Kv10NewerPhone), kv10::PhoneWriter())
            .HighlightByText()
            .After([this, ts](TObject *) {
                if (PhoneTooLong(ts->Text())) m_stationsPage->Find(ts)->Refresh();
            });
        // A stored 16 is no code; only 141 stands for item 16.
        page.Bind(st == 1 ? ComboBox_FS1 : ComboBox_FS2, {FieldAddress(kv10::Addr(FormatVar(st))), 1})
            .Value([radio](const TFieldBytes &b) {
                       const int code = b.at(0);
                       // Codes 0 to 15 are their own item numbers, which relies on the order
                       // ShowStations fills the list in. Code 141 maps to item 16 only where that
                       // item is listed, and other codes give -1, which selects nothing.
                       return code < 16 ? code : radio && code == FormatTelimNoTone ? 16 : -1;
                   },
                   [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t(v == 16 ? FormatTelimNoTone : v); });
        // Identifiers: the digits of each byte exchanged; zeros kept for radio monitoring or a Telim station.
        for (int r = 1; r <= 6; ++r)
            page.BindCell(SG_ID, st, r, {FieldAddress(kv10::Addr(IdentVar(st), 2 * (r - 1), 2)), 2})
                .Text([this, st](const TFieldBytes &b) {
                          // Worked out at each read and not at binding, so a refresh is enough
                          // after the radio box or a format changes. Row r reads two bytes at
                          // offset 2 * (r - 1): row 4 has bytes 6 and 7.
                          const bool keep = CB_vis->Checked() || (st == 1 ? Station1IsTelim() : Station2IsTelim());
                          return IdentCellText(b.at(0), b.at(1), true, keep);
                      },
                      kv10::IdentWriter())
                .PaintedByGrid()
                .After([this](TObject *) { SG_ID->Invalidate(); });
    }
    // Showing ignores the upper five bits, while storing writes the whole byte and so sets them to
    // 0.
    page.Bind(SpinEdit1, {radio ? RadioAddrByte : AbsentAddress, 1})
        .Value([](const TFieldBytes &b) { return b.at(0) & 7; },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t(std::clamp(v, 0, 7)); });
    // Hours and minutes: stored only while typed; positions, not digits (an empty one reads as 0
    // within its own byte).
    page.Bind(MaskEdit2, {radio ? RadioHours : AbsentAddress, 2})
        .Text([](const TFieldBytes &b) { return IntToHexEven(b.at(0)) + IntToHexEven(b.at(1)); },
              [this](const QString &text, TFieldBytes &b) {
                  // Text set by the program also reaches this rule; without the focus test,
                  // showing a period could write it back.
                  if (!MaskEdit2->hasFocus()) return;
                  // The padding guarantees four characters for the two cuts below: "130" becomes
                  // "0130" and is stored as 0x01, 0x30.
                  const QString t = text.rightJustified(4, QLatin1Char('0'));
                  b.at(0) = std::uint8_t(HexToInt(t.mid(0, 2)));
                  b.at(1) = std::uint8_t(HexToInt(t.mid(2, 2)));
              });
    for (int st = 1; st <= 2; ++st)
        page.Bind(st == 1 ? EditPT1 : EditPT2, {radio ? PrefixByte + st - 1 : AbsentAddress, 1})
            .Text([](const TFieldBytes &b) { return IntToHexEven(b.at(0)); },
                  [](const QString &t, TFieldBytes &b) { b.at(0) = std::uint8_t(HexToInt(t.trimmed())); });
}

void TFormDn::ShowStations()
{
    GroupBox16->setVisible(IsKv10Telim(DeviceType));
    for (TComboBox *fs : {ComboBox_FS1, ComboBox_FS2}) {
        // The lists are refilled each time because their length depends on the device type, and
        // this must come before the page is refreshed: an item can't be selected before it exists.
        fs->Items().Clear();
        for (int n = 0; n < 16; ++n) fs->Items().Add(IntToHexEven(n) + QStringLiteral(": ") + MonitoringFormatName(n));
        // Added right after the sixteen ordinary formats, this entry lands at index 16, the number
        // the format binding translates to and from 141.
        if (IsKv10Telim(DeviceType))
            fs->Items().Add(IntToHexEven(FormatTelimNoTone) + QStringLiteral(": ") + MonitoringFormatName(FormatTelimNoTone));
    }
    // The option boxes on this page come from the options table (absent ones are never read).
    BindOptionsPage();
    // These two boxes are brought up to date before the stations page is refreshed, because the
    // identifier cells look at CB_vis to decide whether zeros are kept.
    for (TCheckBox *cb : {CheckBox(20), CB_vis})
        if (TFieldBinding *b = m_optionsPage->Find(cb)) {
            b->Refresh();
            ClearAbsentBox(cb);
        }
    BindStationsPage();
    m_stationsPage->Refresh();
    // Not in this layout: nothing of another file shows.
    for (TEdit *e : {EditPT1, EditPT2})
        if (m_stationsPage->Find(e)->Absent()) e->SetText(QString());
    SG_ID->Invalidate();
}

// The named handlers store through the control's binding (the user's changes reach it by the chain).
void TFormDn::StoreStation(QWidget *control)
{
    // Nothing is stored when the page isn't bound yet, when the control is null (a sender that is
    // no widget gives that in CB_Mb2Click), when it has no binding, or when its field is absent
    // from this layout.
    if (TFieldBinding *b = m_stationsPage && control ? m_stationsPage->Find(control) : nullptr; b && !b->Absent())
        b->Store();
}

void TFormDn::RGStacjeClick(TObject *) { StoreStation(RGStacje); }

void TFormDn::CB_Mb2Click(TObject *Sender) { StoreStation(qobject_cast<QWidget *>(Sender)); }

void TFormDn::EditTSChange(int st) { StoreStation(st == 1 ? EditTS1 : EditTS2); }

void TFormDn::ComboBox_FSChange(int st)
{
    // The format is stored before the identifiers are shown again, so that they follow the new
    // choice and not the old one.
    StoreStation(st == 1 ? ComboBox_FS1 : ComboBox_FS2);
    FillIdents();
}

// The identifiers shown again (how they show follows the radio box and the stations' formats).
void TFormDn::FillIdents()
{
    if (!SG_ID || !m_stationsPage) return;
    // The loops cover exactly the cells BindStationsPage binds, which is why the result of
    // FindCell is used without a null test. Changing the grid's size means changing both places.
    for (int st = 1; st <= 2; ++st)
        for (int r = 1; r <= 6; ++r) m_stationsPage->FindCell(SG_ID, st, r)->Refresh();
    SG_ID->Invalidate();
}

void TFormDn::SG_IDSetEditText(int col, int row, const QString &text)
{
    // The limits keep FindCell to bound cells; the binding is used below without a null test.
    if (col < 1 || col > 2 || row < 1 || row > 6 || !m_stationsPage) return;
    TFieldBinding *b = m_stationsPage->FindCell(SG_ID, col, row);
    if (b->Absent()) return;
    // The text goes through the identifier's store rule, so one of up to two digits leaves the
    // stored bytes alone. The grid is then repainted to bring the cell's highlight up to date.
    b->WriteString(text);
    SG_ID->Invalidate();
}

void TFormDn::SpinEdit1Change(TObject *) { StoreStation(SpinEdit1); }

void TFormDn::MaskEdit2Change(TObject *) { StoreStation(MaskEdit2); }

// Leaving the period shows what is stored (showing stores nothing).
void TFormDn::MaskEdit2Exit(TObject *)
{
    // Brings back the stored period when the typed text was incomplete, for instance "130" as
    // "0130". The page may not be bound yet when the control loses the focus.
    if (TFieldBinding *b = m_stationsPage ? m_stationsPage->Find(MaskEdit2) : nullptr) b->Refresh();
}

void TFormDn::EditPTChange(int st) { StoreStation(st == 1 ? EditPT1 : EditPT2); }
