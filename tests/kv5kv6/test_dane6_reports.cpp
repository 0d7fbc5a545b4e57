// KV-6 reports: the print grid's cells for a fixture, and all five printed to PDF.
#include <random>
#include <vector>
#include "tests/common/ReportImages.h"
#include "tests/kv5kv6/Dane6Fixture.h"
#include "core/PagerKeys.h"
#include "tests/shell/ReportCheck.h"

namespace {
void FillReportImage()
{
    DataFileName = "Biuro.K62";
    PanelImage[A(pv::opcje_mon)] = 0x31;  // station 1 only, both "+" options
    PanelImage[A(pv::zd_we_s1)] = 0x01;
    PanelImage[A(pv::_alarm_lin, 0)] = 0x30;  // one digit: "3+"
    PanelImage[A(pv::_alarm_lin, 1)] = 0x13;  // two digits: "31"
    PanelImage[A(pv::kont_s1)] = 0x40;        // zone row 9: "4+" on paper only
    PanelImage[A(pv::_arm_s0)] = 0x50;
    PanelImage[A(pv::czas_tlm)] = 0x12;
    PanelImage[A(pv::czas_tlm, 1)] = 0x30;
    PanelImage[A(pv::ac_trdel)] = 0x15;
    PanelImage[A(pv::str_kom)] = 0x88;        // number 1: zone A, message 1
    PanelImage[A(pv::str_kom, 1)] = 0x04;     // number 2: message 2
    WritePagerKeys(PanelImage, TextToPagerKeys(QStringLiteral("ALARM")), A(pv::kom1), PagerMessageKeys);
    const std::uint8_t t[8] = {0x21, 0x43, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    for (int i = 0; i < 8; ++i) PanelImage[A(pv::nr_tel_s1, i)] = t[i];
    PanelImageRef = PanelImage;
}
}  // namespace

TEST_F(Dane6Test, ReportMonitoringCells)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    FillReportImage();
    Page(form->TabSheetInfo);  // another tab shows: the report refreshes its own
    ASSERT_TRUE(BuildReport(TReportSection::Monitoring));
    ExpectCells({{0, 1, 0, "Stacja 1"},
                 {0, 0, 1, "Numer telefonu:"},
                 {0, 1, 1, "1234"},
                 {0, 0, 5, "Stacje"},
                 {0, 1, 5, "Tylko Stacja 1"},
                 {0, 0, 6, "Dodaj nr użytk. do kodu strefy"},
                 {0, 1, 6, "Tak"},
                 {0, 2, 7, "Zawieszanie monitorowania"},
                 {1, 0, 0, "Kody  - wejścia"},
                 {1, 1, 1, "3+"},
                 {1, 2, 1, "31"},
                 {1, 9, 1, " X"},  // station mode 1 still prints the flag columns
                 {2, 0, 0, "Kody - strefy"},
                 {2, 1, 0, "  A"},
                 {2, 4, 0, "  B"},
                 {2, 1, 1, "KOD"},
                 {2, 1, 2, "5+"},
                 {2, 1, 10, "4+"},
                 {2, 0, 10, "Wejście/Wyjście (Obchód)"},
                 {3, 0, 0, "Kody - system"},
                 {3, 5, 0, "Kody - system"},
                 {3, 5, 9, "Program. zegara RTC"},
                 {3, 4, 1, ""},
                 {3, 5, 12, "Transmisje testowe o godzinie:"},
                 {3, 6, 12, "12:30"},
                 {3, 5, 15, "Opóźnienie zgłoszenia awarii zasilania AC:"},
                 {3, 6, 15, "15min."}});
    EXPECT_EQ(FormDrukSG->PageTitle.contains(QStringLiteral("Monitorowanie")), true);
}

TEST_F(Dane6Test, ReportInputsNotificationAndOptionsCells)
{
    ASSERT_NO_FATAL_FAILURE(Open(100));
    FillReportImage();
    ASSERT_TRUE(BuildReport(TReportSection::InputsOutputs));
    ExpectCells({{0, 0, 9, "Wejście sterujące CTL"}, {0, 3, 9, " ---"}, {0, 7, 9, " -"}, {0, 14, 9, " -"},
                 {1, 1, 1, "Kontrolowana przy zał. czuwania (PRIORITY)"}});
    EXPECT_EQ(FormDrukSG->SG->RowCount(), 10);
    EXPECT_EQ(FormDrukSG->windowTitle(), QStringLiteral("Wejścia /Wyjścia"));

    ASSERT_TRUE(BuildReport(TReportSection::Notification));
    ExpectCells({{0, 0, 1, " X"}, {0, 3, 1, "1: pager kom.1"}, {0, 3, 2, "2: pager kom.2"}, {0, 3, 3, "0: Syntezer"},
                 {1, 0, 0, "Opcje"}, {1, 0, 1, "Ilość kolejek:"}, {2, 1, 1, "ALARM"}, {3, 0, 0, "Typ pagera:"}});

    // Empty names print their defaults; the image is not written by a report.
    std::memset(LcdImages[0].data(), ' ', LcdImages[0].size());
    const auto lcd = LcdImages[0];
    ASSERT_TRUE(BuildReport(TReportSection::OptionsZones));
    ExpectCells({{0, 0, 0, "PARAMETRY GLOBALNE"}, {1, 0, 0, "OPCJE DIALERA"}, {2, 0, 0, "Strefa"}, {2, 0, 1, "    A "},
                 {3, 0, 0, "OPCJE STREF"}, {3, 0, 8, "OPCJE MANIPULATORA"}, {3, 4, 1, "Wejście 1"},
                 {3, 7, 1, "Strefa  A"}, {3, 7, 4, "Wyjście 1"}, {3, 10, 1, "Użytkownik  M"}});
    EXPECT_TRUE(LcdImages[0] == lcd);
    EXPECT_EQ(FormDrukSG->windowTitle(), QStringLiteral("Opcje / Strefy / Nazwy"));
}

TEST_F(Dane6Test, ReportsLeaveTheImageAndPrintToPdf)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    FillReportImage();
    const TPanelImage before = PanelImage;
    ASSERT_NO_FATAL_FAILURE(ExpectSectionsPrint({
        {TReportSection::Info, "Informacje"},
        {TReportSection::OptionsZones, "PARAMETRY GLOBALNE"},
        {TReportSection::InputsOutputs, "Wejście sterujące CTL"},
        {TReportSection::Monitoring, "Kody - strefy"},
        {TReportSection::Notification, "pager kom.1"}}, QStringLiteral("kv6_")));
    EXPECT_TRUE(PanelImage == before);
}

// Building a report refreshes the pages it reports on: over random images, every section of
// every KV-6 layout leaves the image, its reference and the keypads' images byte for byte.
TEST_F(Dane6Test, EveryReportOfEveryLayoutLeavesTheImagesAsTheyWere)
{
    ExpectEveryReportLeavesTheImages({TEditorFamily::Kv6, {98, 100, 102}, 7}, [this](int type) { ASSERT_NO_FATAL_FAILURE(Open(type)); });
}
