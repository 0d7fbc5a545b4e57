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
#include "platform/HelpContext.h"
#include "core/EditorInfo.h"
#include "platform/WindowHelpers.h"

TFormKV6 *FormKV6 = nullptr;

TFormKV6::TFormKV6(QWidget *owner) : TForm(owner)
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
    TabSheetInfo = new TTabSheet(PC1);
    TabSheetOpc = new TTabSheet(PC1);
    TabSheetLCD = new TTabSheet(PC1);
    TabSheetWe = new TTabSheet(PC1);
    TabSheetStr = new TTabSheet(PC1);
    TabSheetWy = new TTabSheet(PC1);
    TabSheetMon = new TTabSheet(PC1);
    TabSheetTel = new TTabSheet(PC1);
    const char *names[] = {"TabSheetInfo", "TabSheetOpc", "TabSheetLCD", "TabSheetWe",
                           "TabSheetStr",  "TabSheetWy",  "TabSheetMon", "TabSheetTel"};
    for (int i = 0; i < PC1->PageCount(); ++i) PC1->Pages(i)->setObjectName(QString::fromLatin1(names[i]));
    auto *ml = new QVBoxLayout(TabSheetMon);
    PageControl2 = new TPageControl(TabSheetMon);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    ml->addWidget(PageControl2);
    TabSheet13 = new TTabSheet(PageControl2);
    TabSheet14 = new TTabSheet(PageControl2);
    TabSheet16 = new TTabSheet(PageControl2);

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

    static const int optionOrder[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 31, -1, 32, 33};
    for (std::size_t i = 0; i < 17; ++i)
        OptionBoxes[i] = optionOrder[i] < 0 ? CB_4_4 : CheckBox(optionOrder[i]);
    for (std::size_t i = 0; i < 16; ++i) ZoneBoxes[i] = CheckBox(14 + int(i));

    SetCaption(QString());
    PC1->SetActivePage(TabSheetInfo);
    PageControl2->SetActivePage(TabSheet13);

    SetInfoMemoLabels(Memo2);
}

void TFormKV6::FormShow(TObject *) { PC1Change(); }

void TFormKV6::FormActivate(TObject *) { SetWindowState(wsMaximized); }

void TFormKV6::PC1Change(QObject *)
{
    const bool right = CurrentUserHas(urCommPasswords);
    Edit2->SetEnabled(right);
    Edit3->SetEnabled(right);
    Edit4->SetEnabled(right);
    TTabSheet *p = PC1->ActivePage();
    if (p == TabSheetInfo)
        ShowInfo();
    else if (p == TabSheetLCD)
        ShowNames();
    else if (p == TabSheetWe)
        ShowInputs();
    else if (p == TabSheetStr)
        ShowZones();
    else if (p == TabSheetOpc)
        ShowOptions();
    else if (p == TabSheetWy)
        ShowOutputs();
    else if (p == TabSheetMon)
        PageControl2Change();
    else if (p == TabSheetTel)
        ShowNotification();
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

void TFormKV6::ShowInfo() { ShowInfoArea(Memo1); }

void TFormKV6::Memo1Exit(QObject *) { StoreInfoArea(Memo1); }

// ---- option boxes --------------------------------------------------------------------------
int TFormKV6::OptionTagAddress(int tag)
{
    static Dl_Dt *const sel[7] = {&pv::ee_swtch1, &pv::ee_swtch2, &pv::ee_swtch3, &pv::ee_swtch4,
                                  &pv::opc_man,   &pv::sygn_man,  &pv::v_OpcjeSystem5};
    const int s = OptionTag10Selector(tag);
    if (s < 1 || s > 7 || OptionTag10Bit(tag) > 7) return -1;
    return kv10::Addr(*sel[s - 1]);
}

void TFormKV6::ColorOptionBox(TCheckBox *cb)
{
    const int a = OptionTagAddress(cb->Tag);
    cb->SetColor(kv10::BoxColor(a >= 0 && kv10::Differs(a, 1, 1u << OptionTag10Bit(cb->Tag))));
}

void TFormKV6::CheckBox2Click(TObject *Sender)
{
    auto *cb = dynamic_cast<TCheckBox *>(Sender);
    if (!cb) return;
    const int a = OptionTagAddress(cb->Tag);
    if (a < 0) return;
    if (!m_refreshing) kv10::SetBits(a, std::uint8_t(1u << OptionTag10Bit(cb->Tag)), cb->Checked());
    ColorOptionBox(cb);
}

// A refresh sets each box from its bit; the handler then only colours it.
void TFormKV6::ShowOptionBoxes(TCheckBox *const *boxes, std::size_t n)
{
    const QScopedValueRollback<bool> showing(m_refreshing, true);
    for (std::size_t i = 0; i < n; ++i) {
        TCheckBox *cb = boxes[i];
        const int a = OptionTagAddress(cb->Tag);
        if (a < 0) {  // not in this layout: neither shown nor written
            const QSignalBlocker blk(cb);
            cb->setChecked(false);
            cb->SetEnabled(false);
            cb->SetColor(clBtnFace);
            continue;
        }
        cb->SetEnabled(true);
        const bool on = (PanelImage[a] >> OptionTag10Bit(cb->Tag)) & 1;
        if (cb->Checked() != on)
            cb->SetChecked(on);
        else
            CheckBox2Click(cb);
    }
}

// ---- pick lists and hints ---------------------------------------------------------------------
void TFormKV6::OpenPickList(TStringGrid *g)
{
    TListBox *list = nullptr;
    const int col = g->Col(), row = g->Row();
    if (row < 1) return;
    QStringList items;
    if (g == SG_we && (col == 4 || col == 5)) {
        if (row > 8 || kv10::Addr(col == 4 ? pv::typ_czujnik : pv::typ_wejscia, row - 1) < 0) return;
        list = ChListBox;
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
    const int code = cell.isEmpty() ? -1
                     : g == SG_TMR  ? int(HexToInt(cell.left(1)))
                                    : StrToIntDef0(cell.section(QLatin1Char(':'), 0, 0));
    ShowPickList(g, list, items, code);
}

void TFormKV6::PickListChosen(TStringGrid *g, int col, int row, int i)
{
    if (g == SG_we) {
        const int a = kv10::Addr(col == 4 ? pv::typ_czujnik : pv::typ_wejscia, row - 1);
        if (a >= 0) PanelImage[a] = ByteToBcd(i);  // the wirings 0..5 are the plain numbers
    } else if (g == SG_TMR) {
        StoreTimerCell(3, row, QString(QChar("0123456789"[i % 10])));
    } else if (g == SG_wy) {
        SetOutputType(row, i);
    }
}
