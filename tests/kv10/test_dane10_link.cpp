// End to end: the editor over data read from the KV-10 stand-in and written back.
#include "tests/comm/LinkFixture.h"
#include "comm/Kv10Rs.h"
#include "tests/devices/Kv10Panel.h"
#include "tests/kv10/Dane10Fixture.h"

// Reads a panel image from a simulated panel over the link, edits one byte in the inputs grid and
// writes it back. The cell's colour follows the comparison of PanelImage with PanelImageRef: it
// marks the edit and goes back to the window colour once the write has brought the reference up to
// date.
class Dane10Link : public LinkTest {};

TEST_F(Dane10Link, ReadChangeInputTypeWriteCellBackToWhite)
{
    link.SetWriterPauses(5, 0);
    TDataFileRecord rec{};
    ASSERT_TRUE(ReadDataFile(QStringLiteral("kv10v6.wzr"), rec, DefaultFilePassword(), false));
    TKv10Panel panel{pty};
    std::memcpy(panel.Image.data(), rec.data() + DfOfs::Image, 1024);
    panel.Image[128] = 0x03;  // input 1: reaction type 3
    RegisterKv10RsRoutes(link);
    Kv10RsHooks().settleMs = 0;
    CurrentUser = 1;
    ProgUsers[1].Rights = 0xFFFF;

    CommState = odczyt_;
    SendRsRead(0);
    ASSERT_TRUE(WaitFor([] { return CommState == stop_; }, 8000));
    ASSERT_EQ(DeviceType, 6);
    ASSERT_EQ(PanelImage[128], 0x03);

    TFormDn form;
    FormDn = &form;
    form.resize(1200, 800);
    form.show();
    form.PC1->SetActivePage(form.TabSheetWe);
    form.PC1Change();
    TStringGrid *g = form.SG_we;
    EXPECT_EQ(Dane10Test::CellFillOf(g, 7, 1), clWindow);
    Dane10Test::TypeInto(g, 7, 1, "12");
    EXPECT_EQ(PanelImage[128], 0x12);
    EXPECT_EQ(Dane10Test::CellFillOf(g, 7, 1), clChanged);

    WritePending = true;  // the write starts with the version check of block 0
    CommState = odczyt_;
    SendRsRead(0);
    // A state of stop_ alone is not enough: the count shows that the blocks reached the panel.
    ASSERT_TRUE(WaitFor([&] { return CommState == stop_ && panel.BlocksStored == 4; }, 8000));
    Pump(50);
    EXPECT_EQ(panel.Image[128], 0x12);
    EXPECT_EQ(PanelImageRef[128], 0x12);
    EXPECT_EQ(Dane10Test::CellFillOf(g, 7, 1), clWindow);
    // FormDn points at a local form, so it is cleared before that form is destroyed.
    FormDn = nullptr;
}
