// Tovra10's side of the module selection: the installer's settings value
// makes start-up load the English module beside the program.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include "cmx/UnitCID.h"
#include "core/Teksty.h"
#include "shell/UnitHelp.h"
#include "core/UnitConst.h"
#include "platform/T10Settings.h"
#include "setup/SetupTools.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {
// A small English module made by lrelease: the edition code and the File menu.
QString MakeModule(const QString &dir)
{
    const QString ts = dir + QStringLiteral("/en.ts");
    QFile f(ts);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    // Each entry is keyed by context, source text and comment together, so the comment numbers
    // must match those used in the program's lookup. The two entries feed the later checks: PL
    // becomes EN, &Plik becomes &File.
    f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"en\">\n"
            "<context><name>Teksty</name>\n"
            "<message><source>PL</source><comment>65272</comment><translation>EN</translation></message>\n"
            "<message><source>&amp;Plik</source><comment>64400</comment><translation>&amp;File</translation></message>\n"
            "</context></TS>\n");
    f.close();
    const QString qm = dir + QStringLiteral("/en.qm");
    QProcess p;
    p.start(QStringLiteral(T10_LRELEASE), {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qm});
    // waitForFinished also returns false when lrelease could not be started. Every failure gives
    // an empty path, which the caller asserts against.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return qm;
}

// Deletes the file on scope exit, so also when an ASSERT leaves the test early.
struct RemoveAfter {
    QString path;
    ~RemoveAfter() { QFile::remove(path); }
};
}

TEST(LanguageModule, SelectedByThePathOfTheInstalledProgram)
{
    QTemporaryDir tmp;
    const QString program = tmp.filePath(QStringLiteral("Moje programy/Tovra10"));
    EXPECT_TRUE(SelectedLanguageModule(program).isEmpty());
    ASSERT_TRUE(T10setup::WriteRegistryString(T10setup::LocalesKey, program, QStringLiteral("qm")));
    // The module path is the program's path with the stored value as its suffix. Neither file
    // exists here, so the selection depends on the settings value alone.
    EXPECT_EQ(SelectedLanguageModule(program), tmp.filePath(QStringLiteral("Moje programy/Tovra10.qm")));
    // Another program's value selects nothing for this one.
    EXPECT_TRUE(SelectedLanguageModule(tmp.filePath(QStringLiteral("inny/Tovra10"))).isEmpty());
    const QString settings = TRegistry(T10setup::LocalesKey).FileName();
    // Masking out the owner's and current user's read and write bits must leave nothing: no
    // execute bit, and no access for group or others.
    EXPECT_EQ(QFileInfo(settings).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                     QFileDevice::WriteUser),
              0);
}

TEST(LanguageModule, StartUpLoadsTheModuleWhenTheValueIsWritten)
{
    QTemporaryDir tmp;
    const QString app = QCoreApplication::applicationFilePath();
    ASSERT_TRUE(T10setup::WriteRegistryString(T10setup::LocalesKey, app, QStringLiteral("qm")));
    // Value written, file missing: the program stays Polish.
    const QString module = SelectedLanguageModule(app);
    // A module left beside the test program by an earlier run would make the missing-file case
    // below meaningless.
    ASSERT_FALSE(QFileInfo::exists(module));
    EXPECT_FALSE(LoadProgramTranslations());
    EXPECT_EQ(EditionCode(), QStringLiteral("PL"));

    const QString qm = MakeModule(tmp.path());
    ASSERT_FALSE(qm.isEmpty());
    ASSERT_TRUE(QFile::copy(qm, module));
    // The copy lies beside the test program, outside tmp, so the temporary directory's own
    // clean-up does not reach it.
    RemoveAfter cleanup{module};
    ASSERT_TRUE(LoadProgramTranslations());
    EXPECT_EQ(EditionCode(), QStringLiteral("EN"));

    ResetSharedData();
    // Questions get No and file queries an empty name, so no dialog waits for a user while the
    // windows are created.
    T10Dlg::SetAnswerer([](const QString &, T10Dlg::Kind) { return int(T10Dlg::No); });
    T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString(); });
    CreateStartupWindows();
    EXPECT_EQ(Form1->Plik1->title(), QStringLiteral("&File"));
    EXPECT_TRUE(QFileInfo(ApplicationHelpFile).fileName().startsWith(QStringLiteral("Tovra10e."), Qt::CaseInsensitive))
        << qPrintable(ApplicationHelpFile);
    // The code picker took the English list.
    const QStringList shown = FormCID->CodeList;
    // Reloading cid.eng explicitly gives the reference list. The check that the list taken at
    // start-up is not empty keeps two empty lists from passing as equal.
    FormCID->CodeList.clear();
    FormCID->LoadCodeList(TFormCID::CodeListPath(QStringLiteral("cid.eng")));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, FormCID->CodeList);
    DestroyStartupWindows();
}
