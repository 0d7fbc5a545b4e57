// Keys in edits against the window's shortcuts, the undo history after a fill from code,
// and masks whose positions take "_".
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QVBoxLayout>
#include "platform/MaskEdit.h"
#include "platform/VclForm.h"
#include "tests/common/UiInput.h"
#include "tests/devices/Pty.h"

namespace {
// One control of the table: what it shows and how code fills it.
struct Control {
    // The name also becomes the suffix of the test's name, where GoogleTest takes only letters,
    // digits and underscores.
    const char *name;
    std::function<QWidget *(QWidget *parent)> make;
    // fill and text cast the widget without a check, so they may only be given what make of the
    // same row returned.
    std::function<void(QWidget *, const QString &)> fill;
    std::function<QString(QWidget *)> text;
    // Puts the caret behind the text (empty: the End key).
    std::function<void(QWidget *)> toEnd = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Control's namespace;
// failures then print the row's name instead of raw bytes.
void PrintTo(const Control &c, std::ostream *os) { *os << c.name; }

void ToEnd(const Control &c, QWidget *w)
{
    if (c.toEnd) c.toEnd(w);
    else ui::Key(w, Qt::Key_End);
}

// The table is built at the first call and then shared. A row added here runs through each
// EditKeys test. Fill texts have to be digits, since the spin edit's row converts them with toInt.
const std::vector<Control> &Controls()
{
    static const std::vector<Control> c = {
        {"TEdit", [](QWidget *p) { return new TEdit(p); },
         [](QWidget *w, const QString &t) { static_cast<TEdit *>(w)->SetText(t); },
         [](QWidget *w) { return static_cast<TEdit *>(w)->Text(); }},
        {"TEditSecret",
         [](QWidget *p) {
             auto *e = new TEdit(p);
             e->SetPasswordChar('*');
             return e;
         },
         [](QWidget *w, const QString &t) { static_cast<TEdit *>(w)->SetText(t); },
         [](QWidget *w) { return static_cast<TEdit *>(w)->Text(); }},
        {"TMaskEditPlain", [](QWidget *p) { return new TMaskEdit(p); },
         [](QWidget *w, const QString &t) { static_cast<TMaskEdit *>(w)->SetText(t); },
         [](QWidget *w) { return static_cast<TMaskEdit *>(w)->Text(); }},
        {"TMaskEditSecret",
         [](QWidget *p) {
             auto *e = new TMaskEdit(p);
             e->SetMaxLength(8);
             e->SetPasswordChar('*');
             return e;
         },
         [](QWidget *w, const QString &t) { static_cast<TMaskEdit *>(w)->SetText(t); },
         [](QWidget *w) { return static_cast<TMaskEdit *>(w)->Text(); }},
        {"TMaskEditMasked",
         [](QWidget *p) {
             auto *e = new TMaskEdit(p);
             e->SetEditMask(QStringLiteral("cccccccc;0;_"));
             return e;
         },
         [](QWidget *w, const QString &t) { static_cast<TMaskEdit *>(w)->SetText(t); },
         [](QWidget *w) { return static_cast<TMaskEdit *>(w)->Text(); },
         [](QWidget *w) {
             // The caret goes by the text's length, not by the mask's eight positions: after a
             // fill with "12" it stands at 2, where the typed "3" has to go.
             auto *e = static_cast<TMaskEdit *>(w);
             e->SetSelStart(static_cast<int>(e->Text().size()));
         }},
        {"TSpinEdit",
         [](QWidget *p) {
             auto *e = new TSpinEdit(p);
             // Limits up to 9999 leave room for the "123" that the tests type, so clamping does
             // not alter it.
             e->SetMinValue(0);
             e->SetMaxValue(9999);
             return e;
         },
         [](QWidget *w, const QString &t) { static_cast<TSpinEdit *>(w)->SetValue(t.toInt()); },
         [](QWidget *w) { return static_cast<TSpinEdit *>(w)->Text(); }},
        {"TMemo", [](QWidget *p) { return new TMemo(p); },
         [](QWidget *w, const QString &t) { static_cast<TMemo *>(w)->SetText(t); },
         [](QWidget *w) { return static_cast<TMemo *>(w)->Text(); }},
        {"TComboBoxDropDown", [](QWidget *p) { return new TComboBox(p, csDropDown); },
         [](QWidget *w, const QString &t) { static_cast<TComboBox *>(w)->SetText(t); },
         [](QWidget *w) { return static_cast<TComboBox *>(w)->Text(); }},
    };
    return c;
}

// A window with a menu bar whose items carry the main menu's shortcuts.
struct Window {
    // The form comes first because bar is constructed with it as parent, and members are
    // initialised in declaration order. The widgets made with new belong to the form and go with
    // it.
    TForm form;
    QMenuBar *bar = new QMenuBar(&form);
    QMenu *menu = bar->addMenu(QStringLiteral("Komunikacja"));
    QWidget *control = nullptr;
    std::map<QString, int> fired;

    explicit Window(const Control &c)
    {
        auto *lay = new QVBoxLayout(&form);
        lay->setMenuBar(bar);
        for (const QKeySequence &k : MenuKeys()) {
            QAction *a = menu->addAction(k.toString());
            a->setParent(&form);
            a->setShortcut(k);
            // The lambda holds this, so a Window must not be copied or moved once built. Runs are
            // counted under the shortcut's text, which the tests look up.
            QObject::connect(a, &QAction::triggered, &form, [this, k] { ++fired[k.toString()]; });
        }
        // A disabled item and a shortcut of another widget leave their keys to the edit.
        QAction *off = menu->addAction(QStringLiteral("off"));
        off->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        off->setEnabled(false);
        QObject::connect(off, &QAction::triggered, &form, [this] { ++fired[QStringLiteral("off")]; });
        auto *other = new TEdit(&form);
        auto *own = new QAction(other);
        own->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
        own->setShortcutContext(Qt::WidgetShortcut);
        other->addAction(own);
        QObject::connect(own, &QAction::triggered, &form, [this] { ++fired[QStringLiteral("other")]; });
        lay->addWidget(other);
        control = c.make(&form);
        lay->addWidget(control);
        // Focus is given last, to a control in a window already shown. Activation may come later
        // from the window system, which is why the tests wait on Active() before sending keys.
        form.show();
        form.activateWindow();
        control->setFocus();
    }
    bool Active() const { return QApplication::activeWindow() == &form && control->hasFocus(); }
    // Each sequence holds a single key combination, as the test reads only k[0]. Ctrl+Z and
    // Ctrl+Shift+Z are also usual undo and redo keys of an edit, so menu and edit compete for
    // them.
    static std::vector<QKeySequence> MenuKeys()
    {
        return {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_E),
                QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::CTRL | Qt::Key_I), QKeySequence(Qt::Key_F2),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    }
};

struct EditKeys : ::testing::TestWithParam<Control> {};
}  // namespace

// Every menu shortcut acts from the control and the control's text stays; keys that are no
// active shortcut of the window (Ctrl+A of a disabled item, Ctrl+X of another widget) stay the control's.
TEST_P(EditKeys, MenuShortcutsActFromTheControlAndEditKeysStayItsOwn)
{
    const Control &c = GetParam();
    Window w(c);
    ASSERT_TRUE(WaitFor([&] { return w.Active(); }));
    c.fill(w.control, QStringLiteral("12"));
    ToEnd(c, w.control);
    // Typing leaves a step to undo: if the edit took Ctrl+Z itself, the text would fall back to
    // "12" and the check in the loop would show it.
    ui::Type(w.control, QStringLiteral("3"));
    ASSERT_EQ(c.text(w.control), QStringLiteral("123"));
    for (const QKeySequence &k : Window::MenuKeys()) {
        const QKeyCombination kc = k[0];
        EXPECT_TRUE(ui::ShortcutKey(w.control, kc.key(), kc.keyboardModifiers())) << k.toString().toStdString();
        EXPECT_EQ(w.fired[k.toString()], 1) << k.toString().toStdString();
        EXPECT_EQ(c.text(w.control), QStringLiteral("123")) << k.toString().toStdString();
    }
    EXPECT_FALSE(ui::ShortcutKey(w.control, Qt::Key_A, Qt::ControlModifier));
    EXPECT_FALSE(ui::ShortcutKey(w.control, Qt::Key_X, Qt::ControlModifier));
    EXPECT_EQ(w.fired[QStringLiteral("off")], 0);
    EXPECT_EQ(w.fired[QStringLiteral("other")], 0);
}

// Undo never reaches back past a fill from code, even a fill with the text already shown;
// in a secret, undo never empties the field.
TEST_P(EditKeys, UndoStopsAtTheLastFill)
{
    const Control &c = GetParam();
    Window w(c);
    ASSERT_TRUE(WaitFor([&] { return w.Active(); }));
    c.fill(w.control, QStringLiteral("12"));
    ToEnd(c, w.control);
    ui::Type(w.control, QStringLiteral("3"));
    // The text already reads "123", so a fill that skipped equal text would leave the typed "3" on
    // the undo history and Ctrl+Z would bring back "12".
    c.fill(w.control, QStringLiteral("123"));
    ui::Key(w.control, Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(c.text(w.control), QStringLiteral("123"));
    c.fill(w.control, QStringLiteral("45"));
    ui::Key(w.control, Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(c.text(w.control), QStringLiteral("45"));
}

INSTANTIATE_TEST_SUITE_P(Controls, EditKeys, ::testing::ValuesIn(Controls()),
                         [](const auto &i) { return std::string(i.param.name); });

// A typed key after the fill: undo takes back only the typing, and a secret keeps its text.
TEST(EditUndo, ASecretIsNeverEmptiedByUndo)
{
    for (bool mask : {false, true}) {
        TForm f;
        std::unique_ptr<QLineEdit> holder;
        QLineEdit *e = nullptr;
        if (mask) {
            auto *m = new TMaskEdit(&f);
            m->SetPasswordChar('*');
            m->SetText(QStringLiteral("1234"));
            e = m;
        } else {
            auto *t = new TEdit(&f);
            t->SetPasswordChar('*');
            t->SetText(QStringLiteral("1234"));
            e = t;
        }
        e->setCursorPosition(4);
        ui::Type(e, QStringLiteral("5"));
        ui::Key(e, Qt::Key_Z, QString(), Qt::ControlModifier);
        // The 5 stays too: Ctrl+Z leaves the secret as it is, typed part included.
        EXPECT_EQ(e->text(), QStringLiteral("12345")) << mask;
    }
}

// "_" in a mask whose blank is the free one: read, kept through an edit elsewhere, typed.
TEST(EditMasks, UnderscoreIsACharacterWithTheFreeBlank)
{
    // The blank is the mask's third field. WithFreeBlank replaces a given one and adds missing
    // fields, with 1 for the second: "c" becomes "c;1;" plus U+2017, while "CCCC;0" keeps its 0.
    // In the last case the backslash makes the first semicolon part of the mask, so it does not
    // separate fields.
    struct Case {
        const char *mask, *withBlank;
    } cases[] = {
        {"CCCCCC;0;_", "CCCCCC;0;\u2017"},
        {"cccccccccccc", "cccccccccccc;1;\u2017"},
        {"c", "c;1;\u2017"},
        {"CCCC;0", "CCCC;0;\u2017"},
        {"C\\;CC;1;_", "C\\;CC;1;\u2017"},
    };
    for (const Case &k : cases) EXPECT_EQ(WithFreeBlank(QString::fromUtf8(k.mask)), QString::fromUtf8(k.withBlank)) << k.mask;

    TForm f;
    TMaskEdit e(&f);
    // With "_" as the blank, a typed underscore would look the same as an empty position; U+2017
    // keeps the two apart, so the text can be read back with its underscores.
    e.SetEditMask(WithFreeBlank(QStringLiteral("CCCCCC;0;_")));
    e.SetText(QStringLiteral("a_b_"));
    EXPECT_EQ(e.Text(), QStringLiteral("a_b_"));
    e.SetSelStart(0);
    // Typing replaces the character at the caret and shifts nothing: "a" turns into "x".
    e.TypeChar('x');
    EXPECT_EQ(e.Text(), QStringLiteral("x_b_"));
    // The four characters fill positions 0 to 3 of six, so the two underscores take 4 and 5 and
    // the mask is full.
    e.SetSelStart(4);
    e.TypeChar('_');
    e.TypeChar('_');
    EXPECT_EQ(e.Text(), QStringLiteral("x_b___"));
    e.SetSelStart(2);
    // The space overwrites the "b" at position 2 and is kept as a character, not read as an empty
    // position.
    e.TypeChar(' ');
    EXPECT_EQ(e.Text(), QStringLiteral("x_ ___"));
}
