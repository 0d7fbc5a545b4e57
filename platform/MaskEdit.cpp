/*
 * Parses an edit mask into a row of literal and input positions and drives a line edit by it,
 * overwriting places instead of inserting and removing characters. The mask half is plain text
 * work: it formats a value into the edit text, tests single characters and turns the edit text
 * back into a value. In the widget, typed, pasted and dropped characters meet in TypeChar, and
 * masked text is set through Put, which places text and caret together before it reports the
 * change. Flags raised for a scope tell the user's changes from fills by code, which decides what
 * Esc returns to.
 */
#include "platform/MaskEdit.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStatusTipEvent>

// ---- TEditMask ----------------------------------------------------------------------------
namespace {
bool IsInputChar(QChar m)
{
    switch (m.unicode()) {
    case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': return true;
    default: return false;
    }
}
// IsComplete waits for these positions only; '9', '#', 'l', 'a' and 'c' may stay empty.
bool RequiredChar(QChar m) { return m == '0' || m == 'L' || m == 'A' || m == 'C'; }
}

// Escapes what the parser would read as a code, so "A0;" becomes "\A\0\;". The underscore is
// included because, unescaped, it turns into a space.
QString MaskLiteral(const QString &word)
{
    QString s;
    for (QChar c : word) {
        if (IsInputChar(c) || c == '\\' || c == ';' || c == '!' || c == '>' || c == '<' || c == '_') s += QLatin1Char('\\');
        s += c;
    }
    return s;
}

// Changes only the blank: "00;0;_" keeps "00;0;" and gets FreeMaskBlank as its second field. A
// mask without fields is first given the save field "1", since the blank is read from the field
// after it.
QString WithFreeBlank(const QString &mask)
{
    // The positions end at the first unescaped ';'.
    int i = 0;
    for (; i < mask.size(); ++i) {
        if (mask[i] == '\\') ++i;
        else if (mask[i] == ';') break;
    }
    QStringList tail = i < mask.size() ? mask.mid(i + 1).split(';') : QStringList();
    if (tail.isEmpty()) tail << QStringLiteral("1");
    if (tail.size() < 2) tail << QString();
    tail[1] = QChar(FreeMaskBlank);
    return mask.left(i) + QLatin1Char(';') + tail.join(';');
}

// One pass adds a Pos for each place shown; '!', '>', '<' and the escape sign itself add none. A
// case mode holds until the next one: in ">LL<>L" the first two letters become capitals and the
// third stays as typed.
TEditMask::TEditMask(const QString &mask) : m_mask(mask)
{
    int caseMode = 0;
    int i = 0;
    const int n = mask.size();
    for (; i < n; ++i) {
        const QChar c = mask[i];
        if (c == ';') break;
        if (c == '\\') {
            // An escaped character is a literal whatever it is; a lone backslash at the end adds
            // no position.
            if (i + 1 < n) m_pos.push_back(Pos{true, mask[++i], 0});
            continue;
        }
        if (c == '!') {
            m_reverse = true;
            continue;
        }
        if (c == '>') {
            caseMode = 1;
            continue;
        }
        if (c == '<') {
            if (i + 1 < n && mask[i + 1] == '>') {
                caseMode = 0;
                ++i;
            } else {
                caseMode = 2;
            }
            continue;
        }
        if (IsInputChar(c))
            m_pos.push_back(Pos{false, c, caseMode});
        else
            m_pos.push_back(Pos{true, c == '_' ? QChar(' ') : c, 0});
    }
    // Only "0" turns the saving of literals off, and an empty blank field leaves m_blank at its
    // default.
    if (i < n) {
        const QStringList fields = mask.mid(i + 1).split(';');
        if (!fields.isEmpty()) m_save = fields[0] != QStringLiteral("0");
        if (fields.size() > 1 && !fields[1].isEmpty()) m_blank = fields[1][0];
    }
}

int TEditMask::InputCount() const
{
    int k = 0;
    for (const Pos &p : m_pos) k += p.literal ? 0 : 1;
    return k;
}

bool TEditMask::IsLiteral(int pos) const
{
    return pos >= 0 && pos < Length() && m_pos[static_cast<size_t>(pos)].literal;
}

bool TEditMask::IsRequired(int pos) const
{
    return pos >= 0 && pos < Length() && !m_pos[static_cast<size_t>(pos)].literal &&
           RequiredChar(m_pos[static_cast<size_t>(pos)].ch);
}

// Returns the character to store, after case conversion, or a null QChar when it is refused. The
// result can differ from c: on '9' a space gives m_blank, on '0' it gives null. Callers test
// isNull().
QChar TEditMask::Accept(int pos, QChar c) const
{
    if (pos < 0 || pos >= Length()) return QChar();
    const Pos &p = m_pos[static_cast<size_t>(pos)];
    if (p.literal || c.unicode() < 32) return QChar();
    if (p.caseMode == 1) c = c.toUpper();
    else if (p.caseMode == 2) c = c.toLower();
    const bool optional = !RequiredChar(p.ch);
    if (c == ' ' && p.ch == 'C') return c;  // an arbitrary character: the blank is one
    if (c == ' ' || c == m_blank) return optional ? QChar(m_blank) : QChar();
    const bool digit = c >= '0' && c <= '9';
    switch (p.ch.unicode()) {
    case '0': case '9': return digit ? c : QChar();
    case '#': return digit || c == '+' || c == '-' ? c : QChar();
    case 'L': case 'l': return c.isLetter() ? c : QChar();
    case 'A': case 'a': return c.isLetter() || digit ? c : QChar();
    default: return c;  // C, c
    }
}

// Counts pos itself, so a caller moving on from p passes p + 1; -1 means that no input position is
// left.
int TEditMask::NextInput(int pos) const
{
    for (int i = std::max(pos, 0); i < Length(); ++i)
        if (!m_pos[static_cast<size_t>(i)].literal) return i;
    return -1;
}

// Looks strictly before pos, as the character before a caret at pos stands at pos - 1.
int TEditMask::PrevInput(int pos) const
{
    for (int i = std::min(pos, Length()) - 1; i >= 0; --i)
        if (!m_pos[static_cast<size_t>(i)].literal) return i;
    return -1;
}

int TEditMask::NextLiteral(int pos) const
{
    for (int i = std::max(pos, 0); i < Length(); ++i)
        if (m_pos[static_cast<size_t>(i)].literal) return i;
    return -1;
}

QString TEditMask::EmptyEditText() const
{
    QString s;
    for (const Pos &p : m_pos) s += p.literal ? p.ch : m_blank;
    return s;
}

QString TEditMask::FormatText(const QString &text) const
{
    if (!IsMasked()) return text;
    QString out = EmptyEditText();
    if (!m_save) {
        // Only the input characters are given.
        const int n = InputCount();
        // With '!' a short value is padded at the front so that it ends at the last input
        // position: "123" in "!9999;0;_" gives "_123", without the '!' "123_".
        QString v = text.left(n);
        if (m_reverse && v.size() < n) v = QString(n - v.size(), m_blank) + v;
        int k = 0;
        for (int i = 0; i < Length() && k < v.size(); ++i) {
            if (m_pos[static_cast<size_t>(i)].literal) continue;
            const QChar a = Accept(i, v[k++]);
            if (!a.isNull()) out[i] = a;
        }
        return out;
    }
    // Literals included: each literal of the text realigns the input.
    int vi = 0;
    // Under "99:99;1;_" the text "1:30" gives "1_:30": ':' is refused at position 1 but equals the
    // next literal, so vi waits until the literal takes it. A literal missing from the text uses
    // nothing up, so "1230" gives "12:30".
    for (int i = 0; i < Length(); ++i) {
        const Pos &p = m_pos[static_cast<size_t>(i)];
        if (p.literal) {
            if (vi < text.size() && text[vi] == p.ch) ++vi;
            continue;
        }
        if (vi >= text.size()) continue;
        const QChar c = text[vi];
        const int lit = NextLiteral(i);
        const QChar a = Accept(i, c);
        if (a.isNull() && lit >= 0 && c == m_pos[static_cast<size_t>(lit)].ch) continue;  // group ended early
        // A character that is neither accepted nor the next literal is used up, and its position
        // stays blank.
        ++vi;
        if (!a.isNull()) out[i] = a;
    }
    return out;
}

// Goes strictly place by place, without the realigning of FormatText: whatever stands at a
// literal's position gives way to the literal, and characters beyond the mask are dropped.
QString TEditMask::NormalizeEditText(const QString &editText) const
{
    if (!IsMasked()) return editText;
    QString out = EmptyEditText();
    for (int i = 0; i < Length() && i < editText.size(); ++i) {
        if (m_pos[static_cast<size_t>(i)].literal) continue;
        const QChar a = Accept(i, editText[i]);
        if (!a.isNull()) out[i] = a;
    }
    return out;
}

QString TEditMask::TextOf(const QString &editText) const
{
    if (!IsMasked()) return editText;
    const QString e = NormalizeEditText(editText);
    if (!m_save) {
        QString v;
        for (int i = 0; i < Length(); ++i)
            if (!m_pos[static_cast<size_t>(i)].literal) v += e[i];
        if (m_reverse) {
            int k = 0;
            while (k < v.size() && v[k] == m_blank) ++k;
            v = v.mid(k);
        } else {
            int k = static_cast<int>(v.size());
            while (k > 0 && v[k - 1] == m_blank) --k;
            v.truncate(k);
        }
        // Inner blanks become spaces instead of vanishing, so that FormatText puts later
        // characters back in their places: "1_30" is given as "1 30".
        v.replace(m_blank, QChar(' '));
        return v;
    }
    // Literals kept: empty positions at the end (at the front with !) are
    // dropped, inner ones read as spaces.
    int first = 0, last = Length();
    // Trimming stops at a literal, so under "99:99;1;_" an untouched edit gives two spaces and
    // ':', not an empty string.
    auto emptyInput = [&](int i) { return !m_pos[static_cast<size_t>(i)].literal && e[i] == m_blank; };
    if (m_reverse)
        while (first < last && emptyInput(first)) ++first;
    else
        while (last > first && emptyInput(last - 1)) --last;
    QString out;
    for (int i = first; i < last; ++i) out += emptyInput(i) ? QChar(' ') : e[i];
    return out;
}

bool TEditMask::IsComplete(const QString &editText) const
{
    const QString e = NormalizeEditText(editText);
    for (int i = 0; i < Length(); ++i)
        if (IsRequired(i) && e[i] == m_blank) return false;
    return true;
}

// ---- TMaskEdit ---------------------------------------------------------------------------------
TMaskEdit::TMaskEdit(QWidget *parent) : TControlT<QLineEdit>(parent)
{
    InitColor(clWindow, QPalette::Base, false);
    // Put raises m_setting and reports the change itself, so the signal that its setText sends is
    // passed over here.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &) {
        if (!m_setting) Changed();  // unmasked typing
    });
}

void TMaskEdit::Changed()
{
    const QString t = text();
    if (t == m_last) return;
    // Stored before OnChange runs, so that a handler which sets text again is compared with the
    // current text.
    m_last = t;
    if (!OnChange) return;
    // A change not set from code is the user's: what its handlers set is no fill.
    const QScopedValueRollback<bool> user(m_userChanging, m_userChanging || !m_filling);
    OnChange(this);
}

// The caret is clamped to the new text, so callers may pass an old position. OnChange runs only
// when text and caret are both in place.
void TMaskEdit::Put(const QString &editText, int cursor)
{
    m_setting = true;
    setText(editText);
    setCursorPosition(std::clamp(cursor, 0, static_cast<int>(editText.size())));
    m_setting = false;
    Changed();
}

void TMaskEdit::SetEditMask(const QString &mask)
{
    if (mask == m_mask.Mask()) return;  // a page's refill sets it again: the text shown stays
    const QScopedValueRollback<bool> filling(m_filling, true);
    // Read while the old mask still applies; after the assignment Text() would read the shown text
    // by the new one.
    const QString value = Text();
    m_mask = TEditMask(mask);
    if (m_mask.IsMasked()) {
        // The mask fixes the length here; a smaller limit left by SetMaxLength would cut the
        // formatted text.
        setMaxLength(32767);
        Put(m_mask.FormatText(value), 0);
    } else {
        // Needs m_mask replaced already, as SetMaxLength hands its limit to Qt only without a
        // mask.
        SetMaxLength(m_maxLength);
        Put(value, static_cast<int>(value.size()));
    }
    Filled();
}

QString TMaskEdit::Text() const { return m_mask.IsMasked() ? m_mask.TextOf(text()) : text(); }

void TMaskEdit::SetText(const QString &t)
{
    if (m_mask.IsMasked())
        Fill(m_mask.FormatText(t));
    else
        Fill(m_maxLength > 0 ? t.left(m_maxLength) : t);
}

void TMaskEdit::SetEditText(const QString &t)
{
    if (m_mask.IsMasked())
        Fill(m_mask.NormalizeEditText(t));
    else
        SetText(t);
}

void TMaskEdit::Fill(const QString &editText)
{
    // The text shown already: caret, selection and scroll stay, and the text becomes what Esc
    // and undo go back to.
    if (editText == text()) {
        // Within the user's own change Esc must still return to the text before it, so such a fill
        // does not become the original.
        if (!m_userChanging) MakeOriginal();
        return;
    }
    const QScopedValueRollback<bool> filling(m_filling, true);
    // Under the user's keys the caret keeps its place; elsewhere a masked edit starts at its
    // first place, a plain one behind its text.
    int cursor = m_mask.IsMasked() ? 0 : static_cast<int>(editText.size());
    if (hasFocus()) cursor = cursorPosition();
    Put(editText, cursor);
    Filled();
}

void TMaskEdit::MakeOriginal()
{
    m_focusText = text();
    ++m_resetSerial;
    if (m_mask.IsMasked()) return;  // a masked edit keeps no undo steps
    // Keeps a text change signalled while the undo steps are dropped from being reported as a
    // change.
    const QScopedValueRollback<bool> setting(m_setting, true);
    vcl::ForgetUndo(this);
}

void TMaskEdit::Filled()
{
    // Put rewrote the text, so Qt's undo steps and the modified flag are gone; Esc returns
    // to the text just set. A handler of the user's own change sets no new value to return to.
    if (!m_userChanging) {
        m_focusText = text();
        ++m_resetSerial;
    }
}

// Zero or less means no limit, set in Qt as 32767. Under a mask the number is only remembered, and
// SetEditMask applies it when the mask goes.
void TMaskEdit::SetMaxLength(int n)
{
    m_maxLength = n < 0 ? 0 : n;
    if (!m_mask.IsMasked()) setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TMaskEdit::SetPasswordChar(QChar c)
{
    if (!c.isNull() && c == m_passwordChar) return;  // a page's refill sets it again
    m_passwordChar = c;
    vcl::ApplyPasswordChar(this, c);
    ApplyColor();  // the style sheet change resets the palette
}

// Overwrites selected input positions and keeps literals, so no place shifts: "2:3" selected in
// "12:34" leaves "1_:_4". The cursor argument is written only if there was a selection. The
// read-only test is left to the callers.
void TMaskEdit::BlankSelection(int &cursor)
{
    if (!hasSelectedText()) return;
    const int start = selectionStart();
    const int len = static_cast<int>(selectedText().size());
    QString e = text();
    for (int i = start; i < start + len && i < e.size(); ++i)
        if (!m_mask.IsLiteral(i)) e[i] = m_mask.Blank();
    cursor = start;
    Put(e, start);
}

namespace vcl {
namespace {
std::function<void()> &RefusedKeyObserver()
{
    static std::function<void()> f;
    return f;
}
}  // namespace

void RefusedKey()
{
    if (RefusedKeyObserver()) RefusedKeyObserver()();
    QApplication::beep();
}

// sendEvent delivers before it returns, so the event can live on the stack.
void RefusedKey(QWidget *where, const QString &reason)
{
    RefusedKey();
    if (!where || reason.isEmpty()) return;
    QStatusTipEvent tip(reason);
    QCoreApplication::sendEvent(where, &tip);
}

// One observer at a time: a new one replaces the last, and an empty function ends the calls.
void SetRefusedKeyObserver(std::function<void()> observer) { RefusedKeyObserver() = std::move(observer); }
}  // namespace vcl

// Masked, a key overwrites the first input position at or after the caret: under "99:99" with the
// caret at 2, '5' lands at position 3 and the caret at 4. Code 8 is the backspace; other control
// codes are ignored.
void TMaskEdit::TypeChar(QChar c)
{
    if (isReadOnly()) return;
    if (!m_mask.IsMasked()) {
        if (c.unicode() == 8) {
            backspace();
            return;
        }
        if (c.unicode() < 32) return;
        insert(QString(c));
        return;
    }
    if (c.unicode() == 8) {
        Backspace();
        return;
    }
    if (c.unicode() < 32) return;
    // One change: the selection is cleared and the key placed together.
    int cursor = cursorPosition();
    // Works on a copy, so a refused key leaves the selected text as it was.
    QString e = text();
    if (hasSelectedText()) {
        cursor = selectionStart();
        const int len = static_cast<int>(selectedText().size());
        for (int i = cursor; i < cursor + len && i < e.size(); ++i)
            if (!m_mask.IsLiteral(i)) e[i] = m_mask.Blank();
    }
    const int p = m_mask.NextInput(cursor);
    const QChar a = p < 0 ? QChar() : m_mask.Accept(p, c);
    if (!a.isNull()) {
        e[p] = a;
        const int next = m_mask.NextInput(p + 1);
        Put(e, next < 0 ? m_mask.Length() : next);
        return;
    }
    // A separator typed early jumps behind the literal that follows.
    const int lit = p < 0 ? -1 : m_mask.NextLiteral(p);
    // With "1_:__" and the caret at 1, ':' is refused as input but equals the literal at 2, so the
    // caret moves to 3 and the text stays.
    if (lit >= 0 && m_mask.EmptyEditText().at(lit) == c) {
        const int next = m_mask.NextInput(lit + 1);
        setCursorPosition(next < 0 ? m_mask.Length() : next);
        return;
    }
    vcl::RefusedKey();
}

// Blanks the nearest input position before the caret and shifts nothing: in "12:34" with the caret
// at 3 the literal is passed over, '2' is blanked and the caret goes to 1.
void TMaskEdit::Backspace()
{
    int cursor = cursorPosition();
    if (hasSelectedText()) {
        BlankSelection(cursor);
        return;
    }
    const int q = m_mask.PrevInput(cursor);
    if (q < 0) return;
    QString e = text();
    e[q] = m_mask.Blank();
    Put(e, q);
}

// The caret stays and later characters are not pulled in, as each belongs to its position.
// keyPressEvent tests for read-only first.
void TMaskEdit::DeleteForward()
{
    int cursor = cursorPosition();
    if (hasSelectedText()) {
        BlankSelection(cursor);
        return;
    }
    const int p = m_mask.NextInput(cursor);
    if (p < 0) return;
    QString e = text();
    e[p] = m_mask.Blank();
    Put(e, cursor);
}

void TMaskEdit::Paste(const QString &text)
{
    // Pasted characters pass the key filter like typed ones.
    if (isReadOnly()) return;
    QString s = text;
    if (OnPaste) OnPaste(this, s);
    // Each character is placed or refused on its own, so one paste can call OnChange several
    // times.
    for (QChar c : vcl::TypedText(this, s, OnKeyPress)) TypeChar(c);
}

// Replaces blanks one for one, so indexes into the result match those of text().
QString TMaskEdit::ShownText() const
{
    QString e = text();
    if (!m_mask.IsMasked()) return e;
    for (int i = 0; i < e.size(); ++i)
        if (!m_mask.IsLiteral(i) && e[i] == m_mask.Blank()) e[i] = QChar(' ');
    return e;
}

QString TMaskEdit::ClipboardText() const
{
    // With a password echo mode nothing is given out, so Copy and the X selection cannot carry the
    // hidden text.
    if (echoMode() != QLineEdit::Normal || !hasSelectedText()) return QString();
    if (!m_mask.IsMasked()) return selectedText();
    const QString e = text();
    int first = selectionStart();
    int end = std::min(first + static_cast<int>(selectedText().size()), static_cast<int>(e.size()));
    const auto blank = [&](int i) { return !m_mask.IsLiteral(i) && e[i] == m_mask.Blank(); };
    // Blanks at the open end of the selection are left out and inner ones become spaces: all of
    // "12:__" is copied as "12:".
    if (m_mask.Reversed())
        while (first < end && blank(first)) ++first;
    else
        while (end > first && blank(end - 1)) --end;
    QString out;
    for (int i = first; i < end; ++i) out += blank(i) ? QChar(' ') : e[i];
    return out;
}

void TMaskEdit::Copy()
{
    const QString t = ClipboardText();
    // With nothing to give, the clipboard keeps what it held.
    if (!t.isEmpty()) QApplication::clipboard()->setText(t);
}

void TMaskEdit::Cut()
{
    if (!hasSelectedText()) return;
    Copy();
    int c = 0;
    // On a read-only edit a cut is only a copy.
    if (!isReadOnly()) BlankSelection(c);
}

// Qt puts a selection made with the mouse or keys into the X selection as shown: a
// masked edit puts it there as the clipboard would get it.
void TMaskEdit::CleanSelectionClipboard()
{
    QClipboard *cb = QApplication::clipboard();
    if (!m_mask.IsMasked() || !cb->supportsSelection() || !hasSelectedText() || !cb->ownsSelection()) return;
    // Replaces only the text Qt took from this edit's selection; anything else in the X selection
    // stays.
    if (cb->text(QClipboard::Selection) != selectedText()) return;
    const QString t = ClipboardText();
    if (t.isEmpty())
        cb->clear(QClipboard::Selection);
    else
        cb->setText(t, QClipboard::Selection);
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent *e)
{
    vcl::TEditMenu m;
    // Set with and without a mask, so that a paste from the menu passes the same filter as one
    // from the keyboard. The masked commands below blank places where the line edit's own would
    // remove characters and shift the literals.
    m.Paste = [this] { Paste(QApplication::clipboard()->text()); };
    if (m_mask.IsMasked()) {
        m.Cut = [this] { Cut(); };
        m.Copy = [this] { Copy(); };
        m.Delete = [this] {
            int c = cursorPosition();
            if (!isReadOnly() && hasSelectedText()) BlankSelection(c);
        };
        m.Undo = false;
    }
    vcl::PopupEditMenu(this, e->globalPos(), m);
}

void TMaskEdit::dropEvent(QDropEvent *e)
{
    if (!e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // Moving the caret ends the selection, so dropped text goes in at the drop point instead of
    // replacing what was selected.
    setCursorPosition(cursorPositionAt(e->position().toPoint()));
    Paste(e->mimeData()->text());
}

// Raises no m_filling, so a return by Esc reaches OnChange as the user's change. The text to
// return to stays the same.
void TMaskEdit::Reset()
{
    const QScopedValueRollback<bool> resetting(m_resetting, true);
    if (text() != m_focusText) {
        if (m_mask.IsMasked())
            Put(m_focusText, 0);
        else
            Put(m_focusText, static_cast<int>(m_focusText.size()));
    }
}

void TMaskEdit::focusInEvent(QFocusEvent *e)
{
    // Entering the edit renews the text that Esc returns to.
    m_focusText = text();
    ++m_resetSerial;
    TControlT<QLineEdit>::focusInEvent(e);
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent *e)
{
    // Qt finishes the selection first, so the clean-up finds it complete. OnClick comes last, and
    // only for a release inside the edit.
    TControlT<QLineEdit>::mouseReleaseEvent(e);
    CleanSelectionClipboard();
    if (OnClick && rect().contains(e->position().toPoint())) OnClick(this);
}

void TMaskEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    TControlT<QLineEdit>::mouseDoubleClickEvent(e);
    CleanSelectionClipboard();
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent *e)
{
    if (!m_mask.IsMasked()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    // Takes only the committed text; text still being composed is not shown, as it would push the
    // literals out of place.
    for (QChar c : e->commitString()) TypeChar(c);
    e->accept();
}

void TMaskEdit::keyPressEvent(QKeyEvent *e)
{
    if (ForwardKey(e)) return;
    std::unique_ptr<QKeyEvent> repl;
    if (!vcl::FilterKey(this, e, OnKeyDown, OnKeyPress, &repl)) {
        e->accept();
        return;
    }
    // k may point into repl, which must live until the end of the method. Accepting and ignoring
    // is done on e, the event Qt checks afterwards.
    QKeyEvent *k = repl ? repl.get() : e;
    // Esc on a changed text restores it and is used up; with nothing to restore it is ignored, so
    // that a parent such as a dialog can act on it.
    if (k->key() == Qt::Key_Escape) {
        if (text() != m_focusText) {
            Reset();
            e->accept();
            return;
        }
        e->ignore();
        return;
    }
    // Comes before the mask test, so a plain edit's paste is filtered too.
    if (k->matches(QKeySequence::Paste)) {
        Paste(QApplication::clipboard()->text());
        return;
    }
    if (!m_mask.IsMasked()) {
        if (vcl::IsSecretUndo(this, k)) return;
        QLineEdit::keyPressEvent(k);
        return;
    }
    // Tested before Delete, since Shift+Delete is also a cut key on some platforms.
    if (k->matches(QKeySequence::Cut)) {
        Cut();
        return;
    }
    if (k->matches(QKeySequence::Copy)) {
        Copy();
        return;
    }
    // Swallowed under a mask, where Put's setText has cleared Qt's undo steps.
    if (k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo)) return;
    if (k->key() == Qt::Key_Delete) {
        if (!isReadOnly()) DeleteForward();
        return;
    }
    const QChar c = vcl::KeyChar(k);
    // Code 8 passes with any modifier; other characters held with Ctrl or Alt are shortcuts and go
    // on to QLineEdit.
    if (c.unicode() == 8 || (c.unicode() >= 32 && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))) {
        if (!isReadOnly()) TypeChar(c);
        return;
    }
    QLineEdit::keyPressEvent(k);  // moves, selection
    CleanSelectionClipboard();
}
