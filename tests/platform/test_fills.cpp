// A fill from code reaches every copy of a value a control keeps (undo steps, the text Esc
// returns to, an open cell editor and its start text): whatever key or focus change follows,
// the bound bytes are the fill's. Secrets and mask blanks never reach the clipboard.
#include <gtest/gtest.h>
#include <functional>
#include <ostream>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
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
        fields.Refresh();
        if (memo) memo->SetText(ReadAscii(TFieldBytes(img.begin() + Addr, img.begin() + Addr + 6)));
    }
};

TStrings &Letters(TStrings &s)
{
    for (char c = 'a'; c <= 'j'; ++c) s.Add(QString(QChar(c)));
    return s;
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
             p.fields.Bind(c, {Addr, 1});
             return c;
         },
         "c", [](QWidget *w) { return QString::number(static_cast<TComboBox *>(w)->ItemIndex()); }, IsCombo},
        {"ComboEdit", 1,
         [](Page &p) {
             auto *c = new TComboBox(&p.form, csDropDown);
             Letters(c->Items());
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
// focus change leaves the bytes of the last fill.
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
                        if (!k.Is(StoresIndex)) ASSERT_NE(p.Bytes(k.size), Value(k, 0)) << "typing stores";
                    }
                    if (grid && focused) ASSERT_EQ(static_cast<TStringGrid *>(w)->EditorMode(), editor);
                    if (!focused) p.other->setFocus();
                    const QByteArray last = same ? p.Bytes(k.size) : Value(k, 2);
                    p.Fill(same ? last : Value(k, 1));
                    p.Fill(last);
                    const QString lastText = k.size == 1 ? QString::number(last[0]) : ReadAscii(TFieldBytes(last.begin(), last.end()));
                    if (editor) EXPECT_EQ(static_cast<TStringGrid *>(w)->InplaceEditor()->Text(), lastText);
                    if (!focused) w->setFocus();
                    switch (then) {
                    case Then::Escape: ui::Key(Focus(), Qt::Key_Escape, QString(QChar(27))); break;
                    case Then::CtrlZ: ui::Key(Focus(), Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier); break;
                    case Then::FocusOut: p.other->setFocus(); break;
                    case Then::Enter: ui::Key(Focus(), Qt::Key_Return, QString(QChar(13))); break;
                    case Then::Tab: ui::Key(Focus(), Qt::Key_Tab, QString(QChar(9))); break;
                    }
                    p.other->setFocus();
                    EXPECT_EQ(p.Bytes(k.size), last);
                    EXPECT_EQ(k.shown(w), lastText);
                }
}

INSTANTIATE_TEST_SUITE_P(Controls, FillTable, ::testing::ValuesIn(Kinds()),
                         [](const auto &i) { return std::string(i.param.name); });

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
