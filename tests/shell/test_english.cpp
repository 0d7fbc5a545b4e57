// The English module built beside the program: every text translated in the
// shape of its Polish text, and what loading it changes.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTranslator>
#include "cmx/UnitCID.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "kv5kv6/UnitDane5.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/kv5kv6/Dane5Fixture.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
QString ModulePath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tovra10.e")); }
// The tests after one that loads the module read the Polish texts.
struct TPolishAfter {
    ~TPolishAfter() { UnloadLanguageModule(); }
};
}  // namespace

// Names every identifier whose English text is missing or does not fit, so a
// text added later without its translation is caught here.
TEST(EnglishModule, EveryTextHasAnEnglishTextOfTheSameShape)
{
    QTranslator module;
    ASSERT_TRUE(module.load(ModulePath(), QString(), QStringLiteral(""), QStringLiteral("")));
    QStringList faults;
    int same = 0;
    for (int id : TekstIds()) {
        const QString pl = TekstSource(id);
        const QString en = module.translate("Teksty", pl.toUtf8().constData(), QByteArray::number(id).constData());
        const QString fault = TranslationFault(pl, en);
        if (!fault.isEmpty()) faults << QString::number(id) + QStringLiteral(": ") + fault;
        if (en == pl) ++same;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts (add them with tools/mkts --missing and --merge):\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(same, TekstIds().size() / 10) << "most texts should differ from the Polish ones";
}

TEST(EnglishModule, TranslationShapeRule)
{
    struct Case { const char *pl, *en; bool fits; };
    const Case cases[] = {
        {"Plik", "File", true},
        {" wymaga grafiki.", " needs a display.", true},
        {" wymaga grafiki.", "needs a display.", false},
        {"Zapisać? ", "Save?", false},
        {"Port %1 nie jest otwarty.\rOtwórz port.", "Port %1 is not open.\rOpen the port.", true},
        {"Port %1 nie jest otwarty.\rOtwórz port.", "Port %1 is not open. Open the port.", false},
        {"Strefa %1 (GOTO %1)", "Partition (GOTO %1)", false},
        {"Jeden\nDwa\n\n", "One\nTwo\n\n", true},
        {"Jeden\nDwa\n\n", "One\nTwo\n", false},
        {"", "", true},
        {"Odczyt", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TranslationFault(QString::fromUtf8(c.pl), QString::fromUtf8(c.en)).isEmpty(), c.fits) << c.pl << " / " << c.en;
}

TEST(EnglishModule, WithoutTheModuleTheProgramStaysPolish)
{
    const TPolishAfter polishAfter;
    const QDir bin(QCoreApplication::applicationDirPath());
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    ASSERT_TRUE(QFile::copy(ModulePath(), dir.filePath(QStringLiteral("Tovra10.qm"))));
    EXPECT_FALSE(LoadLanguageModule(bin.filePath(QStringLiteral("Tovra10.qm"))));  // not beside the program
    EXPECT_FALSE(LoadLanguageModule(bin.filePath(QStringLiteral("cid.eng"))));     // not a translation
    EXPECT_FALSE(LoadLanguageModule(dir.filePath(QStringLiteral("Tovra10"))));     // no suffix is added
    EXPECT_FALSE(LoadLanguageModule(dir.filePath(QStringLiteral("Tovra10.qm.e")))); // no shorter name is tried
    EXPECT_EQ(EditionCode(), QStringLiteral("PL"));
    EXPECT_EQ(Tekst(txt::mnPlik), QStringLiteral("&Plik"));
    EXPECT_TRUE(LoadLanguageModule(dir.filePath(QStringLiteral("Tovra10.qm"))));
    EXPECT_EQ(Tekst(txt::mnPlik), QStringLiteral("&File"));
}

TEST(EnglishModule, LoadedModuleMakesTheProgramEnglish)
{
    const TPolishAfter polishAfter;
    ASSERT_TRUE(LoadLanguageModule(ModulePath()));
    EXPECT_EQ(EditionCode(), QStringLiteral("EN"));
    ResetSharedData();
    CreateStartupWindows();
    EXPECT_EQ(Form1->Plik1->title(), QStringLiteral("&File"));
    EXPECT_EQ(Form1->System1->title(), QStringLiteral("&Panel"));
    EXPECT_EQ(Form1->Komunikacja1->title(), QStringLiteral("&Communication"));
    EXPECT_EQ(Form1->Pomoc1->title(), QStringLiteral("&Help"));
    EXPECT_EQ(Form1->Nowacentrala1->title(), QStringLiteral("New"));
    EXPECT_EQ(Form1->Otwrz1->text(), QStringLiteral("Open..."));
    EXPECT_EQ(Form1->OnLine1->text(), QStringLiteral("On-Line"));
    EXPECT_EQ(Form1->ToolButtonCancel->toolTip(), QStringLiteral("Stop transmission"));
    EXPECT_EQ(RegistryKey, QStringLiteral("Software\\Velmo\\") + TForm1::ProgramName());  // same key as Polish

    // The Contact ID picker reads cid.eng, in ASCII, with English group names.
    ASSERT_NE(FormCID, nullptr);
    FormCID->FormCreate();
    ASSERT_EQ(FormCID->CodeList.size(), 448);
    EXPECT_EQ(FormCID->EventDescription(1, 130), QStringLiteral("Burglary"));
    EXPECT_EQ(FormCID->ComboBox1->Items()[3], QStringLiteral("Troubles"));
    DestroyStartupWindows();

    // The KV-5 input grid's option columns take the English headers.
    LoadKv5Template(10);
    auto *kv5 = new TFormKV5();
    FormKV5 = kv5;
    EXPECT_EQ(kv5->SG_We5->Cells(7, 0), QStringLiteral("AE"));
    EXPECT_EQ(kv5->SG_We5->Cells(8, 0), QStringLiteral("BE"));
    EXPECT_EQ(kv5->SG_We5->Cells(2, 0), QStringLiteral("Line type"));
    delete kv5;
}
