// The hex table, the print drop-down of the main window and the service tools' questions.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "kv10/UnitDane10.h"
#include "core/DrukSG3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "core/UnitPrn.h"
#include "shell/UnitTbl.h"
#include "shell/UnitTesty.h"
#include "tests/common/UiInput.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
// Drives the hex table window through the global panel image: a test fills PanelImage, opens the
// window, then reads the grid's cells or painted pixels, or types into it and looks at the bytes.
// The fixture resets the shared globals, selects panel type 4 and sets up two users who differ in
// one right. The image is filled before Open, so that the cells show it from the start. The second
// fixture goes through the main window instead, with the start-up windows created, for the table's
// refresh, the print menu and the service window's questions.
struct HexTableTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        ASSERT_TRUE(SelectPanelType(4));
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        // User 2 holds every right but urCommPasswords, so a difference between the two users can
        // come from that bit alone.
        ProgUsers[2].Rights = std::uint16_t(0xFFFF & ~(1u << urCommPasswords));
    }
    void Open()
    {
        tbl = new TFormTbl();
        // TearDown deletes the window through this global and not through tbl, so it has to be set
        // here.
        FormTbl = tbl;
        tbl->resize(600, 2600);  // every row visible
        tbl->Show();
        QApplication::processEvents();
    }
    void TearDown() override { delete FormTbl; }
    // The first character goes to the grid, which must open its editor; the rest goes to that
    // editor. A one-character text leaves the editor open on a half-typed byte.
    void TypeByte(int col, int row, const QString &text)
    {
        TStringGrid *g = tbl->SG1;
        ASSERT_TRUE(g->FocusCell(col, row));
        g->setFocus();
        ui::Type(g, text.left(1));
        ASSERT_TRUE(g->EditorMode());
        if (text.size() > 1) ui::Type(g->InplaceEditor(), text.mid(1));
    }
    TColor Fill(int col, int row)
    {
        TStringGrid *g = tbl->SG1;
        // The focus moves to another cell of the same row, so that the sampled cell is not painted
        // as the focused one.
        g->FocusCell(col == 2 ? 3 : 2, row);
        g->HideEditor();
        const QImage img = g->viewport()->grab().toImage();
        const TRect r = g->CellRect(col, row);
        return FromQColor(img.pixelColor(r.Right - 3, r.Bottom - 3));
    }
    TFormTbl *tbl = nullptr;
};
}  // namespace

TEST_F(HexTableTest, LayoutAddressesAndVariableNames)
{
    // Eight bytes make a row below the header: the row is address / 8 + 1 and the column address %
    // 8 + 2. So 0x100 (256) is row 33, column 2.
    PanelImage[0x100] = 0xAB;
    PanelImage[0x101] = 'K';
    Open();
    TStringGrid *g = tbl->SG1;
    EXPECT_EQ(tbl->windowTitle(), "Dane");
    EXPECT_EQ(g->ColCount(), 11);
    EXPECT_EQ(g->RowCount(), 129);
    EXPECT_EQ(g->ColWidths(1), 92);
    EXPECT_EQ(g->Cells(0, 1), "0000");
    EXPECT_EQ(g->Cells(0, 2), "0008");
    EXPECT_EQ(g->Cells(0, 128), "03F8");
    EXPECT_EQ(g->Cells(2, 0), "00");
    EXPECT_EQ(g->Cells(9, 0), "07");
    EXPECT_EQ(g->Cells(2, 33), "AB");
    // Both 0x00 and 0xAB come out as a dot in the text column; only the K is shown as itself.
    EXPECT_EQ(g->Cells(10, 33), QString("·K······"));
    EXPECT_EQ(g->Cells(1, 1), "wersja_ROM");
    EXPECT_EQ(g->Cells(1, 28), "has_cent");  // 216
    EXPECT_EQ(g->Cells(1, 29), "ee_ilrng");  // 224; has_komp at 219 starts inside row 28
    // Names follow the device type: none for the module.
    DeviceType = 244;
    tbl->ShowVariableNames();
    EXPECT_EQ(g->Cols(1).join(""), "");
}

TEST_F(HexTableTest, TypedByteStoresIntoImageAndIsPainted)
{
    Open();
    TypeByte(5, 3, "1");  // address 0x13
    // One digit is stored at once as 0x01; the second one then makes it 0x1F.
    EXPECT_EQ(PanelImage[0x13], 0x01);
    EXPECT_EQ(tbl->SG1->Cells(1, 0), "13");
    ui::Type(tbl->SG1->InplaceEditor(), "f");
    EXPECT_EQ(PanelImage[0x13], 0x1F);
    EXPECT_EQ(PanelImageRef[0x13], 0x00);
    TypeByte(6, 3, "41");
    EXPECT_EQ(PanelImage[0x14], 0x41);
    EXPECT_EQ(tbl->SG1->Cells(10, 3), QString("····A···"));
    EXPECT_EQ(Fill(5, 3), clChanged);
    EXPECT_NE(Fill(7, 3), clChanged);
    // A cell is coloured while its byte differs from the reference image, so making the two equal
    // is enough to drop the colour.
    PanelImageRef[0x13] = 0x1F;
    tbl->SG1->Invalidate();
    EXPECT_NE(Fill(5, 3), clChanged);
    // Selecting byte 5 of the row 0100 names its address.
    ASSERT_TRUE(tbl->SG1->FocusCell(7, 33));
    EXPECT_EQ(tbl->SG1->Cells(1, 0), "0105");
    // The text column cannot be selected; a letter beyond F types a blank, digits and a-f pass.
    EXPECT_FALSE(tbl->SG1->FocusCell(10, 5));
    for (const auto &[typed, passed] : {std::pair{'g', ' '}, {'Z', ' '}, {'b', 'b'}, {'F', 'F'}, {'7', '7'}, {'\b', '\b'}}) {
        // The handler takes the key by reference and swaps it in place, so the result is read back
        // from k.
        TKeyChar k{typed};
        tbl->SG1KeyPress(tbl->SG1, k);
        EXPECT_EQ(k, TKeyChar{passed}) << typed;
    }
}

TEST_F(HexTableTest, SecretBytesNeedTheCommunicationPasswordsRight)
{
    // The bytes are the ASCII digits 1 to 6, so a secret leaking into the text column would show
    // up there as a digit.
    for (int a = 216; a < 222; ++a) PanelImage[a] = std::uint8_t(0x31 + a - 216);  // has_cent, has_komp
    for (int a = 8; a < 11; ++a) PanelImage[a] = 0x12;                             // haslo_serw
    PanelImage[11] = 0x44;
    CurrentUser = 2;
    Open();
    TStringGrid *g = tbl->SG1;
    // The cells sit on both sides of each limit: column 7 of row 28 is 221, the last secret byte,
    // and column 8 is 222, already shown.
    struct Case { int col, row; const char *hidden; } cases[] = {
        {2, 28, "**"}, {7, 28, "**"}, {2, 2, "**"}, {4, 2, "**"}, {5, 2, "44"}, {8, 28, "00"}};
    for (const Case &c : cases) EXPECT_EQ(g->Cells(c.col, c.row).toStdString(), c.hidden) << c.col << "," << c.row;
    EXPECT_FALSE(g->Cells(10, 28).contains('1'));
    EXPECT_FALSE(g->FocusCell(3, 28));
    // The edit handler is called past the grid's refusal to select the cell, and must itself leave
    // the byte alone.
    tbl->SG1SetEditText(g, 3, 28, "00");
    EXPECT_EQ(PanelImage[217], 0x32);
    // The main user sees and changes them.
    CurrentUser = 1;
    tbl->SG1TopLeftChanged(nullptr);
    EXPECT_EQ(g->Cells(2, 28), "31");
    EXPECT_EQ(g->Cells(2, 2), "12");
    EXPECT_TRUE(g->FocusCell(3, 28));
    tbl->SG1SetEditText(g, 3, 28, "0A");
    EXPECT_EQ(PanelImage[217], 0x0A);
}

namespace {
struct MainHexPrintTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
    }
    void TearDown() override
    {
        // Answerers here capture locals of a test body that has already returned, so they go
        // before the windows do.
        T10Dlg::SetAnswerer(nullptr);
        delete FormDn;
        delete FormTbl;
        DestroyStartupWindows();
    }
};
}  // namespace

TEST_F(MainHexPrintTest, ServiceButtonOpensTableAndPanelChangeRefreshesIt)
{
    ASSERT_TRUE(SelectPanelType(80));
    Form1->ToolButton2Click();
    ASSERT_NE(FormTbl, nullptr);
    FormTbl->resize(600, 2600);
    QApplication::processEvents();
    EXPECT_TRUE(FormTbl->isVisible());
    EXPECT_NE(FormTbl->SG1->Cells(1, 1), "wersja_ROM");
    // New KV-10 data: the names are those of the KV-10 table.
    ASSERT_TRUE(SelectPanelType(4));
    Form1->PanelChanged();
    EXPECT_EQ(FormTbl->SG1->Cells(1, 1), "wersja_ROM");
    EXPECT_EQ(FormTbl->SG1->Cells(1, 28), "has_cent");
    PanelImage[0x3F8] = 0x5A;
    Form1->HexTableRefresh();
    EXPECT_EQ(FormTbl->SG1->Cells(2, 128), "5A");
    FormTbl->Close();
    QApplication::processEvents();
    // processEvents alone does not carry out a deleteLater made outside a running event loop, so
    // the deferred deletion is delivered explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormTbl, nullptr);
    Form1->HexTableRefresh();  // no table: nothing
}

TEST_F(MainHexPrintTest, PrintItemOpensAClosedEditorAndPreviewsItsReport)
{
    ASSERT_TRUE(SelectPanelType(4));
    PanelImage = PanelImageRef = {};
    Form1->PopupMenuPrnPopup();
    EXPECT_EQ(Form1->Opcjestrefy1->text(), "Opcje / Strefy");
    EXPECT_EQ(Form1->ManipulatoryLCD1->text(), "Manipulatory LCD");
    EXPECT_TRUE(Form1->Powoadamianie1->isVisible());
    EXPECT_EQ(Form1->Wybr1->text(), "Wybierz...");
    ASSERT_EQ(FormDn, nullptr);
    bool shown = false;
    // The preview blocks inside trigger, so the timer is queued first; it fires in the dialog's
    // own loop and closes it.
    QTimer::singleShot(0, [&] {
        shown = FormDrukSG->isVisible();
        FormDrukSG->reject();
    });
    Form1->Opcjestrefy1->trigger();
    EXPECT_TRUE(shown);
    ASSERT_NE(FormDn, nullptr);
    EXPECT_EQ(FormDrukSG->windowTitle(), "Opcje / Strefy");
    EXPECT_EQ(FormDrukSG->SGA->Cells(0, 0), "OPCJE");
    // A family without the report: no preview, and it says so.
    QStringList said;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        said << t;
        return T10Dlg::Ok;
    });
    DeviceType = 244;
    shown = false;
    QTimer::singleShot(0, [&] {
        shown = FormDrukSG->isVisible();
        FormDrukSG->reject();
    });
    Form1->Monitorowanie1->trigger();
    // With no preview the timer is still pending; it has to run now, while the locals it refers to
    // are alive.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(said, QStringList{"Dla bieżących danych nie ma takiego wydruku."});
}

TEST_F(MainHexPrintTest, UnprotectedSaveAsksFirst)
{
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    // The files are looked for by bare name, so the working directory is moved to a temporary one.
    QDir::setCurrent(dir.path());
    QStringList asked;
    int answer = T10Dlg::No;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) { asked << t; return answer; });
    FormTesty->BitBtn6Click();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(QFile::exists("Data.BIN"));
    answer = T10Dlg::Yes;
    FormTesty->BitBtn6Click();
    EXPECT_TRUE(QFile::exists("Data.BIN"));
    EXPECT_TRUE(QFile::exists("BinData.BIN"));
    // Erasing a KV-5's events over the modem asks too; No changes nothing.
    answer = T10Dlg::No;
    DeviceType = 80;
    CommState = 9;
    FormTesty->BitBtn5Click();
    // Two save questions and one erase question make three.
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(CommState, 9);
    QDir::setCurrent(old);
}
