// Editor tests: a template data file as the open data, and a user's input into grid cells.
#pragma once
#include <gtest/gtest.h>
#include <QImage>
#include <cstring>
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "platform/VclGrid.h"
#include "tests/common/UiInput.h"

// The template's image, reference and (with lcd) LCD keypad images as the open data of a panel of
// this type; the logged-in user has every right.
inline void LoadEditorTemplate(const QString &path, int type, bool lcd)
{
    ResetSharedData();
    TDataFileRecord rec{};
    ASSERT_TRUE(ReadDataFile(path, rec, DefaultFilePassword(), false)) << path.toStdString();
    ASSERT_TRUE(SelectPanelType(type));
    std::memcpy(PanelImage.data(), rec.data() + DfOfs::Image, 1024);
    std::memcpy(PanelImageRef.data(), rec.data() + DfOfs::ImageRef, 1024);
    if (lcd)
        for (int k = 0; k < 4; ++k) std::memcpy(LcdImages[k].data(), rec.data() + DfOfs::Lcd + 2048 * k, 2048);
    DataFileRecord = rec;
    CurrentUser = 1;
    ProgUsers[1].Rights = 0xFFFF;
}

namespace ui {
// Types into a grid cell through its in-place editor and ends with Enter, as a user does.
inline void TypeInCell(TStringGrid *g, int col, int row, const QString &text)
{
    ASSERT_TRUE(g->FocusCell(col, row));
    g->setFocus();
    Type(g, text.left(1));
    ASSERT_TRUE(g->EditorMode());
    if (text.size() > 1) Type(g->InplaceEditor(), text.mid(1));
    Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
}
// Space in a cell, the key that toggles a check cell.
inline void SpaceInCell(TStringGrid *g, int col, int row)
{
    ASSERT_TRUE(g->FocusCell(col, row));
    Key(g, Qt::Key_Space, QStringLiteral(" "));
}
// The fill colour of a painted cell (a pixel clear of its text); the caller moves the current cell
// off it first, so that it shows no selection colour.
inline TColor PaintedFill(TStringGrid *g, int col, int row)
{
    const QImage img = g->viewport()->grab().toImage();
    const TRect r = g->CellRect(col, row);
    return FromQColor(img.pixelColor(r.Right - 3, r.Bottom - 3));
}
}
