// The first start of a new user: Qt's own texts in the program's language, the
// login with the default password and new KV-10 data that show no made-up values.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <cstring>
#include "cmx/UnitGSM.h"
#include "core/UnitConst.h"
#include "core/Encodings.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane5.h"
#include "platform/Icons.h"
#include "platform/T10Settings.h"
#include "platform/VclControls.h"
#include "platform/VclGrid.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitHaslo.h"
#include "tests/shell/ShellTestUtil.h"
#include "tests/common/Shots.h"

namespace {
// Shows the program's own Yes/No question and reads its buttons before answering No.
QStringList QuestionButtons()
{
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        for (auto b : {QMessageBox::Yes, QMessageBox::No})
            if (QAbstractButton *w = box->button(b)) texts << w->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::No)->click();
    });
    T10Dlg::Message(QStringLiteral("Pytanie?"), T10Dlg::Confirmation, true);
    return texts;
}

// "0000000000000000", "000000", "00:00", "0-0": digits that are all zeros with
// nothing else to read them as (a single "0" is a count, "00 sek." a time).
bool IsStringOfZeros(const QString &text)
{
    static const QRegularExpression zeros(QStringLiteral("^0[0:\\-\\s]*0$"));
    const QString t = text.trimmed();
    return t.count(QLatin1Char('0')) >= 3 && zeros.match(t).hasMatch();
}

// Every text the window shows: edits, spin boxes, combo boxes and grid cells.
QStringList ZeroTexts(QWidget *w)
{
    QStringList found;
    auto note = [&](QWidget *c, const QString &t, int col = -1, int row = -1) {
        if (!IsStringOfZeros(t)) return;
        const QString where = col < 0 ? QString() : QStringLiteral("[%1][%2]").arg(col).arg(row);
        found << c->objectName() + where + QStringLiteral(" = \"") + t + QLatin1Char('"');
    };
    for (auto *e : w->findChildren<QLineEdit *>()) {
        if (qobject_cast<QAbstractSpinBox *>(e->parentWidget())) continue;
        note(e, e->displayText());  // a secret shows its "*"
    }
    for (auto *s : w->findChildren<QAbstractSpinBox *>()) note(s, s->text());
    for (auto *c : w->findChildren<QComboBox *>()) note(c, c->currentText());
    for (QWidget *child : w->findChildren<QWidget *>()) {
        auto *g = dynamic_cast<TStringGrid *>(child);  // the grid class has no meta-object of its own
        if (!g) continue;
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c) note(g, g->Cells(c, r), c, r);
    }
    return found;
}
}

TEST(FirstStart, QtTextsFollowTheProgramLanguage)
{
    // No language module selected: Polish, Qt's own buttons included.
    EXPECT_FALSE(LoadProgramTranslations());
    EXPECT_EQ(QuestionButtons(), (QStringList{QStringLiteral("Tak"), QStringLiteral("Nie")}));
    // A selected module that is not there leaves the program Polish.
    TRegistry(QStringLiteral("Software\\Velmo\\Locales")).Write(QCoreApplication::applicationFilePath(), QStringLiteral("brak"));
    EXPECT_FALSE(LoadProgramTranslations());
    EXPECT_EQ(QuestionButtons(), (QStringList{QStringLiteral("Tak"), QStringLiteral("Nie")}));
    // With the English module in use, Qt's texts are English.
    ASSERT_TRUE(LoadQtTranslation(true));
    EXPECT_EQ(QuestionButtons(), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    ASSERT_TRUE(LoadQtTranslation(false));
    EXPECT_EQ(QuestionButtons(), (QStringList{QStringLiteral("Tak"), QStringLiteral("Nie")}));
}

TEST(FirstStart, StringOfZerosRule)
{
    for (const char *t : {"0000000000000000", "000000", "00:00", " 00:00 ", "0-0-0", "0000"})
        EXPECT_TRUE(IsStringOfZeros(QString::fromLatin1(t))) << t;
    // A count, a byte in hexadecimal and a value with its unit are values.
    for (const char *t : {"", " ", "0", "00", "00 sek.", "10", "0 min.", "FFFFFF", "Wejście 10", "000A"})
        EXPECT_FALSE(IsStringOfZeros(QString::fromLatin1(t))) << t;
}

// A fresh settings folder (each test runs in a process of its own), the login
// with user 1's default password, New KV-10: no page shows a string of zeros.
TEST(FirstStart, NewKv10DataShowNoStringOfZeros)
{
    ResetSharedData();
    QStringList messages;
    T10Dlg::SetAnswerer([&](const QString &text, T10Dlg::Kind) {
        messages << text;
        return int(T10Dlg::No);
    });
    T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString(); });
    LoadProgramTranslations();
    CreateStartupWindows();
    TFormHaslo::ConfirmDelayMs = 0;
    Form1->show();
    bool typed = false;
    std::function<void()> login = [&] {
        if (FormHaslo->isVisible()) {
            FormHaslo->Edit1->setText(DefaultFilePassword());
            FormHaslo->BitBtn1Click();
            typed = true;
        } else {
            QTimer::singleShot(5, FormHaslo, login);
        }
    };
    QTimer::singleShot(0, FormHaslo, login);
    {  // the event loop runs until the first idle moment's login and New are done
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (CurrentUser >= 0 && FormDn) loop.quit();
        });
        poll.start(10);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_TRUE(typed) << messages.join("; ").toStdString();
    ASSERT_EQ(CurrentUser, 1);
    ASSERT_EQ(DeviceType, 4);  // the first idle moment made new KV-10 data

    for (QAction *item : {Form1->KV10V21, Form1->KV10V31, Form1->KV10V4plus1, Form1->KV10v431, Form1->KV10v461}) {
        Form1->KV10V4plus1Click(item);
        Form1->Dane1Click();
        QApplication::processEvents();
        ASSERT_NE(FormDn, nullptr);
        ASSERT_EQ(int(DeviceType), item->data().toInt());
        const TPanelImage before = PanelImage;
        QStringList found;
        auto look = [&] {
            QApplication::processEvents();
            (void)FormDn->grab();  // every grid paints its cells
            for (const QString &f : ZeroTexts(FormDn))
                if (!found.contains(f)) found << f;
        };
        for (int p = 0; p < FormDn->PC1->PageCount(); ++p) {
            FormDn->PC1->SetActivePageIndex(p);
            FormDn->PC1Change();
            look();
            // Inner pages (monitoring codes, LCD keypads) are refreshed as a user opens them.
            for (QTabWidget *tabs : FormDn->PC1->Pages(p)->findChildren<QTabWidget *>()) {
                auto *inner = dynamic_cast<TPageControl *>(tabs);
                if (!inner) continue;
                for (int q = 0; q < inner->PageCount(); ++q) {
                    inner->SetActivePageIndex(q);
                    if (inner->OnChange) inner->OnChange(inner);
                    look();
                }
            }
        }
        EXPECT_TRUE(found.isEmpty()) << "KV10 type " << int(DeviceType) << ": " << found.join("; ").toStdString();
        // New data show as unchanged, and showing them writes nothing.
        EXPECT_EQ(std::memcmp(PanelImage.data(), PanelImageRef.data(), 1024), 0) << "type " << int(DeviceType);
        EXPECT_EQ(std::memcmp(PanelImage.data(), before.data(), 1024), 0) << "type " << int(DeviceType);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    DestroyStartupWindows();
    T10Dlg::SetAnswerer(nullptr);
    T10Dlg::SetFileAnswerer(nullptr);
}

// Every window carries the program's icon; every tool button has an image, its
// caption from the text table and the hint of its command.
TEST(FirstStart, ProgramAndToolButtonsHaveIcons)
{
    ResetSharedData();
    ASSERT_FALSE(ProgramIcon().isNull());
    EXPECT_FALSE(ProgramIcon().pixmap(32, 32).isNull());
    QApplication::setWindowIcon(ProgramIcon());
    CreateStartupWindows();
    EXPECT_EQ(Form1->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    struct Row { QAction *a; const char *caption, *hint; };
    const Row rows[] = {
        {Form1->TB_events, "Zdarzenia", "Zdarzenia"}, {Form1->ToolButtonRd, "Odczyt", "Odczyt"},
        {Form1->ToolButtonWR, "Zapis", "Zapis"}, {Form1->ToolButtonCancel, "Przerwij", "Przerwij transmisję"},
        {Form1->ToolButtonRdEv, "Odcz. zd.", "Odczyt zdarzeń"}, {Form1->ToolButtonOnLn, "On-Line", "Tryb ON-LINE"},
        {Form1->ToolButtonModem, "Modem", "Modem"}, {Form1->ToolButtonKonf, "Konf.", "Konfiguracja"},
        {Form1->ToolButton7, "Drukuj", ""}, {Form1->ToolButton8, "Wyjście", "Wyjście z programu"},
        {Form1->ToolButton2, "HEX", "Tablica HEX"}, {Form1->ToolButton5, "Testy", "Testy"},
        {Form1->ToolButton1, "Dane", "Dane centrali alarmowej"}};
    for (const Row &r : rows) {
        EXPECT_FALSE(r.a->icon().pixmap(24, 24).isNull()) << r.caption;
        EXPECT_EQ(r.a->text(), QString::fromUtf8(r.caption));
        if (*r.hint) {
            EXPECT_EQ(r.a->toolTip(), QString::fromUtf8(r.hint));
        }
    }
    Form1->resize(900, 300);
    Form1->ToolBar3->setVisible(true);  // as with /serw
    Form1->show();
    QApplication::processEvents();
    if (!ShotsDir().isEmpty()) KeepShot(Form1, QStringLiteral("t10_mainwindow.png"));
    DestroyStartupWindows();
}

// The KV-6 templates read as empty through the KV-6 variable table (its editor
// is still to come): numbers, pager messages, times and the service password.
TEST(FirstStart, Kv6TemplatesAreEmptyWhereThePanelReadsEmpty)
{
    for (int type : {98, 100}) {
        ResetSharedData();
        TDataFileRecord rec{};
        const QString name = type == 98 ? QStringLiteral("kv6v2_3.wzr") : QStringLiteral("kv6v4.wzr");
        ASSERT_TRUE(ReadDataFile(name, rec, DefaultFilePassword(), false)) << name.toStdString();
        ASSERT_TRUE(SelectPanelType(type));
        std::memcpy(PanelImage.data(), rec.data() + DfOfs::Image, 1024);
        const TBytesIn img(PanelImage.data(), 1024);
        for (Dl_Dt *v : {&pv::tel_dwnl, &pv::nr_tel_s1, &pv::nr_tel_s2, &pv::nr_tel0, &pv::nr_tel1, &pv::nr_tel2,
                         &pv::nr_tel3}) {
            ASSERT_NE(v->a, NoVarAddress) << v->name.toStdString();
            EXPECT_EQ(ReadPhoneNumber(img, v->a), QString()) << type << " " << v->name.toStdString();
            EXPECT_EQ(ReadPhoneNumberPlain(img, v->a), QString()) << type << " " << v->name.toStdString();
        }
        for (Dl_Dt *v : {&pv::timer_0, &pv::timer_1, &pv::timer_2, &pv::timer_3, &pv::czas_tlm})
            for (int at = 0; at < (v == &pv::czas_tlm ? 1 : 2); ++at)
                EXPECT_EQ(ReadTimeHHMM(v->a + 2 * at), QStringLiteral(" ")) << type << " " << v->name.toStdString();
        for (Dl_Dt *v : {&pv::kom1, &pv::kom2})
            for (int i = 0; i < 40; ++i) EXPECT_EQ(PanelImage[v->a + i], 0xFF) << v->name.toStdString() << i;
        for (int i = 0; i < 6; ++i) EXPECT_GE(PanelImage[pv::haslo_serw.a + i], 10);  // no digit
        // No input delays an alarm; version 4 rings once (its ring count runs from 1).
        for (int i = 0; i < 8; ++i) EXPECT_EQ(PanelImage[pv::czas_na_we.a + i], 0) << type << " input " << i + 1;
        EXPECT_EQ(PanelImage[pv::ee_ilrng.a], type == 100 ? 1 : 0) << type;
    }
}

namespace {
// The texts of zeros on the visible pages of a page control, as a user opens them.
QStringList ZeroTextsOfPages(TPageControl *pc)
{
    QStringList found;
    for (int p = 0; p < pc->PageCount(); ++p) {
        if (!pc->Pages(p)->TabVisible()) continue;
        pc->setCurrentIndex(p);
        QApplication::processEvents();
        (void)pc->window()->grab();
        for (const QString &f : ZeroTexts(pc->Pages(p)))
            if (!found.contains(f)) found << f;
    }
    return found;
}
}  // namespace

// New KV-5 data of both versions through the menu: no page shows a string of zeros.
TEST(FirstStart, NewKv5DataShowNoStringOfZeros)
{
    ResetSharedData();
    T10Dlg::SetAnswerer([](const QString &, T10Dlg::Kind) { return int(T10Dlg::No); });
    CreateStartupWindows();
    CurrentUser = 1;
    ProgUsers[1].Rights = 0xFFFF;
    Form1->show();
    for (QAction *item : {Form1->KV51, Form1->KV5V1081}) {
        Form1->KV10V4plus1Click(item);
        Form1->Dane1Click();
        ASSERT_NE(FormKV5, nullptr);
        const QStringList found = ZeroTextsOfPages(FormKV5->PageControl1);
        EXPECT_TRUE(found.isEmpty()) << item->objectName().toStdString() << ": " << found.join("; ").toStdString();
        EXPECT_EQ(std::memcmp(PanelImage.data(), PanelImageRef.data(), 1024), 0) << item->objectName().toStdString();
    }
    DestroyStartupWindows();
    T10Dlg::SetAnswerer(nullptr);
}

// New CMX-4 data through the menu: no visible page shows a string of zeros.
TEST(FirstStart, NewCmx4DataShowNoStringOfZeros)
{
    ResetSharedData();
    T10Dlg::SetAnswerer([](const QString &, T10Dlg::Kind) { return int(T10Dlg::No); });
    CreateStartupWindows();
    CurrentUser = 1;
    ProgUsers[1].Rights = 0xFFFF;
    Form1->show();
    Form1->ModuCMX41Click(Form1->ModuCMX41);
    ASSERT_NE(FormCMX4, nullptr);
    const QStringList found = ZeroTextsOfPages(FormCMX4->PageControl1);
    EXPECT_TRUE(found.isEmpty()) << found.join("; ").toStdString();
    DestroyStartupWindows();
    T10Dlg::SetAnswerer(nullptr);
}
