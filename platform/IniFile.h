// INI files of the program (modem.ini, t10.ini): read and written by our own
// code so that every line, its order and its text stay as they were. Only the
// lines that a write changes are rewritten. Section and key names compare
// without regard to case; a section name runs to the last ']' of its line;
// ';' and '#' lines are comments. Texts are Windows-1250, as the program's
// peers write them, and a new file is written so; they are UTF-8 when the
// file starts with a UTF-8 mark, or when its text beyond ASCII is valid
// UTF-8 made of characters Windows-1250 also has (a Linux editor's file).
// A write keeps the file's encoding, and one that would make the next read
// take the file in the other encoding is refused.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

class TIniFile {
public:
    // Loads the file; a missing file is an empty one. Writes are stored at
    // once (autoSave) or by UpdateFile().
    explicit TIniFile(const QString &fileName, bool autoSave = true);

    QString FileName() const { return m_fileName; }
    bool Loaded() const { return m_loaded; }  // the file existed and was read

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSections() const;                       // in file order
    QStringList ReadSection(const QString &section) const;  // key names in order
    QString ReadString(const QString &section, const QString &key, const QString &def = QString()) const;
    // Decimal, or hexadecimal after "$" or "0x"; anything else gives def.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Each returns false when the file could not be written, or the change
    // would not read back as written (then nothing is changed): a text the
    // file's encoding lacks, a line end, a key that is empty, holds '=' or
    // starts with '[', ';' or '#'. Every other line keeps its text and its
    // own line end.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);
    bool WriteBool(const QString &section, const QString &key, bool value);
    bool DeleteKey(const QString &section, const QString &key);
    bool EraseSection(const QString &section);
    // True when a section written under this name is read back under it:
    // no outer blanks or line ends, every character held by the file's
    // encoding, and a new header leaves the file's encoding as it is. (A
    // section the file has in other capitals keeps its own spelling.)
    bool CanWriteSection(const QString &section) const;

    // Writes the lines to the file through a new file renamed over the old one.
    bool UpdateFile();
    // The file's content as it would be written.
    QByteArray Content() const;

private:
    struct Line {
        QByteArray raw;  // the line as in the file, without its line end
        QByteArray eol;  // its own line end; empty: the file's (m_eol)
    };
    struct ContentTag {};
    TIniFile(ContentTag, const QByteArray &content);  // as a file of that content reads
    void Parse(QByteArray data);
    int FindSection(const QString &section) const;      // line index of the header, -1
    int SectionEnd(int header) const;                   // index of the next header or the end
    int FindKey(int header, const QString &key) const;  // line index, -1
    QString Decode(const QByteArray &b) const;
    QByteArray Encode(const QString &s) const;
    bool Changed(const QList<Line> &before);
    bool ReadsBack(const QString &section, const QString &key, const QString &value) const;
    QByteArray Lines() const;  // the content without a UTF-8 mark

    QString m_fileName;
    bool m_autoSave;
    bool m_loaded = false;
    bool m_utf8 = false;
    bool m_mark = false;  // the file starts with a UTF-8 mark
    bool m_finalNewline = true;
    QByteArray m_eol = "\r\n";  // for new lines, and a last line that gets one
    QList<Line> m_lines;
};
