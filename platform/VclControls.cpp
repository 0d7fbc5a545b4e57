/*
 * Makes Qt widgets behave like the class library's controls, with handlers as plain function
 * members and item lists kept beside the widget. Data runs both ways: a list's OnChange pushes its
 * strings into the widget through Rebuild or LinesChanged, and Qt signals come back through
 * lambdas that call OnClick, OnChange or OnSelect. The two ways share flags such as m_updating,
 * m_sync, m_filling and m_codeSet, which tell a change made by code from one made by the user, so
 * a flag has to be set before the Qt call that emits the signal. The functions in vcl hold what
 * several controls need for key filtering, undo, edit menus and shortcuts.
 */
#include "platform/VclControls.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QPainter>
#include <QTextDocument>
#include <QSignalBlocker>
#include "platform/T10Error.h"
#include "platform/VclForm.h"

namespace vcl {
// Gives the character a key press types, or a null QChar if it types none. The keys in the switch
// are answered by key code, so their result does not depend on the text delivered with the event.
QChar KeyChar(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Tab: return QChar(9);
    default: break;
    }
    const QString t = e->text();
    // An arrow key has an empty text and a character outside the basic plane has two UTF-16 units;
    // both count as no character.
    if (t.size() != 1) return QChar(0);
    // Control characters still pass: Ctrl+C arriving as character 3 is returned as 3.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        if (t[0].unicode() >= 32) return QChar(0);  // shortcuts type nothing
    }
    return t[0];
}

// Runs the key down handler, then the key press handler, and returns false once one of them has
// set its argument to zero, which means the key is used up. On true, *replaced may hold a new
// event that stands for e with the character the handler chose; the caller owns it.
bool FilterKey(QObject *sender, QKeyEvent *e, const TKeyEvent &onKeyDown, const TKeyPressEvent &onKeyPress,
               std::unique_ptr<QKeyEvent> *replaced)
{
    if (onKeyDown) {
        // The handler gets a copy, and only zero written to it has an effect.
        int k = e->key();
        onKeyDown(sender, k, ShiftFromModifiers(e->modifiers()));
        if (k == 0) return false;
    }
    const QChar c = KeyChar(e);
    if (onKeyPress && !c.isNull()) {
        TKeyChar kc = c;
        onKeyPress(sender, kc);
        if (kc.isNull()) return false;
        const QChar k = kc;
        if (k != c && replaced) {
            // The key code has to fit the new character, because widgets act on the code for keys
            // such as Backspace. A handler that turns ',' into '.' yields Key_Period with the text
            // "."; a character of no kind tested here keeps the code of the original press. Of the
            // modifiers only Shift is carried over, so the new event types its text and matches no
            // Ctrl or Alt shortcut.
            int key = e->key();
            if (k.unicode() == 8) key = Qt::Key_Backspace;
            else if (k.unicode() == 13) key = Qt::Key_Return;
            else if (k.unicode() == 27) key = Qt::Key_Escape;
            else if (k.isLetterOrNumber() || k.isPunct() || k.isSymbol() || k.isSpace())
                key = QKeySequence(QString(k).toUpper())[0].key();
            *replaced = std::make_unique<QKeyEvent>(QEvent::KeyPress, key, e->modifiers() & Qt::ShiftModifier,
                                                    QString(k), e->isAutoRepeat());
        }
    }
    return true;
}

void ApplyPaletteColor(QWidget *w, QPalette::ColorRole role, TColor c, bool fill)
{
    QPalette p = w->palette();
    // All three groups get the colour, otherwise it would change when the window loses the focus
    // or the widget is disabled.
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, role, ToQColor(c));
        if (role == QPalette::Window) p.setColor(g, QPalette::Button, ToQColor(c));
    }
    w->setPalette(p);
    w->setAutoFillBackground(fill);
}
}

// ---- TCheckBox -------------------------------------------------------------------------
TCheckBox::TCheckBox(QWidget *parent, const QString &caption) : TControlT<QCheckBox>(caption, parent)
{
    InitColor(clBtnFace, QPalette::Window, true);
    // toggled also fires when code changes the state, so SetChecked runs OnClick too, but only if
    // the state really changes.
    connect(this, &QCheckBox::toggled, this, [this](bool) {
        if (OnClick) OnClick(this);
    });
}

void TCheckBox::SetChecked(bool c) { setChecked(c); }

// ---- TRadioButton ------------------------------------------------------------------------
TRadioButton::TRadioButton(QWidget *parent, const QString &caption) : TControlT<QRadioButton>(caption, parent)
{
    InitColor(clBtnFace, QPalette::Window, true);
    // A switch between two buttons toggles both, one off and one on; testing for on makes it a
    // single OnClick, from the button chosen.
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on && OnClick) OnClick(this);
    });
}

void TRadioButton::SetChecked(bool c) { setChecked(c); }

// ---- TRadioGroup -------------------------------------------------------------------------
TRadioGroup::TRadioGroup(QWidget *parent, const QString &caption) : TControlT<QGroupBox>(caption, parent)
{
    InitColor(clBtnFace, QPalette::Window, true);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(false);  // -1 must be able to clear the choice
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(6, 2, 6, 2);
    m_layout->setVerticalSpacing(0);
    m_items.OnChange = [this] { Rebuild(); };
    // As the group is not exclusive, ButtonToggled has to uncheck the former button itself.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) { ButtonToggled(id, on); });
}

// Makes the buttons anew from m_items and keeps the chosen index while it is still in range. An
// index past the new count becomes -1, so a list that is emptied and filled again ends with
// nothing chosen. m_updating is held throughout, or checking the kept button would count as a
// click and run OnClick.
void TRadioGroup::Rebuild()
{
    // The same items in the same columns: the buttons (and the focus in one) stay.
    bool same = m_builtColumns == m_columns && m_buttons.size() == static_cast<size_t>(m_items.Count());
    for (size_t i = 0; same && i < m_buttons.size(); ++i) same = m_buttons[i]->text() == m_items[static_cast<int>(i)];
    if (same) return;
    m_builtColumns = m_columns;
    // A fill empties the items and adds them again: the button with the focus gets it back
    // once its item is back. The focus gone elsewhere meanwhile ends the wait.
    const QWidget *focus = QApplication::focusWidget();
    if (focus && focus != this && !isAncestorOf(focus)) m_focusItem = -1;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->hasFocus()) {
            m_focusItem = static_cast<int>(i);
            m_focusText = m_buttons[i]->text();
        }
    m_updating = true;
    for (QRadioButton *b : m_buttons) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    const int n = m_items.Count();
    const int cols = std::max(1, m_columns);
    // Rounded up, and the items run down the columns: 5 items in 2 columns give (5 + 1) / 2 = 3
    // rows, so item 3 lands in row 0 of column 1.
    const int rows = (n + cols - 1) / cols;
    for (int i = 0; i < n; ++i) {
        auto *b = new QRadioButton(m_items[i], this);
        // Radio buttons under one parent exclude each other by default; that is off here because
        // ButtonToggled decides which one is unchecked.
        b->setAutoExclusive(false);
        b->setEnabled(true);
        m_group->addButton(b, i);
        m_layout->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        if (isVisible()) b->show();  // at once, so that it can take the focus
        m_buttons.push_back(b);
    }
    // With the focus on item 2, an emptied list has n = 0 and the wait goes on; when the third
    // item is back, n = 3 and the text matches, so the focus returns. The text is compared because
    // another item may now stand at that place.
    if (m_focusItem >= 0 && m_focusItem < n && m_items[m_focusItem] == m_focusText) {
        m_buttons[static_cast<size_t>(m_focusItem)]->setFocus(Qt::OtherFocusReason);
        m_focusItem = -1;
    }
    if (m_index >= n) m_index = -1;
    if (m_index >= 0) m_buttons[static_cast<size_t>(m_index)]->setChecked(true);
    m_updating = false;
}

// Called for buttons going on and going off. If button 0 is checked and the user clicks button 2,
// m_index becomes 2, button 0 is unchecked under m_updating, and OnClick runs once, when index and
// buttons agree again.
void TRadioGroup::ButtonToggled(int id, bool on)
{
    if (m_updating) return;
    if (!on) {
        if (id == m_index) {  // a click on the checked item keeps it checked
            m_updating = true;
            m_buttons[static_cast<size_t>(id)]->setChecked(true);
            m_updating = false;
        }
        return;
    }
    const int old = m_index;
    m_index = id;
    if (old >= 0 && old != id) {
        m_updating = true;
        m_buttons[static_cast<size_t>(old)]->setChecked(false);
        m_updating = false;
    }
    if (OnClick) OnClick(this);
}

// Choosing an item runs OnClick, while clearing with -1 or setting the current index again does
// not. Outside -1 to Count - 1 it raises a range error, so an empty group accepts -1 only.
void TRadioGroup::SetItemIndex(int i)
{
    if (i < -1 || i >= m_items.Count()) RaiseRangeError("radio group item", i, -1, m_items.Count() - 1);
    if (i == m_index) return;
    if (i == -1) {
        m_updating = true;
        // m_index is a valid position here, since m_index == -1 would have returned above.
        m_buttons[static_cast<size_t>(m_index)]->setChecked(false);
        m_updating = false;
        m_index = -1;
        return;
    }
    m_buttons[static_cast<size_t>(i)]->setChecked(true);  // runs OnClick through ButtonToggled
}

void TRadioGroup::SetColumns(int c)
{
    if (c < 1) c = 1;
    if (c == m_columns) return;
    m_columns = c;
    // Rebuild compares m_builtColumns with m_columns, so it lays the buttons out anew although
    // their texts are unchanged.
    Rebuild();
}

// The button belongs to the group, and the pointer is good only until a Rebuild that makes new
// buttons.
QRadioButton *TRadioGroup::Buttons(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_buttons.size()))
        RaiseRangeError("radio group button", i, 0, static_cast<long long>(m_buttons.size()) - 1);
    return m_buttons[static_cast<size_t>(i)];
}

// ---- TEdit ---------------------------------------------------------------------------------
TEdit::TEdit(QWidget *parent) : TControlT<QLineEdit>(parent)
{
    InitColor(clWindow, QPalette::Base, false);
    vcl::DropUndoKeyInMenus(this);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t == m_last) return;
        // Stored before the handler runs, because a SetText inside the handler comes back to this
        // lambda and is compared with m_last.
        m_last = t;
        if (!OnChange) return;
        // A change not set from code is the user's: what its handlers set is no fill.
        const QScopedValueRollback<bool> user(m_userChanging, m_userChanging || !m_filling);
        OnChange(this);
    });
}

// Cuts the text to m_maxLength first, so "abcdef" with a limit of 4 is compared and shown as
// "abcd". When a handler for the user's own typing sets the same text again, the undo steps are
// kept.
void TEdit::SetText(const QString &t)
{
    const QString v = m_maxLength > 0 ? t.left(m_maxLength) : t;
    if (v == text()) {
        // Caret, selection and scroll stay; undo goes back to this text.
        if (!m_userChanging) vcl::ForgetUndo(this);
        return;
    }
    const QScopedValueRollback<bool> filling(m_filling, true);
    const int cursor = cursorPosition();
    setText(v);  // also forgets the undo steps
    if (hasFocus()) setCursorPosition(cursor);  // typing goes on at its place
}

// Drops the undo steps while the text, caret and selection stay as they are.
void vcl::ForgetUndo(QLineEdit *e)
{
    // With nothing to forget the text is not set again, which leaves the widget wholly untouched.
    if (!e->isUndoAvailable() && !e->isRedoAvailable() && !e->isModified()) return;
    const int cursor = e->cursorPosition();
    // Setting the text loses both, so they are saved with their direction. A selection made from 5
    // back to 2 has start 2, length 3 and the caret at 2; setSelection(5, -3) selects the same
    // characters and puts the caret at 2 again.
    const int selStart = e->selectionStart(), selLength = e->selectionLength();
    e->setText(e->text());  // Qt's only way to drop the steps; clears the modified flag too
    if (selStart < 0 || selLength <= 0)
        e->setCursorPosition(cursor);
    else if (cursor == selStart)  // selected backwards: the caret at the front
        e->setSelection(selStart + selLength, -selLength);
    else
        e->setSelection(selStart, selLength);
}

void vcl::ForgetUndo(QTextDocument *d)
{
    // A document can drop its steps directly, so no text has to be set and no caret restored.
    d->clearUndoRedoStacks();
    d->setModified(false);
}

// Zero or less means no limit of its own: m_maxLength is then 0, which SetText reads as unlimited,
// and the widget gets 32767, Qt's default. Qt shortens a text that is already longer.
void TEdit::SetMaxLength(int n)
{
    m_maxLength = n < 0 ? 0 : n;
    setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void vcl::ApplyPasswordChar(QLineEdit *e, QChar c)
{
    e->setDragEnabled(false);  // a drag would carry the text as it is, masked or secret
    if (c.isNull()) {
        e->setEchoMode(QLineEdit::Normal);
        e->setStyleSheet(QString());
    } else {
        e->setEchoMode(QLineEdit::Password);
        // The style sheet property takes the character as its code, so '*' is written as 42.
        e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(c.unicode()));
    }
}

void TEdit::SetPasswordChar(QChar c)
{
    if (!c.isNull() && c == m_passwordChar) return;  // a page's refill sets it again
    m_passwordChar = c;
    vcl::ApplyPasswordChar(this, c);
    // Setting a style sheet polishes the widget anew, so the colour is applied after it.
    ApplyColor();
}

void TEdit::mouseReleaseEvent(QMouseEvent *e)
{
    // The base class goes first, so that the handler finds the caret and selection as the click
    // left them. A release dragged outside the edit is no click.
    TControlT<QLineEdit>::mouseReleaseEvent(e);
    if (OnClick && rect().contains(e->position().toPoint())) OnClick(this);
}

// Inserts text as if it were typed, sending each character through OnKeyPress; paste, menu and
// drop all end here. Read-only is tested first, so that no handler runs for text that will not go
// in.
void TEdit::InsertTyped(const QString &t)
{
    if (isReadOnly()) return;
    const QString typed = vcl::TypedText(this, t, OnKeyPress);
    // insert deletes the selection even for an empty string, so a text refused as a whole must not
    // reach it.
    if (!typed.isEmpty()) insert(typed);
}

// Takes over two cases and leaves the rest to the base class: undo and redo in a masked field are
// swallowed, and a paste with an OnKeyPress handler goes through InsertTyped so that the handler
// sees its characters.
void TEdit::keyPressEvent(QKeyEvent *e)
{
    if (vcl::IsSecretUndo(this, e)) {
        e->accept();
        return;
    }
    if (!OnKeyPress || !e->matches(QKeySequence::Paste)) {
        TControlT<QLineEdit>::keyPressEvent(e);
        return;
    }
    e->accept();
    // This path does not reach the base class's key handling, so the key down handler is run here
    // and can stop the paste by setting zero.
    if (OnKeyDown) {
        int k = e->key();
        OnKeyDown(this, k, ShiftFromModifiers(e->modifiers()));
        if (k == 0) return;
    }
    InsertTyped(QApplication::clipboard()->text());
}

void TEdit::contextMenuEvent(QContextMenuEvent *e)
{
    if (!OnKeyPress) {
        TControlT<QLineEdit>::contextMenuEvent(e);
        return;
    }
    vcl::TEditMenu m;
    // The commands not given here fall back to the line edit's own functions in PopupEditMenu.
    m.Paste = [this] { InsertTyped(QApplication::clipboard()->text()); };
    vcl::PopupEditMenu(this, e->globalPos(), m);
}

void TEdit::dropEvent(QDropEvent *e)
{
    if (!OnKeyPress || !e->mimeData()->hasText()) {
        TControlT<QLineEdit>::dropEvent(e);
        return;
    }
    e->acceptProposedAction();
    // InsertTyped works at the caret, so the caret moves to the drop position first. This also
    // ends a selection, and the dropped text replaces nothing.
    setCursorPosition(cursorPositionAt(e->position().toPoint()));
    InsertTyped(e->mimeData()->text());
}

// Filters a text through the key press handler, character by character; the handler may change a
// character or refuse it with zero. Codes below 32 are dropped both before and after the handler,
// so "ab\r\ncd" becomes "abcd". Without a handler only that dropping takes place.
QString vcl::TypedText(QObject *sender, const QString &text, const TKeyPressEvent &onKeyPress)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() < 32) continue;
        TKeyChar k = c;
        if (onKeyPress) onKeyPress(sender, k);
        if (k.unicode() >= 32) out += QChar(k);
    }
    return out;
}

// Builds the edit menu for a line edit, using a command from the caller where one is given. popup
// returns at once, so the actions keep copies of the functions and the pointer e, not references
// to locals. The menu is a child of e and deletes itself on closing.
void vcl::PopupEditMenu(QLineEdit *e, const QPoint &pos, const TEditMenu &commands)
{
    const auto text = [](const char *s, QKeySequence::StandardKey k) {
        QString t = QCoreApplication::translate("QLineEdit", s);
        const QString keys = QKeySequence(k).toString(QKeySequence::NativeText);
        // A menu shows what follows the tab in its shortcut column.
        if (!keys.isEmpty()) t += QLatin1Char('\t') + keys;
        return t;
    };
    auto *menu = new QMenu(e);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool writable = !e->isReadOnly();
    const bool selected = e->hasSelectedText();
    // In a masked field cut and copy are disabled, as they would put the hidden text on the
    // clipboard; paste and delete stay usable.
    const bool shown = e->echoMode() == QLineEdit::Normal;
    const auto add = [&](const QString &t, bool on, const std::function<void()> &own, const std::function<void()> &qt) {
        QAction *a = menu->addAction(t);
        a->setEnabled(on);
        QObject::connect(a, &QAction::triggered, e, own ? own : qt);
    };
    if (commands.Undo && e->echoMode() == QLineEdit::Normal) {
        // Undo is listed without its key, which matches what DropUndoKey does to Qt's own menus.
        add(QCoreApplication::translate("QLineEdit", "&Undo"), writable && e->isUndoAvailable(), {}, [e] { e->undo(); });
        add(text("&Redo", QKeySequence::Redo), writable && e->isRedoAvailable(), {}, [e] { e->redo(); });
        menu->addSeparator();
    }
    add(text("Cu&t", QKeySequence::Cut), writable && selected && shown, commands.Cut, [e] { e->cut(); });
    add(text("&Copy", QKeySequence::Copy), selected && shown, commands.Copy, [e] { e->copy(); });
    add(text("&Paste", QKeySequence::Paste), writable && !QApplication::clipboard()->text().isEmpty(), commands.Paste,
        [e] { e->paste(); });
    add(QCoreApplication::translate("QLineEdit", "Delete"), writable && selected, commands.Delete, [e] { e->del(); });
    menu->addSeparator();
    add(text("Select All", QKeySequence::SelectAll), !e->text().isEmpty() && e->selectedText() != e->text(), {},
        [e] { e->selectAll(); });
    menu->popup(pos);
}

// Cuts the key from the Undo entry, so "&Undo\tCtrl+Z" becomes "&Undo". The entry is found by its
// object name or by the translated label of either Qt edit control, and an entry without a key is
// left alone.
void vcl::DropUndoKey(QMenu *menu)
{
    const QString undo[] = {QCoreApplication::translate("QLineEdit", "&Undo"),
                            QCoreApplication::translate("QWidgetTextControl", "&Undo")};
    for (QAction *a : menu->actions()) {
        const QString label = a->text().section(QLatin1Char('\t'), 0, 0);
        if (label != a->text() && (a->objectName() == QLatin1String("edit-undo") || label == undo[0] || label == undo[1]))
            a->setText(label);
    }
}

namespace {
// Watches the menus made as children of a widget and relabels Undo as they open.
class TUndoKeyDropper : public QObject {
public:
    // The widget owns the filter, which therefore ends with it.
    explicit TUndoKeyDropper(QWidget *w) : QObject(w) { w->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::ChildAdded) {
            // The child is still being made: its kind is known when it opens.
            if (QObject *child = static_cast<QChildEvent *>(e)->child(); child && child != this && child->isWidgetType())
                child->installEventFilter(this);
        } else if (e->type() == QEvent::Show && o != parent()) {
            if (auto *menu = qobject_cast<QMenu *>(o)) vcl::DropUndoKey(menu);
        }
        // Nothing is held back; the filter only looks on.
        return false;
    }
};
}  // namespace

void vcl::DropUndoKeyInMenus(QWidget *w)
{
    static const char *const mark = "undoKeyDropped";
    // The property marks a widget that has its filter, so a repeated call installs no second one.
    if (!w || w->property(mark).toBool()) return;
    w->setProperty(mark, true);
    new TUndoKeyDropper(w);
}

namespace {
std::function<void(QWidget *, const QKeySequence &)> &ShortcutPrepareHook()
{
    // One hook for the whole process, made on first use, so it is ready even if called while other
    // statics are being set up.
    static std::function<void(QWidget *, const QKeySequence &)> f;
    return f;
}
}  // namespace

// A later call replaces the hook, and an empty function switches it off.
void vcl::SetShortcutPrepare(std::function<void(QWidget *window, const QKeySequence &key)> prepare)
{
    ShortcutPrepareHook() = std::move(prepare);
}

// Gives an empty sequence for an unknown key or a modifier pressed alone. The keypad flag is
// removed, so Ctrl+5 on the keypad equals Ctrl+5 on the main keys.
QKeySequence vcl::ShortcutKeyOf(const QKeyEvent *e)
{
    switch (e->key()) {
    case 0: case Qt::Key_unknown:
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr: return {};
    default: return QKeySequence(QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())));
    }
}

void vcl::PrepareShortcut(const QWidget *w, const QKeyEvent *e)
{
    const QKeySequence key = ShortcutKeyOf(e);
    if (w && !key.isEmpty() && ShortcutPrepareHook()) ShortcutPrepareHook()(w->window(), key);
}

// Tells whether an action of the window would take this key while w has it. The action must be
// enabled, visible and attached to some object; window and application shortcuts then count
// anywhere, and widget shortcuts only where w stands in the right relation to an owner.
bool vcl::IsWindowShortcut(const QWidget *w, const QKeyEvent *e)
{
    const QKeySequence key = ShortcutKeyOf(e);
    if (!w || key.isEmpty()) return false;
    // Has to come before the actions are collected, so that changes the hook makes to them are
    // seen below.
    PrepareShortcut(w, e);
    const QWidget *win = w->window();
    // Walks up from w looking for o. Without children only w itself is compared, so an action on a
    // parent does not match.
    const auto within = [w](const QObject *o, bool children) {
        for (const QObject *p = w; p; p = p->parent()) {
            if (p == o) return true;
            if (!children) break;
        }
        return false;
    };
    // The first list has the actions made as children somewhere in the window, the second those
    // added to the window itself. One found in both is tested twice with the same result.
    QList<QAction *> actions = win->findChildren<QAction *>();
    actions += win->actions();
    for (const QAction *a : actions) {
        if (!a->isEnabled() || !a->isVisible() || !a->shortcuts().contains(key)) continue;
        const QList<QObject *> owners = a->associatedObjects();
        if (owners.isEmpty()) continue;  // on no menu or bar: no shortcut
        switch (a->shortcutContext()) {
        case Qt::WindowShortcut:
        case Qt::ApplicationShortcut: return true;
        case Qt::WidgetWithChildrenShortcut:
        case Qt::WidgetShortcut:
            for (const QObject *o : owners)
                if (within(o, a->shortcutContext() == Qt::WidgetWithChildrenShortcut)) return true;
            break;
        }
    }
    return false;
}

// True for undo and redo in a field whose text is not shown plainly. PopupEditMenu leaves out the
// same two entries for such a field.
bool vcl::IsSecretUndo(const QLineEdit *e, const QKeyEvent *k)
{
    return e->echoMode() != QLineEdit::Normal && (k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo));
}

// ---- TSpinEdit ------------------------------------------------------------------------------
TSpinEdit::TSpinEdit(QWidget *parent) : TControlT<QSpinBox>(parent)
{
    InitColor(clWindow, QPalette::Base, false);
    setKeyboardTracking(true);
    ApplyRange();
    vcl::DropUndoKeyInMenus(lineEdit());
    // Taken before connecting, so that the starting text does not count as a change.
    m_last = text();
    connect(this, &QSpinBox::textChanged, this, [this](const QString &t) {
        if (t == m_last) return;
        m_last = t;
        if (!OnChange) return;
        const QScopedValueRollback<bool> user(m_userChanging, m_userChanging || !m_filling);
        OnChange(this);
    });
}

// Equal limits mean no limit. Reversed limits are sorted, since std::clamp needs the lower one
// first: with 10 as minimum and 1 as maximum, 20 becomes 10.
int TSpinEdit::Clamp(int v) const
{
    if (m_min == m_max) return v;
    return std::clamp(v, std::min(m_min, m_max), std::max(m_min, m_max));
}

void TSpinEdit::ApplyRange()
{
    // A narrower range can move the value at once; with the signals blocked that runs no OnChange.
    const QSignalBlocker b(this);
    if (m_min == m_max)
        setRange(std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2);
    else
        setRange(std::min(m_min, m_max), std::max(m_min, m_max));
}

// Reads the number from the text, so what is being typed counts. An empty or unreadable text gives
// the minimum: in a range of 1 to 10 it is 1.
int TSpinEdit::Value() const
{
    bool ok = false;
    const int v = cleanText().trimmed().toInt(&ok);
    return Clamp(ok ? v : m_min);
}

void TSpinEdit::SetValue(int v)
{
    // The text is compared as well as the number: a typed "05" already has the value 5, yet must
    // be rewritten as "5".
    const int c = Clamp(v);
    // The number shown already: caret, selection and scroll stay; undo goes back to it.
    if (c == value() && lineEdit()->text() == prefix() + textFromValue(c) + suffix()) {
        if (!m_userChanging) {
            // The spin box listens to its line edit, and blocking that keeps it from taking the
            // restored text for typing.
            const QSignalBlocker b(lineEdit());
            vcl::ForgetUndo(lineEdit());
        }
        return;
    }
    const QScopedValueRollback<bool> filling(m_filling, true);
    setValue(c);
    // The same value with another text typed rewrites the text: the typing is forgotten.
    const QSignalBlocker b(lineEdit());
    vcl::ForgetUndo(lineEdit());
}

void TSpinEdit::SetMinValue(int v)
{
    m_min = v;
    ApplyRange();
}

void TSpinEdit::SetMaxValue(int v)
{
    m_max = v;
    ApplyRange();
}

QString TSpinEdit::Text() const { return text(); }

void TSpinEdit::SetMaxLength(int n)
{
    // The line edit holds prefix and suffix too, so they count towards this length.
    if (lineEdit()) lineEdit()->setMaxLength(n > 0 ? n : 32767);
}

// ---- TMemo -------------------------------------------------------------------------------------
TMemo::TMemo(QWidget *parent) : TControlT<QPlainTextEdit>(parent)
{
    InitColor(clWindow, QPalette::Base, false);
    // Both are watched, so a menu made as the child of either is relabelled.
    vcl::DropUndoKeyInMenus(viewport());
    vcl::DropUndoKeyInMenus(this);
    m_lines.OnChange = [this] { LinesChanged(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] { WidgetChanged(); });
}

// The widget separates lines with one character and the text given out with two, so "a" and "b" on
// two lines have size 4. The length limit is measured in this form.
QString TMemo::Text() const
{
    QString t = toPlainText();
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t;
}

void TMemo::SetText(const QString &t)
{
    QString v = t;
    // Pairs go first; replacing single '\r' first would make two breaks out of each pair.
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    v.replace('\r', '\n');
    if (v == toPlainText()) {
        // Caret, selection and scroll stay; undo goes back to this text.
        if (!m_userChanging) vcl::ForgetUndo(document());
        return;
    }
    const int cursor = textCursor().position();
    m_codeSet = true;  // the limit holds for typing only, as in the class library
    setPlainText(v);
    m_codeSet = false;
    vcl::ForgetUndo(document());
    if (hasFocus()) KeepCaret(cursor);
}

void TMemo::KeepCaret(int position)
{
    QTextCursor c = textCursor();
    // characterCount includes the closing paragraph mark: "abc" counts 4 and allows positions 0 to
    // 3, an empty document counts 1 and allows only 0.
    c.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    setTextCursor(c);
}

void TMemo::SetMaxLength(int n)
{
    m_maxLength = n < 0 ? 0 : n;
    // Shortens a text that is already too long, which can run OnChange.
    WidgetChanged();
}

// Runs after each change of the document, whoever made it: cuts what exceeds the limit, copies the
// text into m_lines, then reports a text that differs from m_last.
void TMemo::WidgetChanged()
{
    if (m_sync) return;
    if (m_maxLength > 0 && !m_codeSet && Text().size() > m_maxLength) {
        // Typed or pasted beyond the limit: keep the first MaxLength characters.
        QString t = Text().left(m_maxLength);
        // The limit may fall inside a line break: "ab\r\ncd" cut to 3 is "ab\r", and the half
        // break has to go, leaving "ab".
        if (t.endsWith('\r')) t.chop(1);
        // setPlainText signals textChanged and would enter this method again.
        m_sync = true;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        setPlainText(t);
        moveCursor(QTextCursor::End);
        m_sync = false;
    }
    // Filling m_lines would otherwise call LinesChanged, which writes the text back to the widget.
    m_sync = true;
    QString t = toPlainText();
    // split turns an empty text into one empty line, while an empty memo has no lines.
    QStringList l = t.isEmpty() ? QStringList() : t.split('\n');
    m_lines.SetList(l);
    m_sync = false;
    const QString now = Text();
    if (now == m_last) return;
    m_last = now;
    if (!OnChange) return;
    const QScopedValueRollback<bool> user(m_userChanging, m_userChanging || !m_codeSet);
    OnChange(this);
}

// The way from m_lines to the widget. WidgetChanged still runs from setPlainText, but m_codeSet
// exempts the text from the length limit and marks the change as made by code.
void TMemo::LinesChanged()
{
    if (m_sync) return;
    const QString t = m_lines.List().join('\n');
    const QString old = toPlainText();
    if (t == old) {
        if (!m_userChanging) vcl::ForgetUndo(document());  // undo goes back to these lines
        return;
    }
    // A line added (or the last one replaced) is scrolled into view, as the
    // class library's Lines.Add leaves the caret behind it.
    const int lastBreak = static_cast<int>(old.lastIndexOf('\n'));
    // With "a\nb" shown, "a\nb\nc" begins with the old text and a break, and "a\nx" begins with
    // "a\n"; both scroll to the end.
    const bool atEnd = !old.isEmpty() && (t.startsWith(old + '\n') || (lastBreak >= 0 && t.startsWith(old.left(lastBreak + 1))));
    m_codeSet = true;
    setPlainText(t);
    m_codeSet = false;
    vcl::ForgetUndo(document());
    if (atEnd) {
        moveCursor(QTextCursor::End);
        // Once the document is laid out the scroll range is final.
        QTimer::singleShot(0, this, [this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); });
    }
}

// ---- TComboBox ------------------------------------------------------------------------------------
TComboBox::TComboBox(QWidget *parent, TComboBoxStyle style) : TControlT<QComboBox>(parent), m_style(style)
{
    InitColor(clWindow, QPalette::Base, false);
    SetStyle(style);
    m_items.OnChange = [this] { Rebuild(); };
    // activated comes from the user's choice and not from setCurrentIndex. The choice is stored
    // before the handlers run, OnSelect first.
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (m_updating) return;
        m_chosen = i;
        m_chosenText = itemText(i);
        if (OnSelect) OnSelect(this);
        if (OnChange) OnChange(this);
    });
}

void TComboBox::SetStyle(TComboBoxStyle s)
{
    m_style = s;
    setEditable(s == csDropDown);
    if (s == csDropDown && lineEdit()) {
        // Otherwise Return would add the typed text to the widget's list, which would then differ
        // from m_items.
        setInsertPolicy(QComboBox::NoInsert);
        vcl::DropUndoKeyInMenus(lineEdit());
        // textEdited fires for typing only, so setEditText from code runs no OnChange.
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &) {
            if (!m_updating && OnChange) OnChange(this);
        });
    }
}

QStringList TComboBox::ShownItems() const
{
    QStringList l;
    for (int i = 0; i < count(); ++i) l << itemText(i);
    return l;
}

void TComboBox::Rebuild()
{
    const bool open = view()->isVisible();
    if (!open) m_highlight = -1;
    if (ShownItems() == m_items.List()) return;
    // A fill clears the list and adds its items again: an open list keeps the item it has
    // highlighted once that item is back.
    if (open && m_highlight < 0 && view()->currentIndex().isValid()) {
        m_highlight = view()->currentIndex().row();
        m_highlightText = itemText(m_highlight);
    }
    // Both guards are needed: the blocker silences the combo box, while m_updating is what the
    // handlers on the line edit and on activated test.
    m_updating = true;
    const QSignalBlocker b(this);
    const int old = currentIndex();
    const QString txt = currentText();
    clear();
    addItems(m_items.List());
    // The position is kept, not the text: index 2 stays 2 among five items and becomes -1 among
    // two.
    setCurrentIndex(old < count() ? old : -1);
    // clear also empties the edit field, so a typed text that belongs to no item is put back.
    if (m_style == csDropDown && currentIndex() < 0) setEditText(txt);
    if (open && m_highlight >= 0 && m_highlight < count() && itemText(m_highlight) == m_highlightText) {
        view()->setCurrentIndex(model()->index(m_highlight, modelColumn(), rootModelIndex()));
        m_highlight = -1;
    }
    m_updating = false;
}

// In an editable box the user can type over an item while the index stays, so the text has to
// match too; -1 needs an empty field.
bool TComboBox::Shows(int i) const
{
    if (i != currentIndex()) return false;
    return !lineEdit() || lineEdit()->text() == (i < 0 ? QString() : itemText(i));
}

// Sets the choice without running OnSelect or OnChange.
void TComboBox::SetItemIndex(int i)
{
    if (i < -1 || i >= count()) i = -1;  // as the list control does: nothing chosen
    // Another value than the one chosen before (a page's fill may have made the list anew).
    const bool changes = i != m_chosen || (i >= 0 && itemText(i) != m_chosenText);
    m_chosen = i;
    m_chosenText = i >= 0 ? itemText(i) : QString();
    if (Shows(i)) {
        // An open list's highlight and the caret stay; undo goes back to the item shown.
        if (lineEdit()) vcl::ForgetUndo(lineEdit());
        return;
    }
    m_updating = true;
    const QSignalBlocker b(this);
    setCurrentIndex(i);
    if (lineEdit()) vcl::ForgetUndo(lineEdit());
    // An open list moves to the item set: Return there chooses the value set, not one from before.
    if (changes && view()->isVisible())
        view()->setCurrentIndex(i < 0 ? QModelIndex() : model()->index(i, modelColumn(), rootModelIndex()));
    m_updating = false;
}

// findText gives -1 for a text that is no item. An editable box then shows it as free text, the
// other styles show nothing chosen.
void TComboBox::SetText(const QString &t)
{
    const int i = findText(t);
    if (i == currentIndex() && currentText() == t && (!lineEdit() || lineEdit()->text() == t)) {
        if (lineEdit()) vcl::ForgetUndo(lineEdit());
        return;
    }
    m_updating = true;
    const QSignalBlocker b(this);
    if (m_style == csDropDown) {
        // The index goes first because setting it overwrites the edit field.
        setCurrentIndex(i);
        setEditText(t);
    } else {
        setCurrentIndex(i);
    }
    if (lineEdit()) vcl::ForgetUndo(lineEdit());
    if ((i != m_chosen || (i >= 0 && itemText(i) != m_chosenText)) && i >= 0 && view()->isVisible())
        view()->setCurrentIndex(model()->index(i, modelColumn(), rootModelIndex()));
    m_chosen = i;
    m_chosenText = i >= 0 ? itemText(i) : QString();
    m_updating = false;
}

// ---- TListBox -----------------------------------------------------------------------------------------
TListBox::TListBox(QWidget *parent) : TControlT<QListWidget>(parent)
{
    InitColor(clWindow, QPalette::Base, false);
    m_items.OnChange = [this] { Rebuild(); };
    // itemClicked comes from the mouse, so a row set by code runs no OnClick.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *) {
        if (!m_updating && OnClick) OnClick(this);
    });
}

void TListBox::Rebuild()
{
    QStringList shown;
    for (int i = 0; i < count(); ++i) shown << item(i)->text();
    if (shown == m_items.List()) return;  // the current row and the scroll stay
    m_updating = true;
    const int old = currentRow();
    clear();
    addItems(m_items.List());
    // The row is kept by position, or cleared if the list is now too short.
    setCurrentRow(old < count() ? old : -1);
    m_updating = false;
}

void TListBox::SetItemIndex(int i)
{
    if (i < -1 || i >= count()) i = -1;
    if (i == currentRow()) return;
    m_updating = true;
    setCurrentRow(i);
    m_updating = false;
}

int TListBox::ItemHeight() const
{
    // Without a first row the hint is -1, and the height is estimated from the font.
    const int h = sizeHintForRow(0);
    return h > 0 ? h : fontMetrics().height() + 2;
}

// ---- TLabel ------------------------------------------------------------------------------------------------
TLabel::TLabel(QWidget *parent, const QString &caption) : TControlT<QLabel>(caption, parent)
{
    InitColor(clBtnFace, QPalette::Window, false);
}

void TLabel::SetTransparent(bool t)
{
    // ApplyColor reads m_fill together with m_colorSet, so it has to run after a change here.
    m_fill = !t;
    ApplyColor();
}

void TLabel::ApplyColor()
{
    // A label is transparent until a colour of its own is set.
    vcl::ApplyPaletteColor(this, QPalette::Window, m_color, m_fill || m_colorSet);
    if (!m_fill && m_colorSet && Transparent()) setAutoFillBackground(true);
}

void TLabel::mouseReleaseEvent(QMouseEvent *e)
{
    TControlT<QLabel>::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) OnClick(this);
}

// ---- buttons -----------------------------------------------------------------------------------------------
TButton::TButton(QWidget *parent, const QString &caption) : TControlT<QPushButton>(caption, parent)
{
    InitColor(clBtnFace, QPalette::Button, false);
    // In a dialog Return would otherwise press the push button that has the focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        // The handler runs before ModalResult is read, so it can still set mrNone to keep the form
        // open. In a window that is no TForm the result is not passed on.
        if (OnClick) OnClick(this);
        if (ModalResult != mrNone)
            if (auto *f = dynamic_cast<TForm *>(window())) f->SetModalResult(ModalResult);
    });
}

void TButton::Click()
{
    if (isEnabled()) click();
}

TSpeedButton::TSpeedButton(QWidget *parent, const QString &caption) : TButton(parent, caption) { setFlat(true); }

TGroupBox::TGroupBox(QWidget *parent, const QString &caption) : TControlT<QGroupBox>(caption, parent)
{
    InitColor(clBtnFace, QPalette::Window, false);
}

// ---- TPanel -----------------------------------------------------------------------------------------------------
TPanel::TPanel(QWidget *parent, const QString &caption) : TControlT<QFrame>(parent), m_caption(caption)
{
    InitColor(clBtnFace, QPalette::Window, true);
    SetBevelOuter(bvRaised);
}

void TPanel::SetCaption(const QString &c)
{
    if (c == m_caption) return;
    m_caption = c;
    // The caption is drawn in paintEvent, so Qt does not know that it has changed.
    update();
}

void TPanel::SetBevelOuter(TBevelCut b)
{
    setFrameShape(b == bvNone ? QFrame::NoFrame : QFrame::Panel);
    setFrameShadow(b == bvLowered ? QFrame::Sunken : QFrame::Raised);
}

void TPanel::paintEvent(QPaintEvent *e)
{
    // The frame is drawn first and the caption over it, inside the frame's edges.
    QFrame::paintEvent(e);
    if (m_caption.isEmpty()) return;
    QPainter p(this);
    p.setPen(ToQColor(m_fontColor));
    p.drawText(contentsRect(), CaptionAlignment, m_caption);
}

void TPanel::mouseReleaseEvent(QMouseEvent *e)
{
    TControlT<QFrame>::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) OnClick(this);
}

// ---- pages -------------------------------------------------------------------------------------------------------
TTabSheet::TTabSheet(TPageControl *pc, const QString &caption) : TControlT<QWidget>(nullptr), m_pc(pc), m_caption(caption)
{
    InitColor(clBtnFace, QPalette::Window, true);
    if (pc) {
        // The first tab added becomes the current one and signals currentChanged, which must not
        // pass for the user's choice. addTab also makes the tab control the owner of the page.
        pc->m_updating = true;
        pc->addTab(this, caption);
        pc->m_updating = false;
        pc->m_last = pc->currentIndex();
    }
}

void TTabSheet::SetCaption(const QString &c)
{
    m_caption = c;
    if (m_pc) m_pc->setTabText(PageIndex(), c);
}

void TTabSheet::SetTabVisible(bool v)
{
    if (v == m_tabVisible) return;
    m_tabVisible = v;
    if (!m_pc) return;
    // Hiding the current tab makes Qt move to another one; this runs neither OnChanging nor
    // OnChange, and m_last follows it.
    m_pc->m_updating = true;
    m_pc->setTabVisible(PageIndex(), v);
    m_pc->m_updating = false;
    m_pc->m_last = m_pc->currentIndex();
}

// Hidden tabs keep their place in this count; a page without a control gives -1.
int TTabSheet::PageIndex() const { return m_pc ? m_pc->indexOf(const_cast<TTabSheet *>(this)) : -1; }

TPageControl::TPageControl(QWidget *parent) : TControlT<QTabWidget>(parent)
{
    InitColor(clBtnFace, QPalette::Window, false);
    connect(this, &QTabWidget::currentChanged, this, [this](int i) { UserChanged(i); });
}

TTabSheet *TPageControl::Pages(int i) const
{
    if (i < 0 || i >= count()) RaiseRangeError("page index", i, 0, count() - 1);
    // The cast relies on the tabs being added by the constructor of TTabSheet and nothing else.
    return static_cast<TTabSheet *>(widget(i));
}

TTabSheet *TPageControl::ActivePage() const
{
    return currentIndex() >= 0 ? static_cast<TTabSheet *>(currentWidget()) : nullptr;
}

void TPageControl::SetActivePage(TTabSheet *p)
{
    if (!p) return;
    // A null page is ignored, but one from another control has index -1 and raises the range
    // error.
    SetActivePageIndex(indexOf(p));
}

// Switches without asking OnChanging or running OnChange, and records the page in m_last as the
// one to return to.
void TPageControl::SetActivePageIndex(int i)
{
    if (i < 0 || i >= count()) RaiseRangeError("page index", i, 0, count() - 1);
    m_updating = true;
    setCurrentIndex(i);
    m_updating = false;
    m_last = currentIndex();
}

// Qt signals after the switch, so a refusal by OnChanging is carried out by going back to m_last,
// under m_updating so that the return is not asked about in turn.
void TPageControl::UserChanged(int index)
{
    if (m_updating || index == m_last) return;
    // With m_last at -1 there is no page to leave, and nobody is asked.
    if (OnChanging && m_last >= 0) {
        bool allow = true;
        OnChanging(this, allow);
        if (!allow) {
            m_updating = true;
            setCurrentIndex(m_last);
            m_updating = false;
            return;
        }
    }
    // Stored before OnChange, so a handler that switches pages starts from the right one.
    m_last = index;
    if (OnChange) OnChange(this);
}

// ---- TTimer --------------------------------------------------------------------------------------------------------
TTimer::TTimer(QObject *parent, int interval) : QObject(parent), m_interval(interval)
{
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (OnTimer) OnTimer(this);
    });
    Update();
}

void TTimer::SetEnabled(bool e)
{
    if (e == m_enabled) return;
    m_enabled = e;
    Update();
}

void TTimer::SetInterval(int ms)
{
    m_interval = ms;
    Update();
}

// Stopping first makes the wait begin again, even when SetInterval gives the same value. An
// interval of 0 or less keeps the timer still while m_enabled remains true.
void TTimer::Update()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0) m_timer.start(m_interval);
}
