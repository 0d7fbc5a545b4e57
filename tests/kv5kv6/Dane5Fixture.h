// KV-5 editor over the KV-5 template, at a chosen firmware version.
#pragma once
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <cstring>
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "kv5kv6/UnitDane5.h"
#include "tests/common/UiInput.h"

inline void LoadKv5Template(int version)
{
    ResetSharedData();
    TDataFileRecord rec{};
    ASSERT_TRUE(ReadDataFile(QStringLiteral("Kv5v1.wzr"), rec, DefaultFilePassword(), false));
    ASSERT_TRUE(SelectPanelType(80));
    std::memcpy(PanelImage.data(), rec.data() + DfOfs::Image, 1024);
    std::memcpy(PanelImageRef.data(), rec.data() + DfOfs::ImageRef, 1024);
    PanelImageRef = PanelImage;
    DataFileRecord = rec;
    Kv5Version = std::uint8_t(version);
    CurrentUser = 1;
    ProgUsers[1].Rights = 0xFFFF;
}

class Dane5Test : public ::testing::Test {
public:
    void Open(int version)
    {
        LoadKv5Template(version);
        form = new TFormKV5();
        FormKV5 = form;
        form->resize(1200, 800);
        form->show();
        QApplication::processEvents();
    }
    // A new version: a refresh as after a load.
    void Refresh()
    {
        form->PageControl1Change();
        QApplication::processEvents();
    }
    void TearDown() override { delete form; }
    void Page(TTabSheet *p)
    {
        form->PageControl1->SetActivePage(p);
        form->PageControl1Change();
        QApplication::processEvents();
    }
    static void TypeInto(TStringGrid *g, int col, int row, const QString &text)
    {
        ASSERT_TRUE(g->FocusCell(col, row));
        g->setFocus();
        ui::Type(g, text.left(1));
        ASSERT_TRUE(g->EditorMode());
        if (text.size() > 1) ui::Type(g->InplaceEditor(), text.mid(1));
        ui::Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    }
    static void Space(TStringGrid *g, int col, int row)
    {
        ASSERT_TRUE(g->FocusCell(col, row));
        ui::Key(g, Qt::Key_Space, QStringLiteral(" "));
    }
    static TColor CellFill(TStringGrid *g, int col, int row)
    {
        g->FocusCell(col, row == g->FixedRows() ? row + 1 : g->FixedRows());
        const QImage img = g->viewport()->grab().toImage();
        const TRect r = g->CellRect(col, row);
        return FromQColor(img.pixelColor(r.Right - 3, r.Bottom - 3));
    }
    static int A(const Dl_Dt &v, int off = 0) { return v.a + off; }
    TFormKV5 *form = nullptr;
};
