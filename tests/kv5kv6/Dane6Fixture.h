// KV-6 editor through its window over the KV-6 templates (types 98, 100, 102).
#pragma once
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <cstring>
#include "core/Encodings.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane6.h"
#include "shell/Unit1.h"
#include "tests/common/UiInput.h"

inline QStringList g_messages;

inline int A(const Dl_Dt &v, int off = 0) { return v.a + off; }

class Dane6Test : public ::testing::Test {
public:
    void Open(int type)
    {
        ResetSharedData();
        TDataFileRecord rec{};
        const QString path = type == 98 ? QStringLiteral("kv6v2_3.wzr") : QStringLiteral("kv6v4.wzr");
        ASSERT_TRUE(ReadDataFile(path, rec, DefaultFilePassword(), false)) << path.toStdString();
        ASSERT_TRUE(SelectPanelType(type));
        std::memcpy(PanelImage.data(), rec.data() + DfOfs::Image, 1024);
        std::memcpy(PanelImageRef.data(), rec.data() + DfOfs::ImageRef, 1024);
        for (int k = 0; k < 4; ++k) std::memcpy(LcdImages[k].data(), rec.data() + DfOfs::Lcd + 2048 * k, 2048);
        DataFileRecord = rec;
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        // As the main window's data-change refresh sets them.
        PhoneDigits = QStringLiteral("0123456789BCDEF");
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
        g->FocusCell(col == g->FixedCols() ? col + 1 : g->FixedCols(), row == g->FixedRows() ? row + 1 : row);
        const QImage img = g->viewport()->grab().toImage();
        const TRect r = g->CellRect(col, row);
        return FromQColor(img.pixelColor(r.Right - 3, r.Bottom - 3));
    }
    TFormKV6 *form = nullptr;
};
