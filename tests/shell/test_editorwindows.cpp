// The main window and its editor windows: the model text that reports and the
// event export take from the status bar, the editor globals across a close,
// and the editors of other families closed when the family changes.
#include <gtest/gtest.h>
#include <QAction>
#include <QDateTime>
#include <QTemporaryDir>
#include "cmx/UnitGSM.h"
#include "comm/ModemProc.h"
#include "comm/UnitRsCon.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane5.h"
#include "kv5kv6/UnitDane6.h"
#include "shell/AppIdle.h"
#include "core/DrukSG3.h"
#include "shell/Drukuj.h"
#include "core/EditorInfo.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitTbl.h"
#include "wireless/UnitNewPlt.h"
#include "wireless/UnitNowaCz.h"
#include "wireless/UnitRadio.h"
#include "wireless/UnitZuruvurad.h"
#include "tests/common/GridInput.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
struct EditorWindowsTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        AppIdle::Remove();
        Form1->Tag = 0;
        Form1->show();  // MDI children show only inside a shown frame
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            asked << t;
            return int(T10Dlg::No);
        });
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    QStringList asked;
};
}  // namespace

// No test installs a model source here: the main window does it at start-up.
TEST_F(EditorWindowsTest, ReportsAndTheEventExportNameTheModelOfTheStatusBar)
{
    Form1->KV10V4plus1Click(Form1->KV10v461);
    ASSERT_NE(FormDn, nullptr);
    ASSERT_EQ(Form1->StatusText(1), QStringLiteral("KV10V6"));
    FormDn->PrintMonitoring();
    EXPECT_TRUE(FormDrukSG->PageTitle.startsWith(QStringLiteral("KV10V6 :  "))) << FormDrukSG->PageTitle.toStdString();
    FormDn->PrintOptionsZones();
    EXPECT_TRUE(FormDrukSG->PageTitle.startsWith(QStringLiteral("KV10V6 :  "))) << FormDrukSG->PageTitle.toStdString();

    TFormDrukuj *d = EnsureFormDrukuj();
    d->SetList(TEventList{}, 0, 0, QStringLiteral("Obiekt"), QStringLiteral("Lista"));
    const QStringList lines = d->ExportLines(QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("Obiekt  (KV10V6)"))) << lines.first().toStdString();

    // Another model follows at once.
    Form1->KV10V4plus1Click(Form1->KV6V4plus1);
    EXPECT_TRUE(d->ExportLines(QDateTime::currentDateTime()).first().endsWith(QStringLiteral("(KV6V4)")));
}

// Closing an editor and opening it again in one call gives a new, showing editor.
TEST_F(EditorWindowsTest, AClosedEditorIsForgottenAtOnce)
{
    struct Row {
        const char *item;
        std::function<QWidget *()> global;
    };
    const Row rows[] = {{"KV10V4plus1", [] { return static_cast<QWidget *>(FormDn); }},
                        {"KV51", [] { return static_cast<QWidget *>(FormKV5); }},
                        {"KV6V4plus1", [] { return static_cast<QWidget *>(FormKV6); }},
                        {"Zuruvurad1", [] { return static_cast<QWidget *>(FormRbz); }},
                        {"ModuCMX41", [] { return static_cast<QWidget *>(FormCMX4); }}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.item);
        QAction *item = FindAction(QString::fromLatin1(r.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        QWidget *first = r.global();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(FormShowing(first));
        CloseForm(first);
        EXPECT_EQ(r.global(), nullptr);
        Form1->Dane1Click();
        ASSERT_NE(r.global(), nullptr);
        EXPECT_NE(r.global(), first);
        EXPECT_TRUE(FormShowing(r.global()));
    }
    // The radio receiver editor too: Open after it closed is the data files' Open.
    Form1->ObdiornikradiowyWR24K1Click();
    ASSERT_NE(FormRadio, nullptr);
    CloseForm(FormRadio);
    EXPECT_EQ(FormRadio, nullptr);
}

// Opening the wireless controller's data closes the editor of every panel family.
// The hex table, freed at its close, is forgotten at once too.
TEST_F(EditorWindowsTest, AClosedHexTableIsForgottenAtOnce)
{
    Form1->ToolButton2Click(nullptr);
    TFormTbl *tbl = FormTbl;
    ASSERT_NE(tbl, nullptr);
    tbl->close();
    EXPECT_EQ(FormTbl, nullptr);
    Form1->ToolButton2Click(nullptr);
    ASSERT_NE(FormTbl, nullptr);
    EXPECT_NE(FormTbl, tbl);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(FormTbl, nullptr);
    EXPECT_TRUE(FormTbl->isVisible());
}

// Every timer that sends, resends or paces a device's frames is precise.
TEST_F(EditorWindowsTest, EveryProtocolTimerOfTheLinkWindowsIsPrecise)
{
    const std::pair<const char *, TTimer *> timers[] = {
        {"FormModProc.Timer1", FormModProc->Timer1}, {"FormModProc.TimerKeepOnLine", FormModProc->TimerKeepOnLine},
        {"FormRsCon.Timer1", FormRsCon->Timer1},     {"FormNewPlt.Timer1", FormNewPlt->Timer1},
        {"FormNowaCz.Timer1", FormNowaCz->Timer1}};
    for (const auto &[name, t] : timers) EXPECT_TRUE(t->Precise()) << name;
    // The editors made on demand (each closes the one before).
    FindAction(QStringLiteral("Zuruvurad1"))->trigger();
    ASSERT_NE(FormRbz, nullptr);
    EXPECT_TRUE(FormRbz->Timer1->Precise());
    FindAction(QStringLiteral("ModuCMX41"))->trigger();
    ASSERT_NE(FormCMX4, nullptr);
    EXPECT_TRUE(FormCMX4->Timer1->Precise());
    Form1->ObdiornikradiowyWR24K1Click();
    ASSERT_NE(FormRadio, nullptr);
    EXPECT_TRUE(FormRadio->T1->Precise());
}

TEST_F(EditorWindowsTest, WirelessControllerDataCloseEveryOtherFamilysEditor)
{
    QTemporaryDir tmp;
    DataDir = tmp.path() + QLatin1Char('/');
    QString fileAnswer;
    T10Dlg::SetFileAnswerer([&](const T10Dlg::TFileQuery &) { return fileAnswer; });
    Form1->Zuruvurad1Click(Form1->Zuruvurad1);
    fileAnswer = DataDir + QStringLiteral("radio");
    Form1->Zapiszjako1Click();
    ASSERT_EQ(DataFileName, QStringLiteral("radio.KE1"));

    struct Row {
        const char *item;
        QWidget *(*own)();
    };
    const Row rows[] = {{"KV10V4plus1", [] { return static_cast<QWidget *>(FormDn); }},
                        {"KV51", [] { return static_cast<QWidget *>(FormKV5); }},
                        {"KV6V4plus1", [] { return static_cast<QWidget *>(FormKV6); }},
                        {"ModuCMX41", [] { return static_cast<QWidget *>(FormCMX4); }}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.item);
        FindAction(QString::fromLatin1(r.item))->trigger();
        ASSERT_TRUE(FormShowing(r.own()));
        fileAnswer = DataDir + QStringLiteral("radio.KE1");
        Form1->Otwrz1Click();
        ASSERT_EQ(int(DeviceType), 225);
        EXPECT_FALSE(FormShowing(r.own()));
        EXPECT_EQ(r.own(), nullptr);
        EXPECT_TRUE(FormShowing(FormRbz));
    }
    T10Dlg::SetFileAnswerer(nullptr);
}

// A refused pager key is told in the main window's hint line as well as by the bell.
TEST_F(EditorWindowsTest, ARefusedPagerKeyIsToldInTheHintLine)
{
    Form1->KV10V4plus1Click(Form1->KV10v461);
    ASSERT_NE(FormDn, nullptr);
    FormDn->PC1->SetActivePage(FormDn->TabSheetTel);
    FormDn->PC1Change();
    FormDn->CB_txt->SetChecked(false);
    ASSERT_NE(Form1->LabelHint->text(), Tekst(txt::dnPagerFull));
    ui::TypeInCell(FormDn->SG_KomPg, 1, 1, QString(81, QLatin1Char('1')));
    EXPECT_EQ(Form1->LabelHint->text(), Tekst(txt::dnPagerFull));
}
