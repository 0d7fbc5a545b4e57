// Learning a remote through the dialog, the editor's answer handler and the
// stand-in over the pseudo-terminal.
#include <QTimer>
#include "tests/common/UiInput.h"
#include "tests/wireless/RadioFixture.h"
#include "wireless/UnitNewPlt.h"
#include "tests/common/Shots.h"

class RadioLearnTest : public RadioTest {
protected:
    void SetUp() override
    {
        RadioTest::SetUp();
        Open();
        FormRadio->Session().FourChannel = true;
        FormNewPlt->Timer1->SetInterval(60);
    }
    void TearDown() override
    {
        if (FormNewPlt && FormNewPlt->isVisible()) FormNewPlt->reject();
        RadioTest::TearDown();
    }
    // The second press comes once the dialog asks for it, as the user makes it:
    // queued at once, a poll resent before the first status was read took it.
    bool Learn(std::uint32_t serial, std::uint16_t c1, std::uint16_t c2, bool lowSecond = false)
    {
        if (!FormNewPlt->isVisible()) FormNewPlt->show();
        if (!Press(serial, c1, [] { return FormRadio->Session().LearnStep == 3; })) return false;
        return Press(serial, c2, [] { return FormNewPlt->BitBtnNext->isEnabled() || !FormNewPlt->Timer1->Enabled(); },
                     lowSecond);
    }
    QString LastLine() const { return FormNewPlt->Memo1->toPlainText().split('\n').last(); }
};

TEST_F(RadioLearnTest, TwoPressesMakeANewRemote)
{
    ASSERT_TRUE(Learn(0x0123456, 0x0010, 0x0020, true));
    EXPECT_EQ(LastLine(), QStringLiteral("Pilot wczytany."));
    const int k = FormRadio->Session().LearnedSlot;
    ASSERT_EQ(k, 1);
    const TRemoteRecord &r = RemoteTable[k];
    EXPECT_EQ(RemoteSerial(r), 0x0123456u);
    EXPECT_EQ(r[rr::New], 1);
    EXPECT_EQ(r[rr::InSync], 0);
    EXPECT_EQ(FormNewPlt->Edit1->Text(), QStringLiteral("Pilot nr 1193046"));
    EXPECT_EQ(FormRadio->SG_PLT->Cells(4, 1), QStringLiteral("UWAGA: słaba bateria!"));
    FormNewPlt->Edit1->SetText(QStringLiteral("Brama"));
    FormNewPlt->RadioGroup1->SetItemIndex(2);
    FormNewPlt->BitBtn1Click();
    EXPECT_FALSE(FormNewPlt->isVisible());
    EXPECT_EQ(r[0] >> 4, 2);
    EXPECT_EQ(RemoteRecordName(r), QStringLiteral("Brama"));
    EXPECT_EQ(FormRadio->NameList.value(QString::number(0x0123456)), QStringLiteral("Brama"));
}

TEST_F(RadioLearnTest, CountersMustAdvanceByAtMostSixteen)
{
    const struct { std::uint16_t a, d; bool ok; } cases[] = {
        {0x0010, 0x0020, true}, {0x0010, 0x0021, false}, {0xFFFF, 0x0000, true}, {0xFFF0, 0x0001, true}, {0xFFF0, 0x0002, false},
        {0x0020, 0x0010, false}};
    for (const auto &c : cases) {
        RemoteTable[RemoteLearn1][4] = std::uint8_t(c.a >> 8);
        RemoteTable[RemoteLearn1][5] = std::uint8_t(c.a);
        RemoteTable[RemoteLearn2][4] = std::uint8_t(c.d >> 8);
        RemoteTable[RemoteLearn2][5] = std::uint8_t(c.d);
        EXPECT_EQ(TRadioSession::CounterAdvanced(RemoteLearn1, RemoteLearn2), c.ok) << c.a << " " << c.d;
    }
    ASSERT_TRUE(Learn(77, 0x0010, 0x0021));
    EXPECT_EQ(LastLine(), QStringLiteral("Niezgodne kody pilota, spróbuj jeszcze raz."));
    EXPECT_EQ(FormRadio->Session().LearnedSlot, -1);
    EXPECT_EQ(FormRadio->RemoteCount(), 0);
}

TEST_F(RadioLearnTest, EqualCountersWaitForAnotherPress)
{
    dev.Press(90, 5);
    dev.Press(90, 5);  // the same press reported twice
    FormNewPlt->show();
    ASSERT_TRUE(WaitFor([] { return FormRadio->Session().LearnStep == 3; }, StateWaitMs));
    Pump(200);
    EXPECT_EQ(FormRadio->Session().LearnStep, 3);
    dev.Press(90, 6);
    ASSERT_TRUE(WaitFor([] { return FormNewPlt->BitBtnNext->isEnabled(); }, StateWaitMs));
    EXPECT_EQ(LastLine(), QStringLiteral("Pilot wczytany."));
}

TEST_F(RadioLearnTest, NoCodeFullTableAndARemoteFoundAgain)
{
    dev.NoCode = true;
    FormNewPlt->show();
    ASSERT_TRUE(WaitFor([] { return FormNewPlt->BitBtnNext->isEnabled(); }, StateWaitMs));
    EXPECT_EQ(LastLine(), QStringLiteral("Brak kodu pilota, spróbuj jeszcze raz."));
    // Polls sent before the "no code" (ticks outrun answers on a loaded machine) are
    // answered and read before the next start, so no late "no code" meets it.
    auto quiet = [] {
        return SerialPort->WriterIdle() && SerialPort->Available() == 0 && SerialPort->Comm().InQueueWithDriver() == 0;
    };
    ASSERT_TRUE(WaitFor(quiet, 3000));
    ASSERT_TRUE(WaitFor(quiet, 3000));
    dev.NoCode = false;
    // Found again: record 17 holds the serial with option 3; refreshed, name kept.
    TRemoteRecord &r17 = RemoteTable[17];
    r17[0] = 0x30;
    r17[3] = 55;
    UpdateSerial(r17);
    SetRemoteRecordName(r17, QStringLiteral("Garaż"));
    FormRadio->UpdateNameList(17);
    r17[rr::Read] = r17[rr::InSync] = 1;
    FormNewPlt->BitBtnNextClick();
    ASSERT_TRUE(Learn(55, 100, 101));
    EXPECT_EQ(LastLine(), QStringLiteral("Pilot już obecny liście."));
    EXPECT_EQ(FormRadio->Session().LearnedSlot, 17);
    EXPECT_EQ(r17[rr::InSync], 0);
    EXPECT_EQ(r17[5], 101);
    EXPECT_EQ(FormNewPlt->Edit1->Text(), QStringLiteral("Garaż"));
    EXPECT_TRUE(IsEmptyCode(RemoteTable[1]));
    // A full table has no room for a new remote.
    for (int n = 1; n <= 340; ++n)
        if (n != 17) RemoteTable[n][3] = std::uint8_t(n), RemoteTable[n][2] = 1;
    FormNewPlt->BitBtnNextClick();
    ASSERT_TRUE(Learn(0x0ABCDEF, 1, 2));
    EXPECT_EQ(LastLine(), QStringLiteral("Pamięć pilotów pełna. Nie można wpisać nowego."));
    EXPECT_FALSE(FormNewPlt->BitBtnNext->isEnabled());
    KeepShot(FormNewPlt, QStringLiteral("radio_learning.png"));
}

// The user's road through the editor: read, Del on a row, two remotes learned
// in the modal dialog, write; the receiver then holds what the program shows.
TEST_F(RadioTest, DeleteLearnTwoAndWriteThroughTheEditor)
{
    Fill(5);
    Open();
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu")));
    shown.clear();
    answer = T10Dlg::Ok;
    TStringGrid *g = FormRadio->SG_PLT;
    ASSERT_TRUE(g->FocusCell(1, 2));
    g->setFocus();
    ui::Key(g, Qt::Key_Delete);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Skasować wybrany pilot: \"Pilot nr  1002\"?"));
    EXPECT_EQ(g->Cells(4, 2), QStringLiteral("Skasowany, do zapisania"));

    FormNewPlt->Timer1->SetInterval(60);
    // Each press comes once the dialog has taken the one before (it asks for the second press),
    // as a user presses when asked: two presses queued at once could be polled before the
    // first code is in.
    int stage = 0;
    QTimer drive;
    drive.setInterval(20);
    QObject::connect(&drive, &QTimer::timeout, [&] {
        if (!FormNewPlt->isVisible()) return;
        if (stage == 0) {
            dev.Press(0x0AB001, 0x0100);
            stage = 1;
        } else if (stage == 1 && FormRadio->Session().LearnStep == 3) {
            dev.Press(0x0AB001, 0x0104);
            stage = 2;
        } else if (stage == 2 && FormNewPlt->BitBtnNext->isEnabled()) {
            FormNewPlt->Edit1->SetText(QStringLiteral("Brama"));
            FormNewPlt->BitBtnNextClick();
            dev.Press(0x0AB002, 0xFFFE);
            stage = 3;
        } else if (stage == 3 && FormRadio->Session().LearnStep == 3) {
            dev.Press(0x0AB002, 0x0003);  // the counter wrapped
            stage = 4;
        } else if (stage == 4 && FormNewPlt->BitBtnNext->isEnabled()) {
            FormNewPlt->Edit1->SetText(QStringLiteral("Furtka"));
            FormNewPlt->RadioGroup1->SetItemIndex(3);
            FormNewPlt->BitBtn1Click();
            stage = 5;
        }
    });
    drive.start();
    // Only a safety net: the dialog is modal and would otherwise wait for ever.
    QTimer::singleShot(60000, FormNewPlt, [] {
        if (FormNewPlt->isVisible()) FormNewPlt->reject();
    });
    FormRadio->BitBtnNowyClick();  // modal until "Koniec"
    drive.stop();
    ASSERT_EQ(stage, 5);
    // The first learned remote takes the deleted slot, the second the first free one.
    EXPECT_EQ(RemoteSerial(RemoteTable[2]), 0x0AB001u);
    EXPECT_EQ(RemoteSerial(RemoteTable[6]), 0x0AB002u);
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("Brama"));
    EXPECT_EQ(g->Cells(4, 2), QStringLiteral("Nowy, do zapisania"));
    EXPECT_EQ(g->Cells(2, 6), QStringLiteral("3: kanał 4"));

    FormRadio->BitBtnZapisClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu"), 20000));
    EXPECT_TRUE(TableEqualsDevice(340));
    EXPECT_EQ(dev.Records[6][0] >> 4, 3);
    for (int row = 1; row <= 6; ++row) EXPECT_TRUE(g->Cells(4, row).isEmpty()) << row;
    EXPECT_EQ(FormRadio->NameList.value(QString::number(0x0AB001)), QStringLiteral("Brama"));
    EXPECT_EQ(FormRadio->NameList.value(QString::number(0x0AB002)), QStringLiteral("Furtka"));
}
