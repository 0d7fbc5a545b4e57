// KV-10 reports: the print grid's cells for a template image, and the PDF.
#include "tests/common/ReportImages.h"
#include "tests/kv10/Dane10Fixture.h"
#include <random>
#include <QTemporaryDir>
#include <QTimer>
#include <QTabBar>
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10Lcd.h"
#include "tests/shell/ReportCheck.h"
#include "tests/common/Shots.h"

namespace {
// Flattens the report form into one string per row, grid after grid, so that two builds can be
// compared with a single EXPECT_EQ. Hidden grids are included, so a leftover cell in one of them
// also counts as a difference.
QStringList AllCells()
{
    QStringList l;
    for (TStringGrid *g : FormDrukSG->Grids)
        for (int r = 0; r < g->RowCount(); ++r) l << g->Rows(r).join('|');
    return l;
}
}  // namespace

// Sets a few values through the editor's own controls, builds the report and looks for them in the
// grid cells, then builds again to check that the result repeats and the image is unchanged.
TEST_F(Dane10Test, ReportOptionsZonesCells)
{
    Open(6);
    const QTemporaryDir dane;
    // Only the path is used here and no file is written. The folder and the extension must both be
    // dropped for the title check below: "Sklep.K06" becomes "Sklep".
    DataFileName = dane.filePath("Sklep.K06");
    Page(form->TabSheetOpc);
    // Box 12 prints in column 1, row 3 of the second grid, hence the "Tak" expected there, while
    // the untouched box in row 1 stays "Nie".
    form->CheckBox(12)->SetChecked(true);
    form->SE_dz->SetValue(5);
    form->SpinEdit_kor->SetValue(-7);
    Page(form->TabSheetStr);
    // The arguments are column, then row. The report's zone grid has one more leading column, so
    // input n lands in column n + 1 of the same row: (3, 1) is expected as " X" at (4, 1), (5, 2)
    // as " a" at (6, 2) and (16, 16) as " o" at (17, 16).
    Space(form->SG_Str, 3, 1);   // input 3 in partition A
    Space(form->SG_Str, 5, 2);   // input 5 auto-blocked in A
    Space(form->SG_Str, 16, 16); // input 16 on the LEDs of D
    // Taken after the edits above, since those change the image on purpose. Only changes made by
    // building the reports may fail the comparison at the end.
    const auto image = PanelImage;

    ASSERT_TRUE(BuildReport(TReportSection::OptionsZones));
    EXPECT_EQ(FormDrukSG->windowTitle(), "Opcje / Strefy");
    EXPECT_EQ(FormDrukSG->FileTitle, "Sklep");
    EXPECT_TRUE(FormDrukSG->PageTitle.endsWith(" :  Opcje / Strefy"));
    EXPECT_EQ(FormDrukSG->SG->ColCount(), 13);
    EXPECT_EQ(FormDrukSG->SGA->RowCount(), 17);
    EXPECT_EQ(FormDrukSG->SGB->ColCount(), 24);
    EXPECT_TRUE(FormDrukSG->SGA->isVisibleTo(FormDrukSG));
    EXPECT_TRUE(FormDrukSG->SGB->isVisibleTo(FormDrukSG));
    EXPECT_FALSE(FormDrukSG->SGC->isVisibleTo(FormDrukSG));
    // Each entry is grid index, column, row and text, with the grids numbered 0 to 3 as SG, SGA,
    // SGB and SGC. Entries with an empty text matter too: they check that nothing is printed in
    // that cell.
    ExpectCells({
        {0, 0, 0, "PARAMETRY GLOBALNE"}, {0, 0, 1, "Czas na wejście"}, {0, 1, 1, "00 sek."},
        {0, 3, 1, "Liczniki wejść liczących"}, {0, 4, 2, "0"}, {0, 8, 0, "Timer"}, {0, 11, 4, "0: Niewykorz."},
        {0, 2, 1, ""},
        {1, 0, 0, "OPCJE"}, {1, 0, 3, "Tryb serwisowy niedostępny w czuwaniu"}, {1, 1, 3, "Tak"},
        {1, 1, 1, "Nie"}, {1, 3, 0, "OPCJE DIALERA"}, {1, 3, 5, "Wybieranie"}, {1, 4, 5, "Impulsowe"},
        {1, 3, 12, "Ilość dzwonków:"}, {1, 4, 12, "5"}, {1, 3, 13, "Opóźnienie awarii tel.: (min.)"},
        {1, 3, 14, "Nr telefonu do centrali:"}, {1, 6, 0, "OPCJE DRUKOWANIA"}, {1, 7, 2, "1200"},
        {1, 6, 7, "Korekta zegara (sek./24h)"}, {1, 7, 7, "-7"}, {1, 6, 5, ""},
        {2, 0, 0, "Strefa"}, {2, 0, 1, "    A "}, {2, 0, 5, "    B "}, {2, 0, 16, "    D "},
        {2, 1, 1, "Należące do strefy:"}, {2, 2, 0, "1"}, {2, 4, 1, " X"}, {2, 6, 2, " a"}, {2, 17, 16, " o"},
        {2, 3, 1, ""}, {2, 19, 0, "Opcje strefy/manipulatora"}, {2, 20, 0, "A"},
    });
    // Printing does not change the data, and the same data give the same report.
    const QStringList first = AllCells();
    ASSERT_TRUE(BuildReport(TReportSection::OptionsZones));
    EXPECT_EQ(AllCells(), first);
    EXPECT_EQ(PanelImage, image);
}

// Options that a panel type lacks must print as dashes instead of a value. Several cases take the
// same cell on both sides of a type limit: column 1, row 2 is " ---" for type 3 and "Nie" for type
// 4.
TEST_F(Dane10Test, ReportDisabledOptionsPrintDashes)
{
    // One cell of SGA and its exact text for a given type. Spaces count in the comparison, so "
    // ---" in the check box cells and " --- " in the others are not interchangeable.
    struct Case {
        int type;
        int col, row;
        const char *text;
    } cases[] = {
        {4, 1, 13, " ---"},   // CheckBox25 below type 6
        {6, 1, 13, "Nie"},
        {3, 7, 7, " --- "},   // SpinEdit_kor on types 1 to 3
        {3, 1, 1, " ---"},    // CheckBox17 below type 4
        {3, 4, 6, " --- "},   // RG_PRatio below type 4
        {4, 4, 6, "1/2"},
        {2, 1, 3, " ---"},    // CheckBox12 to 16 below type 3
        {2, 1, 7, " ---"},
        {3, 1, 3, "Nie"},
        {2, 1, 2, " ---"},    // CheckBox19 below type 4
        {3, 1, 2, " ---"},
        {4, 1, 2, "Nie"},
    };
    for (const Case &c : cases) {
        // The editor of the previous case has to go before the next type is opened. Deleting it
        // also removes its report builders, as ClosedEditorLeavesNoBuilder checks, so the report
        // below comes from the new editor.
        delete form;
        form = nullptr;
        Open(c.type);
        ASSERT_TRUE(BuildReport(TReportSection::OptionsZones));
        EXPECT_EQ(FormDrukSG->SGA->Cells(c.col, c.row).toStdString(), c.text) << "type " << c.type;
    }
}

// The input and output grids take their shape from the editor's grids, so several sizes are
// compared with the form rather than with fixed numbers.
TEST_F(Dane10Test, ReportInputsOutputsCells)
{
    Open(6);
    ASSERT_TRUE(BuildReport(TReportSection::InputsOutputs));
    EXPECT_EQ(FormDrukSG->windowTitle(), "Wejścia /Wyjścia");
    EXPECT_EQ(FormDrukSG->SG->ColCount(), form->SG_we->ColCount());
    // One header row and 16 inputs, so input 16 is in row 16.
    EXPECT_EQ(FormDrukSG->SG->RowCount(), 17);
    EXPECT_EQ(FormDrukSG->SG->ColWidths(6), form->SG_we->ColWidths(6));
    EXPECT_EQ(FormDrukSG->SGA->ColCount(), 2);
    // One header row and one row for each of the eight option columns, 11 to 18, of the input
    // grid.
    EXPECT_EQ(FormDrukSG->SGA->RowCount(), 9);
    EXPECT_EQ(FormDrukSG->SGB->RowCount(), form->SG_wy->RowCount());
    EXPECT_FALSE(FormDrukSG->SGC->isVisibleTo(FormDrukSG));
    ExpectCells({
        {0, 0, 0, "Wejście"}, {0, 6, 1, "0: Brak czujki"}, {0, 5, 16, "16 ms."}, {0, 18, 0, "RD"},
        {1, 1, 0, "Opcje"}, {1, 0, 1, "P"}, {1, 1, 1, "Kontrolowana przy zał. czuwania (PRIORITY)"},
        {1, 1, 2, "Sygnalizuje GONG w manipulatorze  (CHIME)"}, {1, 0, 8, "RD"},
        {1, 1, 8, "Kod powrotu po skasowaniu alarmu (REATORE AFTER DISARM)"},
        {2, 0, 0, "Nazwa wyjścia"}, {2, 1, 1, "0: Niewykorzystane"}, {2, 7, 6, "Wszystko"},
    });
    // The option texts are the input grid's hints, each on one line.
    for (int col = 11; col <= 18; ++col) {
        const QString hint = form->InputColumnHint(col);
        // The check below turns the line break into a space. Exactly one break is required, so a
        // hint that gains or loses a line is noticed here.
        EXPECT_EQ(hint.count('\n'), 1) << col;
        // Editor columns 11 to 18 map to report rows 1 to 8, so column 11 is row 1 and column 18
        // is row 8. The hint is copied first because replace() changes the string in place.
        EXPECT_EQ(FormDrukSG->SGA->Cells(1, col - 10), QString(hint).replace('\n', ' ')) << col;
    }
}

// The row count follows the 20 lines put in Memo1, while the labels in column 0 come from Memo2.
// Rows beyond the last label must still appear, with an empty first cell.
TEST_F(Dane10Test, ReportInfoHasARowPerMemoLine)
{
    Open(6);
    QStringList lines;
    for (int i = 0; i < 20; ++i) lines << QString("linia %1").arg(i + 1);
    form->Memo1->Lines().SetList(lines);
    ASSERT_TRUE(BuildReport(TReportSection::Info));
    TStringGrid *g = FormDrukSG->SG;
    EXPECT_EQ(FormDrukSG->windowTitle(), "Informacje");
    EXPECT_EQ(g->RowCount(), 20);
    EXPECT_EQ(g->ColCount(), 2);
    EXPECT_TRUE(g->isVisibleTo(FormDrukSG));
    for (TStringGrid *h : {FormDrukSG->SGA, FormDrukSG->SGB, FormDrukSG->SGC}) EXPECT_FALSE(h->isVisibleTo(FormDrukSG));
    for (int r = 0; r < 20; ++r) {
        // Memo2 may have fewer lines than the report has rows, so the index is checked before it
        // is read. A null QString compares equal to an empty cell.
        EXPECT_EQ(g->Cells(0, r), form->Memo2->Lines().Count() > r ? form->Memo2->Lines()[r] : QString()) << r;
        EXPECT_EQ(g->Cells(1, r), QString("linia %1").arg(r + 1));
    }
    EXPECT_EQ(g->Cells(0, 19), "");
    EXPECT_EQ(g->Cells(0, 0), "Nazwa:");
    EXPECT_EQ(g->Cells(0, 2), "Właściciel:");
    EXPECT_EQ(g->Cells(0, 6), "Adres:");
    EXPECT_EQ(g->Cells(0, 14), "Uwagi:");
}

// A closed editor registers no builders: the print commands do nothing.
TEST_F(Dane10Test, ClosedEditorLeavesNoBuilder)
{
    Open(6);
    // Checked before the editor is deleted, so that the false result further down can only come
    // from closing it.
    EXPECT_TRUE(HasReportBuilder(TEditorFamily::Kv10, TReportSection::Info));
    delete form;
    form = nullptr;
    // Deleting the editor must also clear the global pointer, or other code would go on using a
    // destroyed form.
    EXPECT_EQ(FormDn, nullptr);
    EXPECT_FALSE(HasReportBuilder(TEditorFamily::Kv10, TReportSection::Info));
    EXPECT_FALSE(BuildReport(TReportSection::OptionsZones));
}

// Prints four sections through the real print path into PDF files, then checks the page count and
// that the expected texts are on page 1.
TEST_F(Dane10Test, ReportsPrintToPdf)
{
    Open(6);
    QTemporaryDir dir;
    struct Case {
        TReportSection section;
        int pages;
        QStringList texts;  // on page 1
    } cases[] = {
        {TReportSection::OptionsZones, 1, {"PARAMETRY GLOBALNE", "OPCJE DIALERA", "Należące do strefy:", "Opcje / Strefy"}},
        {TReportSection::InputsOutputs, 1, {"Typ Reakcji", "(PRIORITY)", "Nazwa wyjścia", "Wejścia /Wyjścia"}},
        {TReportSection::Info, 1, {"Właściciel:", "Uwagi:", "Informacje"}},
        {TReportSection::Monitoring, 2, {"Ident. zdarzeń", "Alarmy z wejść", "Brak obchodu wartownika", "Transmisja testowa"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The counter goes up here, so the first file is r0.pdf in the temporary folder, but the
        // copy kept further down is named r1.pdf.
        const QString pdf = dir.filePath(QString("r%1.pdf").arg(n++));
        // Must be set before PrintDocument(), which then writes to this file.
        TPrintCanvas::SetPdfOverride(pdf);
        ASSERT_TRUE(BuildReport(c.section));
        ASSERT_TRUE(FormDrukSG->PrintDocument());
        EXPECT_EQ(PdfPages(pdf), c.pages) << pdf.toStdString();
        // Only the first page is read. Monitoring has two pages, so the texts listed for it must
        // all be on its first one.
        const QString text = PdfText(pdf, 1);
        for (const QString &t : c.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        // Set the variable to an existing folder to look at the PDFs after the run; the temporary
        // folder is deleted at the end of the test. QFile::copy does not replace an existing file,
        // so empty the folder between runs.
        if (qEnvironmentVariableIsSet("T10_KEEP_PDF")) QFile::copy(pdf, qEnvironmentVariable("T10_KEEP_PDF") + QString("/r%1.pdf").arg(n));
    }
    // The override does not belong to a canvas object, so it would carry over into later tests and
    // point into a folder that no longer exists.
    TPrintCanvas::SetPdfOverride(QString());
}

TEST_F(Dane10Test, ReportNotificationCells)
{
    Open(6);
    Page(form->TabSheetTel);
    // Calls the grid's edit handler directly, as if "2" had been typed in column 5, row 3. The
    // report must show the full text "2: pager kom. 2" there, while rows 1 and 8 keep "0:
    // Syntezer".
    form->SG_tel->OnSetEditText(form->SG_tel, 5, 3, "2");
    // Expected back as "3" beside "Ilość kolejek:" in the second grid.
    form->SE_kol->SetValue(3);
    const auto image = PanelImage;
    ASSERT_TRUE(BuildReport(TReportSection::Notification));
    EXPECT_EQ(FormDrukSG->windowTitle(), "Powiadamianie");
    EXPECT_TRUE(FormDrukSG->PageTitle.endsWith(" :  Powiadamianie"));
    EXPECT_EQ(FormDrukSG->SG->ColCount(), form->SG_tel->ColCount());
    EXPECT_EQ(FormDrukSG->SG->RowCount(), 9);
    EXPECT_EQ(FormDrukSG->SGB->RowCount(), form->SG_KomPg->RowCount());
    for (TStringGrid *g : {FormDrukSG->SGA, FormDrukSG->SGB, FormDrukSG->SGC}) EXPECT_TRUE(g->isVisibleTo(FormDrukSG));
    // The template's pager bytes match no predefined type.
    ExpectCells({
        {0, 0, 0, " A"}, {0, 4, 0, "Numery telefonów"}, {0, 4, 1, ""},
        {0, 5, 1, "0: Syntezer"}, {0, 5, 3, "2: pager kom. 2"}, {0, 5, 8, "0: Syntezer"},
        {1, 0, 0, "Opcje"}, {1, 0, 1, "Ilość kolejek:"}, {1, 1, 1, "3"},
        {1, 0, 2, "Max. powtarzania telefonowania w jednej kolejce:"}, {1, 1, 2, "0"},
        {2, 1, 0, "Komunikaty pagerów"}, {2, 0, 1, " 1"},
        {3, 0, 0, "Typ pagera:"}, {3, 1, 0, "Użytkownika"}, {3, 0, 1, "Parametry identyfikacji:"}, {3, 1, 1, "00FF00FF00FF"},
    });
    const QStringList first = AllCells();
    ASSERT_TRUE(BuildReport(TReportSection::Notification));
    EXPECT_EQ(AllCells(), first);
    EXPECT_EQ(PanelImage, image);
}

// Reports on the keypad selected in the editor, and checks that neither the panel image nor the
// four separate keypad images change.
TEST_F(Dane10Test, ReportLcdKeypadsCells)
{
    Open(6);
    Page(form->TabSheetLCD);
    TDane10Lcd *l = form->Lcd;
    // The tab index counts from 0, so index 1 is keypad 2, which is the number expected at the end
    // of the page title.
    l->TCNrLcd->setCurrentIndex(1);
    l->CBn(2)->SetChecked(true);
    const auto image = PanelImage;
    // Keypad data are held in LcdImages, outside PanelImage, so they need their own copies for the
    // comparison after the build.
    std::vector<TLcdKeypadImage> lcd;
    for (int k = 0; k < 4; ++k) lcd.push_back(LcdImages[k]);
    ASSERT_TRUE(BuildReport(TReportSection::LcdKeypads));
    EXPECT_EQ(PanelImage, image);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(LcdImages[k] == lcd[std::size_t(k)]) << k;
    EXPECT_EQ(FormDrukSG->windowTitle(), "Manipulatory LCD");
    EXPECT_TRUE(FormDrukSG->PageTitle.endsWith(" :  Manipulatory LCD (2)"));
    EXPECT_EQ(l->PageControl1->ActivePage(), l->TabSheet4);  // "Nazwy i komunikaty" stays active
    EXPECT_EQ(FormDrukSG->SG->ColCount(), 5);
    EXPECT_EQ(FormDrukSG->SGA->RowCount(), 18);
    EXPECT_EQ(FormDrukSG->SGB->ColCount(), 11);
    EXPECT_FALSE(FormDrukSG->SGC->isVisibleTo(FormDrukSG));
    // Names keep their padding to 16 characters: "Wejście 16" is followed by six spaces and
    // "Wyjście 6" by seven. Output names start below their header in row 10, so output 6 is in row
    // 16.
    ExpectCells({
        {0, 0, 0, "Opcje"}, {0, 0, 1, "Strefa 1 (GOTO 1)"}, {0, 1, 1, "Nie"}, {0, 1, 2, "Tak"},
        {0, 0, 5, "wyświetlaj czas na wyjście"}, {0, 0, 8, "dźwięki: załączone"},
        {0, 3, 1, "dźwięki: głośniej"}, {0, 3, 2, "dźwięki: wyższy ton"}, {0, 3, 3, "Komunikat stanu strefy"},
        {0, 4, 3, "bez komunikatu"}, {0, 3, 4, "Podświetlenie klawiszy"}, {0, 3, 5, "Menu"}, {0, 4, 5, "typu A"},
        {0, 3, 6, "Wyświetlanie zegara"}, {0, 3, 7, "Podświetlenie  LCD:"}, {0, 2, 1, ""},
        {1, 1, 0, "Nazwa wejścia"}, {1, 1, 16, "Wejście 16      "}, {1, 0, 17, ""}, {1, 4, 0, "Nazwa strefy"},
        {1, 3, 4, " D"}, {1, 3, 5, ""}, {1, 4, 10, "Nazwa wyjścia"}, {1, 4, 16, "Wyjście 6       "},
        {1, 6, 1, "System w stanie normalnym"}, {1, 6, 17, "Czekanie na dane"},
        {2, 1, 0, "Strefa 1"}, {2, 10, 0, "Strefa 4"}, {2, 1, 1, "Nazwa użytkownika"}, {2, 0, 2, " M"},
        {2, 9, 14, "12"}, {2, 2, 3, ""},
    });
}

TEST_F(Dane10Test, ReportNotificationToPdf)
{
    Open(6);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("tel.pdf");
    TPrintCanvas::SetPdfOverride(pdf);
    ASSERT_TRUE(BuildReport(TReportSection::Notification));
    ASSERT_TRUE(FormDrukSG->PrintDocument());
    TPrintCanvas::SetPdfOverride(QString());
    EXPECT_EQ(PdfPages(pdf), 1);
    const QString text = PdfText(pdf, 1);
    // The texts are UTF-8 literals with Polish letters, so they are converted explicitly before
    // the search.
    for (const char *t : {"Numery telefonów", "0: Syntezer", "Ilość kolejek:", "Komunikaty pagerów", "Typ pagera:", "Użytkownika"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
}

TEST_F(Dane10Test, ReportMonitoringCells)
{
    // The template is loaded without opening the editor, because the bytes below must be in the
    // image before the form is created and reads it.
    LoadKv10Template(6);
    const int om = kv10::Addr(pv::opcje_mon);
    PanelImage[om] = std::uint8_t(0x20 | 3);  // "+" on input codes, both stations
    // Offsets count from 0, so 15 is input 16. Event codes print the low half of the byte first
    // and leave out a zero half: 0x70 gives "7", and the option set above adds the "+". The 0x21
    // below gives "12", which has both digits and gets no "+".
    PanelImage[kv10::Addr(pv::_alarm_lin, 15)] = 0x70;  // input 16
    PanelImage[kv10::Addr(pv::_tamp_lin)] = 0x21;
    PanelImage[kv10::Addr(pv::_zd_str0)] = 0x30;
    PanelImage[kv10::Addr(pv::zd_we_s1)] = 0x01;
    PanelImage[kv10::Addr(pv::ac_trdel)] = 0x15;
    // Times are read high half first, unlike the codes: 0x08 and 0x45 print as "08:45".
    PanelImage[kv10::Addr(pv::czas_tlm)] = 0x08;
    PanelImage[kv10::Addr(pv::czas_tlm, 1)] = 0x45;
    PanelImage[784] = 0x50;  // line blocking: not in the report
    PanelImage[kv10::Addr(pv::id_s1_lin)] = 0x01;  // "12": too short, drawn blank
    PanelImage[kv10::Addr(pv::id_s1_lin, 1)] = 0x02;
    // Identifiers take four digits from two bytes, low half first: 0x12 gives "21" and 0x34 gives
    // "43", so the cell reads "2143". In the pair above, 0x01 and 0x02 leave only "1" and "2",
    // hence the blank cell.
    PanelImage[kv10::Addr(pv::id_s1_lin, 2)] = 0x12;
    PanelImage[kv10::Addr(pv::id_s1_lin, 3)] = 0x34;
    form = new TFormDn();
    FormDn = form;
    form->show();
    // Taken once the form is built and shown, so the comparison covers only what the report does.
    const auto image = PanelImage;
    ASSERT_TRUE(BuildReport(TReportSection::Monitoring));
    EXPECT_EQ(FormDrukSG->windowTitle(), "Monitorowanie");
    EXPECT_TRUE(FormDrukSG->PageTitle.endsWith(" :  Monitorowanie"));
    EXPECT_EQ(FormDrukSG->SG->ColCount(), 4);
    EXPECT_EQ(FormDrukSG->SG->RowCount(), 16);
    // The label column, 16 input columns and two more after them; the " X" expected in row 1 is in
    // the first of those two, column 17.
    EXPECT_EQ(FormDrukSG->SGA->ColCount(), 19);
    EXPECT_EQ(FormDrukSG->SGA->RowCount(), 8);  // rows 8-9 of the editor are left out
    EXPECT_EQ(FormDrukSG->SGB->ColCount(), 13);
    EXPECT_EQ(FormDrukSG->SGB->RowCount(), 20);
    EXPECT_EQ(FormDrukSG->SGC->ColCount(), 7);
    for (TStringGrid *g : {FormDrukSG->SGA, FormDrukSG->SGB, FormDrukSG->SGC}) EXPECT_TRUE(g->isVisibleTo(FormDrukSG));
    ExpectCells({
        {0, 0, 0, "Strefa"}, {0, 1, 0, "Stacja 1"}, {0, 0, 1, "Numer telefonu:"}, {0, 0, 2, "Format transmisji:"},
        {0, 0, 4, "Ident. zdarzeń"}, {0, 0, 5, "Wejść"}, {0, 1, 5, ""}, {0, 1, 6, "2143"}, {0, 0, 12, "Stacje"}, {0, 1, 12, "Stacja1 i Stacja2"},
        {0, 0, 15, "Dodaj nr użytk. do kodu strefy"}, {0, 1, 15, "Nie"},
        {0, 2, 13, "Dodaj nr wejścia do kodu wejść"}, {0, 3, 13, "Tak"},
        {1, 0, 0, "Kody  - wejścia"}, {1, 16, 0, "16"}, {1, 16, 1, "7+"}, {1, 1, 2, "12"}, {1, 17, 1, " X"},
        {1, 0, 7, "Koniec awarii"},
        {2, 0, 0, "Kody - strefy"}, {2, 1, 0, "  A"}, {2, 10, 0, "  D"}, {2, 0, 1, "Kody zdarzeń"},
        {2, 1, 2, "3"},  // trimmed, no "+" without the partition option
        {2, 0, 19, "Brak obchodu wartownika"},
        {3, 0, 0, "Kody zdarzeń"}, {3, 0, 1, "Awaria zasilania AC"}, {3, 5, 1, "Awaria zasilania manip."},
        {3, 5, 12, "Transmisja testowa o godzinie:"}, {3, 6, 12, "08:45"},
        {3, 5, 13, "Opóźnienie zgłoszenia awarii zasilania AC:"}, {3, 6, 13, "15"},
    });
    const QStringList first = AllCells();
    ASSERT_TRUE(BuildReport(TReportSection::Monitoring));
    EXPECT_EQ(AllCells(), first);
    EXPECT_EQ(PanelImage, image);
}

TEST_F(Dane10Test, ReportMonitoringLeavesOutRowSixFromType5)
{
    Open(5);
    // Written after the editor is open, yet it still counts, because building the report refreshes
    // its pages from the image. Offset 0 prints in row 2, so offset 5 belongs to row 7. Read as a
    // code, 0x42 would show there as "24".
    PanelImage[kv10::Addr(pv::_zd_str0, 5)] = 0x42;  // the option byte, no code
    ASSERT_TRUE(BuildReport(TReportSection::Monitoring));
    EXPECT_EQ(FormDrukSG->SGB->Cells(0, 7), "Wył. czuwania i alarmu");
    EXPECT_EQ(FormDrukSG->SGB->Cells(1, 7), "");
}

// The preview window shows every cell the page and the PDF print: no column
// scrolled away, no text clipped by its column or by the grid's edge.
TEST_F(Dane10Test, ReportPreviewShowsEveryCell)
{
    Open(6);
    const std::pair<TReportSection, const char *> reports[] = {
        {TReportSection::Info, "info"},         {TReportSection::OptionsZones, "opcje"},
        {TReportSection::InputsOutputs, "wewy"}, {TReportSection::Monitoring, "monit"},
        {TReportSection::Notification, "powiad"}, {TReportSection::LcdKeypads, "lcd"}};
    for (const auto &[section, name] : reports) {
        QStringList faults;
        int shown = 0;
        // The preview runs its own event loop, so the checks are queued first and run once the
        // window is up. The locals captured by reference are still alive then, because
        // PrintReportPreview() has not returned. The name is copied into n because C++17 does not
        // let a lambda capture a structured binding.
        QTimer::singleShot(0, [&, n = name] {
            TFormDrukSG *f = FormDrukSG;
            for (TStringGrid *g : f->Grids) {
                if (!g->isVisibleTo(f)) continue;
                const QFontMetrics fm(g->font());
                const QWidget *vp = g->viewport();
                // QRect::right() is the last pixel inside the grid. A grid at 0 with width 100 has
                // right() 99 and fits a parent 100 wide; with width 101 it does not.
                if (g->geometry().right() >= g->parentWidget()->width()) faults << "grid past the content";
                for (int c = 0; c < g->ColCount(); ++c)
                    for (int r = 0; r < g->RowCount(); ++r) {
                        const QString t = g->Cells(c, r);
                        // Zero-width columns are hidden on purpose and empty cells have nothing to
                        // clip, so neither is counted in shown.
                        if (g->ColWidths(c) <= 0 || t.isEmpty()) continue;
                        ++shown;
                        const TRect rc = g->CellRect(c, r);
                        // A cell scrolled out of view can have an empty rectangle, which would
                        // pass the two limit checks, so a positive width is required as well.
                        const bool whole = rc.Right > rc.Left && rc.Right <= vp->width() && rc.Bottom <= vp->height();
                        // One spare pixel is required: a cell 60 pixels wide takes text up to 59
                        // pixels.
                        if (!whole || fm.horizontalAdvance(t) + 1 > rc.Right - rc.Left)
                            faults << QString("%1 %2,%3 \"%4\"").arg(f->Grids.indexOf(g)).arg(c).arg(r).arg(t);
                    }
            }
            if (!ShotsDir().isEmpty()) KeepShot(f, QStringLiteral("preview-%1.png").arg(n));
            // Ends the preview's event loop; without it the call below would wait for a user.
            f->reject();
        });
        ASSERT_TRUE(PrintReportPreview(section)) << name;
        // Guards against an empty pass: if the queued checks had not run, or had found no visible
        // text, the list of faults would be empty too.
        EXPECT_GE(shown, 4) << name;
        EXPECT_TRUE(faults.isEmpty()) << name << ": " << faults.join("; ").toStdString();
    }
}

// Value cells an output's type does not use are drawn in the background colour on the
// page; the report leaves them empty.
TEST_F(Dane10Test, ReportOutputsPrintOnlyShownValues)
{
    LoadKv10Template(6);
    // Address of one field of output n, with n counted from 1 like the report rows. The lookup
    // result is dereferenced unchecked, so use only fields and outputs that the loaded layout has.
    auto at = [](int field, int n) { return kv10::Addr(*kv10::OutputVar(field, n)); };
    PanelImage[at(0, 1)] = 0x02;  // type 2: no pulse column
    PanelImage[at(0, 2)] = 0x00;  // unused: no value column
    // Both outputs get the same time and option bytes, so any difference between their report rows
    // comes from the type byte alone.
    for (int n : {1, 2}) {
        PanelImage[at(2, n)] = 0x15;
        PanelImage[at(3, n)] = 0xF0;  // all four option columns, time in minutes
    }
    form = new TFormDn();
    FormDn = form;
    form->show();
    ASSERT_TRUE(BuildReport(TReportSection::InputsOutputs));
    // Shows that the report does not simply copy the editor's cells: the mark is there in column 3
    // for output 2, but the report's cell must be empty.
    EXPECT_EQ(form->SG_wy->Cells(3, 2), " X");  // in the editor's cell, but not shown
    ExpectCells({
        {2, 2, 1, "15 min."}, {2, 3, 1, " X"}, {2, 5, 1, " X"}, {2, 6, 1, ""},
        {2, 1, 2, "0: Niewykorzystane"}, {2, 2, 2, ""}, {2, 3, 2, ""}, {2, 4, 2, ""}, {2, 5, 2, ""}, {2, 6, 2, ""},
    });
}

// The old layouts (types 1 and 2) have no word for the "no output" blocking rows: the page
// draws them empty, and so does the report, whatever the bytes there hold.
TEST_F(Dane10Test, ReportZonesLeaveOutRowsTheLayoutLacks)
{
    LoadKv10Template(2);
    const int a = kv10::ZoneWord(2, 0);
    // Stops the test before a negative address could be used as an index.
    ASSERT_GE(a, 0);
    // Sets all 16 bits, one per input, so a row printed by mistake would be marked from column 2
    // to column 17. The checks below look at both ends.
    PanelImage[a] = PanelImage[a + 1] = 0xFF;
    PanelImage[kv10::ZoneWord(1, 0)] = 0x01;  // input 1 auto-blocked in A: shown
    form = new TFormDn();
    FormDn = form;
    form->show();
    ASSERT_TRUE(BuildReport(TReportSection::OptionsZones));
    // Row 2 is the control: its " a" proves that zone data are printed for this layout. Each
    // partition takes four rows, so row 7 is the same "no output" row for B as row 3 is for A.
    ExpectCells({{2, 1, 3, "Blok. przy braku wyjścia:"}, {2, 2, 3, ""}, {2, 17, 3, ""}, {2, 2, 2, " a"}, {2, 2, 7, ""}});
}

// Building a report refreshes the pages it reports on: over random images, every section of
// every layout leaves the image, its reference and the keypads' images byte for byte.
TEST_F(Dane10Test, EveryReportLeavesTheImagesAsTheyWere)
{
    // The shared helper does the building and comparing; the callback lets it open this fixture's
    // editor for the type it asks for.
    ExpectEveryReportLeavesTheImages({TEditorFamily::Kv10, {2, 5, 6}, 5}, [this](int type) { Open(type); });
}
