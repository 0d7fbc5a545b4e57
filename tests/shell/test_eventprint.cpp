// Event printing to PDF and the text export.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "shell/Drukuj.h"
#include "core/PrintTarget.h"
#include "shell/Unit1.h"
#include "EventFixture.h"
#include "PdfTools.h"

namespace {
// Fixture that sends printing to a PDF file and answers message and file dialogs from code, so no
// printer or user is needed. Messages and file queries are collected for the tests to check.
class EventPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        InstallTestDecoder();
        DeviceType = 4;
        // T10_PDF_OUT names a place where the PDF outlives the test; otherwise it goes with the
        // temporary folder.
        pdf = qEnvironmentVariableIsSet("T10_PDF_OUT") ? qEnvironmentVariable("T10_PDF_OUT") : dir.filePath("ev.pdf");
        TPrintCanvas::SetPdfOverride(pdf);
        SetStatusModelTextSource([] { return QString("KV-10 v4.6"); });
        d = EnsureFormDrukuj();
        d->CB_TextFile->setChecked(false);
        // Messages are kept as the kind's number, a colon and the text, so one comparison checks
        // both.
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind k) {
            messages << QString::number(k) + ":" + t;
            return T10Dlg::Ok;
        });
        // An empty fileAnswer acts as a cancelled dialog.
        T10Dlg::SetFileAnswerer([this](const T10Dlg::TFileQuery &q) {
            queries << q;
            return fileAnswer;
        });
    }
    // Both answerers hold this fixture's address, so they must be removed before it is destroyed.
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
        d->CB_TextFile->setChecked(false);
    }
    // Record i has day 1 + i % 28, month 1 + i % 12, minute 600 + i and code i % 6. Record 0 is
    // therefore an alarm on 1/01 at 10:00, the line looked for in the PDF.
    TEventList List(int n)
    {
        TEventList l;
        for (int i = 0; i < n; ++i) l.append(MakeEvent(1 + i % 28, 1 + i % 12, 600 + i, i % 6, i * 4));
        return l;
    }
    QTemporaryDir dir;
    QString pdf;
    TFormDrukuj *d = nullptr;
    QStringList messages;
    QList<T10Dlg::TFileQuery> queries;
    QString fileAnswer;
    // A fixed time, so the printed output does not depend on the clock.
    const QDateTime now{QDate(2026, 3, 5), QTime(14, 30, 15)};
};
}  // namespace

TEST_F(EventPrintTest, PrintedLinesAreNumberedAndCarryNoClassLetter)
{
    const auto r = MakeEvent(5, 3, 600, 0, 0);  // an alarm
    // The second argument is the index from 0; the line shows it plus one, right-aligned in four
    // places and followed by a blank.
    const QString l = EventPrintLine(r, 0);
    EXPECT_EQ(l.size(), 118);
    EXPECT_TRUE(l.startsWith("   1  5/03 10:00  Alarm wejscia")) << l.toStdString();
    EXPECT_EQ(EventPrintLine(r, 998).left(5), " 999 ");
    // A number of five digits widens its field instead of being cut, which moves the rest of that
    // line by one place.
    EXPECT_EQ(EventPrintLine(r, 9999).left(6), "10000 ");
    EXPECT_EQ(EventPrintHeader().size(), 117);
    EXPECT_TRUE(EventPrintHeader().startsWith("  Nr Data   Godz.     Zdarzenie                      Szczegóły"));
}

TEST_F(EventPrintTest, PagesAndPageTextsInThePdf)
{
    // This first list only serves to learn how many lines fit on a page; the real list is then
    // sized from that.
    d->SetList(List(10), 0, 0, "OBIEKT", "Lista zdarzeń : wszystkie zdarzenia");
    d->FormShow();
    const int lpp = d->LinesPerPage();
    ASSERT_GT(lpp, 20);
    // 2 * lpp records and the end line: three pages.
    d->SetList(List(2 * lpp), 0, 0, "OBIEKT", "Lista zdarzeń : wszystkie zdarzenia");
    d->FormShow();
    EXPECT_EQ(d->Pages(), 3);
    EXPECT_EQ(d->SpinEditDO->value(), 3);
    EXPECT_FALSE(d->SpinEditDO->isEnabled());
    EXPECT_EQ(d->LabCNT->text(), QString("(zdarzeń: %1)").arg(2 * lpp));
    ASSERT_TRUE(d->PrintEvents(now));
    ASSERT_EQ(PdfPages(pdf), 3);
    // The next print writes to the same path, so the three-page file is copied first.
    if (qEnvironmentVariableIsSet("T10_PDF_OUT")) QFile::copy(pdf, pdf + ".full.pdf");
    const QString p1 = PdfText(pdf, 1);
    for (const QString &s : {QString("System alarmowy:"), QString("KV-10 v4.6"), QString("Data wydruku:"), QString("OBIEKT"),
                             QString("Lista zdarzeń : wszystkie zdarzenia"), QString("Strona: 1"), QString("Nr Data"),
                             QString("Szczegóły")})
        EXPECT_TRUE(p1.contains(s)) << s.toStdString();
    EXPECT_TRUE(p1.contains(QRegularExpression("\\b1\\s+1/01\\s+10:00\\s+Alarm wejscia")));
    EXPECT_TRUE(p1.contains(QRegularExpression(QString("\\b%1\\s").arg(lpp))));
    // The pattern asks for a date after the number, so the same digits elsewhere on the page do
    // not count as record lpp + 1.
    EXPECT_FALSE(p1.contains(QRegularExpression(QString("\\b%1\\s+\\d+/").arg(lpp + 1))));
    EXPECT_FALSE(p1.contains("KONIEC"));
    const QString p3 = PdfText(pdf, 3);
    EXPECT_TRUE(p3.contains("Strona: 3"));
    EXPECT_TRUE(p3.contains("- KONIEC WYDRUKU -"));

    // "Stron:" 1: the first page only, no end line.
    d->RB_Pages->setChecked(true);
    EXPECT_TRUE(d->SpinEditDO->isEnabled());
    d->SpinEditDO->setValue(1);
    EXPECT_EQ(d->LabCNT->text(), QString("(zdarzeń: %1)").arg(lpp));
    // The range end is the index after the last record: page 1 holds indexes 0 to lpp - 1.
    EXPECT_EQ(d->RangeEnd(), lpp);
    ASSERT_TRUE(d->PrintEvents(now));
    EXPECT_EQ(PdfPages(pdf), 1);
    // The text export closes with the end line even for a part of the list: six heading lines, lpp
    // records and one end line.
    EXPECT_EQ(d->ExportLines(now).size(), 6 + lpp + 1);

    // An empty list: one page with the header and the end line.
    d->SetList(TEventList(), 0, 0, "OBIEKT", "x");
    d->FormShow();
    ASSERT_TRUE(d->PrintEvents(now));
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_TRUE(PdfText(pdf).contains("- KONIEC WYDRUKU -"));
}

TEST_F(EventPrintTest, SelectionRangeAndWin1250Export)
{
    // The selection is given as first and last index. Indexes 4 and 5 are not enough to offer it;
    // 4 to 6 are, and are shown counted from 1 as 5 to 7.
    d->SetList(List(20), 4, 5, "OBIEKT", "Zdarzenia wybrane: alarmy, ");
    d->FormShow();
    EXPECT_FALSE(d->RB_Sel->isEnabled());
    EXPECT_EQ(d->LabZakres->text(), "");
    d->SetList(List(20), 4, 6, "OBIEKT", "Zdarzenia wybrane: alarmy, ");
    d->FormShow();
    ASSERT_TRUE(d->RB_Sel->isEnabled());
    EXPECT_EQ(d->LabZakres->text(), QString("(zdarzenia: 5") + QChar(0xF7) + "7)");
    d->RB_Sel->setChecked(true);
    const QString path = dir.filePath("lista.txt");
    ASSERT_TRUE(d->ExportToFile(path, now));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // Lines end in CR LF, so even the blank heading line must not put two LF bytes side by side.
    EXPECT_FALSE(raw.contains("\n\n"));
    const QList<QByteArray> lines = raw.split('\n');
    ASSERT_EQ(lines.size(), 6 + 3 + 1 + 1);  // the last split part is empty
    for (int i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    // Byte F1 is the Windows-1250 code of the letter ń; in UTF-8 it would take two bytes.
    EXPECT_EQ(lines[0], "Wydruk zdarze\xF1 obiektu: OBIEKT  (KV-10 v4.6)\r");
    EXPECT_EQ(lines[1], "Zdarzenia wybrane: alarmy, \r");
    EXPECT_TRUE(lines[2].startsWith("Data wydruku: "));
    EXPECT_EQ(lines[3], "\r");
    EXPECT_TRUE(lines[4].contains("Szczeg\xF3\xB3y"));
    EXPECT_EQ(lines[5], QByteArray(117, '-') + "\r");
    // Exported records keep their number in the whole list, so the selection starts at 5 and not
    // at 1.
    EXPECT_TRUE(lines[6].startsWith("   5 ")) << lines[6].constData();
    EXPECT_TRUE(lines[8].startsWith("   7 "));
    // 118 characters of the printed line and the CR left by the split.
    EXPECT_EQ(lines[6].size(), 119);
    EXPECT_EQ(lines[9], "- KONIEC WYDRUKU -\r");
    // The class letter (13th character of the decoded line) is gone.
    EXPECT_EQ(lines[6].mid(5 + 12, 1), " ");

    EXPECT_EQ(ToWin1250(QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ÷€")),
              QByteArray("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xF7\x80"));
    // A character that Windows-1250 does not have becomes a question mark.
    EXPECT_EQ(ToWin1250(QString::fromUtf8("日")), QByteArray("?"));

    // A file that cannot be written is reported.
    QString err;
    EXPECT_FALSE(d->ExportToFile(dir.filePath("no/such/dir/x.txt"), now, &err));
    EXPECT_FALSE(err.isEmpty());
}

TEST_F(EventPrintTest, PageFrameRectangleAndListTitlePlace)
{
    TPrintCanvas &c = Printer();
    // The heights are measured in the bold and the normal font, because the frame's heading has
    // one bold and four normal lines above the list.
    c.SetFont("Arial", 10, true);
    const int hB = c.TextHeight("Test");
    c.SetFont("Arial", 10, false);
    const int hN = c.TextHeight("Test");
    const int W = c.PageWidth() - 20, B = c.PageHeight() - 45;
    // The returned rectangle is the room left for the list. Its top depends on the heading's
    // lines, and its height stops one normal line and 3 units above B.
    const QRect r = DrawEventPageFrame(c, true, "OBIEKT", "Lista", now);
    EXPECT_EQ(r.left(), 14);
    EXPECT_EQ(r.top(), 15 + 4 * hN + hB + 4);
    EXPECT_EQ(r.width(), W - 14);
    EXPECT_EQ(r.height(), B - hN - 3 - r.top());

    const QString title = "Lista zdarzeń : wszystkie zdarzenia";
    d->SetList(List(3), 0, 0, "OBIEKT", title);
    d->FormShow();
    ASSERT_TRUE(d->PrintEvents(now));
    // The title's width has to be measured in bold, the font it is printed in, or the expected
    // place would be off.
    c.SetFont("Arial", 10, true);
    const int tw = c.TextWidth(title);
    // Stays -1 if the title was never drawn, which then fails the comparison.
    int x = -1;
    for (const auto &t : c.DrawnTexts)
        if (t.Text == title) x = t.X;
    // The title is centred in a width of W - 10: with W = 710 and tw = 300 it would start at 200.
    EXPECT_EQ(x, (W - 10 - tw) / 2);
}

// Without a printer the PDF file is asked for before the first print: the dialog has its own
// title and proposes a file named after the data file and the list, in the documents folder first
// (never the data folder) and in the folder chosen last afterwards.
TEST_F(EventPrintTest, PrintWithoutPrinterAsksForThePdfFile)
{
    // Takes away the fixture's PDF path; with it in place there would be a target and no question.
    TPrintCanvas::SetPdfOverride(QString());
    Printer().SetPdfFile(QString());
    EXPECT_FALSE(Printer().HasTarget());
    DataDir = dir.path() + "/Dane/";
    // The colon cannot stay in the proposed file name. It becomes an underscore here and in the
    // list's title, and the suffix K06 is dropped.
    DataFileName = "Sklep: Rynek 5.K06";
    d->SetList(List(5), 0, 0, "OBIEKT", "Lista zdarzeń : wszystkie zdarzenia");
    d->FormShow();

    fileAnswer.clear();  // cancelled: nothing printed, no error
    d->BitBtn2Click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QString("%1:Brak drukarki w systemie - wydruk zostanie zapisany do pliku PDF.").arg(T10Dlg::Information));
    ASSERT_EQ(queries.size(), 1);
    EXPECT_TRUE(queries[0].Save);
    EXPECT_EQ(queries[0].Filter, "Dokument PDF|*.pdf");
    EXPECT_EQ(queries[0].Title, "Zapisz wydruk do pliku PDF");
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder stands in when the documents folder does not exist.
    EXPECT_EQ(queries[0].Folder, QFileInfo(docs).isDir() ? docs : QDir::homePath());
    EXPECT_NE(queries[0].Folder, DataDir);
    EXPECT_EQ(queries[0].Name, "Sklep_ Rynek 5 Lista zdarzeń _ wszystkie zdarzenia.pdf");
    EXPECT_FALSE(Printer().HasTarget());

    // Given without a suffix; the print adds .pdf.
    fileAnswer = dir.filePath("zdarzenia");
    d->BitBtn2Click();
    EXPECT_EQ(messages.size(), 2);  // the notice only
    EXPECT_EQ(PdfPages(dir.filePath("zdarzenia.pdf")), 1);
    EXPECT_TRUE(PdfText(dir.filePath("zdarzenia.pdf")).contains("- KONIEC WYDRUKU -"));
    // The file was this print's: the next one asks for its own.
    EXPECT_FALSE(Printer().HasTarget());

    // The choice again (the event print's printer button): the folder chosen last.
    d->BitBtn1Click();
    // The first two queries came from the cancelled and the completed print, so the button's own
    // is at index 2.
    ASSERT_EQ(queries.size(), 3);
    EXPECT_EQ(queries[2].Folder, dir.path());
    EXPECT_EQ(queries[2].Name, queries[0].Name);
    // Drops the file chosen through the button, so it does not carry over to another test.
    Printer().SetPdfFile(QString());
}

TEST_F(EventPrintTest, ExportCommandAsksForATextFileAndReportsAFailure)
{
    d->SetList(List(4), 0, 0, "OBIEKT", "x");
    d->FormShow();
    // With this box ticked the same button writes a text file instead of printing.
    d->CB_TextFile->setChecked(true);
    fileAnswer = dir.filePath("lista");
    d->BitBtn2Click();
    ASSERT_EQ(queries.size(), 1);
    EXPECT_EQ(queries[0].Filter, "Plik tekstowy|*.txt");
    EXPECT_EQ(queries[0].DefaultExt, "txt");
    QFile f(dir.filePath("lista.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Six heading lines, four records and the end line, each closed by CR LF.
    EXPECT_EQ(f.readAll().count("\r\n"), 6 + 4 + 1);
    EXPECT_TRUE(messages.isEmpty());

    // The folder does not exist, so writing fails and one error message is expected, where the
    // successful export gave none.
    fileAnswer = dir.filePath("no/such/dir/x.txt");
    d->BitBtn2Click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QString("%1:Nie można zapisać pliku: ").arg(T10Dlg::Error)));
}
