// The controller window's own rules: settings controls and their highlight,
// the identifier edit, the sampling tick and the level lists, the
// new-device dialog's refusals, closing, and pictures of the windows.
#include <algorithm>
#include <numeric>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include "core/AccessId.h"
#include "core/EditorInfo.h"
#include "tests/common/Benchmark.h"
#include "tests/wireless/RbzFixture.h"
#include "tests/wireless/RbzReferenceClient.h"
#include "core/Teksty.h"
#include "platform/MaskEdit.h"
#include "wireless/UnitLVLST.h"
#include "wireless/UnitNewPlt.h"
#include "wireless/UnitNowaCz.h"
#include "wireless/UnitRadio.h"
#include "tests/common/Shots.h"

namespace {
// Every device type in one image (types 1-18 and a further position each).
void AllTypes()
{
    int p = 1;
    std::uint32_t serial = 1000;
    // One loop pass is one device. All its positions share a serial; the first carries the type
    // byte and the further ones carry 0, the same layout the grid test builds by hand at positions
    // 46 to 48. The bound on p keeps the image to 48 positions whatever the counts add up to.
    for (int t : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 9}) {
        const int n = DevicePositionsCount(t);
        for (int k = 0; k < n && p <= 48; ++k, ++p) {
            const int a = RbzRecordAddr(p);
            // Serials are stored low byte first: 1000 is 0x3E8, so the record starts with 0xE8,
            // 0x03.
            PanelImage[a] = serial & 0xFF;
            PanelImage[a + 1] = (serial >> 8) & 0xFF;
            // A first position gets 0x10 plus p % 3 in the two top bits, so position 1 holds 0x50,
            // position 2 holds 0x90 if it starts a device, and a first position divisible by 3
            // holds 0x10. Further positions hold plain 0x20.
            PanelImage[a + 5] = std::uint8_t(k == 0 ? 0x10 | ((p % 3) << 6) : 0x20);
            PanelImage[128 + p - 1] = std::uint8_t(k == 0 ? t : 0);
            PanelImage[64 + p - 1] = t == 5 || t == 17 ? 72 : t == 10 ? (k ? 24 : 4) : 1;
            PanelImage[16 + p - 1] = 20;
            RbzSetName(p, QStringLiteral("Czujka %1").arg(p));
            // Position 1 gets 23, the level the sampling test later passes to SignalPercent.
            // Position 48 would get 164, so the sum still fits a byte.
            RbzLevels[std::size_t(p - 1)] = std::uint8_t(20 + 3 * p);
        }
        ++serial;
    }
    // Image and reference are made equal last, after all positions are filled, so that nothing
    // counts as edited. The 768 name bytes are 48 names of 16 characters.
    PanelImageRef = PanelImage;
    std::memcpy(LcdImages[1].data(), LcdImages[0].data(), 768);
}
}  // namespace

// The highlight follows the comparison of image and reference, not the fact of an edit: each
// control is driven away from the reference value, and the first one is also brought back to it.
TEST_F(RbzTest, SettingsControlsStoreAndHighlightAgainstTheReference)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    TFormRbz *f = FormRbz;
    // Both copies must get the value; setting only the image would show the group as changed from
    // the start.
    PanelImage[0] = PanelImageRef[0] = 1;
    f->ShowSettings();
    EXPECT_EQ(f->RG_okr->ItemIndex(), 1);
    EXPECT_EQ(f->RG_okr->Color(), clBtnFace);
    f->RG_okr->SetItemIndex(2);
    EXPECT_EQ(PanelImage[0], 2);
    EXPECT_EQ(f->RG_okr->Color(), clChanged);
    // Back at the reference value 1, so the highlight has to go although the control was edited
    // twice.
    f->RG_okr->SetItemIndex(1);
    EXPECT_EQ(f->RG_okr->Color(), clBtnFace);
    f->CB_DZ->SetChecked(true);
    EXPECT_EQ(PanelImage[2], 2);
    EXPECT_EQ(f->CB_DZ->Color(), clChanged);
    // A polling period outside 0-2 is shown as none and kept; showing writes nothing.
    PanelImage[0] = PanelImageRef[0] = 7;
    PanelImage[2] = PanelImageRef[2] = 0;
    // The snapshot is taken after the odd value 7 is in place. Filling a control can fire its
    // change handler, and a handler that stored the -1 of an empty selection would destroy the 7;
    // the comparison after the three Show calls catches that.
    const TPanelImage before = PanelImage;
    f->ShowSettings();
    f->ShowDevices();
    f->ShowIdentifier();
    EXPECT_EQ(f->RG_okr->ItemIndex(), -1);
    EXPECT_EQ(PanelImage, before);
    // Inputs strip: a toggle in row 1 sets the NC bit.
    f->SG_WE->FocusCell(2, 1);
    // The toggle acts on the focused cell, so the focus has to be set before it.
    f->SG_WEToggle();
    EXPECT_EQ(PanelImage[5], 0x04);
}

// The right is tested at two levels: the edit turns read-only when the identifier is shown again,
// and the key handler itself swallows a key by nulling it.
TEST_F(RbzTest, IdentifierTakesHexKeysOnlyWithThePasswordsRight)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    TFormRbz *f = FormRbz;
    f->MaskEdit1->SetFocus();
    f->MaskEdit1->SetSelStart(0);
    // Seventeen keys for sixteen places: the leading g is no hex digit and must not use up a
    // place. The rest is typed in lower case, read back in upper case and stored two digits to a
    // byte, so a1 lands in byte 224 and b8 in byte 231.
    ui::Type(f->MaskEdit1, QStringLiteral("ga1b2c3d4e5f6a7b8"));
    EXPECT_EQ(f->MaskEdit1->Text(), QStringLiteral("A1B2C3D4E5F6A7B8"));
    EXPECT_EQ(PanelImage[224], 0xA1);
    EXPECT_EQ(PanelImage[231], 0xB8);
    EXPECT_EQ(f->MaskEdit1->Color(), clChanged);
    EXPECT_EQ(f->MaskEdit1->PasswordChar(), QLatin1Char('*'));
    // Clears the one right and leaves the other fifteen lower bits set. ShowIdentifier has to run
    // afterwards, since the edit takes up its read-only state there.
    ProgUsers[1].Rights = 0xFFFF & ~(1 << urCommPasswords);
    f->ShowIdentifier();
    EXPECT_TRUE(f->MaskEdit1->ReadOnly());
    TKeyChar k('1');
    f->MaskEdit1KeyPress(k);
    EXPECT_TRUE(k.isNull());
}

TEST_F(RbzTest, SamplingTickFillsTheLevelListsWithinTheirBound)
{
    dev.Silent = true;
    QDateTime now(QDate(2026, 3, 1), QTime(14, 29, 50));
    // The clock reads the local variable by reference, so moving now forward moves the window's
    // time. It must be replaced before the test returns, or later calls would read a dead
    // variable.
    RbzClock = [&] { return now; };
    Form1->Zuruvurad1Click(nullptr);
    AllTypes();
    FormRbz->ShowDevices();
    FormRbz->Timer2Timer();  // not connected: 127
    // The lists count from 0 while positions count from 1: list 0 belongs to position 1 and list
    // 47 to position 48. Lists 48 to 50 lie beyond the device positions.
    auto &lists = FormLVLST->LevelLists;
    EXPECT_EQ(lists[0].Samples.size(), 1);
    EXPECT_EQ(std::uint8_t(lists[0].Samples[0]), 127);
    EXPECT_FALSE(lists[47].HasHead);  // no device at position 48
    EXPECT_TRUE(lists[48].HasHead);
    // A known controller version is what makes the window count as connected; until then a tick
    // stores 127 in place of a level.
    FormRbz->ControllerVersion = QStringLiteral("1.06");
    now = now.addSecs(12);  // 14:30:02, the first tick of a new ten-minute slot
    FormRbz->Timer2Timer();
    // The sample is a percentage with 0x80 added on the first tick of a ten-minute slot. The level
    // 23 comes from AllTypes, 20 + 3 * 1.
    EXPECT_EQ(std::uint8_t(lists[0].Samples[1]), 0x80 | SignalPercent(23));
    EXPECT_EQ(int(lists[0].Head.Count), 2);
    EXPECT_EQ(int(lists[0].Head.Interval), 120);
    // More samples than a list may hold: the count has to stop at MaxLevelSamples instead of
    // growing with each call.
    for (int i = 0; i < 7300; ++i) FormLVLST->AddSample(50, 5, false, false);
    EXPECT_EQ(lists[50].Entries(), MaxLevelSamples);
    FormLVLST->AddSample(51, 5, false, false);  // no such list
    // Puts back the real clock, as the one set above refers to a local of this test.
    RbzClock = [] { return QDateTime::currentDateTime(); };
}

// A level byte carries a mark in its top bit and the level in the rest; the mark must survive the
// conversion to percent. 0x28 is level 40 and becomes 0x32, which is 50 %. 0xBC is level 60 with
// the mark and becomes 0xE4, which is 100 with 0x80 added; 0xFF ends at the same 0xE4.
TEST_F(RbzTest, LiveLevelStreamBecomesSamplesAndEndsTheBatch)
{
    OpenAndRead();
    RbzStartLevelStream();
    ASSERT_TRUE(WaitFor([&] { return dev.Streaming; }, 2000));
    LogClear();
    // The length is given because the data holds a zero byte; without it the array would end after
    // two bytes.
    dev.StreamLevels(QByteArray("\x28\xBC\x00\xFF", 4));
    // Entries() reaches 5 here although Samples holds four bytes, so the one must not be taken for
    // the length of the other.
    ASSERT_TRUE(WaitFor([] { return FormLVLST->LevelLists[50].Entries() == 5; }, 2000));
    EXPECT_EQ(FormLVLST->LevelLists[50].Samples.toHex(), QByteArray("32e400e4"));
    EXPECT_TRUE(LogLines().filter(QStringLiteral("Rx:")).isEmpty());
    FormRbz->LevelStreaming = false;
}

TEST_F(RbzTest, NewDeviceDialogRefusesAndClosingTheWindowTakesItAlong)
{
    // Has to be set before the window opens and reads the version; the refusal of type 11 further
    // down depends on it.
    dev.Version[2] = 5;
    OpenAndRead();
    FormRbz->BitBtn5Click();
    FormNowaCz->Edit3->SetText(QStringLiteral("500"));
    // A mismatching report ends the tick; nothing is accepted and the dialog asks again.
    FormNowaCz->ReceivedSerial = 501;
    FormNowaCz->ReceivedType = 1;
    // The tick is called directly with the report fields set by hand, so the outcome does not
    // depend on timer timing or on a frame from the line.
    FormNowaCz->Timer1Timer();
    EXPECT_EQ(FormNowaCz->Label6->Caption(), QStringLiteral("Odebrany numer seryjny niezgodny z wpisanym"));
    EXPECT_FALSE(FormNowaCz->Accepted);
    // The refused report is cleared, so the next tick does not judge it a second time.
    EXPECT_EQ(FormNowaCz->ReceivedSerial, 0);
    // A DRKN-150 from a 1.05 controller is not supported.
    FormNowaCz->ReceivedSerial = 500;
    // The serial now agrees with the typed 500, which leaves the type as the only ground for
    // refusal.
    FormNowaCz->ReceivedType = 11;
    FormNowaCz->Timer1Timer();
    EXPECT_EQ(FormNowaCz->Label6->Caption(), QStringLiteral("Nieobsługiwany typ urzadzenia"));
    // A range tester fills in 500 itself.
    FormNowaCz->Edit3->SetText(QString());
    FormNowaCz->ReceivedSerial = 500;
    FormNowaCz->ReceivedType = 4;
    FormNowaCz->Timer1Timer();
    EXPECT_EQ(FormNowaCz->Edit3->Text(), QStringLiteral("500"));
    EXPECT_TRUE(FormNowaCz->Accepted);
    // No room for a two-position siren with only position 48 free.
    for (int p = 1; p <= 47; ++p) PanelImage[RbzRecordAddr(p)] = 1;
    FormNowaCz->ReceivedType = 10;
    shown.clear();
    // A nonzero serial is enough to make a position used, so positions 1 to 47 are taken and the
    // siren's second position would be 49.
    FormNowaCz->BitBtn2Click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Brak miejsca na nowe urządzenie."));
    // Closing the controller window closes the dialog without its write.
    dev.Written.clear();
    // Written is emptied first and the event loop runs for 300 ms afterwards, so a write started
    // by the closing would have time to show up.
    CloseForm(FormRbz);
    Pump(300);
    EXPECT_EQ(FormRbz, nullptr);
    EXPECT_FALSE(FormNowaCz->isVisible());
    EXPECT_TRUE(dev.Written.isEmpty());
}

TEST_F(RbzTest, WriteIsRefusedWhileAReadRunsAndWithoutARead)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Nie odczytano danych\r\rZapis niemożliwy."));
    // Gives the session the identifier of the present image, as a finished read would. The lack of
    // a read is then no longer a reason to refuse, and only the running read is left as one.
    FormRbz->Session().IdentifierRead = ReadIdentifier(PanelImage, QStringLiteral("TRU"));
    FormRbz->Button1Click();
    ASSERT_EQ(CommState, odczyt_);
    // An edit gives the write something to send, so the refusal cannot be mistaken for a pass with
    // no changed blocks.
    PanelImage[16] = 5;
    Form1->ToolButtonWRClick(nullptr);
    EXPECT_EQ(RbzWriteBlockNo, RbzNoPass);
    EXPECT_EQ(CommState, odczyt_);
}

// Pictures of the windows (run with --gtest_also_run_disabled_tests).
TEST_F(RbzTest, DISABLED_Screenshots)
{
    OpenAndRead();
    AllTypes();
    FormRbz->ShowDevices();
    FormRbz->ShowSettings();
    dev.StatN = 12;
    dev.Memory[112] = 0x40;  // jamming now
    dev.Memory[114] = 3;
    Pump(3500);  // a poll cycle, block 14 and the slow status refresh
    KeepShot(Form1, QStringLiteral("rbz_window.png"));
    FormRbz->BitBtn5Click();
    FormNowaCz->Edit3->SetText(QStringLiteral("0144470"));
    Pump(100);
    KeepShot(FormNowaCz, QStringLiteral("rbz_dialog.png"));
}

// The English module loaded before the windows are made: the controller
// window, its dialogs and chart, and the receiver window speak English.
class RbzEnglishTest : public RbzTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadLanguageModule(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tovra10.e"))));
        RbzTest::SetUp();
    }
    // The tests after this one read the Polish texts.
    void TearDown() override
    {
        // The reverse order of SetUp: the windows go first, while the module their texts came from
        // is still loaded.
        RbzTest::TearDown();
        UnloadLanguageModule();
    }
};

TEST_F(RbzEnglishTest, ControllerAndReceiverWindowsShowEnglishCaptions)
{
    OpenAndRead();
    TFormRbz *f = FormRbz;
    EXPECT_EQ(f->GroupBox2->Caption(), QStringLiteral("Identifier"));
    EXPECT_EQ(f->GroupBox1->Caption(), QStringLiteral("Communication bus mode"));
    EXPECT_EQ(f->RG_okr->Items()[1], QStringLiteral("24sec."));
    EXPECT_EQ(f->Label9->Caption(), QStringLiteral(" Outputs: "));
    EXPECT_EQ(f->Label10->Caption(), QStringLiteral("Inputs:"));
    EXPECT_EQ(f->BitBtn5->Caption(), QStringLiteral("New device"));
    EXPECT_EQ(f->BitBtn7->Caption(), QStringLiteral("Signal levels"));
    EXPECT_EQ(f->CB_TYP->Items()[0], QStringLiteral("bus switched off"));
    EXPECT_EQ(f->CB_TYP->Items()[2], QStringLiteral("2 TRX-100 modules (Address 0,1)"));
    EXPECT_EQ(f->CB_TYP->Items()[7], QStringLiteral("Kv10 expander - 4 Inputs"));
    EXPECT_EQ(f->SG_cz->Cells(2, 0), QStringLiteral("Detector type"));
    EXPECT_EQ(f->SG_cz->Cells(12, 0), QStringLiteral("Link quality"));
    EXPECT_TRUE(WaitFor([f] { return f->SG_cz->Cells(8, 1) == QStringLiteral("Active"); }, 5000));  // after a status poll
    EXPECT_EQ(f->SG_cz->Cells(8, 2), QStringLiteral("Passive"));
    // The stored value stays at the front and the description is only added behind the colon.
    EXPECT_EQ(ConfigShownText(TConfigKind::Sensitivity, 1, QStringLiteral("2")), QStringLiteral("2: sensitivity medium"));
    EXPECT_EQ(ConfigShownText(TConfigKind::Siren10, 0x14, QStringLiteral("1-1-1")), QStringLiteral("1-1-1:Time1 min. - Sound 1 +opt."));
    f->BitBtn5Click();
    EXPECT_EQ(FormNowaCz->Label2->Caption(), QStringLiteral("Type:"));
    EXPECT_EQ(FormNowaCz->BitBtn2->Caption(), QStringLiteral("Next"));
    EXPECT_EQ(FormLVLST->RadioGroup1->Caption(), QStringLiteral("Chart type"));
    EXPECT_EQ(FormLVLST->BitBtn1->Caption(), QStringLiteral("Save"));
    Pump(200);
    KeepShot(Form1, QStringLiteral("rbz_window_en.png"));
    KeepShot(FormNowaCz, QStringLiteral("rbz_dialog_en.png"));
    KeepShot(FormLVLST, QStringLiteral("rbz_levels_en.png"));
    FormNowaCz->close();
    f->close();
    Pump(50);

    // Set before the receiver window opens, so that its name lists are looked for in the test's
    // temporary directory.
    TFormRadio::NameListDir = tmp.path();
    Form1->ObdiornikradiowyWR24K1Click(nullptr);
    ASSERT_NE(FormRadio, nullptr);
    // 100 seconds, longer than the rest of the test takes, so this timer does not fire while the
    // captions are compared.
    FormRadio->T1->SetInterval(100000);
    EXPECT_EQ(FormRadio->SG_PLT->Cells(2, 0), QStringLiteral("Channels"));
    EXPECT_EQ(FormRadio->SG_PLT->Cells(4, 0), QStringLiteral("Notes"));
    EXPECT_EQ(FormRadio->SG_kan->Cells(1, 0), QStringLiteral("Time"));
    EXPECT_EQ(FormRadio->GroupBox1->Caption(), QStringLiteral("Controller channels"));
    EXPECT_EQ(FormRadio->BitBtnNowy->Caption(), QStringLiteral("&New remote"));
    QString mask;
    FormRadio->SG_kan->OnGetEditMask(nullptr, 1, 1, mask);
    // The mask has three input places. The two digits of 30 fill the first two and the third shows
    // as an underscore, while the unit text stays literal.
    EXPECT_EQ(TEditMask(mask).FormatText(QStringLiteral("30 sec.")), QStringLiteral("30_ sec."));  // "sec." is no input
    EXPECT_EQ(TEditMask(mask).InputCount(), 3);
    EXPECT_EQ(TFormRadio::OptionText(3, true), QStringLiteral("3: channel 4"));
    EXPECT_EQ(TFormRadio::OptionText(2, true), QStringLiteral("2: channels 3 and 4"));
    EXPECT_EQ(TFormRadio::DefaultRemoteName(4660), QStringLiteral("Remote no.  4660"));
    EXPECT_EQ(FormNewPlt->windowTitle(), QStringLiteral("New remote"));
    EXPECT_EQ(FormNewPlt->RadioGroup1->Items()[3], QStringLiteral("4 only"));
    Pump(200);
    KeepShot(Form1, QStringLiteral("radio_window_en.png"));
    KeepShot(FormNewPlt, QStringLiteral("radio_learning_en.png"));
    FormRadio->close();
}

// Runs without the fixture and so has to reset the shared data itself. A name is 16 characters and
// its trailing blanks stay in the file name.
TEST(RbzDeviceLog, FileNamesHoldSafeCharactersOnly)
{
    ResetSharedData();
    // Fifteen characters. Only the leading dot is replaced and the second one stays; each slash,
    // backslash and other reserved character becomes one underscore, so the seven after c give
    // seven underscores. The sixteenth character, set below, comes out as a blank.
    RbzSetName(3, QStringLiteral("../a/b\\c:*?\"<>|"));
    LcdImages[0][32 + 15] = 7;  // a control character: not part of the name
    EXPECT_EQ(TFormRbz::DeviceLogName(3), QStringLiteral("3._._a_b_c_______ .log"));
    RbzSetName(4, QStringLiteral(".ukryty"));
    EXPECT_EQ(TFormRbz::DeviceLogName(4), QStringLiteral("4._ukryty         .log"));
}

// Full read and write against the stand-in paced at the controller's 9600 baud, with the
// program's own writer pause before each send and the pause at a pass's end.
TEST_F(RbzTest, BenchmarkFullReadAndWrite)
{
    T10_BENCHMARK_ONLY();
    // The opening read runs before the pauses and the pacing are set, so it is not slowed down by
    // them.
    OpenAndRead();
    SerialPort->SetWriterPauses(50, 300);
    FormRbz->Session().EndPauseMs = 500;
    dev.PaceBaud = 9600;
    const auto measure = [&](const char *what, const std::function<void()> &start) {
        const qint64 in0 = dev.BytesIn, out0 = dev.BytesOut;
        const int sends0 = int(dev.Requests.size());
        QElapsedTimer t;
        t.start();
        const qint64 startUs = dev.NowUs();
        start();
        // The pass must be seen to start before the wait for idle; otherwise that wait could be
        // met by the stopped state from before the command. A failed assertion leaves only this
        // lambda, not the whole test.
        ASSERT_TRUE(WaitFor([] { return CommState != stop_; }, 2000));
        ASSERT_TRUE(WaitIdle(120000));
        const double ms = double(t.elapsed());
        const qint64 endUs = dev.NowUs();
        const int sends = int(dev.Requests.size()) - sends0;
        const qint64 in = dev.BytesIn - in0, out = dev.BytesOut - out0;
        // A byte takes ten bits on the line with its start and stop bit, so 960 bytes make 1000 ms
        // at 9600 baud. The last argument is the time spent in pauses: 50 ms for each send and the
        // pause at the end.
        PrintLineRatio(what, "TRU-100 9600 bit/s", sends, in, out, ms, double(in + out) * 10 * 1000 / 9600,
                       50.0 * sends + FormRbz->Session().EndPauseMs);
        // On the stand-in's clock: from each reply (written when its last byte would be on the
        // line) to the next request, and from each request to its reply (the paced line time).
        QList<double> toRequest, toReply;
        for (int i = sends0; i < int(dev.RequestUs.size()); ++i) {
            const qint64 r = dev.RequestUs[i];
            qint64 before = -1, after = -1;
            // Finds the last reply not later than the request and the first one after it, which
            // needs ReplyUs in rising order. With replies at 10000 and 30000 and a request at
            // 12000, the gaps are 2 ms and 18 ms.
            for (qint64 w : dev.ReplyUs) {
                if (w <= r) before = w;
                else if (after < 0) after = w;
            }
            // The pass's first request is left out, because the reply before it belongs to earlier
            // traffic.
            if (i > sends0 && before >= 0) toRequest << (r - before) / 1000.0;
            if (after >= 0) toReply << (after - r) / 1000.0;
        }
        const auto mean = [](const QList<double> &v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); };
        // Sorted for the median, taken at index size / 2: of four values that is the third. The
        // last element then is the maximum.
        std::sort(toRequest.begin(), toRequest.end());
        std::sort(toReply.begin(), toReply.end());
        if (!toRequest.isEmpty() && !toReply.isEmpty() && int(dev.RequestUs.size()) > sends0)
            std::printf("%-22s reply to next request: median %.2f ms, mean %.2f, max %.1f; request to reply: median %.2f ms, "
                        "mean %.2f; command to first request %.1f ms, last reply to the pass's end %.1f ms\n",
                        what, toRequest[toRequest.size() / 2], mean(toRequest), toRequest.last(), toReply[toReply.size() / 2],
                        mean(toReply),
                        (dev.RequestUs[sends0] - startUs) / 1000.0, (endUs - dev.ReplyUs.last()) / 1000.0);
    };
    // The smallest client of the same frames and pauses, beside the program on a stand-in of its own.
    TPty refLine;
    ASSERT_TRUE(refLine.Ok());
    TTru100 refDev{refLine};
    // The same contents on both sides, so the two clients move the same data.
    refDev.Memory = dev.Memory;
    refDev.PaceBaud = 9600;
    TRbzReferenceClient ref(refLine.SlavePath());
    ASSERT_TRUE(ref.Ok());
    double programMs[2] = {0, 0}, refMs[2] = {0, 0};
    const auto side = [&](int k, const char *what, bool write) {
        const int from = int(refDev.RequestUs.size()), repliesFrom = int(refDev.ReplyUs.size());
        const double ms = ref.Pass(write);
        ASSERT_GT(ms, 0);
        refMs[k] += ms;
        QList<double> toRequest, toReply;
        // Here replies are paired by index, one to a request: request from + k is answered by
        // reply repliesFrom + k, so the gap before request i starts at reply i - from - 1. The
        // bound skips requests whose reply never came.
        for (int i = from + 1; i < int(refDev.RequestUs.size()); ++i)
            if (i - from - 1 + repliesFrom < int(refDev.ReplyUs.size()))
                toRequest << (refDev.RequestUs[i] - refDev.ReplyUs[i - from - 1 + repliesFrom]) / 1000.0;
        for (int i = from; i < int(refDev.RequestUs.size()) && i - from + repliesFrom < int(refDev.ReplyUs.size()); ++i)
            toReply << (refDev.ReplyUs[i - from + repliesFrom] - refDev.RequestUs[i]) / 1000.0;
        std::sort(toRequest.begin(), toRequest.end());
        std::sort(toReply.begin(), toReply.end());
        // An empty list prints as 0: value() returns a default outside the range, and the divisor
        // is at least 1.
        std::printf("%-22s reference client: %.0f ms, %d sends; reply to next request: median %.2f ms, mean %.2f; request to reply: "
                    "median %.2f ms\n",
                    what, ms, ref.Sends, toRequest.value(toRequest.size() / 2),
                    std::accumulate(toRequest.begin(), toRequest.end(), 0.0) / std::max<qsizetype>(1, toRequest.size()),
                    toReply.value(toReply.size() / 2));
    };
    const auto timed = [&](int k, const char *what, const std::function<void()> &start) {
        QElapsedTimer t;
        t.start();
        measure(what, start);
        programMs[k] += double(t.nsecsElapsed()) / 1e6;
    };
    answer = T10Dlg::Yes;  // nothing changed: every block is written
    // Program and reference client take turns, and the times of both rounds are added up before
    // the ratio is formed.
    for (int round = 0; round < 2; ++round) {
        timed(0, "TRU-100 full read", [] { Form1->ToolButtonRdClick(nullptr); });
        side(0, "TRU-100 full read", false);
        timed(1, "TRU-100 full write", [] { Form1->ToolButtonWRClick(nullptr); });
        side(1, "TRU-100 full write", true);
    }
    std::printf("TRU-100 full read      program / reference client: %.3f\n", programMs[0] / refMs[0]);
    std::printf("TRU-100 full write     program / reference client: %.3f\n", programMs[1] / refMs[1]);
    // Stored as whole thousandths: a ratio of 1.05 is recorded as 1050, and above 1000 the program
    // was the slower one.
    RecordProperty("read_vs_reference_permille", int(1000 * programMs[0] / refMs[0]));
    RecordProperty("write_vs_reference_permille", int(1000 * programMs[1] / refMs[1]));
}

TEST_F(RbzTest, ReadIsRefusedWhileAWriteRunsAndCancelEndsThePass)
{
    OpenAndRead();
    TypeInto(FormRbz->SG_cz, 7, 1, QStringLiteral("30"));
    // Silenced only after the read and the edit, so the write finds a changed block to send and
    // then waits for a reply that does not come.
    dev.Silent = true;
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_EQ(CommState, zapis_);
    Form1->ToolButtonRdClick(nullptr);
    EXPECT_EQ(RbzReadBlockNo, RbzNoPass);
    EXPECT_EQ(CommState, zapis_);
    Form1->ToolButtonCancelClick(nullptr);
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(RbzWriteBlockNo, RbzNoPass);
    // The cancel has to bring the window's timer back, not only end the pass.
    EXPECT_TRUE(FormRbz->Timer1->Enabled());
    EXPECT_EQ(PanelImage[16], 30);  // the edit stays for the next write
}

TEST_F(RbzTest, GridCellsEditsStatusAndDelete)
{
    dev.Silent = true;
    QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    RbzClock = [&] { return now; };
    Form1->Zuruvurad1Click(nullptr);
    TFormRbz *f = FormRbz;
    TStringGrid *g = f->SG_cz;
    // Writes the raw bytes without any checks, so records the window would not make itself can be
    // set up. Type 0 marks a further position of the device before it.
    auto put = [](int p, std::uint32_t serial, std::uint8_t type) {
        const int a = RbzRecordAddr(p);
        PanelImage[a] = serial & 0xFF;
        PanelImage[a + 1] = (serial >> 8) & 0xFF;
        PanelImage[128 + p - 1] = type;
    };
    put(1, 11, 1);
    PanelImage[16] = 60;                  // filter above 50
    PanelImage[RbzRecordAddr(1) + 3] = 50; // output 48 or more
    PanelImage[128 + 1] = 7;              // position 2: a type but no serial
    put(46, 46, 5);
    put(47, 46, 0);
    put(48, 46, 0);
    put(45, 46, 1);                        // the same serial outside the device
    PanelImageRef = PanelImage;
    f->ShowDevices();
    EXPECT_EQ(g->Cells(7, 1), QStringLiteral("50"));
    // The stored output 50 is out of range and is shown as 1.
    EXPECT_EQ(g->Cells(5, 1), QStringLiteral("1"));
    EXPECT_EQ(PanelImage[16], 60);  // shown normalised, stored only by an edit
    EXPECT_TRUE(g->Cells(0, 2).isEmpty());
    EXPECT_TRUE(g->Cells(2, 2).isEmpty());

    // Status columns once connected.
    f->ControllerVersion = QStringLiteral("1.06");
    const double start = DateTimeValue(now.addSecs(-480));  // 12 s period: 10 expected polls
    // The start time lies in the image as the eight raw bytes of a double from byte 240; TestStart
    // has to hold the same value.
    std::memcpy(&PanelImage[240], &start, 8);
    f->TestStart = start;
    PanelImage[RbzRecordAddr(1) + 5] = 0x10 | 0x04 | 0x02;
    RbzLevels[0] = 40;
    RbzCounters[0] = 3;
    f->ShowDeviceStatus();
    EXPECT_EQ(g->Cells(8, 1), QStringLiteral("Aktywny"));
    EXPECT_EQ(g->Cells(9, 1), QStringLiteral("Był sabotaż"));
    EXPECT_EQ(g->Cells(11, 1), QStringLiteral("50%"));
    EXPECT_EQ(g->Cells(12, 1), QStringLiteral("  66%, Był brak obecności"));
    RbzLevels[0] = 10;  // a level of 0 %: no percentage
    PanelImage[RbzRecordAddr(1) + 5] = 0x20;
    f->ShowDeviceStatus();
    EXPECT_EQ(g->Cells(11, 1), QStringLiteral("brak komunikacji"));
    EXPECT_EQ(g->Cells(12, 1), QStringLiteral("Brak obecności"));

    // Edits.
    struct Edit { int col; const char *text; int addr; int stored; };
    // The edits run in order on position 1. Column 6 stores the number less one, so 24 gives 23,
    // while 25 is stored as 255. Column 7 is capped, so 70 gives 50. In column 5 both 0 and 1 are
    // stored as 0.
    for (Edit e : {Edit{5, "0", RbzRecordAddr(1) + 3, 0}, Edit{5, "1", RbzRecordAddr(1) + 3, 0},
                   Edit{6, "25", RbzRecordAddr(1) + 4, 255}, Edit{6, "24", RbzRecordAddr(1) + 4, 23},
                   Edit{7, "70", 16, 50}, Edit{7, "15", 16, 15}}) {
        TypeInto(g, e.col, 1, QString::fromLatin1(e.text));
        EXPECT_EQ(PanelImage[e.addr], e.stored) << e.col << " " << e.text;
    }
    TypeInto(g, 6, 1, QStringLiteral("25"));
    EXPECT_EQ(CellFill(g, 6, 1), clChanged);

    // Deleting the expander at 46 clears 46-48 only.
    g->FocusCell(1, 46);
    // Deletes the device under the focus with all its positions. Position 45 has the same serial
    // but a type of its own, so it is another device and has to survive.
    f->BitBtn6Click();
    for (int p : {46, 47, 48}) EXPECT_FALSE(DevicePositionUsed(p)) << p;
    EXPECT_TRUE(DevicePositionUsed(45));
    // The type byte is still 5 although the position is free, so a type alone must not be read as
    // a sign of a device.
    EXPECT_EQ(PanelImage[128 + 45], 5);  // type bytes stay
    RbzClock = [] { return QDateTime::currentDateTime(); };
}
