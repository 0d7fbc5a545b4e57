// KV-6 editor in the real main window: new data, an edit as after a read, save and open.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include "core/Encodings.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "kv5kv6/UnitDane6.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/GridInput.h"

namespace {
TColor Fill(TStringGrid *g, int col, int row)
{
    g->FocusCell(col == 3 ? 4 : 3, row);
    return ui::PaintedFill(g, col, row);
}

// The main window over a temporary data folder; every question answered No, file dialogs fileAnswer.
class Dane6File : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        ASSERT_TRUE(tmp.isValid());
        DataDir = tmp.path() + QStringLiteral("/");
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([](const QString &, T10Dlg::Kind) { return int(T10Dlg::No); });
        T10Dlg::SetFileAnswerer([this](const T10Dlg::TFileQuery &) { return fileAnswer; });
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
        DestroyStartupWindows();
    }
    // Saves as kv6.K66, clears the byte at a and opens the file again.
    void SaveClearAndOpen(int a)
    {
        fileAnswer = QDir(tmp.path()).filePath(QStringLiteral("kv6"));
        Form1->Zapiszjako1Click(nullptr);
        PanelImage[a] = 0;
        fileAnswer = QDir(tmp.path()).filePath(QStringLiteral("kv6.K66"));
        ASSERT_TRUE(QFile::exists(fileAnswer));
        Form1->Otwrz1Click(nullptr);
    }
    QTemporaryDir tmp;
    QString fileAnswer;
};
}

TEST_F(Dane6File, NewEditSaveOpenKeepsTheByteAndItsHighlight)
{
    Form1->show();
    Form1->KV10V4plus1Click(Form1->KV6v61);
    ASSERT_EQ(int(DeviceType), 102);
    ASSERT_NE(FormKV6, nullptr);
    EXPECT_TRUE(PhoneDigits.contains('#'));
    // Image and reference as a read leaves them; the main window refreshes the editor.
    const int a = pv::typ_wejscia.a + 1;  // input 2
    PanelImage[a] = 0x03;
    PanelImageRef = PanelImage;
    Form1->PanelChanged();
    FormKV6->PC1->SetActivePage(FormKV6->TabSheetWe);
    FormKV6->PC1Change();
    QApplication::processEvents();
    ASSERT_TRUE(FormKV6->isVisible());
    TStringGrid *g = FormKV6->SG_we;
    EXPECT_EQ(Fill(g, 5, 2), clWindow);
    ASSERT_TRUE(g->FocusCell(5, 2));
    g->setFocus();
    ui::Type(g, QStringLiteral("7"));
    ui::Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(PanelImage[a], 0x07);
    EXPECT_EQ(Fill(g, 5, 2), clChanged);

    ASSERT_NO_FATAL_FAILURE(SaveClearAndOpen(a));
    ASSERT_NE(FormKV6, nullptr);
    EXPECT_EQ(PanelImage[a], 0x07);
    EXPECT_EQ(PanelImageRef[a], 0x03);
    FormKV6->PC1->SetActivePage(FormKV6->TabSheetWe);
    FormKV6->PC1Change();
    QApplication::processEvents();
    EXPECT_TRUE(FormKV6->SG_we->Cells(5, 2).startsWith(QStringLiteral("7:")));
    EXPECT_EQ(Fill(FormKV6->SG_we, 5, 2), clChanged);
}

// An event code typed on the monitoring page survives save and open, with its highlight.
TEST_F(Dane6File, CodeCellEditSaveOpenKeepsTheByteAndItsHighlight)
{
    Form1->show();
    Form1->KV10V4plus1Click(Form1->KV6v61);
    ASSERT_NE(FormKV6, nullptr);
    const int a = pv::_alarm_lin.a + 1;  // alarm code of input 2
    PanelImage[a] = 0x00;
    PanelImageRef = PanelImage;
    Form1->PanelChanged();
    auto showCodes = [] {
        FormKV6->PC1->SetActivePage(FormKV6->TabSheetMon);
        FormKV6->PageControl2->SetActivePage(FormKV6->TabSheet14);
        FormKV6->PC1Change();
        QApplication::processEvents();
    };
    showCodes();
    TStringGrid *g = FormKV6->SG_KodyWE;
    ASSERT_TRUE(g->FocusCell(2, 1));
    g->setFocus();
    ui::Type(g, QStringLiteral("3"));
    ui::Type(g->InplaceEditor(), QStringLiteral("1"));
    ui::Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(PanelImage[a], 0x13);
    EXPECT_EQ(Fill(g, 2, 1), clChanged);

    ASSERT_NO_FATAL_FAILURE(SaveClearAndOpen(a));
    ASSERT_NE(FormKV6, nullptr);
    EXPECT_EQ(PanelImage[a], 0x13);
    EXPECT_EQ(PanelImageRef[a], 0x00);
    showCodes();
    EXPECT_EQ(FormKV6->SG_KodyWE->Cells(2, 1), QStringLiteral("31"));
    EXPECT_EQ(Fill(FormKV6->SG_KodyWE, 2, 1), clChanged);
}

// New data come from the KV-6 template, which carries the default names.
TEST_F(Dane6File, NewDataHoldTheDefaultNames)
{
    Form1->show();
    Form1->KV10V4plus1Click(Form1->KV6v61);
    const TBytesIn in(LcdImages[0].data(), LcdImages[0].size());
    EXPECT_EQ(ReadLcdName16(in, LcdInputNamesAddr, 1).trimmed(), QStringLiteral("Wejście 1"));
}
