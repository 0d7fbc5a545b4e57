// The KV-10 keypad window without a link: LED phases, key entry, sizes,
// the lamp board's use rules.
#include <gtest/gtest.h>
#include "comm/Online.h"
#include "comm/UnitKPD.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {
class Keypad10 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        // A fatal failure here leaves SetUp before the window shows, and the test body is then
        // skipped; TearDown still runs.
        ASSERT_TRUE(SelectPanelType(5));
        CommState = zapis_;  // no poll goes out when the window shows
        FormKeypad->show();
    }
    void TearDown() override { DestroyStartupWindows(); }
};
}  // namespace

TEST_F(Keypad10, LedsLightInThePhasesOfTheirPatterns)
{
    FormKeypad->Leds.Input[0] = 0x33;
    FormKeypad->Leds.Partition[1] = 0xF0;
    FormKeypad->Leds.Trouble = 0xFF;
    // An unlit LED takes the colour of the panel behind it, so this is the "off" value to compare
    // with.
    const TColor off = FormKeypad->Panel2->Color();
    QList<bool> lit, part;
    // The phase is a single bit that moves right on each tick and wraps from 1 to 128, so eight
    // ticks read a pattern from its highest bit down. 0x33 is 00110011: two ticks off, two on,
    // twice over. 0xF0 is lit for four ticks and then dark for four, while 0xFF never goes dark.
    FormKeypad->Phase = 0x01;  // the next tick is phase 128
    for (int i = 0; i < 8; ++i) {
        FormKeypad->TimerLEDTimer();
        lit << (FormKeypad->InputLeds[0]->Brush().Color() == clRed);
        part << (FormKeypad->PartitionLeds[1]->Brush().Color() == clLime);
        EXPECT_EQ(FormKeypad->LedAw->Brush().Color(), clYellow);
        EXPECT_EQ(FormKeypad->LedAl->Brush().Color(), off);
    }
    EXPECT_EQ(lit, (QList<bool>{false, false, true, true, false, false, true, true}));
    EXPECT_EQ(part, (QList<bool>{true, true, true, true, false, false, false, false}));
    // The steady paint leaves the partition LEDs as they are.
    FormKeypad->Leds.Partition[1] = 0;
    // The lime set by hand contradicts the empty pattern, so a repaint of this LED would show as a
    // change of colour.
    FormKeypad->PartitionLeds[1]->Brush().SetColor(clLime);
    FormKeypad->PaintLeds(0xFF);
    EXPECT_EQ(FormKeypad->PartitionLeds[1]->Brush().Color(), clLime);
}

TEST_F(Keypad10, KeysQueueInTheSelectedPartitionUpToTen)
{
    // Letters select a partition counted from 0, so 'C' gives 2; the lower-case 'a' further down
    // gives 0.
    FormKeypad->FormKeyPress(QChar('C'));
    EXPECT_EQ(OnlineState.KeypadPartition, 2);
    // The first ten keys fill the queue with 1 to 9 and 0. The last two find it full, yet a
    // refused key is still drawn as pressed.
    for (int i = 0; i < 12; ++i) FormKeypad->KeyMouseDown(FormKeypad->Keys[i]);
    EXPECT_EQ(FormKeypad->Keys[11]->Brush().Color(), clSilver);
    FormKeypad->KeyMouseUp(FormKeypad->Keys[11]);
    EXPECT_EQ(FormKeypad->Keys[11]->Brush().Color(), clWhite);
    EXPECT_EQ(KeyQueueText(OnlineState.KeyQueues[2]), QStringLiteral("1234567890"));
    EXPECT_TRUE(FormKeypad->FormKeyDown(Qt::Key_Return));  // consumed, but the queue is full
    EXPECT_EQ(OnlineState.KeyQueues[2].size(), 10);
    FormKeypad->TimerLEDTimer();
    EXPECT_EQ(FormKeypad->E5->Text(), QStringLiteral("1234567890"));
    FormKeypad->FormKeyPress(QChar('a'));
    EXPECT_TRUE(FormKeypad->FormKeyDown(Qt::Key_Delete));
    FormKeypad->FormKeyPress(QChar('#'));
    FormKeypad->FormKeyPress(QChar('x'));
    // Each partition has its own queue, so these keys are accepted although queue 2 is full.
    // Delete enters "*", and 'x' adds nothing.
    EXPECT_EQ(KeyQueueText(OnlineState.KeyQueues[0]), QStringLiteral("*#"));
    // The caption counts partitions from 1, while KeypadPartition counts from 0.
    EXPECT_TRUE(FormKeypad->windowTitle().startsWith(QStringLiteral("Strefa: 1 ")));
}

TEST_F(Keypad10, SizeToggles)
{
    // Width and height toggle separately: the button switches between 204 and 711, the double
    // click between 580 and 340.
    FormKeypad->Button2Click();
    EXPECT_EQ(FormKeypad->width(), 204);
    FormKeypad->Button2Click();
    EXPECT_EQ(FormKeypad->width(), 711);
    FormKeypad->FormDblClick();
    EXPECT_EQ(FormKeypad->height(), 580);
    FormKeypad->FormDblClick();
    EXPECT_EQ(FormKeypad->height(), 340);
}

TEST_F(Keypad10, UnusedInputsAndPartitionsAreGreyWhileTheLinkLives)
{
    PanelImage[pv::typ_czujnik.a + 1] = 3;  // input 2 in use
    // Partition B has index 1 and two bytes, at offsets 2 and 3. Setting just the second shows
    // that one nonzero byte is enough to count as in use.
    PanelImage[pv::we_strefy0.a + 3] = 1;   // partition B in use (second byte)
    OnlineState.InputStates[1] = OnlineState.InputStates[2] = 0x80;
    OnlineState.PartitionStates[2] = 0x40;
    // Sets the countdown to 10 before the lamps are painted; the one Timer1Timer call takes a
    // tick, which leaves the 9 checked at the end.
    FormKeypad->Heartbeat(10);
    FormKeypad->Timer1Timer();
    EXPECT_EQ(FormKeypad->InputLamps[0][1]->Brush().Color(), clBtnFace);
    EXPECT_EQ(FormKeypad->InputLamps[0][1]->Font().Color(), clBtnShadow);
    EXPECT_EQ(FormKeypad->InputLamps[0][1]->Pen().Color(), clBtnShadow);
    EXPECT_EQ(FormKeypad->InputLamps[1][1]->Brush().Color(), clLime);
    EXPECT_EQ(FormKeypad->ST[0]->Color(), clLime);
    EXPECT_TRUE(FormKeypad->PartitionLamps[1][0]->Font().Font().bold());
    EXPECT_FALSE(FormKeypad->PartitionLamps[2][0]->Font().Font().bold());
    // Unlike an unused input, whose lamp loses its state colour, an unused partition keeps the
    // fill and is marked by the grey outline and the plain font.
    EXPECT_EQ(FormKeypad->PartitionLamps[2][1]->Brush().Color(), clGreen);  // shown though not in use
    EXPECT_EQ(FormKeypad->PartitionLamps[2][1]->Pen().Color(), clBtnShadow);
    EXPECT_EQ(FormKeypad->AliveTicks(), 9);
}

TEST_F(Keypad10, ClosingDropsTheRequestsAndEndsTheExchange)
{
    CommState = online_;
    TroubleRequest.Pending = ClockRequest.Pending = true;
    // Hiding the window is enough to trigger the cleanup; no close button is involved.
    FormKeypad->hide();
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(TroubleRequest.Pending);
    EXPECT_FALSE(ClockRequest.Pending);
    EXPECT_FALSE(FormKeypad->Timer1.isActive());
}
