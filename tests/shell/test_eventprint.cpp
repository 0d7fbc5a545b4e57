// Event printing to PDF and the text export.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include "shell/Drukuj.h"
#include "shell/PrintTarget.h"
#include "EventFixture.h"
#include "PdfTools.h"

namespace {
class EventPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        InstallTestDecoder();
        DeviceType = 4;
        pdf = qEnvironmentVariableIsSet("T10_PDF_OUT") ? qEnvironmentVariable("T10_PDF_OUT") : dir.filePath("ev.pdf");
        TPrintCanvas::SetPdfOverride(pdf);
        SetStatusModelTextSource([] { return QString("KV-10 v4.6"); });
        d = EnsureFormDrukuj();
    }
    TEventList List(int n)
    {
        TEventList l;
        for (int i = 0; i < n; ++i) l.append(MakeEvent(1 + i % 28, 1 + i % 12, 600 + i, i % 6, i * 4));
        return l;
    }
    QTemporaryDir dir;
    QString pdf;
    TFormDrukuj *d = nullptr;
    const QDateTime now{QDate(2026, 3, 5), QTime(14, 30, 15)};
};
}  // namespace

TEST_F(EventPrintTest, PrintedLinesAreNumberedAndCarryNoClassLetter)
{
    const auto r = MakeEvent(5, 3, 600, 0, 0);  // an alarm
    const QString l = EventPrintLine(r, 0);
    EXPECT_EQ(l.size(), 118);
    EXPECT_TRUE(l.startsWith("   1  5/03 10:00  Alarm wejscia")) << l.toStdString();
    EXPECT_EQ(EventPrintLine(r, 998).left(5), " 999 ");
    EXPECT_EQ(EventPrintLine(r, 9999).left(6), "10000 ");
    EXPECT_EQ(EventPrintHeader().size(), 117);
    EXPECT_TRUE(EventPrintHeader().startsWith("  Nr Data   Godz.     Zdarzenie                      Szczegóły"));
}

TEST_F(EventPrintTest, PagesAndPageTextsInThePdf)
{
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
    if (qEnvironmentVariableIsSet("T10_PDF_OUT")) QFile::copy(pdf, pdf + ".full.pdf");
    const QString p1 = PdfText(pdf, 1);
    for (const QString &s : {QString("System alarmowy:"), QString("KV-10 v4.6"), QString("Data wydruku:"), QString("OBIEKT"),
                             QString("Lista zdarzeń : wszystkie zdarzenia"), QString("Strona: 1"), QString("Nr Data"),
                             QString("Szczegóły")})
        EXPECT_TRUE(p1.contains(s)) << s.toStdString();
    EXPECT_TRUE(p1.contains(QRegularExpression("\\b1\\s+1/01\\s+10:00\\s+Alarm wejscia")));
    EXPECT_TRUE(p1.contains(QRegularExpression(QString("\\b%1\\s").arg(lpp))));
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
    EXPECT_EQ(d->RangeEnd(), lpp);
    ASSERT_TRUE(d->PrintEvents(now));
    EXPECT_EQ(PdfPages(pdf), 1);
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
    EXPECT_FALSE(raw.contains("\n\n"));
    const QList<QByteArray> lines = raw.split('\n');
    ASSERT_EQ(lines.size(), 6 + 3 + 1 + 1);  // the last split part is empty
    for (int i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines[0], "Wydruk zdarze\xF1 obiektu: OBIEKT  (KV-10 v4.6)\r");
    EXPECT_EQ(lines[1], "Zdarzenia wybrane: alarmy, \r");
    EXPECT_TRUE(lines[2].startsWith("Data wydruku: "));
    EXPECT_EQ(lines[3], "\r");
    EXPECT_TRUE(lines[4].contains("Szczeg\xF3\xB3y"));
    EXPECT_EQ(lines[5], QByteArray(117, '-') + "\r");
    EXPECT_TRUE(lines[6].startsWith("   5 ")) << lines[6].constData();
    EXPECT_TRUE(lines[8].startsWith("   7 "));
    EXPECT_EQ(lines[6].size(), 119);
    EXPECT_EQ(lines[9], "- KONIEC WYDRUKU -\r");
    // The class letter (13th character of the decoded line) is gone.
    EXPECT_EQ(lines[6].mid(5 + 12, 1), " ");

    EXPECT_EQ(ToWin1250(QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ÷€")),
              QByteArray("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xF7\x80"));
    EXPECT_EQ(ToWin1250(QString::fromUtf8("日")), QByteArray("?"));

    // A file that cannot be written is reported.
    QString err;
    EXPECT_FALSE(d->ExportToFile(dir.filePath("no/such/dir/x.txt"), now, &err));
    EXPECT_FALSE(err.isEmpty());
}
