// A fill from code that changes what a control shows reaches every copy of a value the control
// keeps (undo steps, the text Esc returns to, an open cell editor and its start text): whatever
// key or focus change follows, the bound bytes are the fill's. A fill with what the control
// shows changes nothing the user sees or feels. Secrets and mask blanks never reach the clipboard.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include "platform/FieldBinding.h"
#include "platform/VclForm.h"
#include "tests/common/UiInput.h"
#include "tests/devices/Pty.h"

namespace fills {
constexpr int Addr = 100;

QString ReadAscii(const TFieldBytes &b)
{
    QString s;
    for (std::uint8_t c : b) {
        if (!c) break;
        s += QChar(c);
    }
    return s;
}
void WriteAscii(const QString &s, TFieldBytes &b)
{
    for (size_t i = 0; i < b.size(); ++i) b[i] = i < size_t(s.size()) ? std::uint8_t(s[qsizetype(i)].unicode()) : 0;
}

struct Page;
// One kind of control: made and bound on the page, how it is typed into and what it shows.
struct Kind {
    const char *name;
    int size;  // bytes of the field
    std::function<QWidget *(Page &)> make;
    QString typed;  // keys of a user's change
    std::function<QString(QWidget *)> shown;
    unsigned flags = 0;
    bool Is(unsigned f) const { return flags & f; }
};
enum : unsigned {
    IsGrid = 1,
    IsCombo = 2,      // End would choose the last item
    StoresIndex = 4,  // typing into the edit part leaves the chosen item, which is the field
    TypesLines = 8,   // Enter and Tab are typed text
};
void PrintTo(const Kind &k, std::ostream *os) { *os << k.name; }

struct Page {
    TPanelImage img{}, ref{};
    TFieldBindings fields{&img, &ref};
    TForm form;
    TEdit *other = nullptr;
    TMemo *memo = nullptr;  // stored by its own handler, as the editors' memos are
    std::function<void()> refill;  // what the page's fill does before the bindings (a list made anew)
    Page()
    {
        img.fill(0);
        ref.fill(0);
        form.resize(320, 200);
        new QVBoxLayout(&form);
        other = new TEdit(&form);
        form.layout()->addWidget(other);
    }
    void Put(const QByteArray &bytes)
    {
        for (int i = 0; i < bytes.size(); ++i) img[Addr + i] = std::uint8_t(bytes[i]);
    }
    QByteArray Bytes(int n) const { return QByteArray(reinterpret_cast<const char *>(img.data() + Addr), n); }
    void Fill(const QByteArray &bytes)
    {
        Put(bytes);
        ref = img;
        if (refill) refill();
        fields.Refresh();
        if (memo) memo->SetText(ReadAscii(TFieldBytes(img.begin() + Addr, img.begin() + Addr + 6)));
    }
};

TStrings &Letters(TStrings &s)
{
    for (char c = 'a'; c <= 'j'; ++c) s.Add(QString(QChar(c)));
    return s;
}
// A list filled as the pages fill theirs: emptied, then every item added again.
void RefillLetters(Page &p, TComboBox *c)
{
    p.refill = [c] {
        c->Items().Clear();
        Letters(c->Items());
    };
}

const std::vector<Kind> &Kinds()
{
    static const std::vector<Kind> k = {
        {"Edit", 6,
         [](Page &p) {
             auto *e = new TEdit(&p.form);
             e->SetMaxLength(6);
             p.fields.Bind(e, {Addr, 6}).Text(ReadAscii, WriteAscii);
             return e;
         },
         "\bQ", [](QWidget *w) { return static_cast<TEdit *>(w)->Text(); }},
        {"PasswordEdit", 6,
         [](Page &p) {
             auto *e = new TEdit(&p.form);
             e->SetMaxLength(6);
             e->SetPasswordChar('*');
             p.fields.Bind(e, {Addr, 6}).Text(ReadAscii, WriteAscii);
             return e;
         },
         "\bQ", [](QWidget *w) { return static_cast<TEdit *>(w)->Text(); }},
        {"MaskEdit", 6,
         [](Page &p) {
             auto *e = new TMaskEdit(&p.form);
             e->SetEditMask(WithFreeBlank(QStringLiteral("CCCCCC;0;_")));
             p.fields.Bind(e, {Addr, 6}).Text(ReadAscii, WriteAscii);
             return e;
         },
         "\bQ", [](QWidget *w) { return static_cast<TMaskEdit *>(w)->Text(); }},
        {"PasswordMaskEdit", 6,
         [](Page &p) {
             auto *e = new TMaskEdit(&p.form);
             e->SetEditMask(WithFreeBlank(QStringLiteral("CCCCCC;0;_")));
             e->SetPasswordChar('*');
             p.fields.Bind(e, {Addr, 6}).Text(ReadAscii, WriteAscii);
             return e;
         },
         "\bQ", [](QWidget *w) { return static_cast<TMaskEdit *>(w)->Text(); }},
        {"PasswordPlainMaskEdit", 6,
         [](Page &p) {
             auto *e = new TMaskEdit(&p.form);
             e->SetMaxLength(6);
             e->SetPasswordChar('*');
             p.fields.Bind(e, {Addr, 6}).Text(ReadAscii, WriteAscii);
             return e;
         },
         "\bQ", [](QWidget *w) { return static_cast<TMaskEdit *>(w)->Text(); }},
        {"SpinEdit", 1,
         [](Page &p) {
             auto *e = new TSpinEdit(&p.form);
             e->SetMinValue(0);
             e->SetMaxValue(255);
             p.fields.Bind(e, {Addr, 1});
             return e;
         },
         "\b7", [](QWidget *w) { return QString::number(static_cast<TSpinEdit *>(w)->Value()); }},
        {"Memo", 6,
         [](Page &p) {
             auto *m = new TMemo(&p.form);
             m->SetMaxLength(6);
             m->OnChange = [&p, m](TObject *) {
                 TFieldBytes b(6);
                 WriteAscii(m->Text(), b);
                 for (int i = 0; i < 6; ++i) p.img[Addr + i] = b[size_t(i)];
             };
             p.memo = m;
             return m;
         },
         "\bQ", [](QWidget *w) { return static_cast<TMemo *>(w)->Text(); }, TypesLines},
        {"ComboList", 1,
         [](Page &p) {
             auto *c = new TComboBox(&p.form, csDropDownList);
             Letters(c->Items());
             RefillLetters(p, c);
             p.fields.Bind(c, {Addr, 1});
             return c;
         },
         "c", [](QWidget *w) { return QString::number(static_cast<TComboBox *>(w)->ItemIndex()); }, IsCombo},
        {"ComboEdit", 1,
         [](Page &p) {
             auto *c = new TComboBox(&p.form, csDropDown);
             Letters(c->Items());
             RefillLetters(p, c);
             p.fields.Bind(c, {Addr, 1});
             return c;
         },
         "\bc", [](QWidget *w) { return QString::number(static_cast<TComboBox *>(w)->ItemIndex()); },
         IsCombo | StoresIndex},
        {"GridCell", 6,
         [](Page &p) {
             auto *g = new TStringGrid(&p.form, 3, 3);
             g->SetOptions(g->Options() | goEditing);
             g->OnGetEditMask = [](TObject *, int, int, QString &m) { m = WithFreeBlank(QStringLiteral("CCCCCC;0;_")); };
             p.fields.BindCell(g, 1, 1, {Addr, 6}).Text(ReadAscii, WriteAscii);
             return g;
         },
         "Q", [](QWidget *w) { return static_cast<TStringGrid *>(w)->Cells(1, 1); }, IsGrid},
        {"GridCellPlain", 6,
         [](Page &p) {
             auto *g = new TStringGrid(&p.form, 3, 3);
             g->SetOptions(g->Options() | goEditing);
             p.fields.BindCell(g, 1, 1, {Addr, 6}).Text(ReadAscii, WriteAscii);
             return g;
         },
         "Q", [](QWidget *w) { return static_cast<TStringGrid *>(w)->Cells(1, 1); }, IsGrid},
    };
    return k;
}

QByteArray Value(const Kind &k, int n)
{
    static const char *texts[] = {"ABCDEF", "GHIJKL", "MNOPQR"};
    static const char values[] = {1, 3, 5};
    return k.size == 1 ? QByteArray(1, values[n]) : QByteArray(texts[n]);
}

enum class Then { Escape, CtrlZ, FocusOut, Enter, Tab };
const char *Name(Then t)
{
    switch (t) {
    case Then::Escape: return "Escape";
    case Then::CtrlZ: return "CtrlZ";
    case Then::FocusOut: return "FocusOut";
    case Then::Enter: return "Enter";
    case Then::Tab: return "Tab";
    }
    return "";
}

QWidget *Focus() { return QApplication::focusWidget(); }

void TypeKeys(const QString &keys)
{
    for (QChar c : keys) {
        if (c == '\b')
            ui::Key(Focus(), Qt::Key_Backspace, QString(QChar(8)));
        else
            ui::Key(Focus(), ui::KeyOf(c), QString(c));
    }
}

struct FillTable : ::testing::TestWithParam<Kind> {};

// Focused or not, typed into or not, a cell's editor open or not: two fills from code (two
// reads while the focus stays, with new values or with the value shown), then each key or
// focus change leaves the bytes of the last fill. Fills of the value shown after the user's
// change (a read that confirms it) make it the value Esc and undo go back to.
TEST_P(FillTable, AfterAFillEveryKeyAndFocusChangeKeepsTheFilledValue)
{
    const Kind &k = GetParam();
    for (bool same : {false, true})  // the reads bring new values, or what the control holds
    for (bool focused : {false, true})
        for (bool modified : {false, true})
            for (bool editor : {false, true})
                for (Then then : {Then::Escape, Then::CtrlZ, Then::FocusOut, Then::Enter, Then::Tab}) {
                    const bool grid = k.Is(IsGrid);
                    // An editor is open only in a focused grid, and typing there opens it.
                    if (editor && (!grid || !focused)) continue;
                    if (grid && focused && modified && !editor) continue;
                    if (k.Is(TypesLines) && (then == Then::Enter || then == Then::Tab)) continue;
                    SCOPED_TRACE(::testing::Message() << "same " << same << ", focused " << focused << ", modified " << modified << ", editor "
                                                      << editor << ", then " << Name(then));
                    // With the fills, or (the reference for fills of what the control shows) without.
                    struct Outcome {
                        QByteArray bytes, last;
                        QString shown, lastText;
                    };
                    const auto run = [&](bool fills, Outcome &o) {
                        Page p;
                        QWidget *w = k.make(p);
                        p.form.layout()->addWidget(w);
                        p.form.show();
                        p.form.activateWindow();
                        p.Fill(Value(k, 0));
                        w->setFocus();
                        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &p.form && w->hasFocus(); }));
                        if (auto *m = dynamic_cast<TMemo *>(w)) m->moveCursor(QTextCursor::End);
                        else if (!grid && !k.Is(IsCombo)) ui::Key(Focus(), Qt::Key_End);
                        if (editor && !modified) ui::Key(Focus(), Qt::Key_F2);
                        if (modified) {
                            TypeKeys(k.typed);
                            if (!k.Is(StoresIndex)) { ASSERT_NE(p.Bytes(k.size), Value(k, 0)) << "typing stores"; }
                        }
                        if (grid && focused) { ASSERT_EQ(static_cast<TStringGrid *>(w)->EditorMode(), editor); }
                        if (!focused) p.other->setFocus();
                        o.last = same ? p.Bytes(k.size) : Value(k, 2);
                        o.lastText = k.size == 1 ? QString::number(o.last[0]) : ReadAscii(TFieldBytes(o.last.begin(), o.last.end()));
                        if (fills) {
                            p.Fill(same ? o.last : Value(k, 1));
                            p.Fill(o.last);
                            if (editor) { EXPECT_EQ(static_cast<TStringGrid *>(w)->InplaceEditor()->Text(), o.lastText); }
                        }
                        if (!focused) w->setFocus();
                        switch (then) {
                        case Then::Escape: ui::Key(Focus(), Qt::Key_Escape, QString(QChar(27))); break;
                        case Then::CtrlZ: ui::Key(Focus(), Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier); break;
                        case Then::FocusOut: p.other->setFocus(); break;
                        case Then::Enter: ui::Key(Focus(), Qt::Key_Return, QString(QChar(13))); break;
                        case Then::Tab: ui::Key(Focus(), Qt::Key_Tab, QString(QChar(9))); break;
                        }
                        p.other->setFocus();
                        o.bytes = p.Bytes(k.size);
                        o.shown = k.shown(w);
                    };
                    // A user's change that the reads confirm is the value read: Esc and undo go
                    // back to it, never behind it. (A combo's typed text is not its stored
                    // item: there the fill is another value.)
                    Outcome filled;
                    run(true, filled);
                    EXPECT_EQ(filled.bytes, filled.last);
                    EXPECT_EQ(filled.shown, filled.lastText);
                }
}

INSTANTIATE_TEST_SUITE_P(Controls, FillTable, ::testing::ValuesIn(Kinds()),
                         [](const auto &i) { return std::string(i.param.name); });

// ---- typing goes on through a fill ---------------------------------------------------------
// Where the user's keys go: a line edit (an edit, a masked edit, a spin edit's, an open cell
// editor); a memo is read as itself.
QLineEdit *LineOf(QWidget *w)
{
    if (auto *g = dynamic_cast<TStringGrid *>(w)) return g->EditorMode() ? g->InplaceEditor() : nullptr;
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e;
    return w->findChild<QLineEdit *>();
}

// What the user sees and feels of a control while typing.
struct Seen {
    QString text, selected, shown;
    int cursor = -1;
    bool editor = false;
    QByteArray bytes;
    bool operator==(const Seen &) const = default;
};
void PrintTo(const Seen &s, std::ostream *os)
{
    *os << '"' << s.text.toStdString() << "\" caret " << s.cursor << ", selected \"" << s.selected.toStdString()
        << "\", shown \"" << s.shown.toStdString() << "\", editor " << s.editor << ", bytes " << s.bytes.toHex().toStdString();
}

// The values and the two parts of the typing for a kind: a text, or a spin edit's number.
struct Typing {
    QByteArray start, other;
    QString first, second;
};
Typing TypingOf(const Kind &k)
{
    if (k.size == 1) return {QByteArray(1, 20), QByteArray(1, 70), "1", "\b"};
    return {QByteArray("ABCD\0\0", 6), QByteArray("GHIJ\0\0", 6), "1", "2"};
}

enum class Place { Middle, Selection };

// A page with the kind's control filled with `value` and the focus in it (a cell's editor open).
struct TypingPage {
    Page p;
    const Kind &k;
    QWidget *w;
    TypingPage(const Kind &kind, const QByteArray &value) : k(kind), w(kind.make(p))
    {
        p.form.layout()->addWidget(w);
        p.form.show();
        p.form.activateWindow();
        p.Fill(value);
        w->setFocus();
        if (k.Is(IsGrid)) ui::Key(w, Qt::Key_F2);
    }
    bool Ready() { return QApplication::activeWindow() == &p.form && (w->hasFocus() || (LineOf(w) && LineOf(w)->hasFocus())); }
    void Caret(int at, int selected = 0)
    {
        if (auto *m = dynamic_cast<TMemo *>(w)) {
            QTextCursor c = m->textCursor();
            c.setPosition(at);
            c.setPosition(at + selected, QTextCursor::KeepAnchor);
            m->setTextCursor(c);
        } else if (selected) {
            LineOf(w)->setSelection(at, selected);
        } else {
            LineOf(w)->setCursorPosition(at);
        }
    }
    int Cursor()
    {
        if (auto *m = dynamic_cast<TMemo *>(w)) return m->textCursor().position();
        return LineOf(w)->cursorPosition();
    }
    Seen Now()
    {
        Seen s;
        s.bytes = p.Bytes(k.size);
        s.shown = k.shown(w);
        if (auto *m = dynamic_cast<TMemo *>(w)) {
            s.text = m->toPlainText();
            s.cursor = m->textCursor().position();
            s.selected = m->textCursor().selectedText();
        } else if (QLineEdit *e = LineOf(w)) {
            s.text = e->text();
            s.cursor = e->cursorPosition();
            s.selected = e->selectedText();
        }
        if (auto *g = dynamic_cast<TStringGrid *>(w)) s.editor = g->EditorMode();
        return s;
    }
};

struct TypingTable : ::testing::TestWithParam<Kind> {};

// The focus in the control, the caret in the middle or a selection, part of a text typed, a
// fill from code, then the rest typed. A fill with what the control shows changes nothing the
// user sees (caret, selection, an open editor) but makes that text the original: typing on,
// Ctrl+Z and Esc go as on a page filled with it. A fill with another value replaces the text
// and the typing goes on at its place, as if typed there into the filled text.
TEST_P(TypingTable, TypingGoesOnThroughAFillAtThePlaceTyped)
{
    const Kind &k = GetParam();
    const Typing t = TypingOf(k);
    const int middle = k.size == 1 ? 1 : 2;
    for (Place place : {Place::Middle, Place::Selection})
        for (bool same : {true, false}) {
            SCOPED_TRACE(::testing::Message() << (place == Place::Middle ? "caret in the middle" : "a selection") << ", "
                                              << (same ? "an equal fill" : "a different fill"));
            const auto place_ = [&](TypingPage &pg) {
                ASSERT_TRUE(WaitFor([&] { return pg.Ready(); }));
                pg.Caret(place == Place::Middle ? middle : 1, place == Place::Middle ? 0 : 1);
                TypeKeys(t.first);
            };
            // The rest typed, Ctrl+Z, Esc: what each leaves.
            const auto goOn = [&](TypingPage &pg) {
                std::vector<Seen> seen;
                TypeKeys(t.second);
                seen.push_back(pg.Now());
                ui::Key(Focus(), Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier);
                seen.push_back(pg.Now());
                ui::Key(Focus(), Qt::Key_Escape, QString(QChar(27)));
                seen.push_back(pg.Now());
                return seen;
            };
            std::vector<Seen> got, want;
            int typedAt = 0;
            QByteArray typed;
            {
                TypingPage a(k, t.start);
                place_(a);
                typedAt = a.Cursor();
                typed = a.p.Bytes(k.size);
                const Seen before = a.Now();
                a.p.Fill(same ? typed : t.other);
                if (same) { EXPECT_EQ(a.Now(), before) << "the fill"; }
                got = goOn(a);
            }
            // As on a page filled with the fill's value and typed into at the same place: an
            // equal fill makes the typed text what Esc and undo go back to.
            TypingPage b(k, same ? typed : t.other);
            ASSERT_TRUE(WaitFor([&] { return b.Ready(); }));
            b.Caret(typedAt);
            want = goOn(b);
            ASSERT_EQ(got.size(), want.size());
            const char *steps[] = {"typing on", "Ctrl+Z", "Escape"};
            for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << steps[i];
        }
}

INSTANTIATE_TEST_SUITE_P(Controls, TypingTable,
                         ::testing::ValuesIn([] {
                             std::vector<Kind> l;
                             for (const Kind &k : Kinds())
                                 if (!k.Is(IsCombo)) l.push_back(k);
                             return l;
                         }()),
                         [](const auto &i) { return std::string(i.param.name); });

// The kind's list on the page shown (beside: a widget under it), filled with item 3, focused
// and open.
void OpenList(Page &p, const Kind &k, TComboBox *&c, QWidget *beside = nullptr)
{
    c = static_cast<TComboBox *>(k.make(p));
    p.form.layout()->addWidget(c);
    if (beside) p.form.layout()->addWidget(beside);
    p.form.show();
    p.form.activateWindow();
    p.Fill(QByteArray(1, 3));
    c->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &p.form && c->hasFocus(); }));
    c->showPopup();
    ASSERT_TRUE(WaitFor([&] { return c->view()->isVisible(); }));
}

// An open list: a fill that makes the list anew (the chosen item as it is, or another) keeps
// the highlighted item, and Down goes on from it.
TEST(FillOpenList, DownGoesOnFromTheHighlightedItem)
{
    for (const Kind &k : Kinds()) {
        if (!k.Is(IsCombo)) continue;
        for (bool same : {true, false}) {
            SCOPED_TRACE(::testing::Message() << k.name << (same ? ", an equal fill" : ", a different fill"));
            Page p;
            TComboBox *c = nullptr;
            ASSERT_NO_FATAL_FAILURE(OpenList(p, k, c));
            ASSERT_EQ(c->view()->currentIndex().row(), 3);
            ui::Key(c->view(), Qt::Key_Down);
            ASSERT_EQ(c->view()->currentIndex().row(), 4);
            p.Fill(same ? p.Bytes(1) : QByteArray(1, 7));
            EXPECT_TRUE(c->view()->isVisible());
            // An equal fill keeps the highlight; one that changes the value moves it there.
            EXPECT_EQ(c->view()->currentIndex().row(), same ? 4 : 7);
            ui::Key(c->view(), Qt::Key_Down);
            ui::Key(c->view(), Qt::Key_Return);
            EXPECT_TRUE(WaitFor([&] { return !c->view()->isVisible(); }));
            EXPECT_EQ(c->ItemIndex(), same ? 5 : 8);
            EXPECT_EQ(p.Bytes(1), QByteArray(1, same ? 5 : 8));
        }
    }
}

// An open list across a read: the list kinds (a drop-down list, a drop-down with an edit part)
// × a fill that leaves the value or changes it × the user's move in the list before the fill,
// after it or none × how the list closes (Return, Escape, a click elsewhere, a toolbar command
// clicked while the list is open). The field and what the toolbar's command reads keep the
// value read unless the user chose another: the item moved to after the read, or, with an
// equal read, the one highlighted before it.
enum class Close { Return, Escape, ClickElsewhere, Toolbar };
const char *Name(Close c)
{
    switch (c) {
    case Close::Return: return "Return";
    case Close::Escape: return "Escape";
    case Close::ClickElsewhere: return "a click elsewhere";
    case Close::Toolbar: return "the toolbar's command";
    }
    return "";
}
enum class Moved { No, BeforeTheFill, AfterTheFill };

TEST(FillOpenList, ClosingTheListKeepsTheValueReadUnlessTheUserChoseAnother)
{
    for (const Kind &k : Kinds()) {
        if (!k.Is(IsCombo)) continue;
        for (bool same : {true, false})
            for (Moved moved : {Moved::No, Moved::BeforeTheFill, Moved::AfterTheFill})
                for (Close close : {Close::Return, Close::Escape, Close::ClickElsewhere, Close::Toolbar}) {
                    SCOPED_TRACE(::testing::Message() << k.name << (same ? ", an equal fill" : ", a changing fill") << ", moved "
                                                      << int(moved) << ", closed by " << Name(close));
                    Page p;
                    auto *bar = new QToolBar(&p.form);
                    QByteArray written;
                    QAction *write = bar->addAction(QStringLiteral("Zapis"), [&] { written = p.Bytes(1); });
                    TComboBox *c = nullptr;
                    ASSERT_NO_FATAL_FAILURE(OpenList(p, k, c, bar));
                    if (moved == Moved::BeforeTheFill) ui::Key(c->view(), Qt::Key_Down);
                    const int read = same ? 3 : 7;
                    p.Fill(QByteArray(1, char(read)));
                    ASSERT_TRUE(c->view()->isVisible());
                    if (moved == Moved::AfterTheFill) ui::Key(c->view(), Qt::Key_Down);
                    const int highlighted = c->view()->currentIndex().row();
                    EXPECT_EQ(highlighted, read + (moved == Moved::AfterTheFill || (same && moved == Moved::BeforeTheFill) ? 1 : 0));
                    QWidget *popup = c->view()->window();
                    const auto pressAt = [&](QWidget *target) {
                        const QPoint g = target->mapToGlobal(target->rect().center());
                        QMouseEvent press(QEvent::MouseButtonPress, QPointF(popup->mapFromGlobal(g)), QPointF(g), Qt::LeftButton,
                                          Qt::LeftButton, Qt::NoModifier);
                        QApplication::sendEvent(popup, &press);
                    };
                    switch (close) {
                    case Close::Return: ui::Key(c->view(), Qt::Key_Return); break;
                    case Close::Escape: ui::Key(c->view(), Qt::Key_Escape); break;
                    case Close::ClickElsewhere: pressAt(p.other); break;
                    case Close::Toolbar: pressAt(bar->widgetForAction(write)); break;
                    }
                    ASSERT_TRUE(WaitFor([&] { return !c->view()->isVisible(); }));
                    if (close == Close::Toolbar) ui::Click(bar->widgetForAction(write));
                    p.other->setFocus();
                    // Only Return chooses; an item moved to after an equal read is a choice too.
                    const int want = close == Close::Return ? highlighted : read;
                    EXPECT_EQ(c->ItemIndex(), want);
                    EXPECT_EQ(p.Bytes(1), QByteArray(1, char(want)));
                    if (close == Close::Toolbar) {
                        EXPECT_EQ(written, QByteArray(1, char(read)));
                    }
                }
    }
}

// A radio group whose page makes its items anew at every fill: the same items keep their
// buttons, so the focused one keeps the focus and Space goes on there.
TEST(FillFocus, ARadioGroupKeepsTheFocusedButtonThroughAFillOfTheSameItems)
{
    for (bool same : {true, false}) {
        SCOPED_TRACE(same ? "an equal fill" : "a different fill");
        Page p;
        auto *rg = new TRadioGroup(&p.form);
        const auto items = [rg] {
            rg->Items().Clear();
            for (const char *t : {"one", "two", "three"}) rg->Items().Add(QString::fromLatin1(t));
        };
        items();
        p.refill = items;
        p.fields.Bind(rg, {Addr, 1});
        p.form.layout()->addWidget(rg);
        p.form.show();
        p.form.activateWindow();
        p.Fill(QByteArray(1, 0));
        QRadioButton *two = rg->Buttons(1);
        ASSERT_TRUE(WaitFor([&] { return two->isVisible(); }));
        two->setFocus();
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &p.form && two->hasFocus(); }));
        p.Fill(QByteArray(1, same ? 0 : 2));
        ASSERT_TRUE(rg->Buttons(1)->hasFocus());
        ui::Key(Focus(), Qt::Key_Space, " ");
        EXPECT_EQ(rg->ItemIndex(), 1);
        EXPECT_EQ(p.Bytes(1), QByteArray(1, 1));
    }
}

// A page's fill that sets a masked edit's mask again (the edition's words) leaves the caret
// and the Esc text where the typing left them.
TEST(FillFocus, TheSameEditMaskSetAgainLeavesTheTyping)
{
    TForm form;
    new QVBoxLayout(&form);
    auto *e = new TMaskEdit(&form);
    form.layout()->addWidget(e);
    const QString mask = QStringLiteral("!99 dni 99 godz. 99 min.;0;_");
    e->SetEditMask(mask);
    e->SetText("010203");
    form.show();
    form.activateWindow();
    e->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &form && e->hasFocus(); }));
    for (bool refill : {false, true}) {
        SCOPED_TRACE(refill ? "the mask and the text shown set again" : "the mask set again");
        e->SetText("010203");
        e->SetSelStart(0);
        ui::Type(e, "1");
        const int caret = e->SelStart();
        e->SetEditMask(mask);
        if (refill) e->SetText(e->Text());
        EXPECT_EQ(e->SelStart(), caret);
        ui::Type(e, "2");
        EXPECT_EQ(e->Text(), "120203");
        ui::Key(e, Qt::Key_Escape, QString(QChar(27)));
        // The mask alone is no fill; the text set again is the value Esc goes back to.
        EXPECT_EQ(e->Text(), refill ? "110203" : "010203");
    }
}

// How a selection leaves the edit: keys, the context menu's items.
void Key(QLineEdit *e, int key) { ui::Key(e, key, QString(), Qt::ControlModifier); }
void MenuItem(QLineEdit *e, const QString &item)
{
    QContextMenuEvent ev(QContextMenuEvent::Mouse, e->rect().center(), e->mapToGlobal(e->rect().center()));
    QApplication::sendEvent(e, &ev);
    QMenu *menu = e->findChildren<QMenu *>().value(0);
    ASSERT_TRUE(menu);
    for (QAction *a : menu->actions())
        if (a->text().section('\t', 0, 0) == item && a->isEnabled()) a->trigger();
    menu->close();
    delete menu;
}

// A password-shown edit gives nothing to the clipboard by any way (a cut still removes the
// text) and starts no drag; a masked edit gives its text without the mask's blanks.
TEST(FillClipboard, SecretsAndMaskBlanksNeverReachTheClipboard)
{
    struct Secret {
        const char *name;
        std::function<QLineEdit *()> make;
        std::function<QString(QLineEdit *)> text;
    };
    const Secret secrets[] = {
        {"TEdit",
         [] {
             auto *e = new TEdit;
             e->SetPasswordChar('*');
             e->SetText("ABCDEF");
             return e;
         },
         [](QLineEdit *e) { return static_cast<TEdit *>(e)->Text(); }},
        {"TMaskEdit",
         [] {
             auto *e = new TMaskEdit;
             e->SetPasswordChar('*');
             e->SetText("4321");
             return e;
         },
         [](QLineEdit *e) { return static_cast<TMaskEdit *>(e)->Text(); }},
        {"TMaskEditMasked",
         [] {
             auto *e = new TMaskEdit;
             e->SetEditMask(WithFreeBlank(QStringLiteral("cccccccccccc")));
             e->SetPasswordChar('*');
             e->SetText("K_1");
             return e;
         },
         [](QLineEdit *e) { return static_cast<TMaskEdit *>(e)->Text(); }},
    };
    QClipboard *cb = QApplication::clipboard();
    for (const Secret &s : secrets) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<QLineEdit> e(s.make());
        EXPECT_FALSE(e->dragEnabled());
        cb->setText("kept");
        e->selectAll();
        Key(e.get(), Qt::Key_C);
        MenuItem(e.get(), "&Copy");
        EXPECT_EQ(cb->text(), "kept");
        MenuItem(e.get(), "Cu&t");
        EXPECT_EQ(cb->text(), "kept");
        EXPECT_FALSE(s.text(e.get()).isEmpty());
        Key(e.get(), Qt::Key_X);
        EXPECT_EQ(cb->text(), "kept");
        EXPECT_EQ(s.text(e.get()), "");
    }

    // Shown plainly: the text as its value reads, inner blanks as spaces, none at the end.
    TMaskEdit m;
    m.SetEditMask(WithFreeBlank(QStringLiteral("cccccccc")));
    m.SetText("K_1");
    m.SetEditText(m.EditText().replace(4, 1, "Z"));
    ASSERT_EQ(m.EditText(), QString("K_1\u2017Z\u2017\u2017\u2017"));
    EXPECT_FALSE(m.dragEnabled());
    m.selectAll();
    Key(&m, Qt::Key_C);
    EXPECT_EQ(cb->text(), "K_1 Z");
    cb->setText("kept");
    MenuItem(&m, "&Copy");
    EXPECT_EQ(cb->text(), "K_1 Z");
    m.setSelection(5, 3);  // blanks only: nothing to copy
    cb->setText("kept");
    Key(&m, Qt::Key_X);
    EXPECT_EQ(cb->text(), "kept");
    m.selectAll();
    Key(&m, Qt::Key_X);
    EXPECT_EQ(cb->text(), "K_1 Z");
    EXPECT_EQ(m.Text(), "");
    TMaskEdit time;
    time.SetEditMask("!99:99;1;_");
    time.SetText("1:2");
    ASSERT_TRUE(time.EditText().contains('_'));
    EXPECT_EQ(time.ShownText(), QString(time.EditText()).replace('_', ' '));  // what a report prints
    time.selectAll();
    cb->setText("kept");
    MenuItem(&time, "Cu&t");
    EXPECT_FALSE(cb->text().contains('_'));
    EXPECT_FALSE(cb->text().contains(QChar(FreeMaskBlank)));
}

// Undo in the edits' menus is labelled without Ctrl+Z (the window's Write in a field);
// the other items keep their keys.
TEST(FillClipboard, UndoInTheEditMenusCarriesNoKey)
{
    TForm form;
    auto *edit = new TEdit(&form);
    auto *plain = new TMaskEdit(&form);
    auto *memo = new TMemo(&form);
    auto *combo = new TComboBox(&form, csDropDown);
    auto *spin = new TSpinEdit(&form);
    form.show();
    const auto labels = [](QMenu *menu) {
        QStringList l;
        for (QAction *a : menu->actions())
            if (!a->isSeparator()) l << a->text();
        return l;
    };
    const auto open = [&](QWidget *target, QWidget *owner) {
        QContextMenuEvent ev(QContextMenuEvent::Keyboard, target->rect().center(), target->mapToGlobal(target->rect().center()));
        QApplication::sendEvent(target, &ev);
        QMenu *menu = owner->findChildren<QMenu *>().value(0);
        QStringList l = menu ? labels(menu) : QStringList();
        delete menu;
        return l;
    };
    QStringList spinLabels;
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            spinLabels = labels(menu);
            menu->close();
        }
    });
    {
        QContextMenuEvent ev(QContextMenuEvent::Mouse, spin->rect().center(), spin->mapToGlobal(spin->rect().center()));
        QApplication::sendEvent(spin, &ev);  // Qt's spin box menu runs its own loop
    }
    const std::pair<const char *, QStringList> menus[] = {
        {"edit", open(edit, edit)},
        {"masked", open(plain, plain)},
        {"memo", open(memo->viewport(), memo)},
        {"combo", open(combo->lineEdit(), combo->lineEdit())},
        {"spin", spinLabels},
    };
    for (const auto &[name, l] : menus) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(l.isEmpty());
        const QString undo = l.value(0);
        EXPECT_EQ(undo, "&Undo");
        EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const QString &t) { return t.contains('\t'); })) << l.join('|').toStdString();
    }
}
}  // namespace fills
