// Notification tab: eight telephone numbers with their partitions and
// messages, dialling queues, and the four pager messages.
#include <memory>
#include <tuple>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/PagerKeys.h"
#include "core/Teksty.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Import.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv10/UnitPager.h"
#include "platform/FieldBinding.h"
#include "platform/T10Dlg.h"

namespace {

// Sets just the rules for telephone numbers; the counts of zones, numbers and messages keep the
// defaults of the structure. The grid builder and the page get equal shapes because both are made
// here.
kv10::TNotifyShape Kv10Shape()
{
    kv10::TNotifyShape s;
    s.NewerPhone = &kv10::Kv10NewerPhone;
    s.PhoneKey = [](TKeyChar &k) { return TFormDn::PhoneKeyAllowed(k); };
    s.PhoneTooLong = &TFormDn::PhoneTooLong;
    return s;
}
}

namespace kv10 {
// Lays the columns out as partitions first, then the number at index Zones and the message at
// Zones + 1. TNotifyPage works out its columns from the same shape, so the order must agree. With
// four zones the number is column 4 and the message column 5.
TStringGrid *BuildTelGrid(QWidget *parent, const TNotifyShape &s)
{
    auto *g = new TStringGrid(parent, s.Zones + 2, s.Numbers + 1);
    g->setObjectName(QStringLiteral("SG_tel"));
    // The first column is already a partition the user can change, so no column may be fixed.
    g->SetFixedCols(0);
    g->SetDefaultColWidth(30);
    g->SetDefaultRowHeight(18);
    g->SetColWidths(s.Zones, 180);
    g->SetColWidths(s.Zones + 1, 140);
    FitGrid(g);
    for (int c = 0; c < s.Zones; ++c) g->SetCells(c, 0, QStringLiteral(" ") + QChar('A' + c));
    g->SetCells(s.Zones, 0, TekstLine(txt::tlTexts, tlNumbers));
    g->SetCells(s.Zones + 1, 0, TekstLine(txt::tlTexts, tlMessage));
    return g;
}

// Hands the two spin edits back through the reference parameters, as the caller keeps them as its
// own fields. Their limits suit the shared byte: 0 to 7 needs three bits and 0 to 9 fits in four.
TGroupBox *BuildDiallingBox(QWidget *parent, TSpinEdit *&kol, TSpinEdit *&powt)
{
    auto *gq = new TGroupBox(parent, TekstLine(txt::tlTexts, tlDialling));
    auto *gl = new QGridLayout(gq);
    kol = new TSpinEdit(gq);
    kol->setObjectName(QStringLiteral("SE_kol"));
    kol->SetMinValue(0);
    kol->SetMaxValue(7);
    powt = new TSpinEdit(gq);
    powt->setObjectName(QStringLiteral("SE_powt"));
    powt->SetMinValue(0);
    powt->SetMaxValue(9);
    gl->addWidget(new TLabel(gq, TekstLine(txt::tlTexts, tlQueues)), 0, 0);
    gl->addWidget(kol, 0, 1);
    gl->addWidget(new TLabel(gq, TekstLine(txt::tlTexts, tlRepeats)), 1, 0);
    gl->addWidget(powt, 1, 1);
    return gq;
}

TStringGrid *BuildPagerGrid(QWidget *parent, int messages)
{
    // One row more than there are messages, for the heading, so message r sits in row r.
    auto *g = new TStringGrid(parent, 2, messages + 1);
    g->setObjectName(QStringLiteral("SG_KomPg"));
    g->SetDefaultRowHeight(18);
    g->SetColWidths(0, 30);
    g->SetColWidths(1, 640);
    FitGrid(g);
    g->SetCells(1, 0, TekstLine(txt::tlTexts, tlPagerMessages));
    for (int r = 1; r <= messages; ++r) g->SetCells(0, r, QStringLiteral(" %1").arg(r));
    return g;
}

// Numbers count from 1 and take eight bytes apiece: number 3 starts at offset 16 from nr_tel0.
int TelNumberAddr(int n) { return Addr(pv::nr_tel0, 8 * (n - 1), 8); }
int TelStrKomAddr(int n) { return Addr(pv::str_kom, n - 1); }
// The messages are separate variables, so the address comes from a table and not from a step. A
// row outside the given count or the table gives -1, which callers treat as absent.
int PagerMessageAddr(int n, int messages)
{
    static Dl_Dt *const k[4] = {&pv::kom1, &pv::kom2, &pv::kom3, &pv::kom4};
    if (n < 1 || n > messages || n > 4) return -1;
    return Addr(*k[n - 1], 0, PagerMessageBytes);
}

// Finds the message number from the low four bits, where message 1 is bit 3 and message 4 is bit
// 0. The search goes up from 1, so with several bits set the lowest number wins: 0x06 gives 2. No
// bit set gives 0, the synthesiser.
int MessageDigit(std::uint8_t b, int messages)
{
    for (int d = 1; d <= messages; ++d)
        if (b & (1u << (4 - d))) return d;
    return 0;
}

// Reads straight from the image it is given, without the bindings, so it also works on an image
// other than the one being edited. A row without an address gives an empty text.
QString PagerMessageText(const TPanelImage &img, int row, int messages, bool asText)
{
    const int a = PagerMessageAddr(row, messages);
    if (a < 0) return QString();
    const PagerKeys keys = ReadPagerKeys(img, PagerMessageKeys, PagerMessageBytes, a);
    return asText ? PagerKeysToText(keys) : keys;
}

// Besides judging the key it turns an accepted letter into a capital in place, so the caller goes
// on with the changed character. A refused key is left as it was. Text mode takes letters, digits,
// space, minus and point; key mode takes digits, #, * and E.
bool PagerCharValid(TKeyChar &k, bool asText)
{
    const char16_t u = k.unicode();
    const bool ok = asText ? u == ' ' || u == '-' || u == '.' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                                 (u >= 'a' && u <= 'z')
                           : u == '#' || u == '*' || (u >= '0' && u <= '9') || u == 'E' || u == 'e';
    if (ok) k = k.toUpper();
    return ok;
}

// In text mode the limit counts the keys the text turns into, not its characters, so the text has
// to be converted before it can be measured.
bool PagerMessageFits(const QString &message, bool asText)
{
    return (asText ? TextToPagerKeys(message).size() : message.size()) <= PagerMessageKeys;
}

namespace {
// The text the message cell holds once `s` is typed or pasted at the editor's cursor; a first key
// typed on the grid replaces the whole text.
QString PagerTextWith(TStringGrid *g, const QString &s)
{
    if (!g->EditorMode()) return s;
    const TInplaceEdit *e = g->InplaceEditor();
    QString t = e->Text();
    int at = e->cursorPosition();
    // A selection is replaced by the new text: with 234 selected in 12345, typing 9 gives 195. The
    // start is read before the removal, since the new text goes in at that place.
    if (e->hasSelectedText()) {
        at = e->selectionStart();
        t.remove(at, e->selectedText().size());
    }
    return t.insert(at, s);
}
}

namespace {
// A pager message's keys from its own 40 bytes, and the keys into them.
PagerKeys MessageKeys(const TFieldBytes &b)
{
    // The key reader works on a whole panel image, so the field's bytes are laid at the start of
    // an empty one and read from address 0.
    TPanelImage img{};
    std::copy(b.begin(), b.end(), img.data());
    return ReadPagerKeys(img, PagerMessageKeys, PagerMessageBytes, 0);
}

void WriteMessageKeys(const PagerKeys &keys, TFieldBytes &b)
{
    TPanelImage img{};
    // The old bytes go in first, so that anything the key writer leaves untouched comes back
    // unchanged.
    std::copy(b.begin(), b.end(), img.data());
    WritePagerKeys(img, keys, 0, PagerMessageKeys);
    // Copies back exactly as many bytes as the field has; the rest of the temporary image is
    // dropped.
    std::copy(img.data(), img.data() + b.size(), b.begin());
}
}

// Null until Bind has made the table, so handlers that can run earlier, such as painting, have to
// check the result.
TFieldBinding *TNotifyPage::Cell(const TStringGrid *g, int col, int row) const
{
    return m_fields ? m_fields->FindCell(g, col, row) : nullptr;
}

// Sets up the handlers of both grids and then remembers them. Bind puts the remembered ones back
// whenever it makes a new table, so a handler added to these grids belongs before the saving at
// the end.
void TNotifyPage::Wire(TGridHost *host)
{
    TStringGrid *g = m_w.Tel;
    const TNotifyShape s = m_shape;
    const int num = s.Zones, msg = s.Zones + 1;
    // The partition columns are switched by the space bar, so the text editor opens just for the
    // number and the message.
    g->OnSelectCell = [g, num, msg](TObject *, int col, int, bool &) { SetEditing(g, col == num || col == msg); };
    g->OnGetEditMask = [msg](TObject *, int col, int, QString &m) {
        if (col == msg) m = QStringLiteral("0");
    };
    g->OnKeyPress = [this, g, s, num, msg](TObject *, TKeyChar &k) {
        const int col = g->Col(), row = g->Row();
        if (row < 1) return;
        if (col == num) {
            // Keys that are not printable, such as Backspace, pass unchecked, so a full number can
            // still be shortened.
            if (Printable(k) && (!s.PhoneKey(k) || g->Cells(num, row).size() >= 16)) k = 0;
        } else if (col == msg) {
            // With four messages the keys 0 to 4 are accepted; 0 stands for the synthesiser.
            if (Printable(k) && !(k.unicode() >= '0' && k.unicode() <= '0' + s.Messages)) k = 0;
        } else if (k == TKeyChar(' ')) {
            // Space on a partition cell: its bit flips in the image, the cell shows it.
            k = 0;
            TFieldBinding *b = Cell(g, col, row);
            if (!b || b->Absent()) return;
            // The new mark is the opposite of the stored bit, not of the cell text, and it must be
            // in the cell before Store, which is given no text.
            g->SetCells(col, row, b->ReadString().isEmpty() ? QStringLiteral(" X") : QString());
            b->Store();
            g->Invalidate();
        }
    };
    // The cells are stored by their bindings and painted here.
    g->OnDrawCell = [this, g, num, msg](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        // Heading cells have no binding, so they are left to the grid's own drawing.
        TFieldBinding *b = row >= 1 ? Cell(g, col, row) : nullptr;
        if (!b || b->Absent()) return;
        if (col < num) {
            PaintCell(g, r, g->Cells(col, row), b->Changed(), clBtnHighlight);
        } else if (col == msg) {
            const bool editing = g->EditorMode() && g->Col() == msg && g->Row() == row;
            const QString t = b->ReadString();
            // After an edit the cell may hold the bare digit that was typed; it is replaced by the
            // full text of digit and meaning. While the editor is open on this cell the text is
            // left alone, so the typing is not overwritten.
            if (!editing && g->Cells(msg, row) != t) g->SetCells(msg, row, t);
            PaintCell(g, r, t, b->Changed());
        } else {
            PaintCell(g, r, g->Cells(col, row), b->Changed());
        }
    };
    // Without tracking, Qt sends mouse moves just while a button is held, and the hint would not
    // follow the pointer.
    g->setMouseTracking(true);
    g->viewport()->setMouseTracking(true);
    // The last cell is shared through a pointer so that it outlives Wire and can be changed from
    // inside the handler.
    auto last = std::make_shared<QPoint>(-1, -1);
    g->OnMouseMove = [g, s, num, msg, last](TObject *, TShiftState, int x, int y) {
        int c, r;
        // Nothing is done while the pointer stays in one cell, so the hint is rebuilt just when
        // the cell changes.
        if (!g->MouseToCell(x, y, c, r) || QPoint(c, r) == *last) return;
        *last = QPoint(c, r);
        QToolTip::hideText();
        // The hint stays empty over the number column, which clears the one left by a neighbouring
        // column.
        QString h;
        if (c < num) {
            h = TekstLine(txt::tlTexts, tlZoneOf) + QLatin1Char(' ') + QChar('A' + c);
        } else if (c == msg) {
            QStringList l{QStringLiteral("0: ") + MessageMeaning(0)};
            for (int d = 1; d <= s.Messages; ++d) l << QString::number(d) + QStringLiteral(": ") + MessageMeaning(d);
            h = l.join(QLatin1Char('\n'));
        }
        g->SetHint(h);
    };
    WireGrid(host, g, nullptr, [num](int col) { return col < num; });

    TStringGrid *p = m_w.Pager;
    TCheckBox *asText = m_w.AsText;
    p->SetOptions(p->Options() | goEditing);
    // Once a key does not fit, typing stops there: later keys, shorter ones too, are refused
    // while the message stays as it was (a deletion or another row types again).
    struct TFull {
        int Row = -1;
        QString Text;
    };
    auto full = std::make_shared<TFull>();
    p->OnKeyPress = [p, asText, full](TObject *, TKeyChar &k) {
        // Control characters such as Backspace and Enter pass, so the user can always shorten a
        // full message.
        if (k.unicode() < 32) return;
        if (!PagerCharValid(k, asText->Checked())) {
            k = 0;
            return;
        }
        // With the editor closed the cell's own text is taken, as the editor may still hold that
        // of another row.
        const QString now = p->EditorMode() ? p->InplaceEditor()->Text() : p->Cells(1, p->Row());
        // Typing stays stopped while both the row and the text are those of the last refusal.
        // Otherwise, after a letter needing several keys was refused, a shorter one could slip in
        // behind it and the message would miss a letter in the middle.
        const bool stopped = p->EditorMode() && full->Row == p->Row() && full->Text == now;
        if (stopped || !PagerMessageFits(PagerTextWith(p, QString(QChar(k))), asText->Checked())) {
            *full = TFull{p->Row(), now};
            k = 0;
            vcl::RefusedKey(p, Tekst(txt::dnPagerFull));
        }
    };
    // A paste that does not fit is refused whole, with the beep of a refused key.
    p->InplaceEditor()->OnPaste = [p, asText](TObject *, QString &s) {
        // The pasted text is measured without the characters the field does not accept, so they do
        // not use up room in the count.
        QString taken;
        for (QChar c : s) {
            TKeyChar k = c;
            if (c.unicode() >= 32 && PagerCharValid(k, asText->Checked())) taken += QChar(k);
        }
        if (PagerMessageFits(PagerTextWith(p, taken), asText->Checked())) return;
        // An emptied string leaves nothing to paste, so the message stays as it was.
        s.clear();
        vcl::RefusedKey(p, Tekst(txt::dnPagerFull));
    };
    // Moving to another cell or leaving the grid writes the stored messages back into the cells,
    // so they show what the image holds and not just what was typed.
    p->OnSelectCell = [this](TObject *, int, int, bool &) { ShowMessages(); };
    p->OnExit = [this](TObject *) { ShowMessages(); };
    p->OnDrawCell = [this, p](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        TFieldBinding *b = col == 1 && row >= 1 ? Cell(p, 1, row) : nullptr;
        if (!b || b->Absent()) return;
        const bool editing = p->EditorMode() && p->Row() == row;
        // The text is read from the image at painting time, so a switch between text and keys
        // shows at the next repaint.
        const QString t = b->ReadString();
        if (!editing && p->Cells(1, row) != t) p->SetCells(1, row, t);
        PaintCell(p, r, t, b->Changed());
    };
    WireGrid(host, p, nullptr);
    // Saved after WireGrid, so that what it added to the handlers is kept when Bind restores them.
    m_kolChange = m_w.Kol->OnChange;
    m_powtChange = m_w.Powt->OnChange;
    m_telDraw = g->OnDrawCell;
    m_telSet = g->OnSetEditText;
    m_telGet = g->OnGetEditText;
    m_pagerDraw = p->OnDrawCell;
    m_pagerSet = p->OnSetEditText;
    m_pagerGet = p->OnGetEditText;
}

// Makes the table of bindings for the present layout, or returns at once if the addresses have not
// changed. Show and the store methods call it, so they may be used in any order; Wire must have
// run before, because the handlers restored here are saved there.
void TNotifyPage::Bind()
{
    const TNotifyShape &shape = m_shape;
    // The list has a fixed order: ee_kol, then str_kom and the number for each telephone, then the
    // pager messages. It is compared as a whole to detect a change and is also read by index
    // further down.
    std::vector<int> layout{Addr(pv::ee_kol)};
    for (int n = 1; n <= shape.Numbers; ++n) layout.insert(layout.end(), {TelStrKomAddr(n), TelNumberAddr(n)});
    for (int r = 1; r <= shape.Messages; ++r) layout.push_back(PagerMessageAddr(r, shape.Messages));
    if (m_fields && layout == m_layout) return;
    // The controls' own handlers again, and usable, before the new table chains to them.
    m_fields.reset();
    m_w.Kol->OnChange = m_kolChange;
    m_w.Powt->OnChange = m_powtChange;
    m_w.Tel->OnDrawCell = m_telDraw;
    m_w.Tel->OnSetEditText = m_telSet;
    m_w.Tel->OnGetEditText = m_telGet;
    m_w.Pager->OnDrawCell = m_pagerDraw;
    m_w.Pager->OnSetEditText = m_pagerSet;
    m_w.Pager->OnGetEditText = m_pagerGet;
    for (QWidget *w : {static_cast<QWidget *>(m_w.Kol), static_cast<QWidget *>(m_w.Powt)}) w->setEnabled(true);
    m_fields = std::make_unique<TFieldBindings>();
    m_layout = layout;
    TFieldBindings &page = *m_fields;
    TStringGrid *tel = m_w.Tel, *pager = m_w.Pager;
    TCheckBox *asText = m_w.AsText;

    // ee_kol: the queues in bits 0-2 (a stored queue count clears bit 3), the repetitions in 4-7.
    const int kol = FieldAddress(layout[0]);
    // Both spin edits share this byte, so each store keeps the other's half. With 0x3A stored, a
    // queue count of 5 gives 0x35.
    page.Bind(m_w.Kol, {kol, 1, 0x0F})
        .Value([](const TFieldBytes &b) { return b.at(0) & 7; },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t((v & 7) | (b.at(0) & 0xF0)); })
        .HighlightByText();
    // The repetitions move into the upper half and the lower one is kept: 9 stored into 0x35 gives
    // 0x95.
    page.Bind(m_w.Powt, {kol, 1, 0xF0})
        .Value([](const TFieldBytes &b) { return b.at(0) >> 4; },
               [](int v, TFieldBytes &b) { b.at(0) = std::uint8_t(((v & 15) << 4) | (b.at(0) & 0x0F)); });

    for (int n = 1; n <= shape.Numbers; ++n) {
        const int a = TelStrKomAddr(n), num = TelNumberAddr(n);
        // A telephone needs both its str_kom byte and its number; if one is missing in this
        // layout, the whole row counts as absent.
        const bool has = a >= 0 && num >= 0;
        // Partitions: str_kom bits 7 down.
        for (int c = 0; c < shape.Zones; ++c) {
            // Partition A is 0x80 and D is 0x10, which leaves the low four bits of the same byte
            // for the message column.
            const std::uint8_t bit = std::uint8_t(0x80u >> c);
            page.BindCell(tel, c, n, {has ? a : AbsentAddress, 1, bit})
                .Text([bit](const TFieldBytes &b) { return b.at(0) & bit ? QStringLiteral(" X") : QString(); },
                      [bit](const QString &t, TFieldBytes &b) {
                          b.at(0) = t.isEmpty() ? std::uint8_t(b.at(0) & ~bit) : std::uint8_t(b.at(0) | bit);
                      })
                .PaintedByGrid();
        }
        // The number's digits; one longer than the field holds is refused (never cut), the stored one shows.
        const auto newer = shape.NewerPhone;
        const auto tooLong = shape.PhoneTooLong;
        page.BindCell(tel, shape.Zones, n, {has ? num : AbsentAddress, 8})
            .Text(PhoneReader(newer), PhoneWriter())
            .HighlightByText()
            .PaintedByGrid()
            .After([this, tel, tooLong, n, col = shape.Zones](TObject *) {
                if (!tooLong(tel->Cells(col, n))) return;
                Cell(tel, col, n)->Refresh();
                if (tel->EditorMode()) tel->HideEditor();
                tel->Invalidate();
            });
        // The message: bit 3 = 1 .. bit 0 = 4; 0 the synthesiser.
        const int messages = shape.Messages;
        page.BindCell(tel, shape.Zones + 1, n, {has ? a : AbsentAddress, 1, 0x0F})
            .Text([messages](const TFieldBytes &b) {
                      const int d = MessageDigit(b.at(0), messages);
                      return QString::number(d) + QStringLiteral(": ") + MessageMeaning(d);
                  },
                  [messages](const QString &t, TFieldBytes &b) {
                      // Just the first character counts, so a typed digit and the full text with
                      // its meaning are read alike.
                      const int d = StrToIntDef0(t.left(1));
                      // The old message is cleared first, so that one bit at most stays set.
                      // Message 3 stored into 0xC4 gives 0xC2; 0 leaves the low half empty, which
                      // reads as the synthesiser.
                      b.at(0) = std::uint8_t(b.at(0) & 0xF0);
                      if (d >= 1 && d <= messages) b.at(0) = std::uint8_t(b.at(0) | (1u << (4 - d)));
                  })
            .PaintedByGrid();
    }
    // Pager messages, as text or as keys (CB_txt); a message needing more than 80 keys is refused
    // whole and the stored one shows; highlighted by its keys.
    for (int r = 1; r <= shape.Messages; ++r)
        page.BindCell(pager, 1, r, {FieldAddress(layout[std::size_t(1 + 2 * shape.Numbers + r - 1)]), PagerMessageBytes})
            .Text([asText](const TFieldBytes &b) {
                      // The check box is read at every call, so the same binding serves both views
                      // and needs no rebuild when the user switches.
                      const PagerKeys keys = MessageKeys(b);
                      return asText->Checked() ? PagerKeysToText(keys) : keys;
                  },
                  [asText](const QString &t, TFieldBytes &b) {
                      const PagerKeys keys = asText->Checked() ? TextToPagerKeys(t) : t.toUpper().left(PagerMessageKeys);
                      if (keys.size() <= PagerMessageKeys) WriteMessageKeys(keys, b);
                  })
            .HighlightByText(MessageKeys)
            .PaintedByGrid()
            .After([this, pager, asText, r](TObject *) {
                if (!PagerMessageFits(pager->Cells(1, r), asText->Checked())) Cell(pager, 1, r)->Refresh();
            });
}

// Bind comes first, because after a change of layout the old bindings would read from the wrong
// addresses.
void TNotifyPage::Show()
{
    Bind();
    m_fields->Refresh();
    m_w.Tel->Invalidate();
    m_w.Pager->Invalidate();
}

void TNotifyPage::ShowMessages()
{
    // The grid's select and exit handlers can run before the page has been bound; then there is
    // nothing to show yet.
    if (!m_fields) return;
    for (int r = 1; r <= m_shape.Messages; ++r) Cell(m_w.Pager, 1, r)->Refresh();
    m_w.Pager->Invalidate();
}

QString TNotifyPage::TelCellText(int col, int row) const
{
    const TFieldBinding *b = row >= 1 && row <= m_shape.Numbers ? Cell(m_w.Tel, col, row) : nullptr;
    return b && !b->Absent() ? b->ReadString() : QString();
}

// Stores a number or a message as if it had been typed. Partition columns are refused, as they are
// switched by the space bar, and a number too long for its field puts the stored one back.
void TNotifyPage::StoreTelCell(int col, int row, const QString &text)
{
    Bind();
    TFieldBinding *b = row >= 1 && row <= m_shape.Numbers ? Cell(m_w.Tel, col, row) : nullptr;
    if (!b || b->Absent() || col < m_shape.Zones) return;
    if (col == m_shape.Zones && m_shape.PhoneTooLong(text)) {
        // Nothing is written here: the cell returns to the stored number, and an open editor is
        // closed so that it does not keep the long one.
        b->Refresh();
        if (m_w.Tel->EditorMode()) m_w.Tel->HideEditor();
        m_w.Tel->Invalidate();
        return;
    }
    b->WriteString(text);
    b->Highlight();
}

void TNotifyPage::StorePagerMessage(int row, const QString &text)
{
    Bind();
    TFieldBinding *b = row >= 1 && row <= m_shape.Messages ? Cell(m_w.Pager, 1, row) : nullptr;
    if (!b || b->Absent()) return;
    // A message that does not fit is not shortened; the stored one is shown again.
    if (PagerMessageFits(text, m_w.AsText->Checked())) b->WriteString(text);
    else b->Refresh();
    b->Highlight();
}

void TNotifyPage::StoreBound(QWidget *control)
{
    // A refresh changes the controls too, and those changes must not be taken for the user's and
    // stored.
    if (!m_fields || m_fields->Refreshing()) return;
    if (TFieldBinding *b = m_fields->Find(control); b && !b->Absent()) b->Store();
}
}

// Number 0 is the synthesiser and has its own text; the others are the pager messages, named by
// their number.
QString MessageMeaning(int d)
{
    return d == 0 ? TekstLine(txt::tlTexts, tlSynth) : TekstLine(txt::tlTexts, tlPagerMsg) + QLatin1Char(' ') + QString::number(d);
}

void TFormDn::BuildNotificationTab()
{
    auto *lay = new QVBoxLayout(TabSheetTel);
    // The strip is as wide as the four partition columns below it, 30 pixels and one more for
    // each.
    BuildZoneStrip(lay, 4 * 31, Tekst(txt::dnStrZone) + QLatin1Char(' '));

    SG_tel = kv10::BuildTelGrid(TabSheetTel, Kv10Shape());
    SG_tel->setMouseTracking(true);
    SG_tel->viewport()->setMouseTracking(true);
    lay->addWidget(SG_tel);

    auto *mid = new QHBoxLayout;
    auto *gq = kv10::BuildDiallingBox(TabSheetTel, SE_kol, SE_powt);
    mid->addWidget(gq);
    BitBtn6 = new TButton(TabSheetTel, QStringLiteral("Pager"));
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    mid->addWidget(BitBtn6);
    mid->addStretch();
    lay->addLayout(mid);

    auto *low = new QHBoxLayout;
    SG_KomPg = kv10::BuildPagerGrid(TabSheetTel, 4);
    SG_KomPg->SetOptions(SG_KomPg->Options() | goEditing);
    low->addWidget(SG_KomPg, 1);
    // Comes after the grids and the dialling box have been made, with the same shape that built
    // SG_tel.
    FinishNotifyPage(low, Kv10Shape());
    lay->addLayout(low);
    lay->addStretch();
}

QString TFormDn::TelCellText(int col, int row) const { return m_notify->TelCellText(col, row); }

void TFormDn::StoreTelCell(int col, int row, const QString &text) { m_notify->StoreTelCell(col, row, text); }

QString TFormDn::PagerMessageText(const TPanelImage &img, int row) const
{
    // The 4 must agree with the number of messages SG_KomPg was built with.
    return kv10::PagerMessageText(img, row, 4, CB_txt->Checked());
}

void TFormDn::StorePagerMessage(int row, const QString &text) { m_notify->StorePagerMessage(row, text); }

// The named handlers store through the control's binding (the user's changes reach it by the chain).
