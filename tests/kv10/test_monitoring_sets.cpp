// The shipped Contact ID monitoring-code set of the KV-10, read through the
// editor's import button into the code grids.
#include <QDir>
#include "kv10/Dane10Import.h"
#include "kv10/Kv10Fields.h"
#include "shell/Unit1.h"
#include "tests/kv10/Dane10Fixture.h"

TEST_F(Dane10Test, ShippedMonitoringSetFillsTheCodeGrids)
{
    Open(6);
    Page(form->TabSheetMon);
    QStringList messages;
    T10Dlg::SetAnswerer([&messages](const QString &t, T10Dlg::Kind) {
        messages << t;
        return int(T10Dlg::Yes);
    });
    T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) {
        return QDir::current().absoluteFilePath(QString::fromUtf8("Dane/KV10 - kody monitorowania.prd"));
    });
    FilePassword = QStringLiteral("4711");  // the set reads whatever user 1's password is
    ui::Click(form->BitBtn7);
    T10Dlg::SetFileAnswerer(nullptr);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QString::fromUtf8("Wczytano dane monitorowania."));

    auto show = [this](TTabSheet *p) {
        form->PageControl2->SetActivePage(p);
        form->PageControl2Change();
        QApplication::processEvents();
    };
    // Input codes: alarm 130, tamper 144, trouble 380, no violation code, restores.
    show(form->TabSheetCodesIn);
    const char *inputs[7] = {"3A", "44", "8A", "", "3A", "44", "8A"};
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 16; ++c)
            EXPECT_EQ(form->SG_KodyWE->Cells(c, r).trimmed(), QString::fromLatin1(inputs[r - 1])) << r << "," << c;
    // Partition codes of A to D: arm 401, clear 406, clock 625, fire 110, panic 120, duress 121.
    show(form->TabSheetCodesZone);
    struct Row { int row; const char *code; };
    for (Row z : {Row{1, "A1"}, Row{4, "A6"}, Row{7, "25"}, Row{9, "1A"}, Row{10, "2A"}, Row{14, "21"}})
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(form->SG_KodySTR->Cells(1 + 3 * p, z.row).trimmed(), QString::fromLatin1(z.code)) << z.row;
    // System codes: AC 301, battery 302, downloading 411/412; test 602, restart 305.
    show(form->TabSheetCodesSys);
    for (Row s : {Row{1, "A1"}, Row{3, "A2"}, Row{15, "11"}, Row{16, "12"}})
        EXPECT_EQ(form->SG_Sys1->Cells(1, s.row).trimmed(), QString::fromLatin1(s.code)) << s.row;
    for (Row s : {Row{3, "5A"}, Row{7, "A5"}, Row{8, "A2"}})
        EXPECT_EQ(form->SG_sys2->Cells(1, s.row).trimmed(), QString::fromLatin1(s.code)) << s.row;
    // Both stations in "Contact ID (wybrane kody)"; every event goes to both.
    show(form->TabSheetStations);
    EXPECT_EQ(form->ComboBox_FS1->ItemIndex(), 14);
    EXPECT_EQ(form->ComboBox_FS2->ItemIndex(), 14);
    for (int a = 90; a <= 95; ++a) EXPECT_EQ(PanelImage[a], 0xFF) << a;
}
