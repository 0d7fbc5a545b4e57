// The shipped Contact ID monitoring-code set of the KV-6, read through the
// editor's import button into the code grids.
#include <QDir>
#include "tests/kv5kv6/Dane6Fixture.h"

TEST_F(Dane6Test, ShippedMonitoringSetFillsTheCodeGrids)
{
    for (int type : {100, 102}) {
        SCOPED_TRACE(type);
        if (form) delete form;
        Open(type);
        Page(form->TabSheetMon);
        T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) {
            return QDir::current().absoluteFilePath(QString::fromUtf8("Dane/KV6 - kody monitorowania.prd"));
        });
        ui::Click(form->BitBtn7);
        T10Dlg::SetFileAnswerer(nullptr);
        ASSERT_FALSE(g_messages.isEmpty());
        EXPECT_EQ(g_messages.last(), QString::fromUtf8("Wczytano dane monitorowania."));

        auto show = [this](TTabSheet *p) {
            form->PageControl2->SetActivePage(p);
            form->PageControl2Change();
            QApplication::processEvents();
        };
        show(form->TabSheet14);
        // Inputs: alarm 130, tamper 144, no violation code, restores.
        const char *inputs[5] = {"3A", "44", "", "3A", "44"};
        for (int r = 1; r <= 5; ++r)
            for (int c = 1; c <= 8; ++c)
                EXPECT_EQ(form->SG_KodyWE->Cells(c, r).trimmed(), QString::fromLatin1(inputs[r - 1])) << r << "," << c;
        // Partitions A and B: arm 401, duress 121, partial arm 456, quick arm 408, alarm cleared 406.
        struct Row { int row; const char *code; };
        for (Row z : {Row{1, "A1"}, Row{4, "21"}, Row{7, "56"}, Row{8, "A8"}, Row{9, ""}, Row{11, "A6"}})
            for (int p = 0; p < 2; ++p)
                EXPECT_EQ(form->SG_KodySTR->Cells(1 + 3 * p, z.row).trimmed(), QString::fromLatin1(z.code)) << z.row;
        show(form->TabSheet16);
        // AC 301, programming 627, keypad fire 110, three wrong codes 461; keypad supply 333, test 602.
        for (Row s : {Row{1, "A1"}, Row{11, "27"}, Row{15, "1A"}, Row{19, "61"}})
            EXPECT_EQ(form->SG_Sys1->Cells(1, s.row).trimmed(), QString::fromLatin1(s.code)) << s.row;
        for (Row s : {Row{1, "33"}, Row{8, "A2"}, Row{9, "25"}})
            EXPECT_EQ(form->SG_sys2->Cells(1, s.row).trimmed(), QString::fromLatin1(s.code)) << s.row;
        show(form->TabSheet13);
        EXPECT_EQ(form->ComboBox_FS1->ItemIndex(), 14);
        EXPECT_EQ(form->ComboBox_FS2->ItemIndex(), 14);
    }
}
