// End to end in the real main window: New KV-5, a read's image and reference,
// an edit in the editor, Save, Open: the byte is there, light red against the reference.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "kv5kv6/UnitDane5.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "core/UnitPrn.h"
#include "tests/common/UiInput.h"

TEST(Dane5MainWindow, NewEditSaveOpenKeepsTheByteAndItsHighlight)
{
    ResetSharedData();
    CreateStartupWindows();
    QTemporaryDir tmp;
    DataDir = tmp.path() + QStringLiteral("/");
    CurrentUser = 1;
    ProgUsers[1].Rights = 0xFFFF;
    FilePassword = QStringLiteral("7395");
    QString fileAnswer;
    T10Dlg::SetAnswerer([](const QString &, T10Dlg::Kind) { return T10Dlg::No; });
    T10Dlg::SetFileAnswerer([&fileAnswer](const T10Dlg::TFileQuery &) { return fileAnswer; });

    Form1->resize(1280, 900);
    Form1->show();
    Form1->KV10V4plus1Click(Form1->KV5V1081);  // KV-5 version 1.10
    Kv5Version = 10;
    ASSERT_NE(FormKV5, nullptr);
    // As a read leaves them: the panel's image in both copies.
    const int rec = pv::TypCzWe0.a + 8;  // input 3
    PanelImage[rec] = 0x12;
    PanelImageRef = PanelImage;
    Form1->PanelChanged();
    TFormKV5 *f = FormKV5;
    ASSERT_NE(f, nullptr);
    f->PageControl1->SetActivePage(f->TabSheet3);
    f->PageControl1Change();
    QApplication::processEvents();

    // The line type of input 3 typed in the grid.
    TStringGrid *g = f->SG_We5;
    ASSERT_TRUE(g->FocusCell(2, 3));
    g->setFocus();
    ui::Type(g, QStringLiteral("4"));
    ASSERT_TRUE(g->EditorMode());
    ui::Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(PanelImage[rec], 0x42);
    auto fill = [g](int col, int row) {
        g->FocusCell(col, row == 1 ? 2 : 1);
        const QImage img = g->viewport()->grab().toImage();
        const TRect r = g->CellRect(col, row);
        return FromQColor(img.pixelColor(r.Right - 3, r.Bottom - 3));
    };
    EXPECT_EQ(fill(2, 3), clChanged);

    fileAnswer = QDir(tmp.path()).filePath(QStringLiteral("dom"));
    Form1->Plik1Click();
    ASSERT_TRUE(Form1->SaveDataAs());
    const QString saved = QDir(tmp.path()).filePath(QStringLiteral("dom.K50"));
    ASSERT_TRUE(QFile::exists(saved));
    PanelImage[rec] = 0;
    ASSERT_EQ(Form1->LoadDataFile(saved), 1);
    Form1->PanelChanged();
    ASSERT_NE(FormKV5, nullptr);
    EXPECT_EQ(PanelImage[rec], 0x42);
    EXPECT_EQ(PanelImageRef[rec], 0x12);
    FormKV5->PageControl1->SetActivePage(FormKV5->TabSheet3);
    FormKV5->PageControl1Change();
    QApplication::processEvents();
    EXPECT_EQ(FormKV5->SG_We5->Cells(2, 3).left(2), "4:");
    g = FormKV5->SG_We5;
    EXPECT_EQ(fill(2, 3), clChanged);
    EXPECT_EQ(fill(2, 2), clWindow);
    // The print commands reach the KV-5 builders through the window.
    EXPECT_TRUE(HasReportBuilder(TEditorFamily::Kv5, TReportSection::Monitoring));

    T10Dlg::SetAnswerer(nullptr);
    T10Dlg::SetFileAnswerer(nullptr);
    DestroyStartupWindows();
}
