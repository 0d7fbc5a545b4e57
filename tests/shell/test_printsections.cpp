// Print commands and the print-sections dialog over registered report builders.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include "core/UnitConst.h"
#include "core/DrukSG3.h"
#include "core/PrintTarget.h"
#include "shell/Unit1.h"
#include "core/UnitPrn.h"
#include "PdfTools.h"

namespace {
// The tests here print through report builders that write a marker into the one shared print grid,
// so the text of the resulting PDF tells which sections were printed. The fixture sends prints to
// a file in its own temporary folder and registers the builders anew for each test. A test sets
// DeviceType first, then calls FormShow, and only then changes ticks or presses the print button.
// Menu captions and the answers to dialogs are checked without reading a PDF.
class PrintSectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        TPrintCanvas::SetPdfOverride(dir.filePath("s.pdf"));
        const std::pair<TReportSection, const char *> all[] = {
            {TReportSection::Info, "INFO"},         {TReportSection::OptionsZones, "OPCJE"},
            {TReportSection::LcdKeypads, "LCD"},    {TReportSection::InputsOutputs, "WEWY"},
            {TReportSection::Monitoring, "MONIT"},  {TReportSection::Notification, "POWIAD"}};
        // KV-5 offers three reports, KV-10 all six.
        for (const auto &[section, name] : all) {
            // The marker joins family and section, so Monitoring on this family prints
            // "KV10-MONIT" and cannot be mistaken for the "KV5-MONIT" of the other.
            Register(TEditorFamily::Kv10, section, QString("KV10-") + name);
            if (section == TReportSection::Info || section == TReportSection::OptionsZones ||
                section == TReportSection::Monitoring)
                Register(TEditorFamily::Kv5, section, QString("KV5-") + name);
        }
    }
    void TearDown() override
    {
        // The answerers set by the tests capture local variables by reference; left in place, they
        // would point at variables that ended with the test.
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
        UnregisterReportBuilders(TEditorFamily::Kv10);
        UnregisterReportBuilders(TEditorFamily::Kv5);
    }
    void Register(TEditorFamily f, TReportSection s, const QString &text)
    {
        // The text is captured by value because the builder runs long after Register has returned.
        RegisterReportBuilder(f, s, [text] {
            TFormDrukSG *g = EnsureFormDrukSG();
            // Every builder fills the same form, so what the section before it left in the grid
            // has to go first.
            g->ClearGrids();
            g->SG->SetColCount(2);
            g->SG->SetRowCount(2);
            g->SG->SetCells(0, 0, "Nazwa");
            g->SG->SetCells(0, 1, text);
            g->FileTitle = "PLIK";
            g->PageTitle = "KV :  " + text;
        });
    }
    QString Pdf() const { return dir.filePath("s.pdf"); }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(PrintSectionsTest, Kv5AllTickedPrintsItsThreeSectionsOnePageEach)
{
    DeviceType = 80;
    TFormPrn *p = EnsureFormPrn();
    p->FormShow();
    EXPECT_FALSE(p->CheckBox3->isEnabled());
    // A ticked but disabled box must not count as a section: the print below yields three, not
    // six.
    EXPECT_TRUE(p->CheckBox3->isChecked());  // keeps its tick
    EXPECT_FALSE(p->CheckBox4->isEnabled());
    EXPECT_FALSE(p->CheckBox8->isEnabled());
    EXPECT_EQ(p->CheckBox2->text(), "Opcje / Strefy");
    ASSERT_TRUE(p->BitBtn2Click());
    EXPECT_EQ(p->SectionsPrinted(), 3);
    ASSERT_EQ(PdfPages(Pdf()), 3);
    const char *expected[] = {"KV5-INFO", "KV5-OPCJE", "KV5-MONIT"};
    for (int i = 0; i < 3; ++i) {
        // PdfText counts pages from 1, the array from 0, hence i + 1.
        const QString t = PdfText(Pdf(), i + 1);
        EXPECT_TRUE(t.contains(expected[i])) << i;
        EXPECT_TRUE(t.contains(QString("Strona:"))) << i;
    }
    EXPECT_EQ(p->result(), QDialog::Accepted);
}

TEST_F(PrintSectionsTest, Kv10OneSectionHasNoEmptyFirstPage)
{
    DeviceType = 6;
    TFormPrn *p = EnsureFormPrn();
    p->FormShow();
    EXPECT_TRUE(p->CheckBox3->isEnabled());
    // CheckBox7 is left out of this list on purpose: it is the one that stays ticked, and its
    // section is Monitoring, as the marker below shows.
    for (auto *c : {p->CheckBox1, p->CheckBox2, p->CheckBox3, p->CheckBox4, p->CheckBox8}) c->setChecked(false);
    ASSERT_TRUE(p->BitBtn2Click());
    // An empty page ahead of the only section would make this 2.
    ASSERT_EQ(PdfPages(Pdf()), 1);
    EXPECT_TRUE(PdfText(Pdf()).contains("KV10-MONIT"));

}

// A print command that would print nothing says so and asks for no printer.
TEST_F(PrintSectionsTest, PrintOfNothingSaysSo)
{
    QStringList said;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) {
        said << t;
        return T10Dlg::Ok;
    });
    const QString none = "Nie zaznaczono żadnej części wydruku.", noReport = "Dla bieżących danych nie ma takiego wydruku.";
    TFormPrn *p = EnsureFormPrn();
    struct Case {
        int type;
        bool tickAll, builders;
        QString text;
    } cases[] = {
        {6, false, true, none},       // no section ticked
        {6, true, false, noReport},   // a closed editor: no builders
        {80, false, true, none},
        {244, true, true, noReport},  // no panel family
    };
    for (const Case &c : cases) {
        // Run by hand so that each case starts with the builders of both families, even after a
        // case that removed those of KV-10.
        SetUp();
        // Removing KV-10 alone is enough, as the only case without builders has type 6.
        if (!c.builders) UnregisterReportBuilders(TEditorFamily::Kv10);
        DeviceType = c.type;
        p->FormShow();
        for (auto *b : {p->CheckBox1, p->CheckBox2, p->CheckBox3, p->CheckBox4, p->CheckBox7, p->CheckBox8})
            b->setChecked(c.tickAll);
        // Emptied for each case, so the comparison below demands exactly one message, not merely
        // the right one among several.
        said.clear();
        EXPECT_FALSE(p->BitBtn2Click()) << c.type;
        EXPECT_EQ(said, QStringList{c.text}) << c.type;
        // The PDF override is still set, so anything printed by this or an earlier case would have
        // left this file.
        EXPECT_FALSE(QFile::exists(Pdf())) << c.type;
        EXPECT_TRUE(p->BitBtn2->isEnabled());
    }
    // The loop ended with its own choice of ticks; all are set again on the form that
    // EnsureFormPrn hands out.
    for (auto *b : {p->CheckBox1, p->CheckBox2, p->CheckBox3, p->CheckBox4, p->CheckBox7, p->CheckBox8}) b->setChecked(true);
    // A drop-down item of a family without that report shows no preview.
    said.clear();
    DeviceType = 80;
    // SetUp registers no Notification report for KV-5, the family of type 80.
    EXPECT_FALSE(PrintReportPreview(TReportSection::Notification));
    EXPECT_EQ(said, QStringList{noReport});
}

// A cancelled printer choice prints nothing and leaves the cursor and the button as they were.
TEST_F(PrintSectionsTest, CancelledPrinterChoicePrintsNothing)
{
    // SetUp's override would take the print straight to s.pdf; without it and without a file
    // chosen earlier, the file question is reached.
    TPrintCanvas::SetPdfOverride(QString());
    Printer().SetPdfFile(QString());
    int asked = 0;
    T10Dlg::SetAnswerer([](const QString &, T10Dlg::Kind) { return T10Dlg::Ok; });
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &) {
        ++asked;
        // An empty file name stands for a cancelled choice.
        return QString();
    });
    DeviceType = 6;
    TFormPrn *p = EnsureFormPrn();
    p->FormShow();
    EXPECT_FALSE(p->BitBtn2Click());
    // One question serves the whole command; a cancelled choice is not put again for the next
    // section.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(p->SectionsPrinted(), 0);
    // Qt returns null here only when no override cursor is left, so a busy cursor set for the
    // print must have been restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(p->BitBtn2->isEnabled());
    EXPECT_FALSE(QFile::exists(Pdf()));
}

TEST_F(PrintSectionsTest, DropDownCaptionsPerFamily)
{
    const struct {
        int type;
        const char *opt;
        bool lcd, io, notif;
    } rows[] = {
        {4, "Opcje / Strefy", true, true, true},
        {80, "Opcje / Wejścia / Wyjścia", false, false, false},
        {100, "Opcje / Strefy / Nazwy", false, true, true},
    };
    for (const auto &r : rows) {
        // The second argument is the caption wanted for the LCD item; it is checked separately
        // after the loop.
        const TPrintMenuState m = PrintMenuLayout(r.type, "Manipulatory LCD");
        EXPECT_EQ(m.Opcjestrefy1.Caption, QString::fromUtf8(r.opt)) << r.type;
        EXPECT_EQ(m.ManipulatoryLCD1.Visible, r.lcd) << r.type;
        EXPECT_EQ(m.Wejciawyjcia1.Visible, r.io) << r.type;
        EXPECT_EQ(m.Powoadamianie1.Visible, r.notif) << r.type;
        EXPECT_EQ(m.Monitorowanie1.Caption, "Monitorowanie");
        EXPECT_EQ(m.Powoadamianie1.Caption, "Powiadamianie telefoniczne");
        EXPECT_EQ(m.Wybr1.Caption, "Wybierz...");
    }
    EXPECT_EQ(PrintMenuLayout(4, "LCD tab").ManipulatoryLCD1.Caption, "LCD tab");
    // Another device type keeps the other items as they were.
    const TPrintMenuState m = PrintMenuLayout(244, "x");
    EXPECT_EQ(m.Opcjestrefy1.Caption, "Opcje / Strefy");
    EXPECT_EQ(m.ManipulatoryLCD1.Caption, "LCD tab");

    // A drop-down item builds the report and shows the preview.
    DeviceType = 4;
    // Queued before the call because the preview runs its own event loop: the timer fires inside
    // it and closes the window, without which the call would not return.
    QTimer::singleShot(0, [] { EnsureFormDrukSG()->reject(); });
    EXPECT_TRUE(PrintReportPreview(TReportSection::Notification));
    // The grid keeps the report after the preview is closed, so the marker shows which builder
    // ran.
    EXPECT_EQ(EnsureFormDrukSG()->SG->Cells(0, 1), "KV10-POWIAD");
}
