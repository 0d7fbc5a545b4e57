/*
 * Backs the string list with change notice and maps Qt modifiers and buttons to the layer's own.
 * Edits to the list end in Changed(), which calls OnChange at once or, between BeginUpdate and
 * EndUpdate, only marks a notice as pending. The outermost EndUpdate then sends a single call for
 * the block.
 */
#include "platform/VclTypes.h"
#include "platform/T10Error.h"

const QString &TStrings::operator[](int i) const
{
    if (i < 0 || i >= Count()) RaiseRangeError("list index", i, 0, Count() - 1);
    return m_list[i];
}

void TStrings::Put(int i, const QString &s)
{
    if (i < 0 || i >= Count()) RaiseRangeError("list index", i, 0, Count() - 1);
    // Storing an equal text sends no notice.
    if (m_list[i] == s) return;
    m_list[i] = s;
    Changed();
}

int TStrings::Add(const QString &s)
{
    m_list.append(s);
    Changed();
    return Count() - 1;
}

void TStrings::Insert(int i, const QString &s)
{
    // i == Count() is allowed here and appends.
    if (i < 0 || i > Count()) RaiseRangeError("list index", i, 0, Count());
    m_list.insert(i, s);
    Changed();
}

void TStrings::Delete(int i)
{
    if (i < 0 || i >= Count()) RaiseRangeError("list index", i, 0, Count() - 1);
    m_list.removeAt(i);
    Changed();
}

void TStrings::Clear()
{
    if (m_list.isEmpty()) return;
    m_list.clear();
    Changed();
}

void TStrings::AddStrings(const TStrings &other)
{
    if (other.m_list.isEmpty()) return;
    m_list.append(other.m_list);
    Changed();
}

QString TStrings::Text() const
{
    QString t;
    for (const QString &s : m_list) {
        t += s;
        t += QStringLiteral("\r\n");
    }
    return t;
}

void TStrings::SetText(const QString &text)
{
    QString t = text;
    // CR LF must go first: replacing lone CRs before it would turn "a\r\nb" into three lines, the
    // middle one empty.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace('\r', '\n');
    QStringList l = t.split('\n');
    // "a\r\n" gives one line, "a\n\n" gives "a" and an empty line, and empty text gives no lines.
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();  // a final break ends the last line
    SetList(l);
}

void TStrings::SetList(const QStringList &l)
{
    if (m_list == l) return;
    m_list = l;
    Changed();
}

void TStrings::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0 && m_pending) {
        // Cleared before the call, so an update block inside the handler that changes nothing does
        // not notify again.
        m_pending = false;
        if (OnChange) OnChange();
    }
}

void TStrings::Changed()
{
    if (m_updating > 0) {
        m_pending = true;
        return;
    }
    if (OnChange) OnChange();
}

TShiftState ShiftFromModifiers(Qt::KeyboardModifiers m, Qt::MouseButtons b)
{
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

TMouseButton MouseButtonFrom(Qt::MouseButton b)
{
    if (b == Qt::RightButton) return mbRight;
    if (b == Qt::MiddleButton) return mbMiddle;
    // Any other button, Qt::NoButton included, also counts as left.
    return mbLeft;
}
