// KV-5 editor over the KV-5 template, at a chosen firmware version.
#pragma once
#include <gtest/gtest.h>
#include <QApplication>
#include "kv5kv6/UnitDane5.h"
#include "tests/common/EditorFixture.h"

// Sets the KV-5 editor up over a known panel image: the template is loaded as type 80 and the
// reference copied from it, so nothing counts as changed until a test edits a byte. The version
// comes last, and the window shows a new version or image only after Refresh or Page has run.
inline void LoadKv5Template(int version)
{
    LoadEditorTemplate(QStringLiteral("Kv5v1.wzr"), 80, false);
    PanelImageRef = PanelImage;
    Kv5Version = std::uint8_t(version);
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
    static void TypeInto(TStringGrid *g, int col, int row, const QString &text) { ui::TypeInCell(g, col, row, text); }
    static void Space(TStringGrid *g, int col, int row) { ui::SpaceInCell(g, col, row); }
    // Moves the focus off the measured cell first, so the fill read is not that of the current
    // cell. With one fixed row, measuring row 1 focuses row 2, and measuring row 3 focuses row 1.
    static TColor CellFill(TStringGrid *g, int col, int row)
    {
        g->FocusCell(col, row == g->FixedRows() ? row + 1 : g->FixedRows());
        return ui::PaintedFill(g, col, row);
    }
    static int A(const Dl_Dt &v, int off = 0) { return v.a + off; }
    TFormKV5 *form = nullptr;
};
