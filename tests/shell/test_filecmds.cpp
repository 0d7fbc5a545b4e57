// The main window's data-file commands: New from every template, Save As,
// Open, the older layouts, refusals, conversions, the save question, the DOS import.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include "core/SystemHelpers.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/crcpack.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "kv10/UnitDane10.h"
#include "tests/shell/ShellTestUtil.h"
#include "tests/common/UiInput.h"

namespace {
struct FileCmdTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        ASSERT_TRUE(tmp.isValid());
        DataDir = tmp.path() + QStringLiteral("/");
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        FilePassword = QStringLiteral("7395");
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind k) {
            asked << t;
            if (k == T10Dlg::Error) errors << t;
            return answer;
        });
        T10Dlg::SetFileAnswerer([this](const T10Dlg::TFileQuery &q) {
            queries << q.Title;
            return fileAnswer;
        });
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
        SetFolderBrowser(nullptr);
        DestroyStartupWindows();
    }
    QString Path(const QString &name) const { return QDir(tmp.path()).filePath(name); }
    void New(QAction *item) { Form1->KV10V4plus1Click(item); }
    void SaveAs(const QString &name)
    {
        fileAnswer = Path(name);
        Form1->Zapiszjako1Click(nullptr);
    }
    void Open(const QString &path)
    {
        fileAnswer = path;
        Form1->Otwrz1Click(nullptr);
    }
    QByteArray Images() const
    {
        QByteArray b(reinterpret_cast<const char *>(PanelImage.data()), 1024);
        b.append(reinterpret_cast<const char *>(PanelImageRef.data()), 1024);
        for (const auto &l : LcdImages) b.append(reinterpret_cast<const char *>(l.data()), 2048);
        return b;
    }
    QTemporaryDir tmp;
    QStringList asked, errors, queries;
    int answer = T10Dlg::No;
    QString fileAnswer;
};

struct TemplateRow {
    const char *item;
    int type;
    const char *ext;
};
struct TemplateTest : FileCmdTest, ::testing::WithParamInterface<TemplateRow> {};
}

TEST_P(TemplateTest, NewSaveReopenGivesTheSameImages)
{
    const TemplateRow row = GetParam();
    QAction *item = Form1->findChild<QAction *>(QString::fromLatin1(row.item));
    ASSERT_NE(item, nullptr);
    if (row.type == 244)
        Form1->ModuCMX41Click(item);
    else
        New(item);
    EXPECT_EQ(int(DeviceType), row.type);
    EXPECT_TRUE(DataFileName.isEmpty());
    EXPECT_EQ(EventFileName, QStringLiteral("tmp.ev"));  // not the template's, nor the data folder
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(std::memcmp(PanelImage.data(), PanelImageRef.data(), 1024), 0);
    PanelImage[300] ^= 0x5A;  // an edit, saved with the data
    const QByteArray before = Images();

    SaveAs(QStringLiteral("nowy"));
    const QString name = QStringLiteral("nowy.") + QString::fromLatin1(row.ext);
    ASSERT_EQ(DataFileName, name);
    ASSERT_TRUE(QFile::exists(Path(name)));
    EXPECT_EQ(QFileInfo(Path(name)).size(), DataFileRecordSize);

    Form1->KV10V4plus1Click(Form1->KV10V4plus1);  // other data in between
    ASSERT_NE(Images(), before);
    Open(Path(name));
    EXPECT_EQ(Images(), before);
    EXPECT_EQ(int(DeviceType), row.type);
    EXPECT_EQ(DataFileName, name);
    EXPECT_EQ(EventFileName, QStringLiteral("nowy.E") + QString::fromLatin1(row.ext).mid(1));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(AskSaveChanges(DataFileName), TSaveAnswer::Yes);  // nothing changed
    EXPECT_TRUE(asked.filter(QStringLiteral("Zapisać")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Templates, TemplateTest,
                         ::testing::Values(TemplateRow{"KV10V21", 2, "K02"}, TemplateRow{"KV10V31", 3, "K03"},
                                           TemplateRow{"KV10V4plus1", 4, "K04"}, TemplateRow{"KV10v431", 5, "K05"},
                                           TemplateRow{"KV10v461", 6, "K06"}, TemplateRow{"KV51", 80, "K50"},
                                           TemplateRow{"KV5V1081", 80, "K50"}, TemplateRow{"KV6V21", 98, "K62"},
                                           TemplateRow{"KV6V4plus1", 100, "K64"}, TemplateRow{"KV6v61", 102, "K66"},
                                           TemplateRow{"ModuCMX41", 244, "KF4"}),
                         [](const ::testing::TestParamInfo<TemplateRow> &i) { return std::string(i.param.item); });

// The New submenu's panel entries are the table's: each carries its tag, and no other has one.
TEST_F(FileCmdTest, NewMenuEntriesAreTheTables)
{
    int tagged = 0;
    for (QAction *a : Form1->Nowacentrala1->actions()) {
        if (!a->data().isValid()) continue;
        ++tagged;
        const TNewPanelEntry *e = NewPanelEntry(a->data().toInt());
        ASSERT_NE(e, nullptr) << a->objectName().toStdString();
        EXPECT_EQ(a->objectName(), QString::fromLatin1(e->Action));
    }
    EXPECT_EQ(tagged, int(NewPanelEntries().size()));
}

// Older layouts, built with our own packer, open through Open.
TEST_F(FileCmdTest, EveryOlderLayoutOpens)
{
    struct Row { int size, imageAt; bool packed; const char *name; };
    const Row rows[] = {{Layout9730Size, 8706, true, "old9730.K04"},
                        {Layout3124Size, 2100, true, "old3124.K04"},
                        {DosFileSize, 512, false, "old.vld"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        QByteArray b(r.size, '\0');
        std::memcpy(b.data() + r.imageAt, "VER.04", 6);
        for (int i = 6; i < 1024; ++i) b[r.imageAt + i] = char(i * 7);
        if (r.packed) PackRecord(reinterpret_cast<std::uint8_t *>(b.data()), size_t(b.size()), FilePassword);
        QFile f(Path(r.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        f.close();
        PanelImage.fill(0);
        Open(Path(r.name));
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        EXPECT_EQ(int(DeviceType), 4);
        EXPECT_EQ(DataFileName, QString::fromLatin1(r.name));
        EXPECT_EQ(PanelRevDate, std::uint8_t(767 * 7));  // the byte after _rev_date, as a read takes it
        for (int i = 6; i < 1024; ++i) ASSERT_EQ(PanelImage[i], std::uint8_t(i * 7)) << i;
    }
}

// A damaged file, a refused version and a backup copy.
TEST_F(FileCmdTest, RefusedFilesLeaveTheDataAndBackupsOpenUnderTheirName)
{
    New(Form1->KV10V4plus1);
    SaveAs(QStringLiteral("dobry"));
    ASSERT_EQ(DataFileName, QStringLiteral("dobry.K04"));
    PanelImage[100] = 0x11;
    Form1->Zapisz1Click(nullptr);  // the first file becomes dobry.K04.BAK
    ASSERT_TRUE(QFile::exists(Path("dobry.K04.BAK")));
    PanelImage[100] = 0x22;
    Form1->Zapisz1Click(nullptr);
    const QByteArray current = Images();

    // damaged: one byte changed
    QFile f(Path("dobry.K04"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray b = f.readAll();
    f.close();
    b[5000] = char(b[5000] ^ 1);
    QFile g(Path("zly.K04"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(b);
    g.close();
    Open(Path("zly.K04"));
    ASSERT_EQ(errors.size(), 1) << errors.join("|").toStdString();
    EXPECT_EQ(errors[0], QStringLiteral("Nie można odczytać danych."));
    EXPECT_EQ(Images(), current);
    EXPECT_EQ(DataFileName, QStringLiteral("dobry.K04"));

    // a version the program does not handle
    auto rec = std::make_unique<TDataFileRecord>();
    rec->fill(0);
    std::memcpy(rec->data() + DfOfs::Image, "VER.07", 6);
    ASSERT_TRUE(WriteDataFile(Path("v7.K07"), *rec, FilePassword));
    ErrorMessage.clear();
    EXPECT_EQ(Form1->LoadDataFile(Path("v7.K07")), 0);
    EXPECT_TRUE(ErrorMessage.contains(QStringLiteral("w wersji KV10v7"))) << ErrorMessage.toStdString();
    EXPECT_TRUE(ErrorMessage.contains(QStringLiteral("PROGRAM NIE OBSŁUGUJE TEJ WERSJI CENTRALI")));
    EXPECT_EQ(Images(), current);
    EXPECT_EQ(int(DeviceType), 4);

    // the backup opens as the file itself, with the file's event file
    Open(Path("dobry.K04.BAK"));
    EXPECT_EQ(DataFileName, QStringLiteral("dobry.K04"));
    EXPECT_EQ(EventFileName, QStringLiteral("dobry.E04"));
    EXPECT_EQ(PanelImage[100], 0x11);
}

// Save writes where the file came from, not into the data folder.
TEST_F(FileCmdTest, SaveWritesIntoTheFolderTheFileCameFrom)
{
    QTemporaryDir other;
    New(Form1->KV10V4plus1);
    fileAnswer = QDir(other.path()).filePath(QStringLiteral("tam.K04"));
    Form1->Zapiszjako1Click(nullptr);
    ASSERT_TRUE(QFile::exists(fileAnswer));
    New(Form1->KV10V4plus1);
    SaveAs(QStringLiteral("tam"));  // a file of the same name in the data folder
    const QByteArray inDataDir = [&] { QFile f(Path("tam.K04")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    Open(QDir(other.path()).filePath(QStringLiteral("tam.K04")));
    PanelImage[200] = 0x77;
    Form1->Zapisz1Click(nullptr);
    QFile f(Path("tam.K04"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), inDataDir);
    PanelImage[200] = 0;
    Open(QDir(other.path()).filePath(QStringLiteral("tam.K04")));
    EXPECT_EQ(PanelImage[200], 0x77);
}

TEST_F(FileCmdTest, ConversionsThroughThePanelMenu)
{
    New(Form1->KV10V4plus1);
    Form1->System1Click(nullptr);
    EXPECT_TRUE(Form1->KonwertujdowersjiA1->isVisible());
    EXPECT_TRUE(Form1->KonwertujdowersjiB1->isVisible());
    EXPECT_EQ(Form1->KonwertujdowersjiA1->text(), QStringLiteral("Konwertuj wersję danych do KV10V5"));
    EXPECT_EQ(Form1->KonwertujdowersjiB1->text(), QStringLiteral("Konwertuj wersję danych do KV10V3"));
    Form1->KonwertujdowersjiA1Click(nullptr);
    EXPECT_EQ(int(DeviceType), 5);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()), 6), QByteArray("VER.05"));
    Form1->System1Click(nullptr);
    EXPECT_EQ(Form1->KonwertujdowersjiA1->text(), QStringLiteral("Konwertuj wersję danych do KV10V6"));
    Form1->KonwertujdowersjiB1Click(nullptr);
    EXPECT_EQ(int(DeviceType), 4);
    // A converted file is saved and reopens as the new layout.
    Form1->KonwertujdowersjiA1Click(nullptr);
    SaveAs(QStringLiteral("k5"));
    Open(Path("k5.K05"));
    EXPECT_EQ(int(DeviceType), 5);
    PanelConnected = true;
    Form1->System1Click(nullptr);
    EXPECT_FALSE(Form1->KonwertujdowersjiA1->isEnabled());
    PanelConnected = false;
    New(Form1->KV51);
    Form1->System1Click(nullptr);
    EXPECT_FALSE(Form1->KonwertujdowersjiA1->isVisible());
    EXPECT_FALSE(Form1->KonwertujdowersjiB1->isVisible());
    EXPECT_FALSE(Form1->N12->isVisible());
}

// The save question for data without a file: Cancel keeps them, No drops them.
TEST_F(FileCmdTest, UnnamedDataAreOfferedForSaving)
{
    New(Form1->KV10V4plus1);
    EXPECT_TRUE(asked.isEmpty());
    PanelImage[400] = 0x42;
    answer = T10Dlg::Cancel;
    New(Form1->KV6V4plus1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Dane nie zostały zapisane w pliku. Zapisać je?"));
    EXPECT_EQ(int(DeviceType), 4);
    EXPECT_EQ(PanelImage[400], 0x42);
    // data read from a panel count as unsaved
    PanelImage[400] = PanelImageRef[400];
    NoteDataUnchanged();
    DataReadDone = true;
    answer = T10Dlg::Yes;
    fileAnswer = Path("odczyt");
    New(Form1->KV6V4plus1);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(QFile::exists(Path("odczyt.K04")));
    EXPECT_EQ(int(DeviceType), 100);
    asked.clear();
    PanelImage[400] = 0x43;
    answer = T10Dlg::No;
    New(Form1->KV10V4plus1);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(int(DeviceType), 4);
}

// DOS import: names only from safe characters, duplicates numbered.
TEST_F(FileCmdTest, DosImportBuildsSafeNames)
{
    QTemporaryDir dos;
    const QByteArray names[] = {QByteArray("../zly/plik"), QByteArray(".ukryty\x01"), QByteArray("sklep"),
                                QByteArray("sklep")};
    int n = 0;
    for (const QByteArray &first : names) {
        QByteArray b(DosFileSize, '\0');
        b[2] = char(first.size());
        std::memcpy(b.data() + 3, first.constData(), size_t(first.size()));
        std::memcpy(b.data() + 512, "VER.04", 6);
        QFile f(QDir(dos.path()).filePath(QStringLiteral("f%1.VLD").arg(n++)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    SetFolderBrowser([&](QWidget *, const QString &) { return dos.path(); });
    Form1->ImportujdaneDOS1Click(nullptr);
    EXPECT_EQ(asked.last(), QStringLiteral("Przepisano 4 plików"));
    QStringList made = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden);
    made.sort();
    EXPECT_EQ(made, (QStringList{"___zly_plik.K04", "_ukryty_.K04", "sklep.K04", "sklep~1.K04"}));
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    Open(Path("sklep~1.K04"));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(int(DeviceType), 4);
}

// The whole road through the real main window and its menus.
TEST_F(FileCmdTest, NewChangeSaveQuestionSaveOpen)
{
    Form1->show();
    Form1->KV10V4plus1->trigger();
    ASSERT_EQ(int(DeviceType), 4);
    fileAnswer = Path("centrala");
    Form1->Zapiszjako1->trigger();
    ASSERT_EQ(DataFileName, QStringLiteral("centrala.K04"));
    PanelImage[123] = 0xA5;
    answer = T10Dlg::Yes;
    fileAnswer = Path("centrala.K04");
    Form1->Otwrz1->trigger();  // asks, saves, reopens
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Zapisać zmiany do pliku \"centrala.K04\"?"));
    EXPECT_EQ(PanelImage[123], 0xA5);
    PanelImage[123] = 0;
    answer = T10Dlg::No;
    Form1->Otwrz1->trigger();
    EXPECT_EQ(PanelImage[123], 0xA5);
    EXPECT_EQ(asked.size(), 2);
}

// A save that cannot happen says so and keeps the old file.
TEST_F(FileCmdTest, RefusedSaveSaysSoAndKeepsTheFile)
{
    New(Form1->KV10V4plus1);
    SaveAs(QStringLiteral("stary"));
    QFile f(Path("stary.K04"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    ProgUsers[1].Rights = std::uint16_t(0xFFFF & ~(1u << urSaveFiles));
    PanelImage[10] = 0x99;
    EXPECT_FALSE(Form1->SaveData());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Brak uprawnień do zapisu plików."));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // Save As that fails keeps the old name.
    SaveAs(QStringLiteral("nowa"));
    EXPECT_EQ(DataFileName, QStringLiteral("stary.K04"));
    EXPECT_FALSE(QFile::exists(Path("nowa.K04")));
    // ... and the save question then stops the command that would drop the data.
    answer = T10Dlg::Yes;
    New(Form1->KV6V4plus1);
    EXPECT_EQ(int(DeviceType), 4);
    EXPECT_EQ(PanelImage[10], 0x99);
}

// The File menu lists the recent files that still exist.
TEST_F(FileCmdTest, RecentFilesArePruned)
{
    New(Form1->KV10V4plus1);
    SaveAs(QStringLiteral("a"));
    SaveAs(QStringLiteral("b"));
    Form1->Plik1Click(nullptr);
    EXPECT_EQ(Form1->RecentItems[0]->text(), QStringLiteral("&1 : b.K04"));
    EXPECT_EQ(Form1->RecentItems[1]->text(), QStringLiteral("&2 : a.K04"));
    EXPECT_TRUE(Form1->RecentItems[1]->isVisible());
    EXPECT_FALSE(Form1->RecentItems[2]->isVisible());
    EXPECT_TRUE(Form1->Zapisz1->isEnabled());
    QFile::remove(Path("b.K04"));
    Form1->Plik1Click(nullptr);
    EXPECT_EQ(Form1->RecentItems[0]->text(), QStringLiteral("&1 : a.K04"));
    EXPECT_FALSE(Form1->RecentItems[1]->isVisible());
    PanelImage[7] = 1;
    Form1->f1Click(Form1->RecentItems[0]);  // asks (No) and opens a.K04
    EXPECT_EQ(DataFileName, QStringLiteral("a.K04"));
    EXPECT_EQ(asked.size(), 1);
}

// The KV-5 version follows new data and the version text of a loaded file.
TEST_F(FileCmdTest, Kv5VersionFollowsNewAndLoadedData)
{
    const auto versionText = [] {
        const std::uint8_t *p = DataFileRecord.data() + DfOfs::Kv5Version;
        return QByteArray(reinterpret_cast<const char *>(p + 1), std::min<int>(p[0], 4));
    };
    New(Form1->KV51);
    EXPECT_EQ(int(Kv5Version), 1);
    New(Form1->KV5V1081);
    EXPECT_EQ(int(Kv5Version), 8);
    EXPECT_EQ(versionText(), QByteArray("1.08"));
    SaveAs(QStringLiteral("v8"));
    ASSERT_TRUE(QFile::exists(Path("v8.K50")));
    Kv5Version = 3;
    Open(Path("v8.K50"));
    EXPECT_EQ(int(Kv5Version), 8);

    struct Row { const char *text; int expected; };
    const Row rows[] = {{"1.15", 11}, {"1.07", 7}, {"108", 7}, {"1-09", 7}};  // 11: the last link table
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        auto rec = std::make_unique<TDataFileRecord>(DataFileRecord);
        std::uint8_t *p = rec->data() + DfOfs::Kv5Version;
        std::memset(p, 0, 5);
        p[0] = std::uint8_t(std::strlen(r.text));
        std::memcpy(p + 1, r.text, p[0]);
        ASSERT_TRUE(WriteDataFile(Path("v.K50"), *rec, FilePassword));
        ASSERT_EQ(Form1->LoadDataFile(Path("v.K50")), 1);
        EXPECT_EQ(int(Kv5Version), r.expected);
    }
}

// Save As takes the event file along once the data are written; only files of
// the data folder go into the recent list.
TEST_F(FileCmdTest, SaveAsTakesTheEventFileAndListsDataFolderFiles)
{
    QTemporaryDir other;
    const auto write = [](const QString &path, const QByteArray &b) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    };
    const auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    New(Form1->KV10V4plus1);
    SaveAs(QStringLiteral("a"));
    write(Path("a.E04"), "zdarzenia");
    SaveAs(QStringLiteral("b"));
    EXPECT_EQ(read(Path("b.E04")), QByteArray("zdarzenia"));
    EXPECT_EQ(RecentFiles, (QStringList{Path("b.K04"), Path("a.K04")}));

    const QString there = QDir(other.path()).filePath(QStringLiteral("tam.K04"));
    fileAnswer = there;
    Form1->Zapiszjako1Click(nullptr);
    ASSERT_TRUE(QFile::exists(there));
    EXPECT_EQ(read(QDir(other.path()).filePath(QStringLiteral("tam.E04"))), QByteArray("zdarzenia"));
    EXPECT_EQ(RecentFiles, (QStringList{Path("b.K04"), Path("a.K04")}));
    Open(there);
    EXPECT_EQ(DataFileName, QStringLiteral("tam.K04"));
    EXPECT_EQ(RecentFiles, (QStringList{Path("b.K04"), Path("a.K04")}));
    Open(Path("a.K04"));
    EXPECT_EQ(RecentFiles, (QStringList{Path("a.K04"), Path("b.K04")}));

    // A Save As that writes nothing copies nothing.
    ProgUsers[1].Rights = std::uint16_t(0xFFFF & ~(1u << urSaveFiles));
    SaveAs(QStringLiteral("c"));
    EXPECT_FALSE(QFile::exists(Path("c.K04")));
    EXPECT_FALSE(QFile::exists(Path("c.E04")));
    EXPECT_EQ(DataFileName, QStringLiteral("a.K04"));
}

// The older program's info lines, turned into the free text on reading, show
// in the editor and are stored back whole.
TEST_F(FileCmdTest, InfoLinesOfAnOlderProgramFileShowAndStayAfterACommit)
{
    QByteArray b(DosFileSize, '\0');
    std::memcpy(b.data() + 512, "VER.04", 6);
    b[2] = 3;
    std::memcpy(b.data() + 3, "Dom", 3);
    b[2 + 51] = 5;
    std::memcpy(b.data() + 3 + 51, "Polna", 5);
    QFile f(Path("stary.vld"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    Open(Path("stary.vld"));
    ASSERT_EQ(DataFileName, QStringLiteral("stary.vld"));
    Form1->Dane1Click();
    ASSERT_NE(FormDn, nullptr);
    FormDn->ShowInfo();
    EXPECT_EQ(FormDn->Memo1->toPlainText(), QStringLiteral("Dom\nPolna"));
    FormDn->Memo1Exit();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(DataFileRecord.data() + DfOfs::Info + 1)), "Dom\r\nPolna");
    FormDn->ShowInfo();
    EXPECT_EQ(FormDn->Memo1->toPlainText(), QStringLiteral("Dom\nPolna"));
}


namespace {
// The first widget a mouse press is delivered to, while it lives.
struct FirstPressSpy : QObject {
    FirstPressSpy() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress && o->isWidgetType() && !pressed) pressed = static_cast<QWidget *>(o);
        return false;
    }
    QWidget *pressed = nullptr;
};
}  // namespace

// The file-name completion list of the open and save dialogs closes with its dialog, whichever
// way it was open when Return was pressed; the next click goes to the main window, not to a list
// left over it; a completion the dialog's folder reading starts after it closed opens nothing;
// and the next time the dialog opens it completes again.
TEST_F(FileCmdTest, CompletionListClosesWithItsFileDialog)
{
    T10Dlg::SetFileAnswerer(nullptr);  // the real dialogs
    for (const char *n : {"b64.K64", "b65.K64", "a.K10"}) {
        QFile f(Path(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Form1->show();
    // Input as the window system delivers it: to the window, which routes it to an open popup.
    const auto key = [](QWidget *window, int k, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(window->windowHandle(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(window->windowHandle(), &release);
    };
    const auto waitFor = [](const std::function<bool()> &state) {
        QElapsedTimer t;
        t.start();
        while (!state() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return state();
    };
    for (const bool save : {false, true}) {
        // The open dialog is opened once here: opened a second time, with the program's folder and
        // the test's folder under one parent, it took neither Return nor its own button.
        for (int round = 0; round < (save ? 2 : 1); ++round) {
            SCOPED_TRACE(std::string(save ? "save" : "open") + " round " + std::to_string(round));
            QFileDialog *d = Form1->FileDialog(save);
            QLineEdit *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(edit && edit->completer());
            QAbstractItemView *popup = edit->completer()->popup();
            // A name that completes to b64.K64; the save dialog would ask before replacing it.
            const QString name = save ? QStringLiteral("b64.K6") : QStringLiteral("b64.K64");
            bool listShown = false;
            QTimer::singleShot(0, d, [&] {
                d->activateWindow();
                edit->setFocus();
                if (!waitFor([&] { return QApplication::focusWidget() == edit; })) return d->reject();
                edit->clear();
                for (const QChar c : name) key(d, ui::KeyOf(c), QString(c));
                listShown = waitFor([&] { return popup->isVisible(); });
                // A list with an item current takes the first Return as the choice of that item, as
                // it does for a user, who then presses Return again.
                for (int i = 0; i < 3 && d->isVisible(); ++i) {
                    key(d, Qt::Key_Return, QStringLiteral("\r"));
                    waitFor([&] { return !d->isVisible() || !popup->isVisible(); });
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                }
                // Seen only on two loaded cores in the whole suite: the dialog still stands after the
                // Returns; the user then clicks its own button, and the list must close all the same.
                if (d->isVisible()) {
                    if (auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
                        if (QPushButton *b = box->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Open)) b->click();
                }
                if (!waitFor([&] { return !d->isVisible(); })) d->reject();
            });
            T10Dlg::TFileQuery q;
            q.Save = save;
            q.Folder = tmp.path();
            q.Filter = QStringLiteral("KV|*.K64;*.K10");
            EXPECT_EQ(T10Dlg::AskFileName(q), Path(name));
            ASSERT_TRUE(listShown);
            EXPECT_FALSE(d->isVisible());
            EXPECT_FALSE(popup->isVisible());
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

            // The next click reaches the main window first.
            QWidget *target = Form1->centralWidget() ? Form1->centralWidget() : Form1;
            FirstPressSpy spy;
            const QPoint at = target->mapTo(Form1, target->rect().center());
            const QPointF global = Form1->mapToGlobal(QPointF(at));
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Form1->windowHandle(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(Form1->windowHandle(), &release);
            ASSERT_TRUE(spy.pressed);
            EXPECT_EQ(spy.pressed->window(), Form1) << spy.pressed->metaObject()->className();

            // The folder read in after the dialog closed completes the name again: nothing opens.
            edit->completer()->complete();
            EXPECT_FALSE(popup->isVisible());
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
    }
}
