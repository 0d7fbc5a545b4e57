// KV-5 reports: the print grid's cells at versions 7 and 10, and the PDF.
#include "tests/kv5kv6/Dane5Fixture.h"
#include "core/Encodings.h"
#include "tests/shell/ReportCheck.h"

namespace {
// Builds the KV-5 print reports from one known image and compares the cells of the shared print
// form FormDrukSG with the expected text. Each test first calls Open() with a version, then
// Fixture() to fill PanelImage, then shows a page or goes straight to the report. Fixture() ends
// by copying the image to PanelImageRef, so both copies start equal. The last test passes the
// three sections to the print check instead of reading cells.
void Fixture()
{
    DataFileName = "Sklep.K50";
    PanelImage[pv::iOpcje1.a] = 0x01;       // NAPAD allowed
    PanelImage[pv::iOpcje3.a] = 0x00;       // user 5 off
    PanelImage[pv::iOpcjeT1.a] = 0x11;      // monitoring, tone
    PanelImage[pv::iOpcjeT1.a + 1] = 0x05;  // downloading, CB5_2
    PanelImage[pv::iOpcje5.a] = 0x19;       // version 7 layout: OUT2 polarity, CB7_0
    PanelImage[pv::IleDzwonk.a] = 4;
    PanelImage[pv::iCzasNaWy.a] = 30;
    // Shown as "32 ms.", that is 2 units of 16 ms.
    PanelImage[pv::FltrWe0.a] = 2;
    PanelImage[pv::TypCzWe0.a + 1] = 15;
    PanelImage[pv::iCzasAlSygn.a] = 45;     // 180 s
    PanelImage[pv::OkresZaw.a] = 12;
    PanelImage[pv::iMaxBrakAC.a] = 7;
    PanelImage[pv::IdCentr.a] = 0x47;
    PanelImage[pv::IdCentr.a + 1] = 0x38;
    PanelImage[pv::CzasTMO.a] = 0x12;
    PanelImage[pv::CzasTMO.a + 1] = 0x30;
    // One digit per nibble, ended by 0xA: the nibbles 1, 2, 3, A print as "123".
    const std::uint8_t t[8] = {0x12, 0x3A, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    for (int i = 0; i < 8; ++i) PanelImage[pv::NrStacji1.a + i] = t[i];
    // The name is stored at full width, so the report cells expect "Drzwi" padded with spaces to
    // 16 characters.
    WriteName16(TBytesOut(PanelImage.data(), 1024), pv::OpisWe0.a, 1, QStringLiteral("Drzwi"));
    PanelImageRef = PanelImage;
}
}  // namespace

TEST_F(Dane5Test, ReportOptionsCellsAtVersions7And10)
{
    Open(7);
    Fixture();
    Page(form->TabSheet1);  // another page active: the builder refreshes its pages
    // Kept to prove that building a report, with the page refresh it causes, stores nothing in the
    // image.
    const auto image = PanelImage;
    ASSERT_TRUE(BuildReport(TReportSection::OptionsZones));
    EXPECT_EQ(FormDrukSG->windowTitle(), "Opcje / Nazwy / Wejścia / Wyjścia");
    // The title is the data file name without its extension.
    EXPECT_EQ(FormDrukSG->FileTitle, "Sklep");
    EXPECT_EQ(FormDrukSG->SG->ColCount(), 8);
    EXPECT_EQ(FormDrukSG->SG->RowCount(), 21);
    EXPECT_EQ(FormDrukSG->SGA->ColCount(), 16);
    EXPECT_EQ(FormDrukSG->SGC->RowCount(), 12);
    // Each entry is grid, column, row and text. {0, 1, 1, "Tak"} is column 1, row 1 of the first
    // grid and comes from the 0x01 in iOpcje1. Cells with "---" are options that do not apply at
    // version 7; some of them get a value at version 10 below.
    ExpectCells({
        {0, 0, 0, "OPCJE MANIPULATORA"}, {0, 0, 1, "Dozwolony alarm NAPAD"}, {0, 1, 1, "Tak"},
        {0, 0, 9, "sygn. awarii do przeglądu"}, {0, 1, 9, "---"}, {0, 1, 10, "---"}, {0, 1, 11, "---"},
        {0, 1, 12, "---"}, {0, 0, 14, "Użytk. 5  - wył. tylko gdy zał."}, {0, 1, 14, "Nie"},
        {0, 3, 0, "OPCJE DIALERA"}, {0, 4, 1, "Tak"}, {0, 3, 2, "Downloading z zewnątrz"}, {0, 4, 2, "Tak"},
        {0, 3, 5, "Wybieranie"}, {0, 4, 5, "Tonowe"}, {0, 3, 7, "Podwójne wywołanie"}, {0, 4, 7, "Nie"},
        {0, 3, 8, "Ilość dzwonków:"}, {0, 4, 8, "4"}, {0, 3, 9, "Opóźnienie awarii tel.: (min.)"},
        {0, 3, 11, "OPCJE SERWISOWE"}, {0, 0, 18, "Czas na wyjście: (sek.)"}, {0, 1, 18, "30"},
        {0, 0, 20, "Korekta zegara (sek./24h)"}, {0, 6, 0, "Nr"}, {0, 7, 0, "Nazwa wejścia"},
        {0, 7, 1, "Drzwi           "}, {0, 7, 7, "Użytkownik"}, {0, 6, 8, "M"},
        {1, 1, 1, "Drzwi           "}, {1, 3, 1, "32 ms."}, {1, 5, 1, "15 sek."},
        {2, 1, 0, "Opcje"}, {2, 0, 1, "A3"}, {2, 1, 1, "Automatycznie blokowana po 3 alarmach (AUTORESET 3)"},
        {2, 0, 10, "ALM"},
        {3, 0, 0, "WYJŚCIE ALARMOWE OUT1"}, {3, 3, 1, "180 sek."}, {3, 0, 3, "Odwrotna polaryzacja"},
        {3, 0, 5, "WYJŚCIE PROGRAMOWALNE OUT2"}, {3, 1, 7, "---"}, {3, 3, 7, "---"}, {3, 1, 11, "---"},
        {3, 3, 11, "---"},
    });
    EXPECT_EQ(PanelImage, image);

    Kv5Version = 10;
    // Bit 0, which held the OUT2 polarity in the version 7 layout, is cleared here, so the "Tak"
    // expected below has to come from the byte before iOpcje4.
    PanelImage[pv::iOpcje5.a] = 0x18;
    PanelImage[pv::iOpcje4.a - 1] = 0x02;  // OUT2 polarity
    PanelImageRef = PanelImage;
    // The version and the image were changed behind the open form, so it is refreshed before the
    // second report.
    Refresh();
    ASSERT_TRUE(BuildReport(TReportSection::OptionsZones));
    ExpectCells({{0, 1, 9, "Nie"}, {0, 1, 11, "Nie"}, {0, 1, 12, "Nie"}, {3, 1, 7, "Tak"}, {3, 3, 7, "0 sek."}});
}

TEST_F(Dane5Test, ReportMonitoringAndInfoCells)
{
    Open(10);
    Fixture();
    Page(form->TabSheet2);
    ASSERT_TRUE(BuildReport(TReportSection::Monitoring));
    EXPECT_EQ(FormDrukSG->windowTitle(), "Monitorowanie");
    // Stored bytes against their text: IdCentr 0x47 0x38 prints as 4738, CzasTMO 0x12 0x30 as
    // 12:30, while OkresZaw 12 and iMaxBrakAC 7 are plain binary minutes.
    ExpectCells({
        {0, 1, 0, "Monitorowanie: Tak"}, {0, 2, 0, "Identyfikator centrali:: 4738"}, {0, 1, 1, "Numer telefonu:"},
        {0, 0, 2, " 1:"}, {0, 1, 2, "123"}, {0, 2, 2, "00:Ademco slow (10 BPS)"},
        {1, 0, 0, "Nie pomijaj zdarzeń nie potwierdzanych przez stację monitorującą"}, {1, 1, 0, "Tak"},
        {1, 1, 1, "12 min."}, {1, 1, 2, "7 min."}, {1, 0, 3, "Transmisje testowe o godzinie:"}, {1, 1, 3, "12:30"},
        {1, 1, 4, "00 dni 00 godz. 00 min."},
        {2, 0, 0, "Kody zdarzeń wejść"}, {2, 0, 1, "1: Drzwi           "},
        {3, 0, 0, "Kody czuwań/alarmów"}, {3, 1, 9, " ---"}, {3, 2, 8, " ---"}, {3, 2, 14, " ---"},
        {3, 4, 0, "Kody zdarzeń systemowych"}, {3, 4, 15, "Sabotaż manipulatora"}, {3, 6, 8, " ---"},
    });
    EXPECT_EQ(FormDrukSG->SGC->ColCount(), 7);
    EXPECT_EQ(FormDrukSG->SGC->RowCount(), 16);

    QStringList lines;
    // Twenty lines, numbered 0 to 19, run past the "Uwagi:" label in row 14. The last must land in
    // row 19, so no line of the memo is cut off.
    for (int i = 0; i < 20; ++i) lines << QStringLiteral("wiersz %1").arg(i);
    form->Memo1->SetText(lines.join('\n'));
    ASSERT_TRUE(BuildReport(TReportSection::Info));
    EXPECT_EQ(FormDrukSG->SG->RowCount(), 20);
    ExpectCells({{0, 0, 0, "Nazwa:"}, {0, 0, 14, "Uwagi:"}, {0, 1, 19, "wiersz 19"}});
}

TEST_F(Dane5Test, ReportsPrintToPdf)
{
    Open(10);
    Fixture();
    // A fatal failure inside a helper ends just the helper; this wrapper makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(ExpectSectionsPrint({
        {TReportSection::Info, "Nazwa:"}, {TReportSection::OptionsZones, "OPCJE MANIPULATORA"},
        {TReportSection::Monitoring, "Kody zdarzeń wejść"}}, QStringLiteral("kv5_")));
}
