// KV-10 editor over a template data file of one layout.
#pragma once
#include <gtest/gtest.h>
#include <QApplication>
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "tests/common/EditorFixture.h"

// A variable's address in the current layout, off bytes on.
inline int A(const Dl_Dt &v, int off = 0) { return kv10::Addr(v, off); }

inline void LoadKv10Template(int type)
{
    LoadEditorTemplate(QStringLiteral("kv10v%1.wzr").arg(type), type, true);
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
    static void TypeInto(TStringGrid *g, int col, int row, const QString &text) { ui::TypeInCell(g, col, row, text); }
    static void Space(TStringGrid *g, int col, int row) { ui::SpaceInCell(g, col, row); }
    // The fill colour of a painted cell (a pixel clear of its text).
    static TColor CellFill(TStringGrid *g, int col, int row) { return CellFillOf(g, col, row); }
    static TColor CellFillOf(TStringGrid *g, int col, int row)
    {
        // Another cell of the row becomes current, so the cell shows no selection colour.
        g->FocusCell(col == g->FixedCols() ? col + 1 : g->FixedCols(), row);
        return ui::PaintedFill(g, col, row);
    }
    TFormDn *form = nullptr;
};
