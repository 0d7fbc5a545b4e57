// The receiver editor's table: list, sort, edits, delete and compaction,
// without a receiver on the line; and a picture of the window.
#include "tests/common/GridInput.h"
#include "tests/wireless/RadioFixture.h"
#include "tests/common/Shots.h"

namespace {
// Builds the record straight in RemoteTable, as if it had been read from a receiver. A serial has
// 28 bits: the top four share byte 0 with the option, which takes the high half. Serial 4660
// (0x1234) with option 1 gives bytes 10 00 12 34 in hex.
void Remote(int n, std::uint32_t serial, int option, const char *name = nullptr)
{
    TRemoteRecord &r = RemoteTable[n];
    r[0] = std::uint8_t(option << 4 | ((serial >> 24) & 0x0F));
    r[1] = std::uint8_t(serial >> 16);
    r[2] = std::uint8_t(serial >> 8);
    r[3] = std::uint8_t(serial);
    UpdateSerial(r);
    SetRemoteRecordName(r, name ? QString::fromUtf8(name) : TFormRadio::DefaultRemoteName(serial));
    // The record starts in sync, so a test can see an edit drop the mark to 0. The New and Deleted
    // marks are not touched here; a test that needs them sets them after this call.
    r[rr::Read] = r[rr::InSync] = 1;
}
}  // namespace

class RadioEditorTest : public RadioTest {
protected:
    void SetUp() override
    {
        RadioTest::SetUp();
        pty.OnData = nullptr;
        Open();
        FormRadio->Session().FourChannel = true;
        FormRadio->resize(1100, 600);
    }
    void TypeInto(TStringGrid *g, int col, int row, const QString &text) { ui::TypeInCell(g, col, row, text); }
};

TEST_F(RadioEditorTest, OptionTexts)
{
    // The same option number reads differently by channel count; with two channels, 3 has no
    // meaning and shows question marks.
    const struct { int option; bool four; const char *text; } cases[] = {
        {0, true, "0: kanały 1..4"}, {1, true, "1: kanały 2..4"}, {2, true, "2: kanały 3 i 4"}, {3, true, "3: kanał 4"},
        {0, false, "0: kanały 1 i 2"}, {1, false, "1: kanał 2"}, {3, false, "3: ??????"}};
    for (const auto &c : cases) EXPECT_EQ(TFormRadio::OptionText(c.option, c.four), QString::fromUtf8(c.text));
}

TEST_F(RadioEditorTest, SortsAndMapsEveryListedRow)
{
    Remote(1, 100000, 0, "Zenon");
    Remote(2, 99999, 1, "adam");
    Remote(3, 5, 2, "Brama");
    FormRadio->ShowRemoteList();
    TStringGrid *g = FormRadio->SG_PLT;
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("Zenon"));
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("1: kanały 2..4"));
    FormRadio->SortByColumn(1);
    // The sort ignores case: by character code "Zenon" and "Brama" would both come before "adam".
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("adam"));
    EXPECT_EQ(g->Cells(1, 3), QStringLiteral("Zenon"));
    FormRadio->SortByColumn(3);  // by value: 5, 99999, 100000
    // Serials are padded to five places, so as text 100000 would sort before 99999; only a
    // comparison by value gives this order.
    EXPECT_EQ(g->Cells(3, 1), QStringLiteral("    5"));
    EXPECT_EQ(g->Cells(3, 3), QStringLiteral("100000"));
    // 300 remotes: every row maps to its record.
    for (int n = 1; n <= 300; ++n) Remote(n, 1000 + n, 0);
    // Column 0 brings back record order, so row and record numbers match. The 301 rows are 300
    // remotes and the heading.
    FormRadio->SortByColumn(0);
    EXPECT_EQ(g->RowCount(), 301);
    for (int row = 1; row <= 300; ++row) ASSERT_EQ(FormRadio->RowToRecord(row), row);
    // A row past the list maps to the spare record, not to a remote's.
    EXPECT_EQ(FormRadio->RowToRecord(301), RemoteSpare);
}

TEST_F(RadioEditorTest, EditsChangeOnlyListedRemotes)
{
    Remote(1, 4660, 1);
    FormRadio->ShowRemoteList();
    TStringGrid *g = FormRadio->SG_PLT;
    TypeInto(g, 2, 1, QStringLiteral("1"));
    EXPECT_EQ(RemoteTable[1][rr::InSync], 1);  // 1 to 1: nothing to write
    TypeInto(g, 2, 1, QStringLiteral("2"));
    EXPECT_EQ(RemoteTable[1][0] >> 4, 2);
    EXPECT_EQ(RemoteTable[1][rr::InSync], 0);
    EXPECT_EQ(g->Cells(4, 1), QStringLiteral("Zmienione, do zapisania"));
    TypeInto(g, 1, 1, QStringLiteral("Brama"));
    EXPECT_EQ(RemoteRecordName(RemoteTable[1]), QStringLiteral("Brama"));
    // A typed name is also kept in NameList, under the serial as decimal text.
    EXPECT_EQ(FormRadio->NameList.value(QStringLiteral("4660")), QStringLiteral("Brama"));
    // A two-channel receiver keeps bit 4 only.
    FormRadio->Session().FourChannel = false;
    // Option 3 sets bits 4 and 5 of byte 0 (0x30); with bit 5 masked off 0x10 is left, which reads
    // back as option 1.
    TypeInto(g, 2, 1, QStringLiteral("3"));
    EXPECT_EQ(RemoteTable[1][0] >> 4, 1);
    // The empty row under the list takes no edit.
    const auto before = RemoteTable;
    g->FocusCell(1, 1);
    // Three rows are the heading, the one remote and an empty row to type into.
    FormRadio->SG_PLT->SetRowCount(3);
    ASSERT_TRUE(g->FocusCell(1, 2));
    g->setFocus();
    ui::Type(g, QStringLiteral("X"));
    EXPECT_FALSE(g->EditorMode());
    EXPECT_TRUE(RemoteTable == before);
    // An empty record has serial 0, so a name let through would be filed under "0".
    EXPECT_FALSE(FormRadio->NameList.contains(QStringLiteral("0")));
}

TEST_F(RadioEditorTest, OptionListStoresTheChosenItem)
{
    Remote(1, 77, 0);
    FormRadio->ShowRemoteList();
    FormRadio->SG_PLT->FocusCell(2, 1);
    FormRadio->ShowOptionList(1);
    ASSERT_TRUE(FormRadio->LB1->isVisible());
    EXPECT_EQ(FormRadio->LB1->Items().Count(), 4);
    // The item's index is the option stored: index 3 puts 3 in the high half of byte 0.
    FormRadio->LB1->SetItemIndex(3);
    FormRadio->ChooseOption();
    EXPECT_FALSE(FormRadio->LB1->isVisible());
    EXPECT_EQ(RemoteTable[1][0] >> 4, 3);
    EXPECT_EQ(RemoteTable[1][rr::InSync], 0);
    EXPECT_EQ(FormRadio->SG_PLT->Cells(2, 1), QStringLiteral("3: kanał 4"));
}

TEST_F(RadioEditorTest, DeleteAsksAndKeepsTheSlotListed)
{
    Remote(1, 11, 0, "Furtka");
    Remote(2, 12, 0);
    FormRadio->ShowRemoteList();
    FormRadio->SG_PLT->FocusCell(1, 1);
    // The answer is set before the click, because the question is asked and answered within it.
    answer = T10Dlg::Cancel;
    FormRadio->BitBtnUsunClick();
    EXPECT_EQ(shown.last(), QStringLiteral("Skasować wybrany pilot: \"Furtka\"?"));
    EXPECT_EQ(RemoteSerial(RemoteTable[1]), 11u);
    answer = T10Dlg::Ok;
    FormRadio->BitBtnUsunClick();
    EXPECT_EQ(RemoteSerial(RemoteTable[1]), 0u);
    EXPECT_EQ(RemoteTable[1][rr::Deleted], 1);
    // The heading and both slots: a deleted remote stays listed, as its removal has yet to be
    // written to the receiver.
    EXPECT_EQ(FormRadio->SG_PLT->RowCount(), 3);
    EXPECT_EQ(FormRadio->SG_PLT->Cells(4, 1), QStringLiteral("Skasowany, do zapisania"));
}

TEST_F(RadioEditorTest, CompactionFillsGapsFromTheEnd)
{
    Remote(1, 1, 0, "A");
    Remote(3, 3, 0, "B");
    Remote(5, 5, 0, "C");
    RemoteTable[2][rr::Deleted] = 1;
    // Record 2 is the gap and 5 the last one used, so "C" moves from 5 to 2 and "B" stays at 3.
    // Both ends of the move lose their in-sync mark, since the receiver still holds the old
    // layout, and slot 2 loses its Deleted mark because it holds a remote again.
    FormRadio->CompactTable();
    EXPECT_EQ(RemoteRecordName(RemoteTable[1]), QStringLiteral("A"));
    EXPECT_EQ(RemoteRecordName(RemoteTable[2]), QStringLiteral("C"));
    EXPECT_EQ(RemoteRecordName(RemoteTable[3]), QStringLiteral("B"));
    EXPECT_EQ(RemoteSerial(RemoteTable[2]), 5u);
    EXPECT_EQ(RemoteSerial(RemoteTable[5]), 0u);
    EXPECT_EQ(RemoteTable[2][rr::InSync], 0);
    EXPECT_EQ(RemoteTable[5][rr::InSync], 0);
    EXPECT_EQ(RemoteTable[3][rr::InSync], 1);
    EXPECT_EQ(RemoteTable[2][rr::Deleted], 0);
    // Records 1-339 all used: nothing moves.
    for (int n = 1; n <= 339; ++n) Remote(n, 100 + n, 0);
    const auto full = RemoteTable;
    FormRadio->CompactTable();
    EXPECT_TRUE(RemoteTable == full);
}

TEST_F(RadioEditorTest, ShowingWritesNothingAndPicture)
{
    Remote(1, 4660, 1, "Brama wjazdowa");
    Remote(2, 12, 3, "Furtka");
    // Set after Remote(), which marks each record as in sync.
    RemoteTable[2][rr::InSync] = 0;
    RemoteTable[2][rr::New] = 1;
    RemoteTable[0][0] = 5;
    RemoteTable[0][3] = 0;  // shown as 1 s, kept as 0
    // Byte 4 of record 0 holds the channel modes, one bit a channel from bit 0: 0x06 has bit 0
    // clear, so channel 1 shows MONO, and bit 1 set, so channel 2 shows BI.
    RemoteTable[0][4] = 0x06;
    const auto before = RemoteTable;
    FormRadio->ShowRemoteList();
    FormRadio->ShowChannels();
    FormRadio->SG_PLT->SetColWidths(2, 150);
    const QImage img = FormRadio->grab().toImage();
    KeepShot(img, QStringLiteral("radio_editor.png"));
    // Compared with the copy taken before the lists were shown, so a display default such as the 1
    // s above must not leak into the table.
    EXPECT_TRUE(RemoteTable == before);
    EXPECT_EQ(FormRadio->SG_kan->Cells(1, 1), QStringLiteral("1 sek."));
    EXPECT_EQ(FormRadio->SG_kan->Cells(2, 1), QStringLiteral("MONO"));
    EXPECT_EQ(FormRadio->SG_kan->Cells(2, 2), QStringLiteral("BI"));
    Pump(100);  // the idle handler's rights rule leaves them off
    EXPECT_EQ(Form1->StatusText(1), QStringLiteral("WR/WQ"));
    EXPECT_FALSE(Form1->Odczyt1->isEnabled());
    EXPECT_FALSE(Form1->ToolButtonRd->isEnabled());
}
