// Monitoring "Stacje i opcje" sub-tab: image -> controls, edits -> image, per-type rules.
#include <QRegularExpression>
#include "core/Encodings.h"
#include "kv10/Kv10Fields.h"
#include "platform/MaskEdit.h"
#include "shell/Unit1.h"
#include "tests/kv10/Dane10Fixture.h"

namespace {
QStringList g_msgs;
void CatchMessages()
{
    g_msgs.clear();
    T10Dlg::SetAnswerer([](const QString &t, T10Dlg::Kind) {
        g_msgs << t;
        return int(T10Dlg::Ok);
    });
}
}

class StationsTest : public Dane10Test {
public:
    void Show()
    {
        form->PageControl2->SetActivePage(form->TabSheetStations);
        Page(form->TabSheetMon);
    }
};

struct TShowCase {
    int type;
    int mode;        // bits 0-1 of opcje_mon
    int format1;     // stored code of station 1
    bool vis;        // byte 816 bit 0
    int rgItem;      // expected
    int fsItems, fsIndex;
    const char *ident;  // expected cell text of row 1, station 1 (identifier bytes 01 02)
};

TEST_F(StationsTest, ImageToControls)
{
    const TShowCase cases[] = {
        {5, 0, 3, false, 2, 16, 3, "12"},
        {5, 1, 13, true, 0, 16, 13, "12"},    // radio box hidden and not read below type 6
        {6, 2, 141, false, 1, 17, 16, "1020"},  // 141 is the 17th item, Telim keeps zeros
        {6, 3, 16, false, 3, 17, -1, "12"},   // no item for 16: none shown, byte kept
        {6, 3, 3, true, 3, 17, 3, "1020"},    // radio monitoring keeps zeros
    };
    for (const TShowCase &c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.format1);
        delete form;
        LoadKv10Template(c.type);
        PanelImage[A(pv::opcje_mon)] = std::uint8_t(0x10 | c.mode);
        PanelImage[A(pv::format_s1)] = std::uint8_t(c.format1);
        PanelImage[A(pv::id_s1_lin)] = 0x01;
        PanelImage[A(pv::id_s1_lin, 1)] = 0x02;
        PanelImage[816] = c.vis ? 1 : 0;
        PanelImage[820] = 0x2D;
        WritePhoneNumber(QStringLiteral("0221234567"), std::span<std::uint8_t>(PanelImage.data(), 1024),
                         A(pv::nr_tel_s1));
        // Station 2: "12", its end mark, then bytes the number does not use.
        const std::uint8_t tel2[8] = {0x21, 0x7A, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33};
        for (int i = 0; i < 8; ++i) PanelImage[A(pv::nr_tel_s2, i)] = tel2[i];
        const TPanelImage before = PanelImage;
        form = new TFormDn();
        FormDn = form;
        form->show();
        Show();
        EXPECT_EQ(form->RGStacje->ItemIndex(), c.rgItem);
        EXPECT_EQ(form->ComboBox_FS1->Items().Count(), c.fsItems);
        EXPECT_EQ(form->ComboBox_FS1->ItemIndex(), c.fsIndex);
        EXPECT_EQ(form->SG_ID->Cells(1, 1), QString::fromLatin1(c.ident));
        EXPECT_EQ(form->EditTS1->Text(), QStringLiteral("0221234567"));
        EXPECT_EQ(form->EditTS2->Text(), QStringLiteral("12"));
        EXPECT_EQ(form->CB_Mb[2]->Checked(), true);  // bit 4
        EXPECT_EQ(form->GroupBox16->isVisible(), c.type > 5);
        EXPECT_EQ(form->CB_vis->Checked(), c.type > 5 && c.vis);
        EXPECT_EQ(form->EditPT1->isEnabled(), c.type > 5);
        if (c.type > 5) {
            EXPECT_EQ(form->SpinEdit1->Value(), 5);
        }
        if (c.type == 6 && c.format1 == 141) {
            EXPECT_TRUE(form->ComboBox_FS1->Items()[16].startsWith("8D: "));
        }
        // Viewing writes nothing (byte 820 keeps its upper bits, byte 437 its radio bit,
        // the number of station 2 the bytes after its end).
        for (int i = 0; i < 1024; ++i) EXPECT_EQ(PanelImage[i], before[i]) << "byte " << i;
    }
}

TEST_F(StationsTest, EditsToImage)
{
    Open(6);
    Show();
    const int om = A(pv::opcje_mon);
    struct TEdit_ { const char *what; std::function<void()> edit; int addr; int mask; int value; };
    const std::vector<TEdit_> cases = {
        {"mode either", [&] { form->RGStacje->SetItemIndex(2); }, om, 3, 0},
        {"mode 1 only", [&] { form->RGStacje->SetItemIndex(0); }, om, 3, 1},
        {"mode both", [&] { form->RGStacje->SetItemIndex(3); }, om, 3, 3},
        {"option bit 7", [&] { form->CB_Mb[5]->SetChecked(!form->CB_Mb[5]->Checked()); }, om, 0x80,
         (PanelImage[om] ^ 0x80) & 0x80},
        {"format 141", [&] { form->ComboBox_FS2->SetItemIndex(16); form->ComboBox_FS2->OnChange(form->ComboBox_FS2); },
         A(pv::format_s2), 0xFF, 141},
        {"format 5", [&] { form->ComboBox_FS1->SetItemIndex(5); form->ComboBox_FS1->OnChange(form->ComboBox_FS1); },
         A(pv::format_s1), 0xFF, 5},
        {"ident 123 -> 0123 low", [&] { TypeInCell(form->SG_ID, 2, 3, QStringLiteral("123")); },
         A(pv::id_s2_lin, 4), 0xFF, 0x10},
        {"ident 123 -> 0123 high", [] {}, A(pv::id_s2_lin, 5), 0xFF, 0x32},
        {"radio address", [&] { form->SpinEdit1->SetValue(6); }, 820, 0xFF, 6},
        {"prefix", [&] { form->EditPT2->SetText(QStringLiteral("4B")); }, 825, 0xFF, 0x4B},
        {"phone", [&] { form->EditTS2->SetText(QStringLiteral("12")); }, A(pv::nr_tel_s2), 0xFF, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        if (c.value >= 0) {
            EXPECT_EQ(PanelImage[c.addr] & c.mask, c.value);
        }
    }
    EXPECT_EQ(ReadPhoneNumber(std::span<const std::uint8_t>(PanelImage.data(), 1024), A(pv::nr_tel_s2)),
              QStringLiteral("12"));
    EXPECT_EQ(form->SG_ID->Cells(2, 3), QStringLiteral("123"));  // zeros dropped (not Telim, no radio)
    form->CB_vis->SetChecked(true);
    EXPECT_EQ(PanelImage[816] & 1, 1);
    EXPECT_EQ(form->SG_ID->Cells(2, 3), QStringLiteral("0123"));
    form->CB_vis->SetChecked(false);
    EXPECT_EQ(form->SG_ID->Cells(2, 3), QStringLiteral("0123"));  // station 2 is Telim (141)
    form->ComboBox_FS2->SetItemIndex(5);
    form->ComboBox_FS2->OnChange(form->ComboBox_FS2);
    EXPECT_EQ(form->SG_ID->Cells(2, 3), QStringLiteral("123"));
    QApplication::processEvents();
    EXPECT_EQ(CellFill(form->SG_ID, 2, 3), clChanged);
    EXPECT_EQ(CellFill(form->SG_ID, 2, 4), clWindow);
    EXPECT_EQ(form->ComboBox_FS2->Color(), clChanged);
}

TEST_F(StationsTest, RadioBoxBelowType6TouchesNothing)
{
    Open(5);
    PanelImage[437] = 0x00;
    PanelImage[816] = 0x01;
    PanelImage[820] = 0x2D;
    Show();
    EXPECT_FALSE(form->CB_vis->Checked());
    form->CB_vis->SetChecked(true);
    form->SpinEdit1->SetValue(3);
    EXPECT_EQ(PanelImage[437], 0x00);
    EXPECT_EQ(PanelImage[816], 0x01);
    EXPECT_EQ(PanelImage[820], 0x2D);
}

TEST_F(StationsTest, TooLongPhoneRefused)
{
    Open(6);
    Show();
    CatchMessages();
    form->EditTS1->SetText(QStringLiteral("123"));
    const TPanelImage before = PanelImage;
    form->EditTS1->SetText(QStringLiteral("12345678901234567"));
    EXPECT_EQ(g_msgs.size(), 1);
    EXPECT_EQ(form->EditTS1->Text(), QStringLiteral("123"));
    for (int i = 0; i < 1024; ++i) EXPECT_EQ(PanelImage[i], before[i]) << "byte " << i;
}

TEST_F(StationsTest, RadioTestPeriodStoredOnlyWhileTyped)
{
    Open(6);
    PanelImage[821] = 0x02;
    PanelImage[822] = 0x15;
    Show();
    EXPECT_EQ(form->MaskEdit2->Text().remove(QRegularExpression("[^0-9]")), QStringLiteral("0215"));
    EXPECT_EQ(PanelImage[821], 0x02);
    form->activateWindow();
    form->MaskEdit2->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form->MaskEdit2->hasFocus());
    form->MaskEdit2->SetText(QStringLiteral("1230"));
    EXPECT_EQ(PanelImage[821], 0x12);
    EXPECT_EQ(PanelImage[822], 0x30);
    EXPECT_EQ(form->MaskEdit2->Color(), clChanged);
    // An empty position stays in its own byte: 12 hours, 3 minutes.
    form->MaskEdit2->SetEditText(QStringLiteral("12 godz. 3_ min."));
    EXPECT_EQ(PanelImage[821], 0x12);
    EXPECT_EQ(PanelImage[822], 0x03);
    form->MaskEdit2->SetEditText(QStringLiteral("_4 godz. _5 min."));
    EXPECT_EQ(PanelImage[821], 0x04);
    EXPECT_EQ(PanelImage[822], 0x05);
}

TEST_F(StationsTest, NextFileOfAnotherTypeShowsNothingOfThePrevious)
{
    Open(6);
    PanelImage[816] |= 1;
    PanelImage[824] = 0x4B;
    Show();
    ASSERT_TRUE(form->CB_vis->Checked());
    ASSERT_EQ(form->EditPT1->Text(), QStringLiteral("4B"));
    // A type-5 file in the same window: no radio box, no prefixes.
    LoadKv10Template(5);
    PanelImage[A(pv::format_s1)] = 3;
    PanelImage[A(pv::id_s1_lin)] = 0x01;
    PanelImage[A(pv::id_s1_lin, 1)] = 0x02;
    const TPanelImage before = PanelImage;
    form->PC1Change();
    EXPECT_FALSE(form->CB_vis->Checked());
    EXPECT_EQ(form->SG_ID->Cells(1, 1), QStringLiteral("12"));  // zeros dropped: no radio monitoring
    EXPECT_EQ(form->EditPT1->Text(), QString());
    EXPECT_FALSE(form->EditPT1->isEnabled());
    EXPECT_TRUE(PanelImage == before);
}

TEST_F(StationsTest, ImportButtonAsksFirst)
{
    Open(6);
    Show();
    QStringList asked;
    T10Dlg::SetAnswerer([&asked](const QString &t, T10Dlg::Kind) {
        asked << t;
        return int(T10Dlg::No);
    });
    const TPanelImage before = PanelImage;
    ASSERT_TRUE(form->BitBtn7->isVisible());
    EXPECT_EQ(form->BitBtn7->Caption(), QStringLiteral("Wczytaj dane monitorowania"));
    ui::Click(form->BitBtn7);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QString::fromUtf8("Wczytanie danych z innego systemu")));
    EXPECT_TRUE(PanelImage == before);
}

// The number a refused entry goes back to is the one the last fill showed: a file's
// number shown after the user's "123" is what a too-long entry then leaves.
TEST_F(StationsTest, TooLongPhoneAfterARefillGoesBackToTheFilledNumber)
{
    Open(6);
    Show();
    CatchMessages();
    const int a = A(pv::nr_tel_s1);
    form->EditTS1->SetText(QStringLiteral("123"));
    WritePhoneNumber(QStringLiteral("555"), std::span<std::uint8_t>(PanelImage.data(), 1024), a);
    PanelImageRef = PanelImage;
    Show();
    ASSERT_EQ(form->EditTS1->Text(), QStringLiteral("555"));
    form->EditTS1->SetText(QStringLiteral("12345678901234567"));
    EXPECT_EQ(g_msgs.size(), 1);
    EXPECT_EQ(form->EditTS1->Text(), QStringLiteral("555"));
    EXPECT_EQ(TFormDn::ReadPhone(PanelImage, a), QStringLiteral("555"));
    EXPECT_EQ(form->EditTS1->Color(), clWindow);
}
