/*
 * Builds and runs the editor page for up to four LCD keypads: option groups, names and user names,
 * shown for the keypad picked on the tab bar. The constructor builds the widgets, then BindFields
 * ties them to byte ranges of that keypad's entry in LcdImages. From there edits go through the
 * m_fields bindings into the image. PageControl1Change is the single refresh path, taken on a
 * keypad or page change and from the LCD transfer hook; it points the bindings at the current
 * image before anything is redrawn. The transfer buttons are handed in by the caller and moved
 * onto this page.
 */
#include "kv10/UnitDane10Lcd.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>
#include "comm/LcdTransfer.h"
#include "core/Encodings.h"
#include "core/Teksty.h"
#include "kv10/Dane10Shared.h"
#include "kv10/UnitLcdWe.h"
#include "platform/FieldBinding.h"

namespace {
// Byte address of each message text, indexed by message row minus one. The rows do not follow
// address order (row 1 is at 4, row 2 at 246), so an address cannot be computed from the row.
constexpr int MessageAddr[17] = {4, 246, 230, 36, 68, 196, 20, 180, 52, 1158, 84, 116, 100, 132, 1532, 148, 164};
// Sixteen optional characters, matching the 16-byte name slot; literals are saved and a blank
// marks an unfilled position.
const QString NameMask = QStringLiteral("cccccccccccccccc;1; ");
// Takes a widget out of whatever layout of its window holds it.
void TakeFromLayouts(QLayout *l, QWidget *w)
{
    // Items that hold a widget or a spacer have no layout, so the recursion passes null here and
    // stops.
    if (!l) return;
    // removeWidget looks only at the layout it is called on, hence the descent into nested layouts
    // below. The widget itself is not deleted and keeps its parent.
    l->removeWidget(w);
    for (int i = 0; i < l->count(); ++i) TakeFromLayouts(l->itemAt(i)->layout(), w);
}

// Returns the index unchanged when it lies in 0..n-1 and reports anything else through
// RaiseRangeError. Callers with one-based rows subtract one first, so row 0 arrives as -1 and is
// caught.
int CheckedIndex(int i, int n)
{
    if (i < 0 || i >= n) RaiseRangeError("LCD table index", i, 0, n - 1);
    return i;
}

// A name slot's 16 characters in the panel's character set; an emptied cell blanks the name.
QString ReadName(const TFieldBytes &b) { return ReadLcdName16(TBytesIn(b.data(), b.size()), 0, 1); }
void WriteName(const QString &text, TFieldBytes &b)
{
    WriteLcdName16(TBytesOut(b.data(), b.size()), 0, 1, text.isEmpty() ? QString(16, QLatin1Char(' ')) : text);
}
}

// Pads one-digit numbers to two characters so the labels line up: 7 gives " 7", 12 gives "12".
QString LcdRowLabel(int n) { return n < 10 ? QStringLiteral(" %1").arg(n) : QString::number(n); }

int TDane10Lcd::LcdMessageAddr(int row) { return MessageAddr[std::size_t(CheckedIndex(row - 1, 17))]; }

QString TDane10Lcd::LcdMessageName(int row) { return TekstLine(txt::lcMessages, CheckedIndex(row - 1, 17)); }

// Turns the backlight bits 2..5 of an option byte into an RG5 item. Bits 2-3 select the kind and
// bits 4-5 the variant: 0x24 has low 1 and high 2, giving item 4. Several patterns share an item:
// low 0 or 3 is item 0 whatever the high bits are, and 0x14 shows as item 1 just like 0x08.
int TDane10Lcd::BacklightItem(std::uint8_t b)
{
    const int low = (b >> 2) & 3, high = (b >> 4) & 3;
    if (low == 2) return (b & 0x20) ? 2 : 1;
    if (low == 1) {
        switch (high) {
        case 0: return 3;
        case 1: return 1;
        case 2: return 4;
        default: return 5;
        }
    }
    return 0;
}

// Gives the one pattern stored for each RG5 item, already shifted to bits 2..5; item 2 yields 0xA
// << 2 = 0x28, which BacklightItem reads back as 2. An index outside 0..5, such as -1 for no
// selection, goes to the range error.
std::uint8_t TDane10Lcd::BacklightBits(int item)
{
    static constexpr std::uint8_t bits[6] = {0x0, 0x2, 0xA, 0x1, 0x9, 0xD};
    return std::uint8_t(bits[std::size_t(CheckedIndex(item, 6))] << 2);
}

TDane10Lcd::TDane10Lcd(TTabSheet *sheet, TButton *read, TButton *write, TButton *cancel)
    : QObject(sheet), BitBtn1(read), BitBtn2(write), BitBtn3(cancel)
{
    auto *lay = new QHBoxLayout(sheet);
    auto *left = new QVBoxLayout;
    lay->addLayout(left, 1);
    TCNrLcd = new QTabBar(sheet);
    TCNrLcd->setObjectName(QStringLiteral("TCNrLcd"));
    for (int i = 1; i <= 4; ++i) TCNrLcd->addTab(QStringLiteral("LCD %1").arg(i));
    left->addWidget(TCNrLcd);
    PageControl1 = new TPageControl(sheet);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    left->addWidget(PageControl1, 1);
    TabSheet6 = new TTabSheet(PageControl1, TekstLine(txt::lcPages, 0));
    TabSheet4 = new TTabSheet(PageControl1, TekstLine(txt::lcPages, 1));
    TabSheet5 = new TTabSheet(PageControl1, TekstLine(txt::lcPages, 2));
    TabSheet6->setObjectName(QStringLiteral("TabSheet6"));
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));

    GroupBoxKom = new TGroupBox(sheet, Tekst(txt::mnKomunikacja));
    auto *kl = new QVBoxLayout(GroupBoxKom);
    // The buttons may still sit in a layout of their previous window, so they are taken out there
    // before joining this one.
    for (TButton *b : {BitBtn1, BitBtn2, BitBtn3})
        if (b->parentWidget()) TakeFromLayouts(b->parentWidget()->layout(), b);
    BitBtn1->SetCaption(Tekst(txt::mnOdczyt));
    BitBtn2->SetCaption(Tekst(txt::mnZapis));
    BitBtn3->SetCaption(Tekst(txt::lcPrzerwij));
    for (TButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        kl->addWidget(b);
        // Changing a widget's parent hides it, so each button is shown again.
        b->show();
    }
    kl->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(GroupBoxKom);
    right->addStretch();
    lay->addLayout(right);
    QObject::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    QObject::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    QObject::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    BuildOptions();
    BuildNames();
    BuildUsers();
    // Needs the widgets of all three builders and the tab bar, since it binds them and asks for
    // the current keypad's image.
    BindFields();
    PageControl1->SetActivePage(TabSheet6);
    // Connected only now because adding the first tab already changes the current index, and the
    // handler uses m_fields, which BindFields has just created.
    QObject::connect(TCNrLcd, &QTabBar::currentChanged, this, [this](int) { PageControl1Change(); });
    PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    // Lets the transfer code redraw this page. The callback captures this, so the destructor must
    // clear it.
    LcdTransferHooks().refreshEditor = [this] { PageControl1Change(); };
}

TDane10Lcd::~TDane10Lcd() { LcdTransferHooks().refreshEditor = nullptr; }

// Keypad number 1..4. The tab bar reports -1 when it has no current tab; the clamp turns that into
// keypad 1.
int TDane10Lcd::Keypad() const { return std::clamp(TCNrLcd->currentIndex(), 0, 3) + 1; }

TLcdKeypadImage &TDane10Lcd::Image() const { return LcdImages[std::size_t(Keypad() - 1)]; }

void TDane10Lcd::BuildOptions()
{
    auto *grid = new QGridLayout(TabSheet6);
    auto radio = [&](TRadioGroup *&g, const char *name, int caption, const QStringList &items) {
        g = new TRadioGroup(TabSheet6, Tekst(caption));
        g->setObjectName(QString::fromLatin1(name));
        for (const QString &s : items) g->Items().Add(s);
    };
    radio(RG1, "RG1", txt::lcRG1, Tekst(txt::lcRG1Items).split(QLatin1Char('\n')));
    radio(RG2, "RG2", txt::lcRG2, Tekst(txt::lcRG2Items).split(QLatin1Char('\n')));
    radio(RG3, "RG3", txt::lcRG3, Tekst(txt::lcRG3Items).split(QLatin1Char('\n')));
    const QString none = Tekst(txt::dnParNone), aut = Tekst(txt::lcAuto), fix = Tekst(txt::lcStale);
    radio(RG4, "RG4", txt::lcRG4, {none, aut, fix});
    // The item order is the code used by BacklightItem and BacklightBits; reordering the texts
    // means changing both.
    radio(RG5, "RG5", txt::lcRG5,
          {none, fix + QStringLiteral(" 1/2"), fix + QStringLiteral(" 1"), aut + QStringLiteral(" 0-1/2"),
           aut + QStringLiteral(" 0-1"), aut + QStringLiteral(" 1/2-1")});
    // The clock formats line up in a fixed-pitch font; the title keeps the font of the others.
    for (int i = 0; i < RG2->Items().Count(); ++i) RG2->Buttons(i)->setFont(QFont(QStringLiteral("Liberation Mono"), 9));

    for (int n = 1; n <= 10; ++n) {
        auto *b = new TCheckBox(TabSheet6);
        b->setObjectName(QStringLiteral("CB%1").arg(n));
        CB[std::size_t(n - 1)] = b;
    }
    GroupBoxGoto = new TGroupBox(TabSheet6, Tekst(txt::lcGotoGroup));
    auto *gl = new QVBoxLayout(GroupBoxGoto);
    for (int n = 1; n <= 4; ++n) {
        TCheckBox *b = CBn(n);
        b->setParent(GroupBoxGoto);
        b->SetCaption(Tekst(txt::lcGoto).arg(n));
        // Tag is the bit number that BindFields turns into a mask, so it decides which bit the box
        // edits. Here boxes 1..4 take bits 0..3.
        b->Tag = n - 1;
        gl->addWidget(b);
    }
    const QString snd = Tekst(txt::lcSounds) + QStringLiteral(": ");
    CBn(8)->SetCaption(Tekst(txt::lcShowExit));
    // Boxes 8, 9, 10 and 5 take bits 2..5 of the byte whose bits 0..1 belong to RG1.
    CBn(8)->Tag = 2;
    CBn(9)->SetCaption(Tekst(txt::lcSignalExit).toLower());
    CBn(9)->Tag = 3;
    CBn(10)->SetCaption(Tekst(txt::lcPriority));
    CBn(10)->Tag = 4;
    CBn(5)->SetCaption(snd + Tekst(txt::lcSoundsOn));
    CBn(5)->Tag = 5;
    // Boxes 6 and 7 use bits 7 and 6 of the byte that RG4 and RG5 share, above their masks 0x03
    // and 0x3C. Their captions depend on the keypad image and are set in ShowOptions.
    CBn(6)->Tag = 7;
    CBn(7)->Tag = 6;
    BitBtn5 = new TButton(TabSheet6, Tekst(txt::lcInputDisplay));
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    QObject::connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });

    grid->addLayout(kv10::WidgetColumn({RG1, BitBtn5, RG3, RG4}), 0, 0);
    grid->addLayout(kv10::WidgetColumn({RG2, RG5}), 0, 1);
    grid->addLayout(kv10::WidgetColumn({GroupBoxGoto, CBn(8), CBn(9), CBn(10), CBn(5), CBn(6), CBn(7)}), 0, 2);
    grid->setColumnStretch(3, 1);
}

// Makes a two-column grid with labels in column 0, 16-character names in column 1 and one extra
// row for the header.
TStringGrid *TDane10Lcd::NameGrid(QWidget *parent, const char *name, int rows, const QString &header, int col0Width)
{
    auto *g = new TStringGrid(parent, 2, rows + 1);
    g->setObjectName(QString::fromLatin1(name));
    g->SetDefaultRowHeight(18);
    g->SetColWidths(0, col0Width);
    g->SetColWidths(1, 150);
    g->SetOptions(g->Options() | goEditing);
    g->SetFontName(QStringLiteral("Liberation Mono"));
    g->SetCells(1, 0, header);
    // Sized to hold every row, since both scroll bars are switched off: 16 names give 17 * 19 + 8
    // = 331 pixels of height.
    g->setFixedSize(col0Width + 150 + 8, (rows + 1) * 19 + 8);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The handlers capture the grid because all name grids share the same two methods.
    g->OnGetEditMask = [this, g](TObject *, int c, int r, QString &m) { SGweGetEditMask(g, c, r, m); };
    g->OnSetEditText = [this, g](TObject *, int c, int r, const QString &v) { SGweSetEditText(g, c, r, v); };
    return g;
}

void TDane10Lcd::BuildNames()
{
    auto *lay = new QHBoxLayout(TabSheet4);
    auto *c0 = new QVBoxLayout;
    SGwe = NameGrid(TabSheet4, "SGwe", 16, TekstLine(txt::lcHeaders, 0), 28);
    c0->addWidget(SGwe);
    c0->addStretch();
    auto *c1 = new QVBoxLayout;
    SGstr = NameGrid(TabSheet4, "SGstr", 4, TekstLine(txt::lcHeaders, 1), 28);
    SGwy = NameGrid(TabSheet4, "SGwy", 6, Tekst(txt::dnWyName), 28);
    c1->addWidget(SGstr);
    c1->addWidget(SGwy);
    c1->addStretch();
    auto *c2 = new QVBoxLayout;
    SGkom = NameGrid(TabSheet4, "SGkom", 17, TekstLine(txt::lcHeaders, 2), 200);
    SGkom->SetCells(0, 0, TekstLine(txt::lcHeaders, 3));
    c2->addWidget(SGkom);
    c2->addStretch();
    lay->addLayout(c0);
    lay->addLayout(c1);
    lay->addLayout(c2);
    lay->addStretch();
}

void TDane10Lcd::BuildUsers()
{
    auto *lay = new QHBoxLayout(TabSheet5);
    for (int k = 0; k < 4; ++k) {
        auto *col = new QVBoxLayout;
        auto *cap = new QLabel(Tekst(txt::dnStrZone) + QStringLiteral(" %1").arg(k + 1), TabSheet5);
        cap->setObjectName(QStringLiteral("StaticText%1").arg(k + 1));
        StaticText[std::size_t(k)] = cap;
        const QByteArray name = QByteArray("SGU") + char('1' + k);
        SGU[std::size_t(k)] = NameGrid(TabSheet5, name.constData(), 13, TekstLine(txt::lcHeaders, 4), 28);
        col->addWidget(cap);
        col->addWidget(SGU[std::size_t(k)]);
        col->addStretch();
        lay->addLayout(col);
    }
    lay->addStretch();
}

// Finds where a row's name lives: the name starts at base + (slot - 1) * 16. Returns false for the
// header row, a row past the end or an unknown grid; base and slot are meaningful only after true.
bool TDane10Lcd::NameSlot(const TStringGrid *g, int row, int &base, int &slot) const
{
    if (row < 1 || row >= g->RowCount()) return false;
    slot = row;
    if (g == SGwe) base = LcdInputNamesAddr;
    else if (g == SGstr) base = LcdPartitionNamesAddr;
    else if (g == SGwy) base = LcdOutputNamesAddr;
    else if (g == SGkom) {
        // Message texts are not one contiguous table, so each row has its own base and the slot
        // stays 1.
        base = LcdMessageAddr(row);
        slot = 1;
    } else {
        for (int k = 0; k < 4; ++k)
            if (g == SGU[std::size_t(k)]) {
                base = LcdUserNamesAddr;
                // The four user grids form one table of 13 names per partition: row 3 of the third
                // grid is slot 13 * 2 + 3 = 29, at base + 448.
                slot = 13 * k + row;
                return true;
            }
        return false;
    }
    return true;
}

void TDane10Lcd::SGweGetEditMask(TStringGrid *, int col, int, QString &mask)
{
    if (col == 1) mask = NameMask;
}

void TDane10Lcd::SGweSetEditText(TStringGrid *g, int col, int row, const QString &text)
{
    // The grid's editor stores through the binding itself; this is the store of a caller's text.
    if (TFieldBinding *b = m_fields->FindCell(g, col, row); b && !m_fields->Refreshing()) {
        // Writing and then refreshing makes the cell show what the image now holds. Cells without
        // a binding, such as headers and labels, are ignored, and so are calls made while a
        // refresh is filling the grid.
        b->WriteString(text);
        b->Refresh();
    }
}

// The option boxes and groups store through their bindings at every click; these are the
// handlers' own stores, for a caller.
void TDane10Lcd::StoreField(QWidget *control)
{
    // Skipped during a refresh, when the control is being set from the image and must not be
    // stored back.
    if (TFieldBinding *b = m_fields->Find(control); b && !m_fields->Refreshing()) b->Store();
}

void TDane10Lcd::CB1Click(TCheckBox *box) { StoreField(box); }

void TDane10Lcd::CB8Click(TCheckBox *box) { StoreField(box); }

void TDane10Lcd::CB6Click(TCheckBox *box) { StoreField(box); }

void TDane10Lcd::RG1Click() { StoreField(RG1); }  // enables BitBtn5 through the binding's rule

void TDane10Lcd::RG2Click() { StoreField(RG2); }

void TDane10Lcd::RG3Click() { StoreField(RG3); }

void TDane10Lcd::RG4Click() { StoreField(RG4); }

void TDane10Lcd::RG5Click() { StoreField(RG5); }

void TDane10Lcd::BindFields()
{
    // No reference copy: nothing is highlighted. The keypad's image is set at every refresh.
    m_fields = std::make_unique<TFieldBindings>(TImageBytes(Image()), TImageBytes());
    TFieldBindings &page = *m_fields;
    auto bits = [](int addr, unsigned mask) { return TFieldSpec{addr, 1, mask}; };
    page.Bind(RG1, bits(LcdOptions2Addr, 0x03)).After([this](TObject *) {
        // Only items 2 and 3 use the input display form, so its button is enabled just for them.
        BitBtn5->SetEnabled(RG1->ItemIndex() == 2 || RG1->ItemIndex() == 3);
    });
    page.Bind(RG2, bits(LcdOptionsAddr, 0x07));
    page.Bind(RG3, bits(LcdOptionsAddr, 0x08));
    // Key backlight 3 shows as none.
    page.Bind(RG4, bits(LcdOptions3Addr, 0x03))
        .Value([](const TFieldBytes &b) { return (b.at(0) & 3) == 3 ? 0 : b.at(0) & 3; }, nullptr);
    // The store replaces bits 2..5 and keeps the rest, which belong to RG4 and boxes 6 and 7: 0xC3
    // with item 4 becomes 0xC3 | 0x24 = 0xE7.
    page.Bind(RG5, bits(LcdOptions3Addr, 0x3C))
        .Value([](const TFieldBytes &b) { return BacklightItem(b.at(0)); },
               [](int item, TFieldBytes &b) { b.at(0) = std::uint8_t((b.at(0) & ~0x3C) | BacklightBits(item)); });
    // The bit named by the box's Tag in its byte.
    for (int n = 1; n <= 10; ++n) {
        TCheckBox *box = CBn(n);
        // Boxes 1..4 share one byte, 6 and 7 lie in the backlight byte, and 5, 8, 9 and 10 lie in
        // the byte of RG1.
        const int addr = n <= 4 ? LcdGotoAddr : n == 6 || n == 7 ? LcdOptions3Addr : LcdOptions2Addr;
        page.Bind(box, bits(addr, 1u << box->Tag));
    }
    for (TStringGrid *g : NameGrids())
        for (int r = 1; r < g->RowCount(); ++r) {
            int base = 0, slot = 0;
            // For example, row 2 of the second user grid is slot 15, so its 16 bytes begin 224
            // past the base.
            if (NameSlot(g, r, base, slot)) page.BindCell(g, 1, r, {base + (slot - 1) * 16, 16}).Text(ReadName, WriteName);
        }
}

std::array<TStringGrid *, 8> TDane10Lcd::NameGrids() const { return {SGwe, SGstr, SGwy, SGkom, SGU[0], SGU[1], SGU[2], SGU[3]}; }

void TDane10Lcd::ShowLabels()
{
    for (int r = 1; r <= 16; ++r) SGwe->SetCells(0, r, LcdRowLabel(r));
    for (int r = 1; r <= 4; ++r) SGstr->SetCells(0, r, QStringLiteral(" ") + QChar('A' + r - 1));
    for (int r = 1; r <= 6; ++r) SGwy->SetCells(0, r, LcdRowLabel(r));
    for (int r = 1; r <= 17; ++r) SGkom->SetCells(0, r, LcdMessageName(r));
    // The first row is labelled M, so the number shown is one less than the grid row: row 2 reads
    // 1 and row 13 reads 12.
    for (TStringGrid *g : SGU)
        for (int r = 1; r <= 13; ++r) g->SetCells(0, r, r == 1 ? QStringLiteral(" M") : LcdRowLabel(r - 1));
}

// Sets what depends on the image beyond the bound values. The character '3' at image byte 1
// switches boxes 6 and 7 from sound to light captions, while their bits stay the same. It reads
// RG1, so it must run after the bindings are refreshed.
void TDane10Lcd::ShowOptions()
{
    const bool v3 = Image()[1] == '3';
    const QString snd = Tekst(txt::lcSounds) + QStringLiteral(": ");
    CBn(6)->SetCaption(v3 ? Tekst(txt::lcPermLight) : snd + Tekst(txt::lcLouder));
    CBn(7)->SetCaption(v3 ? Tekst(txt::lcLongLight) : snd + Tekst(txt::lcHigherTone));
    BitBtn5->SetEnabled(RG1->ItemIndex() == 2 || RG1->ItemIndex() == 3);
}

void TDane10Lcd::PageControl1Change(QObject *)
{
    // Must come first: until the bindings are switched, they would show the previous keypad's
    // bytes and store edits into them.
    m_fields->SetImages(TImageBytes(Image()), TImageBytes());
    ShowLabels();
    m_fields->Refresh();
    ShowOptions();
    for (TStringGrid *g : NameGrids()) g->Invalidate();
}

// The first argument is the direction, false to read and true to write; the selected tab decides
// which keypad is addressed.
void TDane10Lcd::BitBtn1Click() { StartLcdTransfer(false, Keypad()); }

void TDane10Lcd::BitBtn2Click() { StartLcdTransfer(true, Keypad()); }

void TDane10Lcd::BitBtn3Click()
{
    CancelLcdTransfer();
}

void TDane10Lcd::BitBtn5Click()
{
    // Created at first use and reused afterwards, so the keypad number, title and mode are set
    // again before each exec, which blocks until the form closes.
    if (!FormLcdWe) FormLcdWe = new TFormLcdWe;
    FormLcdWe->Tag = Keypad();
    FormLcdWe->setWindowTitle(BitBtn5->Caption());
    // Tells apart the two RG1 items that enable the button: true for item 2, false for item 3.
    FormLcdWe->ShowByPanelDisplay = RG1->ItemIndex() == 2;
    FormLcdWe->exec();
}
