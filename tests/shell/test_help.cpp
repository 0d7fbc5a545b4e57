// The help window: contents by "Pomoc", topics by F1 and help context, the
// file of the edition, and an anchor in both files for every context.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include "comm/UnitKonf.h"
#include "platform/HelpContext.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitHelp.h"
#include "tests/kv10/Dane10Fixture.h"
#include "tests/shell/ShellTestUtil.h"
#include "tests/common/Shots.h"

namespace {
struct HelpTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        messages.clear();
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            messages << t;
            return int(T10Dlg::Ok);
        });
    }
    void TearDown() override
    {
        delete FormHelp;
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    // The heading at the top of the help window's view.
    static QString TopHeading()
    {
        QApplication::processEvents();
        QTextBrowser *b = FormHelp->Browser;
        return b->cursorForPosition(QPoint(4, 4)).block().text();
    }
    QStringList messages;
};

QString BinFile(const char *name) { return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name)); }

QSet<QString> Anchors(const QString &html)
{
    QSet<QString> s;
    static const QRegularExpression re(QStringLiteral(R"re(<a name="([^"]+)">)re"));
    for (auto it = re.globalMatch(html); it.hasNext();) s.insert(it.next().captured(1));
    return s;
}
}

TEST_F(HelpTest, PomocShowsTheContentsOfTheEditionsFile)
{
    ASSERT_EQ(ApplicationHelpFile, BinFile("Tovra10.html"));
    Form1->Pomoc2->trigger();
    ASSERT_TRUE(FormHelp);
    EXPECT_TRUE(FormHelp->isVisible());
    EXPECT_EQ(FormHelp->Context(), 10);
    EXPECT_EQ(FormHelp->File(), BinFile("Tovra10.html"));
    EXPECT_EQ(TopHeading(), QString::fromUtf8("Tovra10 - pomoc"));
    EXPECT_TRUE(FormHelp->Browser->toPlainText().contains(QString::fromUtf8("Spis treści")));
    KeepShot(FormHelp, QStringLiteral("help_contents_pl.png"));

    // A topic link, then back to the contents.
    FormHelp->ShowTopic(ApplicationHelpFile, 1030);
    EXPECT_EQ(TopHeading(), QString::fromUtf8("KV10 - Wejścia"));
    EXPECT_TRUE(FormHelp->BtnBack->isEnabled());
    FormHelp->BtnBack->Click();
    EXPECT_EQ(TopHeading(), QString::fromUtf8("Tovra10 - pomoc"));

    // Edition codes: every code but PL and GE starts from the English file.
    struct Case { const char *code; const char *file; };
    for (Case c : {Case{"EN", "Tovra10e.html"}, Case{"GE", "Tovra10.html"}, Case{"CZ", "Tovra10e.html"},
                   Case{"ENV", "Mervix10.html"}, Case{"PL", "Tovra10.html"}}) {
        Form1->ApplyEdition(QString::fromLatin1(c.code));
        EXPECT_EQ(ApplicationHelpFile, BinFile(c.file)) << c.code;
    }
    Form1->ApplyEdition(QStringLiteral("EN"));
    Form1->Pomoc2Click();
    EXPECT_EQ(FormHelp->File(), BinFile("Tovra10e.html"));
    EXPECT_EQ(TopHeading(), QStringLiteral("Tovra10 - help"));
    KeepShot(FormHelp, QStringLiteral("help_contents_en.png"));
    EXPECT_TRUE(messages.isEmpty());

    // A missing file is told, and no window comes up on it.
    Form1->ApplyEdition(QStringLiteral("ENV"));
    FormHelp->hide();
    Form1->Pomoc2Click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("Nie można otworzyć pliku pomocy:\n"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Mervix10.html")));
    EXPECT_FALSE(FormHelp->isVisible());
}

TEST_F(HelpTest, F1ShowsTheTopicOfTheFocusedControlOrItsParent)
{
    LoadKv10Template(6);
    auto *form = FormDn = new TFormDn();  // its deletion takes its reports back
    form->resize(1000, 700);
    form->show();
    form->PC1->SetActivePage(form->TabSheetWe);
    form->PC1Change();
    QApplication::processEvents();
    ui::Key(form->SG_we, Qt::Key_F1);
    ASSERT_TRUE(FormHelp);
    EXPECT_TRUE(FormHelp->isVisible());
    EXPECT_EQ(FormHelp->Context(), 1030);
    EXPECT_EQ(TopHeading(), QString::fromUtf8("KV10 - Wejścia"));
    KeepShot(FormHelp, QStringLiteral("help_1030_pl.png"));

    // Controls without a number of their own take their parent's.
    struct Case { QWidget *w; int context; };
    const Case cases[] = {{form->SG_we, 1030}, {form->ChListBox, 635}, {form->BitBtn7, 101},
                          {form->Memo1, 1005}, {form->TabSheetStr, 1040}, {form->PC1, 1000},
                          {form->SG_KodyWE, 1065}, {Form1->MainMenu1, 10}, {FormKonf, 60}};
    for (const Case &c : cases) EXPECT_EQ(HelpContextFor(c.w), c.context) << c.w->objectName().toStdString();
    ui::Key(form->ComboBox_FS1, Qt::Key_F1);
    EXPECT_EQ(FormHelp->Context(), 1060);
    ui::Key(Form1->MainMenu1, Qt::Key_F1);
    EXPECT_EQ(FormHelp->Context(), 10);
    delete form;

    // Over a modal dialog the help window is the dialog's, so that it takes input.
    bool checked = false;
    QTimer::singleShot(0, [&checked] {
        ui::Key(FormKonf, Qt::Key_F1);
        checked = FormHelp && FormHelp->Context() == 60 && FormHelp->parentWidget() == FormKonf &&
                  FormHelp->isVisible() && !FormHelp->isModal();
        FormKonf->reject();
    });
    FormKonf->exec();
    EXPECT_TRUE(checked);
    ui::Key(Form1->MainMenu1, Qt::Key_F1);
    EXPECT_EQ(FormHelp->parentWidget(), nullptr);
}

// Every help context that the windows carry has its topic in both languages,
// and every link of a file leads to a topic of that file.
TEST(HelpFiles, EveryContextHasATopicInBothFiles)
{
    const int contexts[] = {10,   20,   21,   30,   31,   32,   40,   41,   50,   51,   60,   61,   62,   63,
                            64,   65,   70,   71,   72,   73,   74,   75,   80,   81,   101,  500,  510,  520,
                            530,  535,  540,  635,  700,  705,  710,  720,  730,  740,  750,  760,  765,  770,
                            1000, 1005, 1010, 1020, 1022, 1024, 1030, 1040, 1050, 1060, 1065, 1070, 2001, 2002,
                            2003, 2010, 2011, 2012, 3000, 3010, 3011, 3012, 3100};
    for (const char *name : {"Tovra10.html", "Tovra10e.html"}) {
        QFile f(BinFile(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QString html = QString::fromUtf8(f.readAll());
        const QSet<QString> anchors = Anchors(html);
        for (int c : contexts) EXPECT_TRUE(anchors.contains(QString::number(c))) << name << " " << c;
        // The contents come first.
        EXPECT_LT(html.indexOf(QStringLiteral("<a name=\"10\">")), html.indexOf(QStringLiteral("<a name=\"okno\">")));
        static const QRegularExpression link(QStringLiteral(R"re(href="#([^"]+)")re"));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(anchors.contains(target)) << name << " #" << target.toStdString();
        }
    }
}
