/*
 * Builds the four-page KV-5 editor window and keeps its controls in step with PanelImage.
 * PageControl1Change is the central refresh: it adapts digits, rights, Tags and enabled controls
 * to the current user and Kv5Version, then shows the active page only. A box's Tag leads to its
 * option bit, through OptionByte for the address and OptionTag10Bit for the position, so ApplyTags
 * must run before a box is read. Clicks travel the other way, through the field bindings of the
 * page that holds the box.
 */
#include "kv5kv6/UnitDane5.h"
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitVAR.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10Lcd.h"
#include "platform/FieldBinding.h"
#include "platform/HelpContext.h"
#include "core/EditorInfo.h"
#include "platform/MaskEdit.h"
#include "platform/WindowHelpers.h"

TFormKV5 *FormKV5 = nullptr;

namespace {
// The option boxes: caption line of k5BoxCaptions, Tag up to version 8 and
// from version 9, lowest version that has the box (0: every version).
struct TKv5Box {
    // A pointer to a member, so one static table serves whichever form object it is applied to.
    TCheckBox *TFormKV5::*box;
    const char *name;
    int tag8, tag9, minVersion;
};
// The row order must match the caption lines, which CreateOptionBoxes takes by counting. A Tag can
// change hands between versions: 61 belongs to CB6_1 up to version 8 and to CB7_1 from version 9,
// when CB6_1 moves to 83.
const TKv5Box BoxTable[] = {
    {&TFormKV5::CB1_0, "CB1_0", 10, 10, 0},  {&TFormKV5::CB1_1, "CB1_1", 11, 11, 0},
    {&TFormKV5::CB1_2, "CB1_2", 12, 12, 0},  {&TFormKV5::CB1_3, "CB1_3", 13, 13, 0},
    {&TFormKV5::CB1_4, "CB1_4", 14, 14, 0},  {&TFormKV5::CB2_0, "CB2_0", 20, 20, 0},
    {&TFormKV5::CB2_1, "CB2_1", 21, 21, 0},  {&TFormKV5::CB2_2, "CB2_2", 22, 22, 0},
    {&TFormKV5::CB3_0, "CB3_0", 30, 30, 0},  {&TFormKV5::CB3_1, "CB3_1", 31, 31, 0},
    {&TFormKV5::CB3_2, "CB3_2", 32, 32, 0},  {&TFormKV5::CB3_3, "CB3_3", 33, 33, 0},
    {&TFormKV5::CB3_4, "CB3_4", 34, 34, 0},  {&TFormKV5::CB7_0, "CB7_0", 70, 70, 8},
    {&TFormKV5::CB7_1, "CB7_1", 71, 61, 8},  {&TFormKV5::CB7_2, "CB7_2", 72, 62, 8},
    {&TFormKV5::CB7_1n, "CB7_1n", 71, 71, 9}, {&TFormKV5::CB7_2n, "CB7_2n", 72, 72, 10},
    {&TFormKV5::CB4_0, "CB4_0", 40, 40, 0},  {&TFormKV5::CB4_1, "CB4_1", 41, 41, 0},
    {&TFormKV5::CB4_2, "CB4_2", 42, 42, 0},  {&TFormKV5::CB5_0, "CB5_0", 50, 50, 0},
    {&TFormKV5::CB5_1, "CB5_1", 51, 51, 0},  {&TFormKV5::CB6_0, "CB6_0", 60, 60, 0},
    {&TFormKV5::CB5_3, "CB5_3", 53, 53, 0},  {&TFormKV5::CB6_1, "CB6_1", 61, 83, 0},
    {&TFormKV5::CB6_2, "CB6_2", 62, 84, 0},  {&TFormKV5::CB6_3, "CB6_3", 63, 80, 0},
    {&TFormKV5::CB7_3, "CB7_3", 73, 81, 8},  {&TFormKV5::CB7_4, "CB7_4", 74, 82, 8},
    {&TFormKV5::CB4_0b, "CB4_0b", 40, 40, 0}, {&TFormKV5::CB5_2, "CB5_2", 52, 52, 0},
    {&TFormKV5::CB6_4, "CB6_4", 64, 64, 0},
};

}  // namespace

TFormKV5::TFormKV5(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("FormKV5"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 660);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    QFont bold = PageControl1->tabBar()->font();
    bold.setBold(true);
    PageControl1->tabBar()->setFont(bold);
    lay->addWidget(PageControl1, 1);
    TabSheet1 = new TTabSheet(PageControl1);
    TabSheet2 = new TTabSheet(PageControl1);
    TabSheet3 = new TTabSheet(PageControl1);
    TabSheet4 = new TTabSheet(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));

    CreateOptionBoxes();
    BuildInfoPage();
    BuildOptionsPage();
    BuildInputsPage();
    BuildMonitoringPage();

    // Help topics of the pages and controls.
    SetHelpContext(this, 500);
    SetHelpContext(PageControl1, 500);
    for (QWidget *w : {static_cast<QWidget *>(TabSheet1), static_cast<QWidget *>(Memo1), static_cast<QWidget *>(Memo2)})
        SetHelpContext(w, 510);
    SetHelpContext(TabSheet2, 520);
    SetHelpContext(TabSheet3, 530);
    SetHelpContext(SG_We5, 530);
    for (QWidget *w : {static_cast<QWidget *>(Panel2), static_cast<QWidget *>(GroupBoxOut1),
                       static_cast<QWidget *>(GroupBoxOut2), static_cast<QWidget *>(GroupBoxOut3)})
        SetHelpContext(w, 535);
    SetHelpContext(TabSheet4, 540);
    SetHelpContext(BitBtn7, 101);

    // Connected after the pages are built, since the refresh uses controls such as Edit2 and
    // ME_OMtestCZ without checking that they exist.
    PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    ScrollEveryPage(PageControl1);
    WireEditorEvents(this, FormKV5);
    // Needs the finished pages: it writes headers into SG_We5 and sets the masks of the
    // test-period edits.
    FormCreate();
    RegisterReports();
}

// This body runs before the base classes delete the child controls, so the bindings let go of
// controls that still exist.
TFormKV5::~TFormKV5()
{
    // Handlers chained into the controls must not outlive the pages' owner.
    m_options.reset();
    m_inputs.reset();
    m_monitoring.reset();
    ReleaseEditor(FormKV5, this);
}

void TFormKV5::CreateOptionBoxes()
{
    int line = 0;
    for (const TKv5Box &b : BoxTable) {
        auto *cb = new TCheckBox(this, TekstLine(txt::k5BoxCaptions, line++));
        cb->setObjectName(QLatin1String(b.name));
        // A starting value only; ApplyTags sets the Tag for the loaded version at each refresh.
        cb->Tag = b.tag8;
        this->*b.box = cb;
        Kv5OptionBoxes.push_back(cb);
    }
}

void TFormKV5::FormCreate()
{
    SetCaption(QString());
    PageControl1->SetActivePage(TabSheet1);
    for (int i = 0; i < 4; ++i) PageControl1->Pages(i)->SetCaption(TekstLine(txt::k5Tabs, i));
    SetInfoMemoLabels(Memo2);
    // Input-grid headers of the option columns follow the edition.
    const QString ed = EditionCode();
    const bool en = ed == QLatin1String("EN") || ed == QLatin1String("ENV");
    SG_We5->SetCells(7, 0, en ? QStringLiteral("AE") : TekstLine(txt::k5InHeads, 7));
    SG_We5->SetCells(8, 0, en ? QStringLiteral("BE") : TekstLine(txt::k5InHeads, 8));
    // Test periods: day, hour and minute words of the edition.
    const QString mask = ed == QLatin1String("GE")
                             ? QStringLiteral("!99 t\\age 99 ") + MaskLiteral(Tekst(txt::dnHours)) + QStringLiteral(" 99 ") +
                                   MaskLiteral(Tekst(txt::dnMin)) + QStringLiteral(";0;_")
                             : QStringLiteral("!99 ") + MaskLiteral(Tekst(txt::dnDays)) + QStringLiteral(" 99 ") +
                                   MaskLiteral(Tekst(txt::dnHours)) + QStringLiteral(" 99 ") + MaskLiteral(Tekst(txt::dnMin)) +
                                   QStringLiteral(";0;_");
    // The mask has six digit places, two each for days, hours and minutes; its 0 field leaves the
    // words out of the edit's text.
    for (TMaskEdit *e : {ME_OMtest, ME_OMtestCZ}) {
        // The earlier value is put back instead of false, so that a refresh already in progress is
        // not marked as ended.
        const bool was = m_refreshing;
        m_refreshing = true;
        e->SetEditMask(mask);
        m_refreshing = was;
    }
    FillOutputTypes();
}

void TFormKV5::FormShow(TObject *)
{
    PageControl1->SetActivePage(TabSheet1);
    // Called outright so that the page is refreshed even if it was the active one already.
    PageControl1Change();
}

void TFormKV5::FormActivate(TObject *) { SetWindowState(wsMaximized); }

// ---- refresh ---------------------------------------------------------------------------
void TFormKV5::SetPhoneDigits()
{
    // Starts from the basic set each time, so the symbols added for version 10 and later vanish
    // when an older version is loaded. Case matters: B and b are different symbols, and A is in
    // neither set.
    PhoneDigits = QStringLiteral("0123456789BCDEF");
    if (Kv5Version > 9) PhoneDigits += QStringLiteral("#*abcd");
}

void TFormKV5::ApplyTags()
{
    const bool second = Kv5Version > 8;
    for (const TKv5Box &b : BoxTable) (this->*b.box)->Tag = second ? b.tag9 : b.tag8;
}

// Finds the box by comparing pointers with the table's members; a box that is not in the table
// counts as absent.
bool TFormKV5::BoxInVersion(const TCheckBox *cb, const TFormKV5 *f)
{
    for (const TKv5Box &b : BoxTable)
        if (f->*b.box == cb) return Kv5Version >= b.minVersion;
    return false;
}

// Joins the version and the address of every LPDT entry, so the key changes when any of them does.
// Version 9 with addresses 16 and 40 gives "9,16,40".
QString TFormKV5::LayoutKey() const
{
    QString key = QString::number(Kv5Version);
    for (const Dl_Dt *v : LPDT) key += QLatin1Char(',') + QString::number(v->a);
    return key;
}

void TFormKV5::PageControl1Change(QObject *)
{
    SetPhoneDigits();
    const bool right = CurrentUserHas(urCommPasswords);
    Edit2->SetEnabled(right);
    Edit3->SetEnabled(right);
    // Must precede the page's Show method, as a box with the Tag of another version would lead to
    // the wrong option.
    ApplyTags();
    // These limits repeat the lowest versions in BoxTable, 9 for CB7_1n and 10 for CB7_2n; change
    // them together.
    CB7_1n->SetEnabled(Kv5Version > 8);
    CB7_2n->SetEnabled(Kv5Version > 9);
    ME_OMtestCZ->SetEnabled(Kv5Version > 9 && kv10::Has(pv::OkresTMO1));
    TTabSheet *p = PageControl1->ActivePage();
    if (p == TabSheet1)
        ShowInfo();
    else if (p == TabSheet2)
        ShowOptions();
    else if (p == TabSheet3)
        ShowInputsOutputs();
    else if (p == TabSheet4)
        ShowMonitoring();
}

// Lists the bindings that exist at the moment in page order. The pointers stay owned by the form
// and are valid only until a page's bindings are replaced.
std::vector<TFieldBindings *> TFormKV5::Bindings() const
{
    std::vector<TFieldBindings *> all;
    for (TFieldBindings *p : {m_options.get(), m_inputs.get(), m_monitoring.get()})
        if (p) all.push_back(p);
    return all;
}

// ---- option boxes ------------------------------------------------------------------------
int TFormKV5::OptionByte(int tag)
{
    // A field the panel lacks is passed on as -1. Two entries have no field of their own: the byte
    // after iOpcjeT1 and the byte before iOpcje4. With those at 100 and 60 they are 101 and 59; an
    // iOpcje4 at 0 has no byte before it, hence the test for o4 > 0.
    const int t1 = kv10::Has(pv::iOpcjeT1) ? int(pv::iOpcjeT1.a) : -1;
    const int o4 = kv10::Has(pv::iOpcje4) ? int(pv::iOpcje4.a) : -1;
    const int sel[8] = {kv10::Has(pv::iOpcje1) ? int(pv::iOpcje1.a) : -1,
                        kv10::Has(pv::iOpcje2) ? int(pv::iOpcje2.a) : -1,
                        kv10::Has(pv::iOpcje3) ? int(pv::iOpcje3.a) : -1,
                        t1,
                        t1 >= 0 && t1 + 1 < 1023 ? t1 + 1 : -1,
                        o4,
                        kv10::Has(pv::iOpcje5) ? int(pv::iOpcje5.a) : -1,
                        o4 > 0 ? o4 - 1 : -1};
    const int a = OptionTag10Address(tag, sel);
    // A negative address means that the option has no byte in this layout, so there is nothing to
    // check and the caller must skip it.
    if (a >= 0) CheckField(PanelImage.size(), a, 1);
    return a;
}

// Shared click handler: the first page whose bindings know the box decides, and a field marked
// absent is not stored.
void TFormKV5::CB1_0Click(TObject *Sender)
{
    auto *cb = dynamic_cast<TCheckBox *>(static_cast<QObject *>(Sender));
    if (!cb) return;
    for (TFieldBindings *page : {m_options.get(), m_inputs.get(), m_monitoring.get()})
        if (TFieldBinding *b = page ? page->Find(cb) : nullptr) {
            if (!b->Absent()) b->Store();
            break;
        }
    PaintBoxPanels();
}

// Sets the box from its bit with OnClick taken off, so that loading does not run the click
// handler. A byte of 5 with bit position 2 gives (5 >> 2) & 1 = 1, a checked box. Without an
// address the box keeps its state.
void TFormKV5::CheckBoxFromImage(TCheckBox *box)
{
    const int a = OptionByte(box->Tag);
    if (a < 0) return;
    const TNotifyEvent h = box->OnClick;
    box->OnClick = nullptr;
    box->SetChecked((PanelImage[a] >> OptionTag10Bit(box->Tag)) & 1);
    box->OnClick = h;
}

// The long labels beside CB5_2, CB6_4 and CheckBox2 sit on panels that show their box's colour.
void TFormKV5::PaintBoxPanels()
{
    Panel4->SetColor(CB5_2->Color());
    Panel5->SetColor(CB6_4->Color());
    Panel7->SetColor(CheckBox2->Color());
}

// Clears only boxes that are bound on this page and marked absent; others keep their state. page
// must not be null.
void TFormKV5::ClearAbsentBoxes(const std::vector<TCheckBox *> &boxes, TFieldBindings *page)
{
    for (TCheckBox *cb : boxes) {
        const TFieldBinding *b = page->Find(cb);
        if (!b || !b->Absent()) continue;
        // Not in this version: never the bit another box shows.
        const TNotifyEvent h = cb->OnClick;
        // Taken off during the change so that unchecking does not reach the click handler, and put
        // back afterwards.
        cb->OnClick = nullptr;
        cb->SetChecked(false);
        cb->OnClick = h;
        cb->SetColor(clBtnFace);
    }
}

// ---- info page ---------------------------------------------------------------------------
void TFormKV5::BuildInfoPage()
{
    BuildInfoMemos(TabSheet1, Memo1, Memo2);
    Memo1->OnExit = [this](TObject *s) { Memo1Exit(s); };
}

void TFormKV5::ShowInfo() { ShowInfoArea(Memo1); }

void TFormKV5::Memo1Exit(QObject *) { StoreInfoArea(Memo1); }

// ---- key filters and shared rules -------------------------------------------------------------
void TFormKV5::Edit3KeyPress(TKeyChar &k) { kv10::HexKeyFilter(k); }

// Only printable keys are tested, so control keys such as Backspace pass. The accepted symbols
// depend on the version through PhoneDigits, so SetPhoneDigits must have run.
void TFormKV5::TelDwnlPCKeyPress(TKeyChar &k)
{
    if (Printable(k) && !PhoneDigits.contains(QChar(k))) k = 0;
}

void TFormKV5::EditTelDwnlKeyPress(TKeyChar &k)
{
    // Raised to upper case before the test and handed on that way, so a typed d is accepted and
    // arrives as D.
    k = k.toUpper();
    const QChar c = k;
    if (Printable(k) && !(c == QLatin1Char(',') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          c == QLatin1Char('D') || c == QLatin1Char('E') || c == QLatin1Char('F') || c == QLatin1Char('W')))
        k = 0;
}

void TFormKV5::Edit4KeyPress(TKeyChar &k)
{
    if (Printable(k) && !(k >= TKeyChar('0') && k <= TKeyChar('9'))) k = 0;
}

// The limit must agree with the one in SetPhoneDigits, so that numbers are read by the rules under
// which they are typed.
QString TFormKV5::ReadPhoneKV5(const TPanelImage &img, int addr)
{
    const TBytesIn b(img.data(), img.size());
    return Kv5Version > 9 ? ReadPhoneNumberKV5(b, addr) : ReadPhoneNumberPlainKV5(b, addr);
}

// Drops the handlers set on the grid so that new ones do not pile up on old ones; whoever calls
// this must set those still needed again.
void TFormKV5::ResetGrid(TStringGrid *g)
{
    g->OnDrawCell = nullptr;
    g->OnSetEditText = nullptr;
    g->OnGetEditText = nullptr;
}
