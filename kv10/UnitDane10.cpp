/*
 * Assembles the KV-10 editor window on top of TPanelEditor: the constructor creates the tabs and
 * their controls in a fixed order, and FormCreate then fills in captions and fixed lists. It
 * supplies the hooks the base class calls on a page change, gathers the binding tables through
 * which edits are stored, and shows the LCD images as a hex table. Pick lists work in two steps:
 * OpenPickList fills a list and marks the current value, and PickListChosen stores the chosen
 * index.
 */
#include "kv10/UnitDane10.h"
#include "kv10/Dane10Shared.h"
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Import.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10Lcd.h"
#include "platform/FieldBinding.h"
#include "platform/HelpContext.h"
#include "core/EditorInfo.h"
#include "platform/WindowHelpers.h"

TFormDn *FormDn = nullptr;

TFormDn::TFormDn(QWidget *owner) : TPanelEditor(owner)
{
    setObjectName(QStringLiteral("FormDn"));
    // Closing the window deletes it, so it has to be created with new and must not be used after
    // it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    SetCaption(Tekst(txt::dnCaption));
    resize(980, 640);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    PC1 = new TPageControl(this);
    PC1->setObjectName(QStringLiteral("PC1"));
    lay->addWidget(PC1, 1);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new TButton(this, QStringLiteral("Odczyt"));
    BitBtn2 = new TButton(this, QStringLiteral("Zapis"));
    BitBtn3 = new TButton(this, QStringLiteral("Przerwij"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn1->hide();
    BitBtn2->hide();
    BitBtn3->hide();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    lay->addLayout(buttons);

    kv10::BuildEditorTabs(PC1, {TabSheetInfo, TabSheetOpc, TabSheetLCD, TabSheetWe, TabSheetStr, TabSheetWy, TabSheetMon,
                                TabSheetTel});
    // Created after the shared tabs, so it is the last one.
    TabSheetLCDtbl = new TTabSheet(PC1);
    TabSheetLCDtbl->setObjectName(QStringLiteral("TabSheetLCDtbl"));

    // The order matters: the monitoring page takes over check boxes that belong to the options
    // page, and BuildMonitoringTabs needs the sub-pages made by the placeholders.
    BuildInfoTab();
    BuildOptionsTab();
    BuildInputsTab();
    BuildZonesTab();
    BuildOutputsTab();
    BuildMonitoringPlaceholders();
    BuildLcdTab();
    // The LCD part receives the sheet and the three buttons, so all of them must exist by now.
    Lcd = new TDane10Lcd(TabSheetLCD, BitBtn1, BitBtn2, BitBtn3);
    WireDownloadHandlers();
    BuildNotificationTab();
    BuildMonitoringTabs();

    // Help topics of the pages and controls.
    SetHelpContext(this, 1000);
    SetHelpContext(PC1, 1000);
    for (QWidget *w : {static_cast<QWidget *>(Memo1), static_cast<QWidget *>(Memo2)}) SetHelpContext(w, 1005);
    SetHelpContext(TabSheetOpc, 1010);
    SetHelpContext(TabSheetLCD, 1020);
    SetHelpContext(TabSheetLCDtbl, 1020);
    SetHelpContext(TabSheetWe, 1030);
    SetHelpContext(SG_we, 1030);
    SetHelpContext(ChListBox, 635);
    SetHelpContext(TabSheetStr, 1040);
    SetHelpContext(TabSheetWy, 1050);
    SetHelpContext(TabSheetMon, 1060);
    for (TTabSheet *t : {TabSheetCodesIn, TabSheetCodesZone, TabSheetCodesSys}) SetHelpContext(t, 1065);
    SetHelpContext(TabSheetTel, 1070);
    SetHelpContext(BitBtn7, 101);

    // Assigned only once all pages are built, because PC1Change touches controls of several pages.
    // It precedes FormCreate, so a page change made there is already handled.
    PC1->OnChange = [this](TObject *s) { PC1Change(s); };
    ScrollEveryPage(PC1);
    WireEditorEvents(this, FormDn);
    FormCreate();
    RegisterReports();
}

TFormDn::~TFormDn()
{
    ReleaseEditor(FormDn, this);
}

std::vector<TFieldBindings *> TFormDn::Bindings() const
{
    std::vector<TFieldBindings *> pages;
    // A page's table is null until it has been created, and such pages are left out. The pointers
    // are borrowed from their owners, so the list is gathered anew at each call and should not be
    // kept.
    for (TFieldBindings *p : {m_optionsPage.get(), m_inputsPage.get(), m_zonesPage.get(), m_stationsPage.get(), m_telimPage.get(), m_systemPage.get(), m_notify ? m_notify->Fields() : nullptr})
        if (p) pages.push_back(p);
    // Fields() binds the output cells at its first use, so this call can itself create that table.
    if (m_outputs) pages.push_back(m_outputs->Fields());
    if (m_codeGrids.Fields()) pages.push_back(m_codeGrids.Fields());
    return pages;
}

void TFormDn::FormCreate()
{
    const QStringList args = QCoreApplication::arguments();
    // The count is tested before at(1) is read. The raw LCD tab appears only when /serw is the
    // first argument.
    TabSheetLCDtbl->SetTabVisible(args.size() > 1 && args.at(1) == QLatin1String("/serw"));
    SetCaption(QString());
    PC1->SetActivePage(TabSheetInfo);

    TabSheetInfo->SetCaption(Tekst(txt::dnTabInfo));
    TabSheetOpc->SetCaption(Tekst(txt::dnTabOpc));
    TabSheetLCD->SetCaption(Tekst(txt::dnTabLCD));
    TabSheetWe->SetCaption(Tekst(txt::dnTabWe));
    TabSheetStr->SetCaption(Tekst(txt::dnTabStr));
    TabSheetWy->SetCaption(Tekst(txt::dnTabWy));
    TabSheetMon->SetCaption(Tekst(txt::dnTabMon));
    TabSheetTel->SetCaption(Tekst(txt::dnTabTel));
    TabSheetLCDtbl->SetCaption(QStringLiteral("_LCD_"));
    TabSheetStations->SetCaption(Tekst(txt::dnMonStations));
    TabSheetCodesIn->SetCaption(Tekst(txt::dnMonCodesIn));
    TabSheetCodesZone->SetCaption(Tekst(txt::dnMonCodesZone));
    TabSheetCodesSys->SetCaption(Tekst(txt::dnMonCodesSys));
    TabSheetTelim->SetCaption(QStringLiteral("Telim"));

    SetInfoMemoLabels(Memo2);

    // Edition-dependent texts.
    const QString ed = EditionCode();
    // Only items 1 and 2 are replaced, so the group must have its items already; this is why it
    // happens after the pages are built.
    if (ed == QLatin1String("GE")) {
        RG_PA->Items().Put(1, QStringLiteral("ungerade"));
        RG_PA->Items().Put(2, QStringLiteral("gerade"));
    }

    PageControl2->SetActivePage(TabSheetStations);
    // Cells are numbered from 1 along the rows: column 2 of row 1 shows 2 + 4 + 1 = 7, one more
    // than the bit number of that input.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) SG_wzw->SetCells(c, r, QString::number(c + 4 * r + 1));

    // The event list is built once and copied to the other fifteen boxes, so an index means the
    // same event in each of them.
    for (int i = 0; i < TelimEventCount; ++i) TelimCombos[0]->Items().Add(TelimEventName(i));
    for (int k = 1; k < 16; ++k) TelimCombos[std::size_t(k)]->Items().Assign(TelimCombos[0]->Items());
}

void TFormDn::PageControl1Change() { Lcd->PageControl1Change(); }

// The Telim sub-page from type 6; the service password by the right once the page is shown.
void TFormDn::BeforePageShown(bool) { TabSheetTelim->SetTabVisible(IsKv10Telim(DeviceType)); }

// Set after the page has been shown, so this state stands whatever showing the page did to the
// edit.
void TFormDn::AfterPageShown(bool commRight) { Edit4->SetEnabled(commRight); }

void TFormDn::ShowOwnPage(TTabSheet *p)
{
    if (p == TabSheetLCDtbl)
        TC1Change();
    else if (p == TabSheetLCD)
        PageControl1Change();
}

// ---- info tab ----------------------------------------------------------------------
void TFormDn::BuildInfoTab()
{
    BuildInfoMemos(TabSheetInfo, Memo1, Memo2);
    Memo1->OnExit = [this](TObject *s) { Memo1Exit(s); };
}

// ---- raw LCD view ---------------------------------------------------------------------
void TFormDn::BuildLcdTab()
{
    auto *lay = new QVBoxLayout(TabSheetLCDtbl);
    TC1 = new TPageControl(TabSheetLCDtbl);
    TC1->setObjectName(QStringLiteral("TC1"));
    // These sheets stay empty and serve only to select a keypad; the height limit below leaves
    // little more than the tab row visible.
    for (int i = 1; i <= 4; ++i) new TTabSheet(TC1, QStringLiteral(" LCD %1 ").arg(i));
    TC1->setMaximumHeight(28);
    TC1->OnChange = [this](TObject *s) { TC1Change(s); };
    // One heading row and 128 rows of 16 bytes cover 2048 bytes. Column 0 holds the offset,
    // columns 1 to 16 the bytes and column 17 the same bytes as text.
    SG1 = new TStringGrid(TabSheetLCDtbl, 18, 129);
    SG1->setObjectName(QStringLiteral("SG1"));
    SG1->SetDefaultColWidth(24);
    SG1->SetColWidths(0, 36);
    SG1->SetColWidths(17, 150);
    SG1->SetDefaultRowHeight(18);
    SG1->SetFontName(QStringLiteral("Liberation Mono"));
    // Only the last hex digit is kept: column 11 stands for offset 10 and shows A.
    for (int c = 1; c <= 16; ++c) SG1->SetCells(c, 0, IntToHexEven(unsigned(c - 1)).right(1));
    // Row 18 begins at 17 * 16 = 272, shown in hex as 110.
    for (int r = 1; r <= 128; ++r) SG1->SetCells(0, r, IntToHexEven(unsigned((r - 1) * 16)));
    lay->addWidget(TC1);
    lay->addWidget(SG1, 1);
}

void TFormDn::TC1Change(QObject *)
{
    // With no active tab the index is -1, which becomes 0, so the array of images is never read
    // out of range.
    const int k = std::clamp(TC1->ActivePageIndex(), 0, 3);
    const TLcdKeypadImage &img = LcdImages[k];
    for (int r = 1; r <= 128; ++r) {
        const int base = (r - 1) * 16;
        // Row 3, column 5 shows byte 32 + 4 = 36 of the image.
        for (int c = 1; c <= 16; ++c) SG1->SetCells(c, r, IntToHexEven(img[base + c - 1]));
        SG1->SetCells(17, r, PrintableText(BytesOf(img, base, 16)));
    }
    SG1->Invalidate();
}

// ---- monitoring and notification pages: only what this window's creation fills ------
void TFormDn::BuildMonitoringPlaceholders()
{
    BuildMonitoringPages({&TabSheetStations, &TabSheetCodesIn, &TabSheetCodesZone, &TabSheetCodesSys, &TabSheetTelim});
    TabSheetTelim->setObjectName(QStringLiteral("TabSheetTelim"));
    // Option boxes of the option table that stand on the monitoring page.
    auto *sl = new QVBoxLayout(TabSheetStations);
    // Adding a box to this layout moves it to the stations sheet, so the options page must have
    // created it first.
    sl->addWidget(CheckBox(20));
    sl->addWidget(CB_vis);
    sl->addStretch();
    auto *tl = new QGridLayout(TabSheetTelim);
    for (int k = 0; k < 16; ++k) {
        auto *cb = new TComboBox(TabSheetTelim);
        // The names run from ComboBox1 to ComboBox16 and from Edit5 to Edit20, since Edit1 to
        // Edit4 are already used on the options page.
        cb->setObjectName(QStringLiteral("ComboBox%1").arg(k + 1));
        auto *ed = new TEdit(TabSheetTelim);
        ed->setObjectName(QStringLiteral("Edit%1").arg(k + 5));
        ed->SetMaxLength(2);
        // Eight pairs stand above each other in two blocks: k = 10 goes to row 2, with the box in
        // column 2 and its edit in column 3.
        tl->addWidget(cb, k % 8, (k / 8) * 2);
        tl->addWidget(ed, k % 8, (k / 8) * 2 + 1);
        TelimCombos[std::size_t(k)] = cb;
        TelimEdits[std::size_t(k)] = ed;
    }
}

// ---- pick lists (grid conventions) -------------------------------------------------------
void TFormDn::OpenPickList(TStringGrid *g)
{
    TListBox *list = nullptr;
    int code = 0;
    const int col = g->Col(), row = g->Row();
    // The heading row has no list. A cell that matches none of the cases below leaves list null
    // and opens nothing either.
    if (row < 1) return;
    if (g == SG_we && (col == 6 || col == 7)) {
        const TFieldBinding *b = m_inputsPage ? m_inputsPage->FindCell(SG_we, col, row) : nullptr;
        if (!b || b->Absent()) return;
        // The code is read from the stored byte, not from the cell's text, which need not be a
        // plain number.
        const std::uint8_t byte = b->ReadBytes(m_inputsPage->Image()).at(0);
        list = ChListBox;
        list->Items().Clear();
        if (col == 6) {
            for (int i = 0; i <= 5; ++i) list->Items().Add(InputWiringName(i, true));
            // Wiring is stored as a plain number and the type as BCD, so a type byte of 0x12
            // selects item 12.
            code = int(byte);
        } else {
            // The last type, 20, is offered only for devices with Telim.
            const int last = IsKv10Telim(DeviceType) ? 20 : 19;
            for (int i = 0; i <= last; ++i) list->Items().Add(InputTypeName(i, true));
            code = BcdToByte(byte);
        }
    } else if (g == SG_TMR && col == 3) {
        list = ListBox1;
        list->Items().Clear();
        for (int i = 0; i <= 11; ++i) list->Items().Add(TimerFunctionName(i, true));
        // The cell's first character is the function as a hex digit: B selects item 11, the last
        // one.
        code = int(HexToInt(g->Cells(col, row).left(1)));
    } else if (g == SG_wy && col == 1) {
        const int a = kv10::Addr(*kv10::OutputVar(0, row));
        // A negative address means the layout has no such output, so no list is opened.
        if (a < 0) return;
        list = ListBox2;
        list->Items().Clear();
        const int last = OutputTypeLast(DeviceType);
        for (int i = 0; i <= last; ++i) list->Items().Add(OutputTypeName(i, true));
        code = m_outputs->Type(row);
    }
    if (!list) return;
    QStringList items;
    // Items are added in numerical order from 0, so the position in the list is also the code
    // passed to ShowPickList and later handed to PickListChosen.
    for (int k = 0; k < list->Items().Count(); ++k) items << list->Items()[k];
    ShowPickList(g, list, items, code);
}

void TFormDn::PickListChosen(TStringGrid *g, int col, int row, int i)
{
    if (g == SG_we) {
        // The item's number through the cell's encoding (a wiring as is, a type as BCD).
        TFieldBinding *b = m_inputsPage ? m_inputsPage->FindCell(SG_we, col, row) : nullptr;
        // The binding is looked up again instead of being kept from the time the list was opened,
        // and columns other than wiring and type are ignored.
        if (b && !b->Absent() && (col == 6 || col == 7)) {
            // The index is passed as decimal text and the binding encodes it: type 12 is stored as
            // the byte 0x12.
            b->WriteString(QString::number(i));
            b->Highlight();
        }
    } else if (g == SG_TMR) {
        // The index becomes one hex digit, 10 giving A. It must lie within 0 to 11, the twelve
        // items OpenPickList offers.
        StoreTimerCell(3, row, QString(QChar("0123456789AB"[i])));
    } else if (g == SG_wy) {
        SetOutputType(row, i);
    }
}

