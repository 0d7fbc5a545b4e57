/*
 * Assembles the KV-6 settings editor and holds the field-binding code its pages share. The
 * constructor creates the tabs, runs one builder per page, then wires events and lets FormCreate
 * set captions and collect the option boxes. Page contents are tied to image bytes later: a page
 * asks Rebind for a fresh table, binds its controls into it when it gets one, and calls Fill to
 * refresh them. Bindings gathers the tables that exist so far, and the pick lists turn the code in
 * a grid cell into a list item and back into a stored value.
 */
#include "kv5kv6/UnitDane6.h"
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/ValueTexts.h"
#include "core/Teksty.h"
#include "kv10/Kv10Fields.h"
#include "platform/FieldBinding.h"
#include "platform/HelpContext.h"
#include "core/EditorInfo.h"
#include "platform/WindowHelpers.h"

TFormKV6 *FormKV6 = nullptr;

// The order matters: tabs first, since the page builders use them as parents, then the builders,
// then FormCreate, which dereferences the controls they made.
TFormKV6::TFormKV6(QWidget *owner) : TPanelEditor(owner)
{
    setObjectName(QStringLiteral("FormKV6"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 640);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    PC1 = new TPageControl(this);
    PC1->setObjectName(QStringLiteral("PC1"));
    PC1->setToolTipDuration(-1);
    lay->addWidget(PC1, 1);
    kv10::BuildEditorTabs(PC1, {TabSheetInfo, TabSheetOpc, TabSheetLCD, TabSheetWe, TabSheetStr, TabSheetWy, TabSheetMon,
                                TabSheetTel});
    // Takes the addresses of the three sheet pointers, which start as null; the help topics below
    // and FormCreate need them set.
    BuildMonitoringPages({&TabSheet13, &TabSheet14, &TabSheet16});

    BuildInfoPage();
    BuildOptionsPage();
    BuildInputsPage();
    BuildZonesPage();
    BuildOutputsPage();
    BuildNamesPage();
    BuildStationsTab();
    BuildCodeTabs();
    BuildNotificationPage();

    // Help topics of the pages and controls.
    SetHelpContext(this, 700);
    SetHelpContext(PC1, 700);
    for (QWidget *w : {static_cast<QWidget *>(Memo1), static_cast<QWidget *>(Memo2)}) SetHelpContext(w, 705);
    SetHelpContext(TabSheetOpc, 710);
    SetHelpContext(TabSheetLCD, 720);
    SetHelpContext(TabSheetWe, 730);
    SetHelpContext(TabSheetStr, 740);
    SetHelpContext(TabSheetWy, 750);
    SetHelpContext(TabSheetMon, 760);
    SetHelpContext(TabSheet14, 765);
    SetHelpContext(TabSheet16, 765);
    SetHelpContext(TabSheetTel, 770);
    SetHelpContext(BitBtn7, 101);

    PC1->OnChange = [this](TObject *s) { PC1Change(s); };
    PageControl2->OnChange = [this](TObject *s) { PageControl2Change(s); };
    ScrollEveryPage(PC1);
    WireEditorEvents(this, FormKV6);
    FormCreate();
    RegisterReports();
}

TFormKV6::~TFormKV6()
{
    ReleaseEditor(FormKV6, this);
}

void TFormKV6::FormCreate()
{
    TabSheetInfo->SetCaption(Tekst(txt::dnTabInfo));
    TabSheetOpc->SetCaption(Tekst(txt::dnTabOpc));
    TabSheetLCD->SetCaption(Tekst(txt::k6TabNames));
    TabSheetWe->SetCaption(Tekst(txt::dnTabWe));
    TabSheetStr->SetCaption(Tekst(txt::dnTabStr));
    TabSheetWy->SetCaption(Tekst(txt::dnTabWy));
    TabSheetMon->SetCaption(Tekst(txt::dnTabMon));
    TabSheetTel->SetCaption(Tekst(txt::dnTabTel));
    TabSheet13->SetCaption(Tekst(txt::dnMonStations));
    TabSheet14->SetCaption(Tekst(txt::k6MonCodes));
    TabSheet16->SetCaption(Tekst(txt::dnMonCodesSys));

    // Entries are CheckBox numbers in the order OptionBoxes keeps them; -1 stands for CB_4_4,
    // which has no number. Slot 13 is CheckBox31, slot 14 is CB_4_4 and slot 15 is CheckBox32.
    // Numbers 14 to 29 are missing because they belong to ZoneBoxes.
    static const int optionOrder[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 31, -1, 32, 33};
    for (std::size_t i = 0; i < 17; ++i)
        OptionBoxes[i] = optionOrder[i] < 0 ? CB_4_4 : CheckBox(optionOrder[i]);
    // Slot 0 is CheckBox14 and slot 15 is CheckBox29, the range BuildZonesPage registers in
    // m_boxes. The pointers are copied here, so that page must be built already.
    for (std::size_t i = 0; i < 16; ++i) ZoneBoxes[i] = CheckBox(14 + int(i));

    SetCaption(QString());
    PC1->SetActivePage(TabSheetInfo);
    PageControl2->SetActivePage(TabSheet13);

    SetInfoMemoLabels(Memo2);
}

// The service password by the right before the page is shown (its binding may disable it).
void TFormKV6::BeforePageShown(bool commRight) { Edit4->SetEnabled(commRight); }

void TFormKV6::ShowOwnPage(TTabSheet *p)
{
    if (p == TabSheetLCD) ShowNames();
}

// ---- info page ---------------------------------------------------------------------------
void TFormKV6::BuildInfoPage()
{
    BuildInfoMemos(TabSheetInfo, Memo1, Memo2);
    Memo1->OnExit = [this](TObject *s) { Memo1Exit(s); };
    QFont b(QStringLiteral("Liberation Mono"));
    b.setBold(true);
    Memo2->setFont(b);
    QPalette pal = Memo2->palette();
    pal.setColor(QPalette::Text, Qt::blue);
    Memo2->setPalette(pal);
    Memo2->document()->setDefaultTextOption(QTextOption(Qt::AlignRight));
}

// ---- option boxes --------------------------------------------------------------------------
int TFormKV6::OptionTagAddress(int tag)
{
    // The position in this table is the selector less one, so reordering it would redirect the
    // Tags of existing boxes. Tag 53 has selector 5 and bit 3, which leads to opc_man.
    static Dl_Dt *const sel[7] = {&pv::ee_swtch1, &pv::ee_swtch2, &pv::ee_swtch3, &pv::ee_swtch4,
                                  &pv::opc_man,   &pv::sygn_man,  &pv::v_OpcjeSystem5};
    const int s = OptionTag10Selector(tag);
    // A decimal last digit can be 8 or 9, but a byte has bits 0 to 7 only, so such a Tag counts as
    // having no address.
    if (s < 1 || s > 7 || OptionTag10Bit(tag) > 7) return -1;
    return kv10::Addr(*sel[s - 1]);
}

// Every box of the table: a box whose selector the layout lacks is absent, never read nor written.
void TFormKV6::BindOptionBoxes(TFieldBindings &page, TCheckBox *const *boxes, std::size_t n)
{
    // Each box gets one byte and a single-bit mask: Tag 53 gives mask 0x08. An address of -1 from
    // OptionTagAddress goes through FieldAddress like any other.
    for (std::size_t i = 0; i < n; ++i)
        page.Bind(boxes[i], {FieldAddress(OptionTagAddress(boxes[i]->Tag)), 1, 1u << OptionTag10Bit(boxes[i]->Tag)});
}

// A user's change of a box; a box no page binds does nothing.
void TFormKV6::CheckBox2Click(TObject *Sender) { StoreBound(dynamic_cast<QObject *>(Sender)); }

// ---- bound fields ----------------------------------------------------------------------------
QString TFormKV6::LayoutKey() const
{
    // Joins the device type and the address of every LPDT entry. Type 6 with addresses 16 and 40
    // would give "6,16,40", so a single moved field is enough to change the key and make Rebind
    // build a new table.
    QString key = QString::number(DeviceType);
    for (const Dl_Dt *v : LPDT) key += QLatin1Char(',') + QString::number(v->a);
    return key;
}

// The caller binds its controls only when this returns a table; on null the existing bindings
// still match the layout, and binding again would double them.
TFieldBindings *TFormKV6::Rebind(TPageFields &page, std::initializer_list<QWidget *> controls)
{
    const QString layout = LayoutKey();
    if (page.Fields && page.Layout == layout) return nullptr;
    // The old table's handlers stay in the controls, inert; what it disabled is usable again.
    if (page.Fields)
        for (TFieldBinding *b : page.Fields->All())
            if (b->Control() && !dynamic_cast<TStringGrid *>(b->Control())) b->Control()->setEnabled(true);
    // Covers the controls the caller names, also on the first call, when there is no old table to
    // walk through.
    for (QWidget *w : controls) w->setEnabled(true);
    // Destroys the old table, so this must follow the loop above, and no TFieldBinding pointer may
    // be kept from before a Rebind.
    page.Fields = std::make_unique<TFieldBindings>();
    page.Layout = layout;
    return page.Fields.get();
}

void TFormKV6::Fill(TPageFields &page)
{
    if (!page.Fields) return;
    // Refresh comes first; the loop then blanks the absent fields, whatever the refresh left in
    // them.
    page.Fields->Refresh();
    // A field the layout lacks shows nothing: no bit of another field.
    for (TFieldBinding *b : page.Fields->All()) {
        if (!b->Absent() || !b->Control()) continue;
        QWidget *w = b->Control();
        // Keeps the control from emitting Qt signals while it is blanked, so clearing it does not
        // look like a change to connected slots.
        const QSignalBlocker blk(w);
        if (auto *c = dynamic_cast<TCheckBox *>(w)) {
            c->setChecked(false);
            c->SetColor(clBtnFace);
        } else if (auto *r = dynamic_cast<TRadioGroup *>(w)) {
            // Index -1 leaves no item chosen, whereas 0 would display the first item as if it were
            // the stored value.
            r->SetItemIndex(-1);
            r->SetColor(clBtnFace);
        } else if (auto *cb = dynamic_cast<TComboBox *>(w)) {
            cb->SetItemIndex(-1);
            cb->SetColor(clWindow);
        } else if (auto *e = dynamic_cast<TEdit *>(w)) {
            e->SetText(QString());
            e->SetColor(clWindow);
        } else if (auto *m = dynamic_cast<TMaskEdit *>(w)) {
            m->SetText(QString());
            m->SetColor(clWindow);
        } else if (auto *sp = dynamic_cast<TSpinEdit *>(w)) {
            sp->SetColor(clWindow);
        }
    }
}

// A page that has not been shown has no table yet and is left out, so the result grows as the user
// visits pages.
std::vector<TFieldBindings *> TFormKV6::Bindings() const
{
    std::vector<TFieldBindings *> all;
    for (const TPageFields *p : {&m_options, &m_inputs, &m_zones, &m_names, &m_stations, &m_system})
        if (p->Fields) all.push_back(p->Fields.get());
    if (m_codeGrids.Fields()) all.push_back(m_codeGrids.Fields());
    if (m_notify && m_notify->Fields()) all.push_back(m_notify->Fields());
    if (m_outputs) all.push_back(m_outputs->Fields());
    return all;
}

// False for a cell without a binding and for one whose binding does not highlight, so draw
// handlers can ask about any cell.
bool TFormKV6::CellChanged(const TStringGrid *g, int col, int row) const
{
    const TFieldBinding *b = BoundCell(g, col, row);
    return b && b->Highlights() && b->Changed();
}

// ---- pick lists and hints ---------------------------------------------------------------------
void TFormKV6::OpenPickList(TStringGrid *g)
{
    TListBox *list = nullptr;
    const int col = g->Col(), row = g->Row();
    if (row < 1) return;
    QStringList items;
    if (g == SG_we && (col == 4 || col == 5)) {
        // Row 1 is input 1 at offset 0. An address of -1 means the layout lacks the field, and
        // then no list opens.
        if (row > 8 || kv10::Addr(col == 4 ? pv::typ_czujnik : pv::typ_wejscia, row - 1) < 0) return;
        list = ChListBox;
        // Items are added in code order, so the index of an item is the code itself;
        // PickListChosen relies on this in storing the index.
        for (int i = 0; i <= (col == 4 ? 5 : 19); ++i)
            items << (col == 4 ? InputWiringName(i, true) : InputTypeName(i, true));
    } else if (g == SG_TMR && col == 3) {
        list = ListBox1;
        for (int i = 0; i <= 9; ++i) items << TimerFunctionNameKV6(i, true);
    } else if (g == SG_wy && col == 1) {
        if (row > 5 || kv10::Addr(pv::typ_wy1, row - 1) < 0) return;
        list = ListBox2;
        for (int i = 0; i <= 41; ++i) items << OutputTypeName(i, true);
    }
    if (!list) return;
    // The item of the code at the front of the cell's text.
    const QString cell = g->Cells(col, row).trimmed();
    // A timer cell starts with one hex digit, while the other grids put a decimal number before a
    // colon: "12: name" gives 12. An empty cell gives -1, which matches no item.
    const int code = cell.isEmpty() ? -1
                     : g == SG_TMR  ? int(HexToInt(cell.left(1)))
                                    : StrToIntDef0(cell.section(QLatin1Char(':'), 0, 0));
    ShowPickList(g, list, items, code);
}

// Here i is the item index, equal to the code to store. Each grid has its own way in: inputs
// through the bound cell, timers and outputs through their store methods.
void TFormKV6::PickListChosen(TStringGrid *g, int col, int row, int i)
{
    if (g == SG_we) {
        if (TFieldBinding *b = BoundCell(g, col, row)) b->WriteString(QString::number(i));
    } else if (g == SG_TMR) {
        // The timer function goes in as a one-character text, item 3 as "3", the same leading
        // digit that OpenPickList reads back.
        StoreTimerCell(3, row, QString(QChar("0123456789"[i % 10])));
    } else if (g == SG_wy) {
        SetOutputType(row, i);
    }
}
