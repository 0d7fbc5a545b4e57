// The test window: its memo as the program-wide log and the developer tools
// that work on files.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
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
    EXPECT_EQ(w.Memo1->toPlainText(), "Rx: 01 02\nRs Timeout, cnt=1 stop_");
    ASSERT_EQ(FormRadio, nullptr);
    Key(w.Memo1, Qt::Key_AsciiTilde, "~");  // radio window closed: nothing listed
    Key(w.Memo1, Qt::Key_A, "a");
    EXPECT_EQ(w.Memo1->toPlainText(), "Rx: 01 02\nRs Timeout, cnt=1 stop_");
    Key(w.Memo1, Qt::Key_Delete);
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(LogLines().isEmpty());
    LogLine("next");
    EXPECT_EQ(w.Memo1->toPlainText(), "next");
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
        if (tool == "Button9") w.Button9Click(c.input.isEmpty() ? "brak.lst" : c.input);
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
    w.Button9Click("c.lst");
    EXPECT_EQ(QString::fromLatin1(Read("c.lsto")), "SMSMESSlen        := $10;          \r\n"
                              "MaxTel            := $0AB1;        \r\n"
                              "Bufor             := $22;          \r\n");
    T10Dlg::SetAnswerer(nullptr);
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
    w.Button8Click(tmp.filePath("ev.bin"));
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
    w.Button8Click(tmp.filePath("empty.bin"));
    EXPECT_EQ(QFileInfo(tmp.filePath("test.E04")).size(), size);
}
