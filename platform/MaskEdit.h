// Edit masks in the class library's syntax, checked by our own validator,
// and the masked edit control.
//
// Mask: characters up to the first unescaped ';' describe the positions:
//   0 digit, 9 digit or blank, # digit, sign or blank, L letter, l letter or
//   blank, A letter or digit, a letter, digit or blank, C any character,
//   c any character or blank; > upper case from here, < lower case, <> case
//   as typed; ! blanks of a shortened text stand in front; \x the literal x;
//   every other character (":", "-", ".", words such as "godz.") a literal.
// Tail ";s;b": s = 0 leaves the literals out of Text (any other or none keeps
// them), b is the character shown for an empty position ('_' by default).
// EditText is what the control shows (literals, blank characters); Text is
// the value: literals removed unless saved, empty positions at the end (at
// the front with !) dropped, the others as spaces.
#pragma once
#include <vector>
#include "platform/VclControls.h"

// A word (a unit such as "godz." from the table of texts) as literal characters
// of a mask: every character the mask syntax would read is escaped.
QString MaskLiteral(const QString &word);

// The blank for masks whose positions may take "_": the double low line, which no code page
// of the panels or data files holds, so no character read or typed is taken for an empty place.
inline constexpr char16_t FreeMaskBlank = u'\u2017';
// The mask with that blank: "CCCCCC;0;_" becomes "CCCCCC;0;\u2017", "cccc" "cccc;1;\u2017".
QString WithFreeBlank(const QString &mask);

class TEditMask {
public:
    explicit TEditMask(const QString &mask = QString());

    bool IsMasked() const { return !m_pos.empty(); }
    const QString &Mask() const { return m_mask; }
    int Length() const { return static_cast<int>(m_pos.size()); }
    int InputCount() const;
    bool IsLiteral(int pos) const;
    bool IsRequired(int pos) const;
    QChar Blank() const { return m_blank; }
    bool SaveLiterals() const { return m_save; }
    bool Reversed() const { return m_reverse; }

    // The character stored at an input position for a typed one (case rule
    // applied), or a null character when the position does not take it.
    QChar Accept(int pos, QChar c) const;
    // First input position at or after pos, -1 when none.
    int NextInput(int pos) const;
    // Last input position before pos, -1 when none.
    int PrevInput(int pos) const;
    // The literal that first follows pos, as its position, -1 when none.
    int NextLiteral(int pos) const;

    QString EmptyEditText() const;
    // EditText for a value set from code (Text := value).
    QString FormatText(const QString &text) const;
    // EditText cleaned for this mask: foreign characters become blanks.
    QString NormalizeEditText(const QString &editText) const;
    // Text of an EditText.
    QString TextOf(const QString &editText) const;
    // Every required position filled.
    bool IsComplete(const QString &editText) const;

private:
    struct Pos {
        bool literal = true;
        QChar ch;        // the literal, or the mask character of an input
        int caseMode = 0; // 0 as typed, 1 upper, 2 lower
    };
    QString m_mask;
    std::vector<Pos> m_pos;
    QChar m_blank = '_';
    bool m_save = true;
    bool m_reverse = false;
};

namespace vcl {
// The beep that tells the user a typed key was refused; tests may watch it (nullptr: none).
void RefusedKey();
// The same, and the reason in the status line of the window holding `where` (sent as a status
// tip, which the main window's hint line shows).
void RefusedKey(QWidget *where, const QString &reason);
void SetRefusedKeyObserver(std::function<void()> observer);
}

class TMaskEdit : public TControlT<QLineEdit> {
public:
    explicit TMaskEdit(QWidget *parent = nullptr);

    QString EditMask() const { return m_mask.Mask(); }
    // Keeps Text; runs OnChange when the shown text changes.
    void SetEditMask(const QString &mask);
    const TEditMask &Mask() const { return m_mask; }
    bool IsMasked() const { return m_mask.IsMasked(); }

    QString Text() const;
    // Runs OnChange when the shown text changes; the same text leaves the caret, selection and
    // scroll, and becomes what Esc and undo go back to.
    void SetText(const QString &t);
    QString EditText() const { return text(); }
    // EditText with each empty position as a space: what a report or file gets.
    QString ShownText() const;
    void SetEditText(const QString &t);
    bool IsComplete() const { return !IsMasked() || m_mask.IsComplete(text()); }

    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int n);  // unmasked only; 0: no limit
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r) { setReadOnly(r); }
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar c);
    int SelStart() const { return cursorPosition(); }
    void SetSelStart(int p) { setCursorPosition(p); }
    void SelectAll() { selectAll(); }
    bool Modified() const { return isModified(); }

    // Types one character as the keyboard would (after the key handlers).
    void TypeChar(QChar c);
    // Esc: back to the text the edit had when it got the focus or was last set from code.
    void Reset();
    bool Resetting() const { return m_resetting; }  // inside Reset's change
    // Changes whenever the text Esc returns to is set anew (focus, a fill, MakeOriginal).
    unsigned ResetSerial() const { return m_resetSerial; }
    // The text shown becomes what Esc and undo go back to; caret and selection stay.
    void MakeOriginal();
    // The selected text as the clipboard gets it: nothing while shown with a password
    // character; a mask's blanks as the value reads them (spaces, none at the end).
    QString ClipboardText() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    // Before a paste: the handler may change the text, or clear it to refuse the paste.
    std::function<void(TObject *Sender, QString &Text)> OnPaste;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    // The menu's and a drop's editing go the way the keys go (key filter, mask).
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    // Keys the grid's in-place editor hands to its grid; true when taken.
    virtual bool ForwardKey(QKeyEvent *) { return false; }

private:
    void Put(const QString &editText, int cursor);
    void Fill(const QString &editText);  // a text set from code
    void BlankSelection(int &cursor);
    void Backspace();
    void DeleteForward();
    void Paste(const QString &text);
    void Cut();
    void Copy();
    void CleanSelectionClipboard();
    void Changed();
    void Filled();
    TEditMask m_mask;
    int m_maxLength = 0;
    QChar m_passwordChar;
    QString m_last;
    QString m_focusText;  // what Esc returns to
    unsigned m_resetSerial = 0;
    bool m_resetting = false;
    bool m_setting = false;
    bool m_filling = false;       // inside SetText, SetEditText or SetEditMask
    bool m_userChanging = false;  // inside the handlers of a change the user made
};
