// Receiver data files (".WR2"/".WR4") through the main window's Open and
// Save As, and the name list Plt.lst across closing and reopening the editor.
#include <QFile>
#include "tests/wireless/RadioFixture.h"
#include "platform/T10Settings.h"

TEST_F(RadioTest, SaveAsCutsAtTheFirstDotAndReopensByteForByte)
{
    Fill(5);
    Open();
    FormRadio->BitBtnOdczytClick();
    // The read runs on after the click returns, so the copy below must wait for its end message or
    // it would hold a half-filled table.
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu")));
    const auto read = RemoteTable;
    fileAnswer = Path("odb.v2.dat");
    ASSERT_TRUE(Form1->SaveDataAs());
    EXPECT_EQ(shown.last(), QStringLiteral("Zapisano dane."));
    QFile f(Path("odb.WR4"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 17732 is 341 records, 0 to 340, of 52 bytes each.
    EXPECT_EQ(bytes.size(), 17732);
    EXPECT_EQ(0, std::memcmp(bytes.constData(), read.data(), 17732));
    // Table and channel kind are both wiped first, so the checks after the open pass only if
    // opening restores them.
    for (auto &r : RemoteTable) r.fill(0);
    FormRadio->Session().FourChannel = false;
    fileAnswer = Path("odb.WR4");
    Form1->Otwrz1Click(nullptr);
    EXPECT_EQ(shown.last(), QStringLiteral("Odczytano plik danych."));
    EXPECT_TRUE(FormRadio->Session().FourChannel);
    EXPECT_EQ(0, std::memcmp(RemoteTable.data(), read.data(), 17732));
    EXPECT_EQ(FormRadio->SG_PLT->Cells(1, 5), QStringLiteral("Pilot nr  1005"));
}

TEST_F(RadioTest, ShortFileIsRefusedWithTheTableUnchanged)
{
    Open();
    // A non-zero mark, so that a refused open which cleared the table would also fail the
    // comparison.
    RemoteTable[3][0] = 0x11;
    const auto before = RemoteTable;
    QFile f(Path("krotki.WR2"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte short of the full 17732; the 0x5A filling would show up in the table if part of the
    // file were copied in.
    f.write(QByteArray(17731, '\x5A'));
    f.close();
    FormRadio->Session().FourChannel = true;
    fileAnswer = Path("krotki.WR2");
    Form1->Otwrz1Click(nullptr);
    EXPECT_EQ(shown.last(), QStringLiteral("Nie odczytano danych."));
    EXPECT_EQ(kinds.last(), T10Dlg::Error);
    EXPECT_TRUE(RemoteTable == before);
    EXPECT_TRUE(FormRadio->Session().FourChannel);  // the kind of the table stays too
    FormRadio->LoadFromFile(Path("brak.WR2"));
    EXPECT_EQ(shown.last(), QStringLiteral("Nie odczytano danych."));
}

TEST_F(RadioTest, NameListOutlivesTheEditor)
{
    Open();
    FormRadio->NameList[QStringLiteral("4000000000")] = QStringLiteral("Garaż");  // unsigned serials
    FormRadio->NameList[QStringLiteral("12")] = QStringLiteral("Furtka");
    FormRadio->close();
    // Closing finishes in the event loop; the Open() further down must build a new editor, whose
    // names can then come only from the file.
    QApplication::processEvents();
    T10Settings::WaitIdle();  // written in the background
    QFile f(Path("Plt.lst"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two names, 52 bytes each.
    EXPECT_EQ(f.size(), 2 * 52);
    f.close();
    Open();
    EXPECT_EQ(FormRadio->NameList.value(QStringLiteral("4000000000")), QStringLiteral("Garaż"));
    EXPECT_EQ(FormRadio->NameList.value(QStringLiteral("12")), QStringLiteral("Furtka"));
}

// Save As adds the receiver file's own extension to the name typed: the replace question is
// asked for the file written, whatever form of the name was typed; No writes nothing.
TEST_F(RadioTest, SaveAsAsksBeforeReplacingTheFileItWrites)
{
    Open();
    const bool four = FormRadio->Session().FourChannel;
    const QString target = Path(four ? "odb.WR4" : "odb.WR2");
    const QByteArray old("stary plik");
    // Each form comes down to "odb" plus the extension of the current kind, even where the other
    // kind's extension or a lower-case one was typed.
    for (const char *typed : {"odb", "odb.wr4", "odb.WR2", "odb.v2.dat", "odb.WR4"})
        for (const int reply : {int(T10Dlg::No), int(T10Dlg::Yes)}) {
            SCOPED_TRACE(::testing::Message() << typed << " " << reply);
            {
                // The old content is put back each round because a Yes round replaces it; the
                // block closes the file, flushing it before the save.
                QFile f(target);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(old);
            }
            shown.clear();
            answer = reply;
            fileAnswer = Path(typed);
            Form1->SaveDataAs();
            ASSERT_FALSE(shown.isEmpty());
            // The question is the first message; a save that goes through adds its own after it.
            EXPECT_EQ(shown.first(), QStringLiteral("Zastąpić istniejący plik \"") + target + QStringLiteral("\"?"));
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Yes must change the content, No must leave the ten old bytes as they were.
            EXPECT_EQ(f.readAll() != old, reply == T10Dlg::Yes);
        }
    // A new file: no question.
    QFile::remove(target);
    shown.clear();
    fileAnswer = Path("odb");
    Form1->SaveDataAs();
    EXPECT_FALSE(shown.contains(QStringLiteral("Zastąpić istniejący plik \"") + target + QStringLiteral("\"?")));
    EXPECT_TRUE(QFile::exists(target));
}
