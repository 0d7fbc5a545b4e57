// KV-10 editor over a template data file of one layout.
#pragma once
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <cstring>
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "kv10/UnitDane10.h"
#include "tests/common/UiInput.h"

inline void LoadKv10Template(int type)
{
    ResetSharedData();
    TDataFileRecord rec{};
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/kv10v%1.wzr").arg(type);
    ASSERT_TRUE(ReadDataFile(path, rec, DefaultFilePassword(), false)) << path.toStdString();
    ASSERT_TRUE(SelectPanelType(type));
    std::memcpy(PanelImage.data(), rec.data() + DfOfs::Image, 1024);
    std::memcpy(PanelImageRef.data(), rec.data() + DfOfs::ImageRef, 1024);
    for (int k = 0; k < 4; ++k) std::memcpy(LcdImages[k].data(), rec.data() + DfOfs::Lcd + 2048 * k, 2048);
    DataFileRecord = rec;
    CurrentUser = 1;
    ProgUsers[1].Rights = 0xFFFF;
}

class Dane10Test : public ::testing::Test {
public:
    void Open(int type)
    {
        LoadKv10Template(type);
        form = new TFormDn();
        FormDn = form;
        form->resize(1200, 800);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override { delete form; }
    void Page(TTabSheet *p)
    {
        form->PC1->SetActivePage(p);
        form->PC1Change();
        QApplication::processEvents();
    }
    // Types into a grid cell through its in-place editor, as a user does.
    static void TypeInCell(TStringGrid *g, int col, int row, const QString &text) { TypeInto(g, col, row, text); }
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
    // The fill colour of a painted cell (a pixel clear of its text).
    static TColor CellFill(TStringGrid *g, int col, int row) { return CellFillOf(g, col, row); }
    static TColor CellFillOf(TStringGrid *g, int col, int row)
    {
        // Another cell of the row becomes current, so the cell shows no selection colour.
        g->FocusCell(col == g->FixedCols() ? col + 1 : g->FixedCols(), row);
        const QImage img = g->viewport()->grab().toImage();
        const TRect r = g->CellRect(col, row);
        return FromQColor(img.pixelColor(r.Right - 3, r.Bottom - 3));
    }
    TFormDn *form = nullptr;
};
