#include <algorithm>
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include "platform/Codepages.h"
#include "platform/IniFile.h"

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("modem.ini");
};

}  // namespace

TEST_F(IniFileTest, ReadsSectionsKeysAndValues)
{
    WriteAll(path, "; profiles\r\n[Hayes]\r\nReset = ATZ \r\nIni1=AT&F\r\nBaudRate=19200\r\n"
                   "Com=\"  spaced \"\r\nIni2=S0=0S9=1S7=120\r\nIni3=E0V1Q0&D2\\N0\\V2\r\n\r\n[Inny modem]\r\nreset=AT&F0\r\n");
    TIniFile ini(path);
    EXPECT_TRUE(ini.Loaded());
    EXPECT_EQ(ini.ReadSections(), QStringList({"Hayes", "Inny modem"}));
    EXPECT_EQ(ini.ReadSection("hayes"), QStringList({"Reset", "Ini1", "BaudRate", "Com", "Ini2", "Ini3"}));
    EXPECT_EQ(ini.ReadString("Hayes", "Ini2"), "S0=0S9=1S7=120");
    EXPECT_EQ(ini.ReadString("Hayes", "Ini3"), "E0V1Q0&D2\\N0\\V2");
    EXPECT_EQ(ini.ReadString("HAYES", "reset"), "ATZ");
    EXPECT_EQ(ini.ReadString("Hayes", "Com"), "  spaced ");
    EXPECT_EQ(ini.ReadString("Hayes", "Ini4", "brak"), "brak");
    EXPECT_EQ(ini.ReadString("Brak", "Reset", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("Hayes", "BaudRate", 0), 19200);
    EXPECT_EQ(ini.ReadInteger("Hayes", "Reset", -7), -7);  // not a number
    EXPECT_EQ(ini.ReadString("Inny modem", "Reset"), "AT&F0");
    EXPECT_TRUE(ini.ValueExists("Hayes", "INI1"));
    EXPECT_FALSE(ini.ValueExists("Hayes", "; profiles"));
    EXPECT_TRUE(ini.SectionExists("inny MODEM"));
}

TEST_F(IniFileTest, IntegerForms)
{
    WriteAll(path, "[a]\nd=42\nh=$1F\nx=0x10\nn=-3\nbad=12abc\nsign=--4\nempty=\n");
    TIniFile ini(path);
    const struct { const char *key; int v; } cases[] = {
        {"d", 42}, {"h", 31}, {"x", 16}, {"n", -3}, {"bad", 99}, {"sign", 99}, {"empty", 99}, {"none", 99},
    };
    for (const auto &c : cases) EXPECT_EQ(ini.ReadInteger("a", c.key, 99), c.v) << c.key;
}

TEST_F(IniFileTest, WritesKeepEveryOtherLineAsItWas)
{
    const QByteArray original =
        "; modem profiles\r\n"
        "[Hayes]\r\n"
        "  Reset = ATZ\r\n"
        "# keep me\r\n"
        "Unknown line without equals\r\n"
        "Ini1=AT&F\r\n"
        "\r\n"
        "[Other]\r\n"
        "Com=COM2\r\n";
    WriteAll(path, original);
    {
        TIniFile ini(path);
        EXPECT_TRUE(ini.WriteString("hayes", "RESET", "ATZ0"));  // key kept as written
        EXPECT_TRUE(ini.WriteString("Hayes", "Ini2", "ATE0"));   // new key after the last one
        EXPECT_TRUE(ini.WriteInteger("New", "BaudRate", 9600));   // new section at the end
    }
    EXPECT_EQ(ReadAll(path),
              "; modem profiles\r\n"
              "[Hayes]\r\n"
              "Reset=ATZ0\r\n"
              "# keep me\r\n"
              "Unknown line without equals\r\n"
              "Ini1=AT&F\r\n"
              "Ini2=ATE0\r\n"
              "\r\n"
              "[Other]\r\n"
              "Com=COM2\r\n"
              "[New]\r\n"
              "BaudRate=9600\r\n");

    // Rewriting the same values changes nothing further.
    TIniFile again(path);
    const QByteArray before = ReadAll(path);
    EXPECT_TRUE(again.WriteString("Hayes", "Reset", "ATZ0"));
    EXPECT_EQ(ReadAll(path), before);

    EXPECT_TRUE(again.DeleteKey("Hayes", "Ini2"));
    EXPECT_TRUE(again.EraseSection("other"));
    EXPECT_EQ(ReadAll(path),
              "; modem profiles\r\n"
              "[Hayes]\r\n"
              "Reset=ATZ0\r\n"
              "# keep me\r\n"
              "Unknown line without equals\r\n"
              "Ini1=AT&F\r\n"
              "\r\n"
              "[New]\r\n"
              "BaudRate=9600\r\n");
}

TEST_F(IniFileTest, LineEndsCodePageAndMissingFile)
{
    // LF lines, no final line end, Windows-1250 text.
    WriteAll(path, "[T10setup]\npath=C:\\Program\xb3\xf3\xbf\nregfile=");
    {
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("T10setup", "path"), QString::fromUtf8("C:\\Programłóż"));
        EXPECT_EQ(ini.Content(), ReadAll(path));  // unchanged round trip
        EXPECT_TRUE(ini.WriteString("T10setup", "regfile", QString::fromUtf8("Żółw.reg")));
    }
    EXPECT_EQ(ReadAll(path), "[T10setup]\npath=C:\\Program\xb3\xf3\xbf\nregfile=\xaf\xf3\xb3w.reg");

    // A missing file reads as empty and is created by the first write; a line
    // end inside a value cannot make a line of its own: such a value is refused.
    const QString fresh = dir.filePath("t10.ini");
    TIniFile ini(fresh);
    EXPECT_FALSE(ini.Loaded());
    EXPECT_EQ(ini.ReadString("T10setup", "path", "d"), "d");
    EXPECT_FALSE(ini.WriteString("T10setup", "path", "a\r\n[x]\nb"));
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_TRUE(ini.WriteString("T10setup", "path", "a [x] b"));
    EXPECT_EQ(ReadAll(fresh), "[T10setup]\r\npath=a [x] b\r\n");
    EXPECT_EQ(TIniFile(fresh).ReadSections(), QStringList{"T10setup"});
}

// Each line keeps its own line end through writes; new lines take CR LF when
// the file has any, and a file without a final line end stays so.
TEST_F(IniFileTest, WritesKeepEachLinesOwnLineEnd)
{
    WriteAll(path, "[Hayes]\r\nReset=ATZ\nIni1=E0\r\n\n[Inny]\nCom=2");
    TIniFile ini(path);
    EXPECT_TRUE(ini.WriteString("Hayes", "Reset", "ATZ0"));
    EXPECT_TRUE(ini.WriteString("Hayes", "Ini2", "S0=0"));
    EXPECT_TRUE(ini.WriteString("Inny", "Com", "3"));
    EXPECT_EQ(ReadAll(path), "[Hayes]\r\nReset=ATZ0\nIni1=E0\r\nIni2=S0=0\r\n\n[Inny]\nCom=3");
    EXPECT_TRUE(ini.WriteString("Nowy", "Reset", "ATZ"));
    EXPECT_EQ(ReadAll(path), "[Hayes]\r\nReset=ATZ0\nIni1=E0\r\nIni2=S0=0\r\n\n[Inny]\nCom=3\r\n[Nowy]\r\nReset=ATZ");
    EXPECT_TRUE(ini.DeleteKey("Hayes", "Reset"));
    EXPECT_TRUE(ini.EraseSection("Nowy"));
    EXPECT_EQ(ReadAll(path), "[Hayes]\r\nIni1=E0\r\nIni2=S0=0\r\n\n[Inny]\nCom=3");

    WriteAll(path, "[a]\nk=1\r\n");
    EXPECT_TRUE(TIniFile(path).WriteString("a", "j", "2"));
    EXPECT_EQ(ReadAll(path), "[a]\nk=1\r\nj=2\r\n");
}

// Without a UTF-8 mark: text that is valid UTF-8 reads (and is written back)
// as UTF-8, anything else as Windows-1250; a pure ASCII file writes Windows-1250.
TEST_F(IniFileTest, EncodingFollowsTheText)
{
    const struct {
        const char *name;
        QByteArray file;
        const char *path;        // what "path" reads (UTF-8 here)
        QByteArray writtenLine;  // the line a write of "Żółw.reg" gives
    } cases[] = {
        {"utf-8", "[T10setup]\npath=/home/jan/Programy Łódź\nregfile=\n", "/home/jan/Programy Łódź",
         "regfile=\xc5\xbb\xc3\xb3\xc5\x82w.reg"},
        {"windows-1250", "[T10setup]\npath=/home/jan/Programy \xa3\xf3\x64\x9f\nregfile=\n", "/home/jan/Programy Łódź",
         "regfile=\xaf\xf3\xb3w.reg"},
        {"ascii", "[T10setup]\npath=/opt/T10\nregfile=\n", "/opt/T10", "regfile=\xaf\xf3\xb3w.reg"},
        // One byte that cannot be UTF-8 makes the whole file Windows-1250.
        {"mixed", "[T10setup]\npath=/x/\xc5\x82\xb3\nregfile=\n", "/x/Ĺ‚ł", "regfile=\xaf\xf3\xb3w.reg"},
        // Windows-1250 that is also valid UTF-8 (D3 A3 would be U+04E3, which that page lacks).
        {"windows-1250 as utf-8", "[T10setup]\npath=SP\xd3\xa3KA\nregfile=\n", "SPÓŁKA", "regfile=\xaf\xf3\xb3w.reg"},
        {"utf-8 mark", "\xef\xbb\xbf[T10setup]\npath=SP\xc3\x93\xc5\x81KA\nregfile=\n", "SPÓŁKA",
         "regfile=\xc5\xbb\xc3\xb3\xc5\x82w.reg"},
    };
    for (const auto &c : cases) {
        WriteAll(path, c.file);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("T10setup", "path"), QString::fromUtf8(c.path)) << c.name;
        EXPECT_EQ(ini.Content(), c.file) << c.name;
        EXPECT_TRUE(ini.WriteString("T10setup", "regfile", QString::fromUtf8("Żółw.reg")));
        EXPECT_TRUE(ReadAll(path).split('\n').contains(c.writtenLine)) << c.name << ": " << ReadAll(path).toHex().constData();
    }
}

TEST_F(IniFileTest, DeferredSaveAndUnwritableFile)
{
    TIniFile ini(path, false);
    ini.WriteString("a", "b", "c");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadAll(path), "[a]\r\nb=c\r\n");

    TIniFile bad(dir.filePath("no/such/folder/x.ini"));
    EXPECT_FALSE(bad.WriteString("a", "b", "c"));
    EXPECT_EQ(bad.ReadString("a", "b"), "c");  // kept in memory
}

// What is written reads back the same, also a value that begins and ends
// with the same quote mark or with a blank; every other value is written as
// it stands, and files written before keep reading as they did.
TEST_F(IniFileTest, WrittenValuesReadBackAsWritten)
{
    const struct {
        const char *value;
        QByteArray line;  // as it stands in the file
    } cases[] = {
        {"AT&F", "Reset=AT&F"},
        {"\"AT&F\"", "Reset=\"\"AT&F\"\""},
        {"'AT&F'", "Reset=\"'AT&F'\""},
        {"\"\"", "Reset=\"\"\"\""},
        {"\"AT&F", "Reset=\"AT&F"},
        {"AT&F'", "Reset=AT&F'"},
        {"\"AT&F'", "Reset=\"AT&F'"},
        {"\"", "Reset=\""},
        {"AT\"&\"F", "Reset=AT\"&\"F"},
        {" ATZ", "Reset=\" ATZ\""},
        {"ATZ\t", "Reset=\"ATZ\t\""},
        {"\"ATZ\" ", "Reset=\"\"ATZ\" \""},
        {"   ", "Reset=\"   \""},
        {"", "Reset="},
    };
    for (const auto &c : cases) {
        const QString v = QString::fromUtf8(c.value);
        for (const bool existing : {false, true}) {  // a new key, and one rewritten
            QFile::remove(path);
            if (existing) WriteAll(path, "[Hayes]\r\nReset=ATZ\r\n");
            ASSERT_TRUE(TIniFile(path).WriteString("Hayes", "Reset", v));
            EXPECT_EQ(ReadAll(path), "[Hayes]\r\n" + c.line + "\r\n") << c.value;
            EXPECT_EQ(TIniFile(path).ReadString("Hayes", "Reset"), v) << c.value << " existing " << existing;
        }
    }

    // Quoted values of files written before (by the program on another system, by
    // hand, t10.ini) still lose their one pair of quotes.
    WriteAll(path, "[Hayes]\r\nReset=\"AT&F\"\r\nIni1='E0'\r\n[T10setup]\r\npath=\"C:\\Program Files\\T10\"\r\n");
    const TIniFile old(path);
    EXPECT_EQ(old.ReadString("Hayes", "Reset"), "AT&F");
    EXPECT_EQ(old.ReadString("Hayes", "Ini1"), "E0");
    EXPECT_EQ(old.ReadString("T10setup", "path"), "C:\\Program Files\\T10");
}

namespace {
// Every Windows-1250 pair of a Polish capital before a Polish letter that is
// also valid UTF-8 (C2-DF before 80-BF).
QStringList PolishPairs()
{
    QStringList r;
    for (const char *lead : {"Ć", "Ę", "Ń", "Ó"})
        for (const char *next : {"ą", "ł", "ś", "ź", "ż", "Ą", "Ł", "Ś", "Ź", "Ż"})
            r << QString::fromUtf8(lead) + QString::fromUtf8(next);
    return r;
}
}  // namespace

// Section names and values with brackets, '=', ';' and Polish letters are read
// back as written, whatever the file held before (nothing, only ASCII, text in
// either encoding), each under one section after three stores; the file keeps
// its encoding and every text it held.
TEST_F(IniFileTest, NamesAndValuesReadBackAsWrittenInEveryEncoding)
{
    QStringList texts = {"Modem [USB]", "[Modem]", "Modem]", "a]b[c", "]", "x=y", ";Modem", "Modem;1", "#2", "SPÓŁKA",
                         "Łódź [Ń]=;", "AT&F=1;[x]"};
    for (const QString &p : PolishPairs()) texts << QStringLiteral("SP") + p + QStringLiteral("KA");
    const struct {
        const char *name;
        QByteArray file;   // what the file held before
        bool utf8;         // the encoding it stays in
    } files[] = {
        {"missing", QByteArray(), false},
        {"ascii", "; profile\r\n[Hayes]\r\nReset=ATZ\r\n", false},
        {"windows-1250", "[Hayes]\r\nReset=ATZ\r\nOpis=\xa3\xf3\x64\x9f\r\n", false},
        {"utf-8", "[Hayes]\r\nReset=ATZ\r\nOpis=\xc5\x81\xc3\xb3\x64\xc5\xba\r\n", true},
        {"utf-8 mark", "\xef\xbb\xbf[Hayes]\r\nReset=ATZ\r\nOpis=\xc5\x81\xc3\xb3\x64\xc5\xba\r\n", true},
    };
    for (const auto &f : files)
        for (const QString &t : texts) {
            SCOPED_TRACE(std::string(f.name) + " " + t.toStdString());
            QFile::remove(path);
            if (!f.file.isNull()) WriteAll(path, f.file);
            ASSERT_TRUE(TIniFile(path).CanWriteSection(t));
            for (int n = 0; n < 3; ++n) {
                TIniFile ini(path);
                ASSERT_TRUE(ini.WriteString(t, "Reset", t));
                ASSERT_TRUE(ini.WriteString(t, "Ini1", "E0V1" + t));
            }
            const TIniFile back(path);
            EXPECT_EQ(back.ReadSections().count(t), 1) << back.ReadSections().join('|').toStdString();
            EXPECT_EQ(back.ReadString(t, "Reset"), t);
            EXPECT_EQ(back.ReadString(t, "Ini1"), "E0V1" + t);
            if (!f.file.isNull()) {
                EXPECT_EQ(back.ReadString("Hayes", "Reset"), "ATZ");
                EXPECT_TRUE(ReadAll(path).startsWith(f.file));  // every line kept as it was
                if (f.file.contains("Opis")) {
                    EXPECT_EQ(back.ReadString("Hayes", "Opis"), QString::fromUtf8("Łódź"));
                }
            }
            const QByteArray header = "[" + (f.utf8 ? t.toUtf8() : QStringToWin1250(t)) + "]";
            EXPECT_TRUE(ReadAll(path).split('\n').contains(header + "\r")) << ReadAll(path).toHex().constData();
        }
}

// A text that would make the file read in the other encoding next time is not
// written: Windows-1250 letters that spell UTF-8 of that page's own letters
// ("Ĺ‚" is C5 82, "ł" in UTF-8), a character Windows-1250 lacks in a UTF-8 file
// without a mark. Names that cannot be read back are told before.
TEST_F(IniFileTest, WritesThatWouldNotReadBackAreRefused)
{
    const struct {
        const char *name;
        QByteArray file;
        const char *text;
    } cases[] = {
        {"ascii", "[Hayes]\r\nReset=ATZ\r\n", "Ĺ‚"},
        {"missing", QByteArray(), "Ä…"},
        {"utf-8", "[Hayes]\r\nOpis=\xc5\x81\xc3\xb3\x64\xc5\xba\r\n", "Ωmega"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (!c.file.isNull()) WriteAll(path, c.file);
        const QString t = QString::fromUtf8(c.text);
        TIniFile ini(path);
        EXPECT_FALSE(ini.CanWriteSection(t));
        EXPECT_FALSE(ini.WriteString(t, "Reset", "ATZ"));
        EXPECT_FALSE(ini.WriteString("Hayes", "Reset", t));
        EXPECT_FALSE(ini.SectionExists(t));
        EXPECT_EQ(ini.ReadString("Hayes", "Reset", "brak"), c.file.contains("Reset") ? "ATZ" : "brak");
        EXPECT_EQ(ReadAll(path), c.file);
        EXPECT_EQ(ini.Content(), c.file);
    }
    TIniFile ini(path);
    for (const char *bad : {"", " Modem", "Modem ", "Mo\ndem", "Ω"}) EXPECT_FALSE(ini.CanWriteSection(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(TIniFile(dir.filePath("new.ini")).CanWriteSection("Modem [USB]"));
}

// Keys, section names and values that would not read back are refused and
// leave the file and its content in memory as they were: a text the file's
// code page lacks, a key the reader takes for no key, a comment or a section
// header, a line end.
TEST_F(IniFileTest, KeysNamesAndValuesThatCannotReadBackAreRefused)
{
    const QByteArray cp1250 = "[Hayes]\r\nReset=ATZ\r\nOpis=\xa3\xf3\x64\x9f\r\n";
    const QByteArray utf8 = "[Hayes]\r\nReset=ATZ\r\nOpis=\xc5\x81\xc3\xb3\x64\xc5\xba\r\n";
    const struct {
        QByteArray file;
        const char *section, *key, *value;
    } cases[] = {
        {cp1250, "Nowy", "Ini1", "E0ΩV1"},
        {cp1250, "Hayes", "Reset", "E0ΩV1"},
        {cp1250, "Modem Ω", "Reset", "ATZ"},
        {cp1250, "Hayes", "IniΩ", "ATZ"},
        {utf8, "Nowy", "Ini1", "E0ΩV1"},
        {utf8, "Modem Ω", "Reset", "ATZ"},
        {cp1250, "Hayes", "k=v", "1"},
        {cp1250, "Hayes", "[k]", "1"},
        {cp1250, "Hayes", "[k=v]", "1"},
        {cp1250, "Hayes", "[k", "1"},
        {cp1250, "Hayes", ";k", "1"},
        {cp1250, "Hayes", "#k", "1"},
        {cp1250, "Hayes", "", "1"},
        {cp1250, "Hayes", "  ", "1"},
        {cp1250, "Hayes", "k\nl", "1"},
        {cp1250, "Hayes", "Reset", "ATZ\r\n[x]"},
        {cp1250, "Mo\ndem", "Reset", "ATZ"},
        {utf8, "Nowy", "=", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key + " / " + c.value);
        WriteAll(path, c.file);
        for (int n = 0; n < 2; ++n) {  // a second try appends nothing either
            TIniFile ini(path);
            EXPECT_FALSE(ini.WriteString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
            EXPECT_EQ(ini.Content(), c.file);
            EXPECT_EQ(ReadAll(path), c.file);
            EXPECT_EQ(ini.ReadSections(), QStringList{"Hayes"});
        }
    }
}

namespace {
// The file as lines, each with its own line end.
QList<QByteArray> LinesWithEnds(const QByteArray &b)
{
    QList<QByteArray> r;
    for (qsizetype a = 0; a < b.size();) {
        const qsizetype n = b.indexOf('\n', a);
        const qsizetype e = n < 0 ? b.size() : n + 1;
        r << b.mid(a, e - a);
        a = e;
    }
    return r;
}
}  // namespace

// Over section names, keys and values of every kind, in files of every
// encoding and line end: a write that returns true reads back (and leaves the
// other values and every other line as they were, line ends included), one
// that returns false leaves the file byte for byte.
TEST_F(IniFileTest, EveryWriteReadsBackOrLeavesTheFile)
{
    const struct {
        const char *name;
        QByteArray file;
    } files[] = {
        {"missing", QByteArray()},
        {"ascii", "; profile\r\n[Hayes]\r\nReset=ATZ\r\n\r\n[Inny]\r\nIni1=E0\r\n"},
        {"windows-1250", "[Hayes]\nReset=ATZ\nOpis=\xa3\xf3\x64\x9f\n"},
        {"utf-8", "[Hayes]\r\nReset=ATZ\r\nOpis=\xc5\x81\xc3\xb3\x64\xc5\xba\r\n"},
        {"utf-8 mark", "\xef\xbb\xbf[Hayes]\r\nReset=ATZ\r\nOpis=\xc5\x81\xc3\xb3\x64\xc5\xba\r\n"},
        {"mixed line ends", "[Hayes]\r\nReset=ATZ\n# uwaga\r\n\n[Inny]\nIni1=E0"},
    };
    const char *sections[] = {"Hayes", "hayes", " Hayes", "Nowy", "Modem [USB]", "[x]", "Łódź", "Modem Ω", "Ĺ‚", "", "Mo\ndem"};
    const char *keys[] = {"Reset", "RESET", "Ini1", "Łąka", "k]", "k=v", "[k]", "[k", ";k", "#k", "", " ", "Ω", "a\nb"};
    const char *values[] = {"ATZ", "", " x ", "\"q\"", "[s]", "a=b;c", "Żółw", "E0ΩV1", "Ĺ‚", "a\r\nb"};
    const std::pair<const char *, const char *> known[] = {{"Hayes", "Reset"}, {"Hayes", "Opis"}, {"Inny", "Ini1"}};
    for (const auto &f : files) {
        int written = 0, refused = 0;
        for (const char *s : sections)
            for (const char *k : keys)
                for (const char *v : values) {
                    SCOPED_TRACE(std::string(f.name) + ": " + s + " / " + k + " / " + v);
                    QFile::remove(path);
                    if (!f.file.isNull()) WriteAll(path, f.file);
                    const QString section = QString::fromUtf8(s), key = QString::fromUtf8(k), value = QString::fromUtf8(v);
                    const TIniFile old(path);
                    TIniFile ini(path);
                    if (!ini.WriteString(section, key, value)) {
                        ++refused;
                        ASSERT_EQ(ReadAll(path), f.file);
                        ASSERT_EQ(ini.Content(), f.file);
                        continue;
                    }
                    ++written;
                    const TIniFile back(path);
                    ASSERT_TRUE(back.ValueExists(section, key));
                    ASSERT_EQ(back.ReadString(section, key), value);
                    for (const auto &[ks, kk] : known)
                        if (QString::fromLatin1(ks).compare(section.trimmed(), Qt::CaseInsensitive) != 0 ||
                            QString::fromLatin1(kk).compare(key.trimmed(), Qt::CaseInsensitive) != 0) {
                            ASSERT_EQ(back.ReadString(ks, kk, "-"), old.ReadString(ks, kk, "-")) << ks << "/" << kk;
                        }
                    const auto headers = [&](const TIniFile &i) {
                        const QStringList names = i.ReadSections();
                        return std::count_if(names.cbegin(), names.cend(), [&](const QString &n) {
                            return n.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
                        });
                    };
                    ASSERT_EQ(headers(back), std::max<qsizetype>(headers(old), 1));
                    // Every line but the one rewritten stays as it was, with its line end
                    // (the last line of a file without one gets one when lines follow).
                    const QList<QByteArray> before = LinesWithEnds(f.file), after = LinesWithEnds(ReadAll(path));
                    int missing = 0;
                    qsizetype at = 0;
                    for (const QByteArray &l : before) {
                        const bool open = &l == &before.last() && !l.endsWith('\n');
                        qsizetype i = at;
                        while (i < after.size() && after[i] != l && !(open && (after[i] == l + "\r\n" || after[i] == l + "\n")))
                            ++i;
                        if (i == after.size()) {
                            ++missing;
                        } else {
                            at = i + 1;
                        }
                    }
                    ASSERT_LE(missing, 1) << ReadAll(path).toHex().constData();
                }
        // Both kinds occur in every file.
        EXPECT_GT(written, 100) << f.name;
        EXPECT_GT(refused, 100) << f.name;
    }
}
