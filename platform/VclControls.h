// Controls of the widget layer: small classes over Qt Widgets that carry
// Tag, Color, Hint, Enabled and Visible and raise handlers named as the
// windows expect them.
//
// Event rule: setting Checked, a radio group's ItemIndex, an edit's Text or a
// spin edit's Value from code runs the same OnClick/OnChange handler a user
// change runs (only when the value really changes); a combo box's ItemIndex
// or Text set from code runs nothing. A value set from code that the control shows already
// leaves the caret, selection, scroll and an open list's highlighted item, and becomes what
// undo goes back to. A combo box's item set from code moves its open list there.
#pragma once
#include <memory>
#include <vector>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include "platform/VclTypes.h"

namespace vcl {
// Runs OnKeyDown, then OnKeyPress for a character key. Returns false when a
// handler consumed the key; *replaced receives a new event when OnKeyPress
// changed the character.
bool FilterKey(QObject *sender, QKeyEvent *e, const TKeyEvent &onKeyDown, const TKeyPressEvent &onKeyPress,
               std::unique_ptr<QKeyEvent> *replaced);
// The character of a key event as the class library gave it (8, 13, 27, 9 for
// the control keys), or 0 for keys that type nothing.
QChar KeyChar(const QKeyEvent *e);
void ApplyPaletteColor(QWidget *w, QPalette::ColorRole role, TColor c, bool fill);
// Shows each character of a line edit as c, or plainly when c is null.
void ApplyPasswordChar(QLineEdit *e, QChar c);
// Text pasted or dropped into an edit as typing it leaves it: each character through
// onKeyPress; control characters and refused ones are left out.
QString TypedText(QObject *sender, const QString &text, const TKeyPressEvent &onKeyPress);
// A line edit's context menu (Qt's commands and texts) whose paste, cut, copy and delete may
// run the edit's own handlers (empty: Qt's own); without Undo, undo and redo are not offered.
// Undo is labelled without its key: in a field that key is the window's (Write).
struct TEditMenu {
    std::function<void()> Paste, Cut, Copy, Delete;
    bool Undo = true;
};
void PopupEditMenu(QLineEdit *e, const QPoint &pos, const TEditMenu &commands);
// Qt's own edit menus (a spin box's, a memo's, a combo box's) made as children of w get
// Undo labelled the same way.
void DropUndoKey(QMenu *menu);
void DropUndoKeyInMenus(QWidget *w);
// True when the key is the shortcut of an enabled, visible action of w's window (its menus,
// toolbars, the window's own actions): such a key acts there, never as the control's own key.
bool IsWindowShortcut(const QWidget *w, const QKeyEvent *e);
// The window's own step before its shortcuts are matched, as opening a menu brings its items'
// states up to date (the main window sets it; nullptr: none). IsWindowShortcut runs it first.
void SetShortcutPrepare(std::function<void(QWidget *window, const QKeySequence &key)> prepare);
// The key of a key event as a shortcut sees it; empty for a lone modifier.
QKeySequence ShortcutKeyOf(const QKeyEvent *e);
// Runs the window's step for the key of e.
void PrepareShortcut(const QWidget *w, const QKeyEvent *e);
// Undo and redo that would blank a secret: a line edit shown with a password character
// takes neither (Qt's undo there clears the whole text).
bool IsSecretUndo(const QLineEdit *e, const QKeyEvent *k);
// Drops a line edit's undo and redo steps and its modified flag; text, cursor and handlers stay.
void ForgetUndo(QLineEdit *e);
// The same for a text document.
void ForgetUndo(QTextDocument *d);
}

// Common part of every control.
template <class Base>
class TControlT : public Base {
public:
    template <class... A>
    explicit TControlT(A &&...a) : Base(std::forward<A>(a)...) {}

    int Tag = 0;

    TColor Color() const { return m_color; }
    void SetColor(TColor c)
    {
        m_color = c;
        m_colorSet = true;
        ApplyColor();
    }
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor c)
    {
        m_fontColor = c;
        QPalette p = this->palette();
        for (auto r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(g, r, ToQColor(c));
        this->setPalette(p);
    }
    void SetFontBold(bool b)
    {
        QFont f = this->font();
        f.setBold(b);
        this->setFont(f);
    }
    void SetFontSize(int points)
    {
        QFont f = this->font();
        f.setPointSize(points);
        this->setFont(f);
    }
    void SetFontName(const QString &family)
    {
        QFont f = this->font();
        f.setFamily(family);
        this->setFont(f);
    }

    QString Hint() const { return this->toolTip(); }
    void SetHint(const QString &h) { this->setToolTip(h); }
    bool Enabled() const { return this->QWidget::isEnabled(); }
    void SetEnabled(bool e) { this->QWidget::setEnabled(e); }
    bool Visible() const { return !this->QWidget::isHidden(); }
    void SetVisible(bool v) { this->QWidget::setVisible(v); }
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void SetFocus() { this->QWidget::setFocus(Qt::OtherFocusReason); }
    bool Focused() const { return this->QWidget::hasFocus(); }
    void Invalidate() { this->QWidget::update(); }
    void Repaint() { this->QWidget::repaint(); }

    int Left() const { return this->QWidget::x(); }
    int Top() const { return this->QWidget::y(); }
    int Width() const { return this->QWidget::width(); }
    int Height() const { return this->QWidget::height(); }
    void SetLeft(int v) { this->QWidget::move(v, Top()); }
    void SetTop(int v) { this->QWidget::move(Left(), v); }
    void SetWidth(int v) { this->QWidget::resize(v, Height()); }
    void SetHeight(int v) { this->QWidget::resize(Width(), v); }
    void SetBounds(int l, int t, int w, int h) { this->QWidget::setGeometry(l, t, w, h); }

    TNotifyEvent OnDblClick, OnEnter, OnExit;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown, OnKeyUp;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    // The colour role the control paints its face with, and its normal colour.
    void InitColor(TColor normal, QPalette::ColorRole role, bool fill)
    {
        m_color = normal;
        m_role = role;
        m_fill = fill;
        ApplyColor();
    }
    virtual void ApplyColor() { vcl::ApplyPaletteColor(this, m_role, m_color, m_fill); }

    // A key the control would keep for itself (undo, line moves) is left to the window's
    // shortcut when an action of the window has it.
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::ShortcutOverride) return Base::event(e);
        const bool handled = Base::event(e);
        if (e->isAccepted() && vcl::IsWindowShortcut(this, static_cast<QKeyEvent *>(e))) {
            e->ignore();
            return true;
        }
        return handled;
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        std::unique_ptr<QKeyEvent> repl;
        if (!vcl::FilterKey(this, e, OnKeyDown, OnKeyPress, &repl)) {
            e->accept();
            return;
        }
        Base::keyPressEvent(repl ? repl.get() : e);
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        Base::keyReleaseEvent(e);
        if (OnKeyUp) {
            int k = e->key();
            OnKeyUp(this, k, ShiftFromModifiers(e->modifiers()));
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        Base::mousePressEvent(e);
        if (OnMouseDown)
            OnMouseDown(this, MouseButtonFrom(e->button()), ShiftFromModifiers(e->modifiers(), e->buttons()),
                        e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        Base::mouseReleaseEvent(e);
        if (OnMouseUp)
            OnMouseUp(this, MouseButtonFrom(e->button()), ShiftFromModifiers(e->modifiers(), e->buttons()),
                      e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        Base::mouseMoveEvent(e);
        if (OnMouseMove)
            OnMouseMove(this, ShiftFromModifiers(e->modifiers(), e->buttons()), e->position().toPoint().x(),
                        e->position().toPoint().y());
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        Base::mouseDoubleClickEvent(e);
        if (OnDblClick) OnDblClick(this);
    }
    void focusInEvent(QFocusEvent *e) override
    {
        Base::focusInEvent(e);
        if (OnEnter && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
            OnEnter(this);
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        Base::focusOutEvent(e);
        if (OnExit && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
            OnExit(this);
    }

    TColor m_color = clBtnFace;
    TColor m_fontColor = clWindowText;
    QPalette::ColorRole m_role = QPalette::Window;
    bool m_fill = false;
    bool m_colorSet = false;
};

// ---- check box and radio buttons ---------------------------------------------------
class TCheckBox : public TControlT<QCheckBox> {
public:
    explicit TCheckBox(QWidget *parent = nullptr, const QString &caption = QString());
    QString Caption() const { return text(); }
    void SetCaption(const QString &c) { setText(c); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool c);  // runs OnClick when the state changes
    TNotifyEvent OnClick;
};

class TRadioButton : public TControlT<QRadioButton> {
public:
    explicit TRadioButton(QWidget *parent = nullptr, const QString &caption = QString());
    QString Caption() const { return text(); }
    void SetCaption(const QString &c) { setText(c); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool c);  // runs OnClick when it becomes checked
    TNotifyEvent OnClick;
};

class TRadioGroup : public TControlT<QGroupBox> {
public:
    explicit TRadioGroup(QWidget *parent = nullptr, const QString &caption = QString());
    QString Caption() const { return title(); }
    void SetCaption(const QString &c) { setTitle(c); }
    TStrings &Items() { return m_items; }
    int ItemIndex() const { return m_index; }
    // -1 clears the choice; runs OnClick when an item becomes checked.
    void SetItemIndex(int i);
    int Columns() const { return m_columns; }
    void SetColumns(int c);
    QRadioButton *Buttons(int i) const;  // checked index
    TNotifyEvent OnClick;

private:
    void Rebuild();
    void ButtonToggled(int id, bool on);
    TStrings m_items;
    std::vector<QRadioButton *> m_buttons;
    QButtonGroup *m_group;
    QGridLayout *m_layout;
    int m_index = -1;
    int m_columns = 1;
    int m_builtColumns = 0;  // the columns the buttons were laid out in
    int m_focusItem = -1;    // the focused button's item while a fill makes the items anew
    QString m_focusText;
    bool m_updating = false;
};

// ---- edits ------------------------------------------------------------------------
class TEdit : public TControlT<QLineEdit> {
public:
    explicit TEdit(QWidget *parent = nullptr);
    QString Text() const { return text(); }
    void SetText(const QString &t);  // runs OnChange when the text changes
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int n);  // 0: no limit
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r) { setReadOnly(r); }
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar c);  // 0: plain text
    bool Modified() const { return isModified(); }
    void SetModified(bool m) { setModified(m); }
    int SelStart() const { return cursorPosition(); }
    void SetSelStart(int p) { setCursorPosition(p); }
    void SelectAll() { selectAll(); }
    TNotifyEvent OnChange;
    TNotifyEvent OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    // With a key filter, pasted and dropped text passes it as typed text would.
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void InsertTyped(const QString &t);
    int m_maxLength = 0;
    QChar m_passwordChar;
    QString m_last;
    bool m_filling = false;       // inside SetText
    bool m_userChanging = false;  // inside the handlers of a change the user made
};

class TSpinEdit : public TControlT<QSpinBox> {
public:
    explicit TSpinEdit(QWidget *parent = nullptr);
    // The shown number, clamped to MinValue..MaxValue; a text that is no
    // number reads as MinValue. MinValue = MaxValue means no limits.
    int Value() const;
    void SetValue(int v);  // clamped; runs OnChange when the text changes
    int MinValue() const { return m_min; }
    int MaxValue() const { return m_max; }
    void SetMinValue(int v);
    void SetMaxValue(int v);
    int Increment() const { return singleStep(); }
    void SetIncrement(int v) { setSingleStep(v); }
    QString Text() const;
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r) { setReadOnly(r); }
    void SetMaxLength(int n);
    TNotifyEvent OnChange;

private:
    void ApplyRange();
    int Clamp(int v) const;
    int m_min = 0, m_max = 0;
    QString m_last;
    bool m_filling = false;       // inside SetValue
    bool m_userChanging = false;  // inside the handlers of a change the user made
};

class TMemo : public TControlT<QPlainTextEdit> {
public:
    explicit TMemo(QWidget *parent = nullptr);
    TStrings &Lines() { return m_lines; }
    QString Text() const;  // lines joined by CR LF
    void SetText(const QString &t);  // runs OnChange when the text changes
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int n);  // characters of Text the user may type or paste; 0: no limit
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r) { setReadOnly(r); }
    void Clear() { SetText(QString()); }
    TNotifyEvent OnChange;

private:
    void WidgetChanged();
    void LinesChanged();
    void KeepCaret(int position);
    TStrings m_lines;
    int m_maxLength = 0;
    bool m_sync = false;
    bool m_codeSet = false;
    bool m_userChanging = false;  // inside the handlers of a change the user made
    QString m_last;
};

// ---- lists --------------------------------------------------------------------------
enum TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TControlT<QComboBox> {
public:
    explicit TComboBox(QWidget *parent = nullptr, TComboBoxStyle style = csDropDownList);
    TStrings &Items() { return m_items; }
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i);  // no handler runs; -1 or an index out of range clears
    QString Text() const { return currentText(); }
    void SetText(const QString &t);  // no handler runs
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle s);
    void SetDropDownCount(int n) { setMaxVisibleItems(n); }
    TNotifyEvent OnChange;  // the user chose an item or typed
    TNotifyEvent OnSelect;  // the user chose an item

private:
    void Rebuild();
    QStringList ShownItems() const;
    bool Shows(int i) const;  // item i is chosen and shown as it is
    TStrings m_items;
    TComboBoxStyle m_style;
    bool m_updating = false;
    int m_highlight = -1;  // the open list's highlighted item while a fill rebuilds the list
    QString m_highlightText;
    int m_chosen = -1;  // the item last set or chosen, which a rebuild of the list may clear
    QString m_chosenText;
};

class TListBox : public TControlT<QListWidget> {
public:
    explicit TListBox(QWidget *parent = nullptr);
    TStrings &Items() { return m_items; }
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int i);  // no handler runs
    int ItemHeight() const;
    TNotifyEvent OnClick;  // the user chose an item

private:
    void Rebuild();
    TStrings m_items;
    bool m_updating = false;
};

// ---- static controls and buttons ----------------------------------------------------
class TLabel : public TControlT<QLabel> {
public:
    explicit TLabel(QWidget *parent = nullptr, const QString &caption = QString());
    QString Caption() const { return text(); }
    void SetCaption(const QString &c) { setText(c); }
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool t);
    TNotifyEvent OnClick;

protected:
    void ApplyColor() override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};
using TStaticText = TLabel;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

class TButton : public TControlT<QPushButton> {
public:
    explicit TButton(QWidget *parent = nullptr, const QString &caption = QString());
    QString Caption() const { return text(); }
    void SetCaption(const QString &c) { setText(c); }
    int ModalResult = mrNone;  // closes a modal form with this result
    bool Cancel = false;       // Esc presses it
    void SetDefault(bool d) { setDefault(d); }
    void Click();  // as a user's press
    TNotifyEvent OnClick;
};
using TBitBtn = TButton;

class TSpeedButton : public TButton {
public:
    explicit TSpeedButton(QWidget *parent = nullptr, const QString &caption = QString());
};

class TGroupBox : public TControlT<QGroupBox> {
public:
    explicit TGroupBox(QWidget *parent = nullptr, const QString &caption = QString());
    QString Caption() const { return title(); }
    void SetCaption(const QString &c) { setTitle(c); }
};

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TControlT<QFrame> {
public:
    explicit TPanel(QWidget *parent = nullptr, const QString &caption = QString());
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &c);
    void SetBevelOuter(TBevelCut b);
    Qt::Alignment CaptionAlignment = Qt::AlignCenter;  // the class library's Alignment
    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QString m_caption;
};

// ---- pages ------------------------------------------------------------------------------
class TPageControl;

class TTabSheet : public TControlT<QWidget> {
public:
    // Appends itself as the last page of the page control.
    explicit TTabSheet(TPageControl *pc, const QString &caption = QString());
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &c);
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool v);
    int PageIndex() const;
    TPageControl *PageControl() const { return m_pc; }

private:
    TPageControl *m_pc;
    QString m_caption;
    bool m_tabVisible = true;
};

class TPageControl : public TControlT<QTabWidget> {
public:
    explicit TPageControl(QWidget *parent = nullptr);
    int PageCount() const { return count(); }
    TTabSheet *Pages(int i) const;  // checked index
    TTabSheet *ActivePage() const;
    void SetActivePage(TTabSheet *p);  // no handler runs
    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int i);  // no handler runs
    TNotifyEvent OnChange;  // the user chose another page
    std::function<void(TObject *Sender, bool &AllowChange)> OnChanging;

private:
    friend class TTabSheet;
    void UserChanged(int index);
    bool m_updating = false;
    int m_last = -1;
};

// ---- timer --------------------------------------------------------------------------------
class TTimer : public QObject {
public:
    explicit TTimer(QObject *parent = nullptr, int interval = 1000);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool e);
    int Interval() const { return m_interval; }
    void SetInterval(int ms);  // restarts a running timer
    void SetPrecise(bool on) { m_timer.setTimerType(on ? Qt::PreciseTimer : Qt::CoarseTimer); }  // protocol timers
    bool Precise() const { return m_timer.timerType() == Qt::PreciseTimer; }
    int Tag = 0;
    TNotifyEvent OnTimer;

private:
    void Update();
    QTimer m_timer;
    bool m_enabled = true;
    int m_interval;
};
