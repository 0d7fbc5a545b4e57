// The test window: its memo as the program-wide log and the developer tools
// that work on files.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include "ShellTestUtil.h"
#include "core/CommLog.h"
#include "core/DfcScramble.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "shell/UnitTesty.h"
#include "wireless/UnitRadio.h"

namespace {
void Key(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
}

bool Write(const QString &name, const QByteArray &b)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

QByteArray Read(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

const QByteArray kListing = "0001                org   00000h\r\n"
                            "0002  E:00   WersjaROM:        ds    6\r\n"
                            "0003  E:F0   OkresTMO1:        ds    1\r\n"
                            "0004  E:05   Rok_RTC:          ds    1\r\n";
}

TEST(TestWindow, LogCollectsWhileHiddenAndOnlyDeleteClearsIt)
{
    LogClear();
    TFormTesty w;
    ASSERT_FALSE(w.isVisible());
    LogLine("Rx: 01 02");
    LogLine("Rs Timeout, cnt=1 stop_");
    EXPECT_EQ(LogLines(), (QStringList{"Rx: 01 02", "Rs Timeout, cnt=1 stop_"}));
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());  // kept once: the memo holds nothing while hidden
    w.show();
    EXPECT_EQ(w.Memo1->toPlainText(), "Rx: 01 02\nRs Timeout, cnt=1 stop_");  // the whole trace
    ASSERT_EQ(FormRadio, nullptr);
    Key(w.Memo1, Qt::Key_AsciiTilde, "~");  // radio window closed: nothing listed
    Key(w.Memo1, Qt::Key_A, "a");
    EXPECT_EQ(w.Memo1->toPlainText(), "Rx: 01 02\nRs Timeout, cnt=1 stop_");
    Key(w.Memo1, Qt::Key_Delete);
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(LogLines().isEmpty());
    LogLine("next");
    EXPECT_EQ(w.Memo1->toPlainText(), "next");
    w.hide();
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(LogLines(), QStringList{"next"});
}

// A log that grows while a device is polled keeps its last 20,000 lines under
// a line that says older ones were dropped, shown the same way in the memo.
TEST(TestWindow, LogKeepsItsLast20000LinesUnderANotice)
{
    LogClear();
    TFormTesty w;
    const QString notice = QStringLiteral("(starsze wiersze usunięto - dziennik zachowuje ostatnie 20000 wierszy)");
    for (int i = 0; i < LogMaxLines; ++i) LogLine(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(LogLines().size(), LogMaxLines);
    EXPECT_EQ(LogLines().first(), "line 0");  // nothing dropped yet, no notice
    w.show();
    for (int i = LogMaxLines; i < LogMaxLines + 1500; ++i) LogLine(QStringLiteral("line %1").arg(i));
    const QStringList &l = LogLines();
    ASSERT_EQ(l.size(), LogMaxLines + 1);
    EXPECT_EQ(l.first(), notice);
    EXPECT_EQ(l.at(1), "line 1500");
    EXPECT_EQ(l.last(), QStringLiteral("line %1").arg(LogMaxLines + 1499));
    EXPECT_EQ(LogDroppedLines(), 1500);
    EXPECT_EQ(w.Memo1->toPlainText(), l.join('\n'));
    w.hide();
    for (int i = 0; i < 10; ++i) LogLine("later");
    w.show();
    EXPECT_EQ(w.Memo1->toPlainText(), LogLines().join('\n'));
    EXPECT_EQ(LogLines().size(), LogMaxLines + 1);
    LogClear();
}

TEST(TestWindow, GraveAccentListsTheVariableTableIntoTheSecondMemo)
{
    TFormTesty w;
    w.M2->setPlainText("old");
    BuildKv10VarTable();
    Key(w.M2, Qt::Key_QuoteLeft, "`");
    const QStringList lines = w.M2->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 171);
    EXPECT_EQ(lines[0], "wersja_ROM   : $00");
    EXPECT_TRUE(lines.contains("has_komp     : $DB"));
}

// A definition file loaded while the window is hidden (every new KV-5 or
// KV-6 data) lays out no listing there; the window shows the last one.
TEST(TestWindow, TheVariableTableListingWaitsForTheWindowsShow)
{
    TFormTesty w;
    w.M2->setPlainText("old");
    BuildKv10VarTable();
    DumpVarTable();
    EXPECT_EQ(w.M2->toPlainText(), "old");
    w.show();
    EXPECT_EQ(w.M2->toPlainText(), VarTableDumpLines().join('\n'));
    BuildKv5VarTable();
    DumpVarTable();  // shown: at once
    EXPECT_EQ(w.M2->toPlainText(), VarTableDumpLines().join('\n'));
    w.hide();
}

TEST(TestWindow, FileTools)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString home = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    QStringList messages;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        messages << t;
        return int(T10Dlg::Ok);
    });
    TFormTesty w;
    struct Case {
        const char *tool;
        QString input;       // file written before the tool runs (empty: none)
        QByteArray content;
        QString output;      // file the tool must write (empty: none)
        QString edit1;       // Edit1 afterwards
        QString message;     // message shown, if any
    };
    const QByteArray equs = "0100  =0000   ; constants\r\n"
                            "0101  =0010   SMSMESSlen   equ  10h\r\n"
                            "0102  =0AB1   MaxTel:      = 0AB1h\r\n"
                            "0103  E:20    ?tmp:        ds   2\r\n"
                            "0104  E:22    Bufor:       ds   4\r\n";
    const Case cases[] = {
        {"Read KV5 lst", "kv5.lst", kListing, "kv5.lst#", "KV5v0 ok!", ""},
        {"Read KV6 lst", "kv62.dfd", kListing, "kv62.dfd#", "KV6v2 ok!", ""},
        {"Read KV5 lst", "", "", "", "-", ""},  // no listing: nothing changes
        {"dfd->dfc", "kv9.dfd", kListing, "kv9.dfc", "OK", ""},
        {"dfd->dfc", "", "", "", "-", ""},
        {"Button9", "kv5x.lst", equs, "kv5x.lsto", "-", ""},
        {"Button9", "", "", "", "-", "Nie otwarto pliku brak.lst"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.input.toStdString());
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(tmp.path());
        QDir::setCurrent(tmp.path());
        messages.clear();
        if (!c.input.isEmpty()) {
            ASSERT_TRUE(Write(c.input, c.content));
        }
        w.Edit1->setText("-");
        const QString tool = c.tool;
        if (tool == "Read KV5 lst") w.Button2Click();
        if (tool == "Read KV6 lst") w.Button1Click();
        if (tool == "dfd->dfc") {
            w.Edit1->setText(c.input.isEmpty() ? "brak.dfd" : c.input);
            w.Button4Click();
            if (c.input.isEmpty()) w.Edit1->setText("-");
        }
        if (tool == "Button9") {
            T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &) { return c.input.isEmpty() ? QString("brak.lst") : c.input; });
            w.Button9Click();
        }
        EXPECT_EQ(w.Edit1->text(), c.edit1);
        EXPECT_EQ(messages.join("|"), c.message);
        if (!c.output.isEmpty()) {
            EXPECT_TRUE(QFile::exists(c.output));
        }
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), (c.input.isEmpty() ? 0 : 1) + (c.output.isEmpty() ? 0 : 1));
    }
    // The written files themselves.
    QDir::setCurrent(tmp.path());
    ASSERT_TRUE(Write("kv9.dfd", kListing));
    w.Edit1->setText("kv9.dfd");
    w.Button4Click();
    QByteArray scrambled = Read("kv9.dfc");
    EXPECT_EQ(DfcScrambleLine(scrambled.left(scrambled.indexOf('\r')), DfcScrambleByte()), kListing.left(kListing.indexOf('\r')));
    BuildKv5VarTable();
    ASSERT_TRUE(LoadDefinitionFile("kv9.dfc"));
    EXPECT_EQ(pv::OkresTMO1.a, 0xF0);
    EXPECT_EQ(pv::Rok_RTC.a, 0x105);  // the page rule of the loader
    EXPECT_EQ(pv::WersjaROM.a, 0);

    ASSERT_TRUE(Write("kv5.lst", kListing));
    w.Button2Click();
    const QByteArray src = Read("kv5.lst#");
    EXPECT_TRUE(src.contains("PV_ENTRY(OkresTMO1, \"OkresTMO1\", 240)"));
    EXPECT_TRUE(src.contains("PV_VAR(Rok_RTC)"));

    ASSERT_TRUE(Write("c.lst", equs));
    T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString("c.lst"); });
    w.Button9Click();
    EXPECT_EQ(QString::fromLatin1(Read("c.lsto")), "SMSMESSlen        := $10;          \r\n"
                              "MaxTel            := $0AB1;        \r\n"
                              "Bufor             := $22;          \r\n");
    T10Dlg::SetAnswerer(nullptr);
    T10Dlg::SetFileAnswerer(nullptr);
    QDir::setCurrent(home);
    BuildKv5VarTable();
}

TEST(TestWindow, ReadEventsStoresTheRingAsAnEventRead)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    DataDir = tmp.path();
    FileDir.clear();
    EventFileName = "test.E04";
    TFormTesty w;
    QByteArray file(2048, '\0');
    // entries 0 and 1 in ring order, entry 1 the newest
    const char e0[4] = {0x10, 0x3C, 0x25, 0x01}, e1[4] = {0x10, 0x40, 0x25, 0x02};
    file.replace(1024, 4, QByteArray(e0, 4));
    file.replace(1028, 4, QByteArray(e1, 4));
    ASSERT_TRUE(Write(tmp.filePath("ev.bin"), file));
    QString chosen = tmp.filePath("ev.bin");
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &q) {
        EXPECT_FALSE(q.Save);
        return chosen;
    });
    w.Button8Click();
    ASSERT_NE(FormEV, nullptr);
    EXPECT_TRUE(FormEV->isVisible());
    ASSERT_EQ(FormEV->AllEvents.size(), 3);  // newest first, then the gap of a first read
    EXPECT_TRUE(FormEV->AllEvents[2].IsGap());
    EXPECT_EQ(FormEV->AllEvents[0].Event[3], 0x02);
    EXPECT_EQ(FormEV->AllEvents[0].Address, 4);  // its byte address in the event memory
    EXPECT_EQ(FormEV->AllEvents[1].Address, 0);
    EXPECT_TRUE(QFile::exists(tmp.filePath("test.E04")));
    // An empty ring stores nothing.
    const qint64 size = QFileInfo(tmp.filePath("test.E04")).size();
    ASSERT_TRUE(Write(tmp.filePath("empty.bin"), QByteArray(2048, '\0')));
    chosen = tmp.filePath("empty.bin");
    w.Button8Click();
    EXPECT_EQ(QFileInfo(tmp.filePath("test.E04")).size(), size);
    // No file chosen: nothing read or stored.
    chosen.clear();
    w.Button8Click();
    EXPECT_EQ(QFileInfo(tmp.filePath("test.E04")).size(), size);
    ASSERT_EQ(FormEV->AllEvents.size(), 3);
    T10Dlg::SetFileAnswerer(nullptr);
}

TEST(TestWindow, ImageTools)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString home = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    T10Dlg::SetAnswerer([](const QString &, T10Dlg::Kind) { return int(T10Dlg::Yes); });
    QString chosen;
    QString folder;
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &q) {
        folder = q.Folder;
        return chosen;
    });
    TFormTesty w;
    PanelImage = {};
    PanelImageRef = {};

    // "read kv6 bin": the first 1024 bytes into both images, from the current folder.
    QByteArray bin(1100, '\0');
    for (int i = 0; i < bin.size(); ++i) bin[i] = char(i * 7);
    ASSERT_TRUE(Write("kv6.bin", bin));
    chosen = "kv6.bin";
    w.BitBtn7Click();
    EXPECT_EQ(QFileInfo(folder).canonicalFilePath(), QFileInfo(tmp.path()).canonicalFilePath());
    EXPECT_EQ(PanelImage[1023], std::uint8_t(1023 * 7));
    EXPECT_TRUE(PanelImage == PanelImageRef);
    chosen.clear();  // cancelled: nothing changes
    PanelImage[5] = 0xEE;
    w.BitBtn7Click();
    EXPECT_EQ(PanelImage[5], 0xEE);
    EXPECT_NE(PanelImageRef[5], 0xEE);

    // "pc->ca": the working image counts as being in the device.
    w.Button7Click();
    EXPECT_TRUE(PanelImage == PanelImageRef);

    // "SaveBin": the image and its text form, 16 entries a line.
    PanelImage[0] = 0x0A;
    PanelImage[17] = 0xC3;
    w.BitBtn6Click();
    const QByteArray data = Read("Data.BIN");
    ASSERT_EQ(data.size(), 1024);
    EXPECT_EQ(std::uint8_t(data[17]), 0xC3);
    const QList<QByteArray> lines = Read("BinData.BIN").split('\n');
    ASSERT_EQ(lines.size(), 65);  // 64 lines and the empty rest after the last line break
    EXPECT_TRUE(lines[0].startsWith("$0A,$07,$0E,"));
    EXPECT_EQ(lines[0].size(), 16 * 4 + 1);  // and the carriage return
    EXPECT_TRUE(lines[1].startsWith("$70,$C3,"));

    // "Read KV5 kl": every byte as "$" and two digits and a comma; no file, nothing.
    w.Button3Click();
    EXPECT_FALSE(QFile::exists("kl5.txt"));
    ASSERT_TRUE(Write("kl5.bin", QByteArray("\x00\x1f\xff", 3)));
    w.Button3Click();
    EXPECT_EQ(Read("kl5.txt"), "$00,$1F,$FF,");

    // "New random" marks the bits of each row with "X"; "Test clear " keeps only the marks.
    w.BitBtn1Click();
    for (int r = 0; r < 8; ++r) {
        int b = 0;
        for (int c = 0; c < 8; ++c) {
            const QString t = w.SG1->item(r, c)->text();
            ASSERT_TRUE(t == "X" || t == " ") << r << "," << c;
            if (t == "X") b |= 1 << c;
        }
        EXPECT_LT(b, 255);
    }
    w.SG1->item(2, 3)->setText("X!");
    w.SG1->item(4, 4)->setText("X");
    w.BitBtn3Click();
    EXPECT_EQ(w.SG1->item(2, 3)->text(), " ");
    EXPECT_EQ(w.SG1->item(4, 4)->text(), "X");

    T10Dlg::SetAnswerer(nullptr);
    T10Dlg::SetFileAnswerer(nullptr);
    QDir::setCurrent(home);
}
