// KV-6 editor through its window over the KV-6 templates (types 98, 100, 102).
#pragma once
#include <gtest/gtest.h>
#include <QApplication>
#include "core/Encodings.h"
#include "core/UnitConst.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane6.h"
#include "shell/Unit1.h"
#include "tests/common/EditorFixture.h"

// Gathers the text of each dialog raised since the last Open, which empties the list and installs
// the answerer that fills it. Being an inline variable, it is one object for all the test sources
// that include this header.
inline QStringList g_messages;

inline int A(const Dl_Dt &v, int off = 0) { return v.a + off; }

class Dane6Test : public ::testing::Test {
public:
    void Open(int type)
    {
        // Type 98 has its own template; the other types share the second one.
        LoadEditorTemplate(type == 98 ? QStringLiteral("kv6v2_3.wzr") : QStringLiteral("kv6v4.wzr"), type, true);
        // A failed load stops here with form still null, which TearDown may delete without harm.
        if (HasFatalFailure()) return;
        // As the main window's data-change refresh sets them.
        PhoneDigits = QStringLiteral("0123456789BCDEF");
        // These characters are allowed from type 102 on, so the set has to be built before the
        // window is created.
        if (type >= 102) PhoneDigits += QStringLiteral("#*abcd");
        g_messages.clear();
        T10Dlg::SetAnswerer([](const QString &t, T10Dlg::Kind) {
            g_messages << t;
            return 1;
        });
        form = new TFormKV6();
        FormKV6 = form;
        form->resize(1200, 800);
        form->show();
        QApplication::processEvents();
    }
    // Reference = image: nothing shows as changed.
    static void Settle() { PanelImageRef = PanelImage; }
    void TearDown() override { delete form; }
    void Page(TTabSheet *p)
    {
        form->PC1->SetActivePage(p);
        form->PC1Change();
        QApplication::processEvents();
    }
    static void TypeInto(TStringGrid *g, int col, int row, const QString &text) { ui::TypeInCell(g, col, row, text); }
    static void Space(TStringGrid *g, int col, int row) { ui::SpaceInCell(g, col, row); }
    static TColor CellFill(TStringGrid *g, int col, int row)
    {
        // The focus goes to another column, so the measured cell is not the current one: with one
        // fixed column, column 1 sends it to column 2, any later column to column 1.
        g->FocusCell(col == g->FixedCols() ? col + 1 : g->FixedCols(), row == g->FixedRows() ? row + 1 : row);
        return ui::PaintedFill(g, col, row);
    }
    TFormKV6 *form = nullptr;
};
