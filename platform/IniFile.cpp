#include "platform/IniFile.h"
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include "platform/Codepages.h"

namespace {

QByteArray Trimmed(const QByteArray &b)
{
    qsizetype a = 0, e = b.size();
    while (a < e && (b[a] == ' ' || b[a] == '\t')) ++a;
    while (e > a && (b[e - 1] == ' ' || b[e - 1] == '\t')) --e;
    return b.mid(a, e - a);
}

bool HasWide(const QByteArray &b)
{
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Text beyond ASCII that decodes as UTF-8 without a fault into characters
// Windows-1250 also has: a file written by a Linux editor. Windows-1250 text
// is rarely valid UTF-8 (a capital letter before one of 80-BF, such as
// D3 A3 "ÓŁ"), and when it is, it decodes into characters that page lacks
// (U+04E3 here); only the letters Â Ă Ä Ĺ Ë before one of 80-BF, which no
// Polish text holds, could be taken either way.
bool IsUtf8Text(const QByteArray &b)
{
    if (!HasWide(b)) return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString s = utf8.decode(b);
    if (utf8.hasError()) return false;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && (u < 0xA0 || UnicodeToWin1250(u) < 0)) return false;
    }
    return true;
}

bool IsComment(const QByteArray &t) { return t.startsWith(';') || t.startsWith('#'); }

// A value read back loses one pair of enclosing quotes and its outer blanks:
// one that would lose either is written inside a pair of quotes of its own.
QByteArray StoredValue(const QByteArray &v)
{
    if (v.isEmpty()) return v;
    const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (!quoted && !blank(v.front()) && !blank(v.back())) return v;
    return '"' + v + '"';
}

// "[name]" -> name (up to the last ']'); false when the line is no section header.
bool SectionName(const QByteArray &raw, QByteArray &name)
{
    const QByteArray t = Trimmed(raw);
    if (!t.startsWith('[')) return false;
    const qsizetype close = t.lastIndexOf(']');  // a name may hold ']' itself
    if (close < 0) return false;
    name = Trimmed(t.mid(1, close - 1));
    return true;
}

// "key=value" -> key and value; false for other lines.
bool KeyValue(const QByteArray &raw, QByteArray &key, QByteArray &value)
{
    const QByteArray t = Trimmed(raw);
    if (t.isEmpty() || IsComment(t) || t.startsWith('[')) return false;
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0) return false;
    key = Trimmed(t.left(eq));
    value = Trimmed(t.mid(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return !key.isEmpty();
}

}  // namespace

TIniFile::TIniFile(const QString &fileName, bool autoSave) : m_fileName(fileName), m_autoSave(autoSave)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return;
    m_loaded = true;
    Parse(f.readAll());
}

TIniFile::TIniFile(ContentTag, const QByteArray &content) : m_autoSave(false) { Parse(content); }

void TIniFile::Parse(QByteArray data)
{
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_utf8 = m_mark = true;
        data.remove(0, 3);
    } else {
        m_utf8 = IsUtf8Text(data);
    }
    if (data.isEmpty()) return;
    m_eol = data.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    m_finalNewline = data.endsWith('\n');
    QList<QByteArray> parts = data.split('\n');
    if (m_finalNewline) parts.removeLast();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QByteArray &p = parts[i];
        QByteArray eol = "\n";
        if (p.endsWith('\r')) {
            p.chop(1);
            eol = "\r\n";
        }
        if (i + 1 == parts.size() && !m_finalNewline) eol.clear();
        m_lines.append({p, eol});
    }
}

QString TIniFile::Decode(const QByteArray &b) const
{
    return m_utf8 ? QString::fromUtf8(b) : Win1250ToQString(b);
}

QByteArray TIniFile::Encode(const QString &s) const
{
    // A line end inside a written text would make lines of its own.
    QString t(s);
    t.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
    return m_utf8 ? t.toUtf8() : QStringToWin1250(t);
}

int TIniFile::FindSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        QByteArray name;
        if (SectionName(m_lines[i].raw, name) && Decode(name).compare(section.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TIniFile::SectionEnd(int header) const
{
    for (int i = header + 1; i < m_lines.size(); ++i) {
        QByteArray name;
        if (SectionName(m_lines[i].raw, name)) return i;
    }
    return static_cast<int>(m_lines.size());
}

int TIniFile::FindKey(int header, const QString &key) const
{
    if (header < 0) return -1;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        QByteArray k, v;
        if (KeyValue(m_lines[i].raw, k, v) && Decode(k).compare(key.trimmed(), Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool TIniFile::SectionExists(const QString &section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return FindKey(FindSection(section), key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    QStringList r;
    for (const Line &l : m_lines) {
        QByteArray name;
        if (SectionName(l.raw, name)) r.append(Decode(name));
    }
    return r;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList r;
    const int h = FindSection(section);
    if (h < 0) return r;
    const int end = SectionEnd(h);
    for (int i = h + 1; i < end; ++i) {
        QByteArray k, v;
        if (KeyValue(m_lines[i].raw, k, v)) r.append(Decode(k));
    }
    return r;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const int i = FindKey(FindSection(section), key);
    if (i < 0) return def;
    QByteArray k, v;
    KeyValue(m_lines[i].raw, k, v);
    return Decode(v);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    QString s = ReadString(section, key).trimmed();
    if (s.isEmpty()) return def;
    bool ok = false;
    int v;
    bool neg = false;
    if (s.startsWith(QChar('-')) || s.startsWith(QChar('+'))) {
        neg = s.startsWith(QChar('-'));
        s.remove(0, 1);
    }
    if (s.startsWith(QChar('$')))
        v = s.mid(1).toInt(&ok, 16);
    else if (s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toInt(&ok, 16);
    else
        v = s.toInt(&ok, 10);
    if (!ok || s.contains(QChar('-')) || s.contains(QChar('+'))) return def;
    return neg ? -v : v;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QList<Line> before = m_lines;
    int h = FindSection(section);
    if (h < 0) {
        m_lines.append({"[" + Encode(section.trimmed()) + "]", {}});
        h = static_cast<int>(m_lines.size()) - 1;
    }
    const int i = FindKey(h, key);
    if (i >= 0) {
        // Keep the key as it is written in the file.
        QByteArray k, v;
        KeyValue(m_lines[i].raw, k, v);
        m_lines[i].raw = k + "=" + StoredValue(Encode(value));
    } else {
        // After the section's last non-blank line.
        int at = SectionEnd(h);
        while (at > h + 1 && Trimmed(m_lines[at - 1].raw).isEmpty()) --at;
        m_lines.insert(at, {Encode(key.trimmed()) + "=" + StoredValue(Encode(value)), {}});
    }
    if (!ReadsBack(section, key, value)) {
        m_lines = before;
        return false;
    }
    return Changed(before);
}

bool TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::DeleteKey(const QString &section, const QString &key)
{
    const int i = FindKey(FindSection(section), key);
    if (i < 0) return true;
    const QList<Line> before = m_lines;
    m_lines.removeAt(i);
    return Changed(before);
}

bool TIniFile::EraseSection(const QString &section)
{
    const QList<Line> before = m_lines;
    bool any = false;
    for (int h = FindSection(section); h >= 0; h = FindSection(section)) {
        m_lines.remove(h, SectionEnd(h) - h);
        any = true;
    }
    return any ? Changed(before) : true;
}

// A change that would make the next read take the file in the other encoding
// (text beyond ASCII that would then read differently) is not made.
bool TIniFile::Changed(const QList<Line> &before)
{
    if (!m_mark) {
        const QByteArray body = Lines();
        if (HasWide(body) && IsUtf8Text(body) != m_utf8) {
            m_lines = before;
            return false;
        }
    }
    return m_autoSave ? UpdateFile() : true;
}

bool TIniFile::CanWriteSection(const QString &section) const
{
    if (section.isEmpty() || section != section.trimmed() || section.contains(QChar('\r')) ||
        section.contains(QChar('\n')))
        return false;
    bool ok = true;
    const QByteArray name = m_utf8 ? section.toUtf8() : QStringToWin1250(section, &ok);
    QByteArray back;
    if (!ok || !SectionName("[" + name + "]", back) || Decode(back) != section) return false;
    if (m_mark || FindSection(section) >= 0) return true;  // no new header
    const QByteArray body = Lines() + m_eol + "[" + name + "]";
    return !HasWide(body) || IsUtf8Text(body) == m_utf8;
}

// The next read of the content finds the value under the section and key.
bool TIniFile::ReadsBack(const QString &section, const QString &key, const QString &value) const
{
    const TIniFile next(ContentTag{}, Content());
    return next.ValueExists(section, key) && next.ReadString(section, key) == value;
}

QByteArray TIniFile::Lines() const
{
    QByteArray out;
    for (int i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].raw;
        if (i + 1 < m_lines.size() || m_finalNewline) out += m_lines[i].eol.isEmpty() ? m_eol : m_lines[i].eol;
    }
    return out;
}

QByteArray TIniFile::Content() const { return m_mark ? "\xEF\xBB\xBF" + Lines() : Lines(); }

bool TIniFile::UpdateFile()
{
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray data = Content();
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}
