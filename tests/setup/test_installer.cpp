// The installer: its rules as tables, and installations through its window.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QSettings>
#include <QStandardPaths>
#include <csignal>
#include <QScreen>
#include <QTranslator>
#include <QWindow>
#include "SetupFixture.h"
#include "tests/common/Benchmark.h"
#include "core/Teksty.h"
#include "tests/devices/Pty.h"
#include "core/SystemHelpers.h"
#include "platform/IniFile.h"
#include "platform/T10Settings.h"
#include "tests/common/Shots.h"

using namespace setuptest;
using namespace T10setup;

namespace {
const QString kStage = QStringLiteral(T10_PAYLOAD_STAGE);
QString BinDir() { return QCoreApplication::applicationDirPath(); }

// The list without its last line, the version; file.lst itself stays in as an entry. An empty list
// is returned as it is, because removeLast() needs an element.
QStringList RealEntries()
{
    QStringList l = LoadFileList(ListResource);
    if (!l.isEmpty()) l.removeLast();
    return l;
}

// The build's file an entry was made from (the program and its helper: their stripped copies).
QString BuildFile(const QString &entry)
{
    // The two programs and the list come from the stage folder, the other entries from the folder
    // of the test program. Comparing a carried program with the unstripped one in the bin folder
    // would fail.
    return entry == ProgramEntry || entry == PrintHelperEntry || entry == QStringLiteral("file.lst") ? kStage + QLatin1Char('/') + entry
                                                                         : BinDir() + QLatin1Char('/') + entry;
}

// Lower-casing first makes the test hold for any spelling. Both names of the module count, the
// shipped .e and the installed .qm, so a Polish installation can be checked for either.
bool IsEnglishOnly(const QString &name)
{
    const QString n = name.toLower();
    return n.endsWith(QStringLiteral(".wze")) || n == QStringLiteral("tovra10.e") || n == QStringLiteral("tovra10.qm") ||
           n == QStringLiteral("tovra10e.html");
}

// The value's name is the full path of an installed program, so several installations can each
// have their own entry under the one key.
QString LocalesValue(const QString &program) { return TRegistry(LocalesKey).ReadString(program); }

// Returns the validator's exit code, or -1 when it does not start or takes longer than 30 seconds;
// *out is then left as it was.
int Validate(const QString &file, QString *out)
{
    QProcess p;
    p.start(QStringLiteral("desktop-file-validate"), {file});
    if (!p.waitForFinished(30000)) return -1;
    *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
}

// A fake installation of both languages: Polish and English bytes differ.
std::vector<FakeFile> BilingualPayload()
{
    // The order matters to the failure tests: the first three entries are kv10v4.wze, kv10v4.wzr
    // and kv10v5.wze, and cid.eng comes after all the templates.
    std::vector<FakeFile> f;
    for (const char *t : {"kv10v4", "kv10v5", "kv10v6", "Kv5v1", "kv6v4", "CMX4"}) {
        f.push_back({QString::fromLatin1(t) + QStringLiteral(".wze"), QByteArray("EN template ") + t});
        f.push_back({QString::fromLatin1(t) + QStringLiteral(".wzr"), QByteArray("PL template ") + t});
    }
    f.push_back({QStringLiteral("cid.eng"), "codes"});
    f.push_back({QStringLiteral("Dane/KV10 - kody monitorowania.prd"), "monitoring codes"});
    // A shell script that ends at once stands in for the program, so these installations have a
    // program file without needing the real one.
    f.push_back({QStringLiteral("Tovra10"), "#!/bin/sh\nexit 0\n"});
    f.push_back({QStringLiteral("Tovra10.e"), "english module"});
    f.push_back({QStringLiteral("Tovra10.html"), "<html>pomoc</html>"});
    f.push_back({QStringLiteral("Tovra10e.html"), "<html>help</html>"});
    f.push_back({QStringLiteral("Tovra10.png"), "png"});
    return f;
}
}

// ---- rules ------------------------------------------------------------------------------

TEST(SetupRules, ResourceNames)
{
    // Letters become capitals, and each separator, space, hyphen and dot becomes one underscore.
    // In the first case " - " gives three underscores in a row. Slash and backslash give the same
    // name, and an underscore already there stays.
    const struct { const char *entry, *name; } cases[] = {
        {"Dane/KV10 - kody monitorowania.prd", "DANE_KV10___KODY_MONITOROWANIA_PRD"},
        {"dane\\KV10 - kody monitorowania.prd", "DANE_KV10___KODY_MONITOROWANIA_PRD"},
        {"CMX4.WZR", "CMX4_WZR"},
        {"kv6v2_3.wzr", "KV6V2_3_WZR"},
        {"file.lst", "FILE_LST"},
        {"Tovra10", "TOVRA10"},
        {"Tovra10.e", "TOVRA10_E"},
    };
    for (const auto &c : cases) EXPECT_EQ(ResourceName(QString::fromUtf8(c.entry)), QString::fromLatin1(c.name)) << c.entry;
    // Matched without regard to case: the list's own name finds the list.
    EXPECT_FALSE(LoadFileList(QStringLiteral("file_lst")).isEmpty());
    EXPECT_EQ(LoadFileList(QStringLiteral("file_lst")), LoadFileList(QStringLiteral("FILE_LST")));
}

TEST(SetupRules, LanguageFromLocale)
{
    // The first variable that is not empty decides, in the order LC_ALL, LC_MESSAGES, LANG. With
    // "", "de_DE" and "pl_PL" the answer is English, because the Polish LANG is no longer looked
    // at. Encoding and modifier after the language do not matter.
    const struct { const char *all, *messages, *lang; int language; } cases[] = {
        {"pl_PL.UTF-8", "", "", LangPolish},  {"", "pl_PL", "en_US.UTF-8", LangPolish},
        {"", "", "pl", LangPolish},           {"", "", "pl_PL.ISO-8859-2@euro", LangPolish},
        {"C", "pl_PL.UTF-8", "pl_PL", LangEnglish},  // LC_ALL decides
        {"", "", "", LangEnglish},            {"", "", "en_GB.UTF-8", LangEnglish},
        {"", "", "pt_BR", LangEnglish},       {"", "de_DE", "pl_PL", LangEnglish},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageForLocale(QString::fromLatin1(c.all), QString::fromLatin1(c.messages), QString::fromLatin1(c.lang)),
                  c.language)
            << c.all << "|" << c.messages << "|" << c.lang;
}

TEST(SetupRules, StatusTextsInBothLanguages)
{
    // Polish has one pair of lines for all three failures, while English names the step that
    // failed. A new status needs a row for each language.
    const struct { int status, language; QStringList lines; } cases[] = {
        {StatusOk, LangPolish, {QStringLiteral("Program zainstalowano pomyślnie.")}},
        {StatusOk, LangEnglish, {QStringLiteral("TOVRA10 installed successfully.")}},
        {StatusCopyFailed, LangPolish, {QStringLiteral("Wystąpił błąd podczas kopiowania."), QStringLiteral("Instalacja nie powiodła się.")}},
        {StatusRenameFailed, LangPolish, {QStringLiteral("Wystąpił błąd podczas kopiowania."), QStringLiteral("Instalacja nie powiodła się.")}},
        {StatusRegistryFailed, LangPolish, {QStringLiteral("Wystąpił błąd podczas kopiowania."), QStringLiteral("Instalacja nie powiodła się.")}},
        {StatusCopyFailed, LangEnglish, {QStringLiteral("Errors encountered during copying."), QStringLiteral("Setup failed.")}},
        {StatusRenameFailed, LangEnglish,
         {QStringLiteral("Errors encountered during installing English language version."), QStringLiteral("Setup failed.")}},
        {StatusRegistryFailed, LangEnglish,
         {QStringLiteral("Errors encountered during creating registry keys."), QStringLiteral("Setup failed.")}},
    };
    for (const auto &c : cases) EXPECT_EQ(StatusLines(c.status, c.language), c.lines) << c.status << " " << c.language;
}

TEST(SetupRules, DesktopEntryEscaping)
{
    // Exec is escaped twice, first as a quoted argument and then as a desktop-file string. A quote
    // in the folder becomes \" and then \\"; one backslash becomes two and then four. Path is a
    // plain string, so its backslash is doubled once. The percent sign is doubled in Exec alone,
    // where a single one would start a field code, and does not by itself call for quotes.
    const struct { const char *folder, *exec, *path; } cases[] = {
        {"/opt/Velmo/Tovra10", "/opt/Velmo/Tovra10/Tovra10", "/opt/Velmo/Tovra10"},
        {"/home/a/Moje programy", "\"/home/a/Moje programy/Tovra10\"", "/home/a/Moje programy"},
        {"/home/a/\"q\"", "\"/home/a/\\\\\"q\\\\\"/Tovra10\"", "/home/a/\"q\""},
        {"/home/a/$HOME", "\"/home/a/\\\\$HOME/Tovra10\"", "/home/a/$HOME"},
        {"/home/a/100%", "/home/a/100%%/Tovra10", "/home/a/100%"},
        {"/home/a/b\\c 50%", "\"/home/a/b\\\\\\\\c 50%%/Tovra10\"", "/home/a/b\\\\c 50%"},
        {"/home/a/`x`", "\"/home/a/\\\\`x\\\\`/Tovra10\"", "/home/a/`x`"},
    };
    for (const auto &c : cases) {
        const QString folder = QString::fromUtf8(c.folder);
        const QStringList lines = DesktopEntry(folder + QStringLiteral("/Tovra10"), QStringLiteral(" "), folder, QString())
                                      .split(QLatin1Char('\n'));
        // Whole lines are compared, so text added before or after the expected value also fails.
        EXPECT_TRUE(lines.contains(QStringLiteral("Exec=") + QString::fromUtf8(c.exec))) << c.folder << "\n" << qPrintable(lines.join('\n'));
        EXPECT_TRUE(lines.contains(QStringLiteral("Path=") + QString::fromUtf8(c.path))) << c.folder;
    }
}

TEST_F(SetupTest, TargetFolderRule)
{
    EXPECT_EQ(DefaultTarget(), home + QStringLiteral("/.local/share/Velmo/Tovra10"));
    EXPECT_EQ(TargetFromIni(QString()), DefaultTarget());
    EXPECT_EQ(TargetFromIni(QStringLiteral("Velmo\\Tovra10")), DefaultTarget());  // not absolute
    EXPECT_EQ(TargetFromIni(QStringLiteral("/opt/Velmo/T10/")), QStringLiteral("/opt/Velmo/T10"));
    // Without the variable the default falls back to .local/share in the home folder, which is
    // where the fixture had pointed it, so the expected path stays the same.
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultTarget(), home + QStringLiteral("/.local/share/Velmo/Tovra10"));
    // t10.ini beside the installer gives the shown folder; browse starts there, else at home.
    ASSERT_TRUE(WriteAll(installerDir + QStringLiteral("/t10.ini"), "[T10setup]\r\npath=/opt/Velmo/T10\r\nregfile=\r\n"));
    // The window takes its folder from t10.ini when it is created, so the file must be written
    // before this call.
    OpenInstaller();
    EXPECT_EQ(Form2->Edit1->Text(), QStringLiteral("/opt/Velmo/T10"));
    EXPECT_TRUE(Form2->Edit1->ReadOnly());
    // This folder does not exist yet. The field shows it after the choice, but browsing can start
    // there only once it has been made further down.
    browseAnswer = tmp.filePath(QStringLiteral("chosen"));
    Form2->Button1->Click();
    EXPECT_EQ(browseStarts.value(0), QDir::homePath());
    EXPECT_EQ(Form2->Edit1->Text(), browseAnswer);
    // An empty answer is how the folder chooser reports that the user cancelled.
    browseAnswer.clear();
    QDir().mkpath(tmp.filePath(QStringLiteral("chosen")));
    Form2->Button1->Click();  // cancelled: the folder stays
    EXPECT_EQ(browseStarts.value(1), tmp.filePath(QStringLiteral("chosen")));
    EXPECT_EQ(Form2->Edit1->Text(), tmp.filePath(QStringLiteral("chosen")));
}

// t10.ini as a Linux editor writes it (UTF-8) or as Windows does (Windows-1250):
// the folder, the desktop entries and the module's settings value all carry the
// same, correctly spelt name.
TEST_F(SetupTest, IniPathWithPolishLettersInBothEncodings)
{
    UseFakePayload(BilingualPayload());
    const QString base = tmp.filePath(QStringLiteral("Programy Łódź"));
    const QByteArray utf8 = base.toUtf8();
    QByteArray cp1250 = base.toUtf8();
    // The three Polish letters take two bytes each in UTF-8 and one in Windows-1250: C5 81 becomes
    // A3, C3 B3 becomes F3 and C5 BA becomes 9F. The other characters of the name are ASCII and
    // the same in both.
    cp1250.replace("\xc5\x81", "\xa3").replace("\xc3\xb3", "\xf3").replace("\xc5\xba", "\x9f");
    int n = 0;
    for (const QByteArray &path : {utf8, cp1250}) {
        const QString target = base + QStringLiteral("/T%1").arg(++n);
        ASSERT_TRUE(WriteAll(installerDir + QStringLiteral("/t10.ini"), "[T10setup]\r\npath=" + path + "/T" + QByteArray::number(n) + "\r\n"));
        // A window that is already open keeps the folder it read, so each encoding needs a new
        // one.
        delete Form2;
        Form2 = nullptr;
        OpenInstaller();
        EXPECT_EQ(Form2->Edit1->Text(), target) << n;
        // The English edition is used because it writes the module's settings value, which the
        // check below looks up by path.
        Install(LangEnglish, Form2->Edit1->Text());
        ASSERT_EQ(Form2->Status, StatusOk) << n;
        EXPECT_TRUE(QFileInfo(target + QStringLiteral("/Tovra10")).isFile()) << n;
        // The value's name is the canonical path, and canonicalFilePath() gives an empty string
        // for a missing file, so this can be asked only after the installation.
        EXPECT_EQ(LocalesValue(QFileInfo(target + QStringLiteral("/Tovra10")).canonicalFilePath()), QStringLiteral("qm")) << n;
        const QString menu = home + QStringLiteral("/.local/share/applications/Velmo-Tovra10.desktop");
        EXPECT_TRUE(QString::fromUtf8(ReadAll(menu)).split(QLatin1Char('\n')).contains(QStringLiteral("Path=") + DesktopString(target)))
            << n;
    }
    // A wrongly decoded name would have put its installation under another folder, leaving T1 or
    // T2 missing here.
    EXPECT_EQ(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
}

// ---- the build's payload ---------------------------------------------------------------

TEST(SetupPayload, ListComesFromTheBuildAndEndsWithTheVersion)
{
    const QStringList list = LoadFileList(ListResource);
    // Three is the least that makes sense: one shipped file, file.lst and the version. It also
    // protects the access to the last but one line below.
    ASSERT_GE(list.size(), 3);
    EXPECT_EQ(list.last(), QStringLiteral("1.00.030"));
    EXPECT_EQ(list.last(), FormatProgramVersion(ProgramFileVersion));  // one source for both programs
    EXPECT_EQ(list[list.size() - 2], QStringLiteral("file.lst"));
    EXPECT_TRUE(list.contains(ProgramEntry));
    EXPECT_TRUE(list.contains(PrintHelperEntry));
    // Every shipped file the build put beside the program is listed and carried byte for byte.
    for (const QString &pattern : {QStringLiteral("*.wzr"), QStringLiteral("*.wze"), QStringLiteral("*.dfc"),
                                   QStringLiteral("cid.*"), QStringLiteral("*.html"), QStringLiteral("*.wav")})
        for (const QString &f : QDir(BinDir()).entryList({pattern}, QDir::Files)) EXPECT_TRUE(list.contains(f)) << qPrintable(f);
    for (const QString &f : QDir(BinDir() + QStringLiteral("/Dane")).entryList({QStringLiteral("*.prd")}, QDir::Files))
        EXPECT_TRUE(list.contains(QStringLiteral("Dane/") + f)) << qPrintable(f);
    // The English module is optional in a build, so its entry is required just when the file is
    // there.
    if (QFileInfo::exists(BinDir() + QStringLiteral("/Tovra10.e"))) {
        EXPECT_TRUE(list.contains(QStringLiteral("Tovra10.e")));
    }
    // Dropping the last line leaves out the version, which is not a file. The list itself stays
    // in, so its carried copy is compared with the staged one too.
    for (const QString &e : list.mid(0, list.size() - 1)) {
        QFile r(PayloadRoot() + QLatin1Char('/') + ResourceName(e));
        ASSERT_TRUE(r.open(QIODevice::ReadOnly)) << qPrintable(e);
        EXPECT_EQ(r.readAll(), ReadAll(BuildFile(e))) << qPrintable(e);
    }
    // The carried programs have no debug information.
    for (const QString &program : {ProgramEntry, PrintHelperEntry}) {
        // readelf -S prints the section names; a program that still had its debug information
        // would show .debug_info among them.
        QProcess p;
        p.start(QStringLiteral("readelf"), {QStringLiteral("-S"), kStage + QLatin1Char('/') + program});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_FALSE(p.readAllStandardOutput().contains(".debug_info")) << qPrintable(program);
    }
}

// ---- installations through the window -----------------------------------------------------

TEST_F(SetupTest, PolishInstallGivesTheBuildsFilesAndDesktopEntries)
{
    // The window is opened before the installation so that its first texts can be checked; Install
    // then uses this same window.
    OpenInstaller();
    EXPECT_EQ(Form2->InstallLanguage(), LangPolish);  // LC_ALL is Polish
    EXPECT_EQ(Form2->Caption(), QStringLiteral("test_setup"));
    EXPECT_TRUE(Memo().startsWith(QStringLiteral("Witamy w programie instalacyjnym|")));
    EXPECT_TRUE(Memo().endsWith(QStringLiteral("|wersja 1.00.030")));
    // The desktop folder as the user's XDG folders name it.
    ASSERT_TRUE(WriteAll(home + QStringLiteral("/.config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n"));
    // Spaces, a percent sign and quotes in one path make both desktop entries go through each kind
    // of quoting.
    const QString target = tmp.filePath(QStringLiteral("Moje programy/Velmo 100% \"T10\""));
    Install(LangPolish, target);
    EXPECT_TRUE(agreementShown);
    EXPECT_EQ(agreementPage, static_cast<TFormLicencjaBase *>(FormLicencja));
    EXPECT_TRUE(shortcutShown);
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
    EXPECT_EQ(Form2->Status, StatusOk);
    // The memo holds four lines of one space and then the message, which join to this string.
    EXPECT_EQ(Memo(), QStringLiteral(" | | | |Program zainstalowano pomyślnie."));
    KeepShot(Form2, QStringLiteral("setup_installed.png"));
    EXPECT_TRUE(Form2->BtnOK->Visible());
    EXPECT_FALSE(Form2->BtnAnuluj->Visible());
    EXPECT_FALSE(Form2->BtnDalej->Enabled());
    EXPECT_FALSE(Form2->Button1->Enabled());
    // Gauge: one step per entry, file.lst included.
    const QStringList entries = RealEntries();
    // The last entry, file.lst, is not left in the target but still moves the gauge, so the
    // maximum is the full number of entries.
    EXPECT_EQ(Form2->G1->MaxValue(), entries.size());
    EXPECT_EQ(Form2->G1->Progress(), entries.size());

    for (const QString &e : entries) {
        // These are the entries a Polish installation does not leave in the folder; the other
        // files must equal the build's byte for byte.
        if (e == QStringLiteral("file.lst") || IsEnglishOnly(e)) continue;
        EXPECT_EQ(ReadAll(target + QLatin1Char('/') + e), ReadAll(BuildFile(e))) << qPrintable(e);
    }
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/file.lst")));
    // In Qt's flags each hex digit is one group of rights. The mask drops the highest digit, the
    // owner, and keeps user, group and others, so 0x0755 reads like the octal mode 755.
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/Tovra10")).permissions() & 0x0FFF, QFileDevice::Permissions(0x0755));
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/t10print")).permissions() & 0x0FFF, QFileDevice::Permissions(0x0755));
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/cid.eng")).permissions() & 0x0FFF, QFileDevice::Permissions(0x0644));
    for (const QString &f : QDir(target).entryList(QDir::Files)) EXPECT_FALSE(IsEnglishOnly(f)) << qPrintable(f);

    // Both desktop entries pass the validator and start the installed program in its folder.
    const QString desktop = home + QStringLiteral("/Pulpit/Tovra10.desktop");
    const QString menu = home + QStringLiteral("/.local/share/applications/Velmo-Tovra10.desktop");
    for (const QString &f : {desktop, menu}) {
        ASSERT_TRUE(QFileInfo::exists(f)) << qPrintable(f);
        QString out;
        EXPECT_EQ(Validate(f, &out), 0) << qPrintable(out);
        // The validator can print warnings and still end with 0, so its output must be empty as
        // well.
        EXPECT_TRUE(out.trimmed().isEmpty()) << qPrintable(out);
        const QStringList lines = QString::fromUtf8(ReadAll(f)).split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QStringLiteral("Path=") + DesktopString(target))) << qPrintable(lines.join('\n'));
        // The expected value is built in the two steps of the escaping: first the argument, then
        // the string around it.
        EXPECT_TRUE(lines.contains(QStringLiteral("Exec=") + DesktopString(DesktopExecArg(target + QStringLiteral("/Tovra10")))));
        EXPECT_TRUE(lines.contains(QStringLiteral("Icon=") + target + QStringLiteral("/Tovra10.png")));
    }
    EXPECT_TRUE(QFileInfo(desktop).isExecutable());
    EXPECT_TRUE(desktop.startsWith(home));
}

TEST_F(SetupTest, EnglishInstallThenPolishOverIt)
{
    UseFakePayload(BilingualPayload());
    // The language is chosen from the locale when the window is created, so this has to come
    // before OpenInstaller.
    qputenv("LC_ALL", "en_US.UTF-8");
    OpenInstaller();
    EXPECT_EQ(Form2->InstallLanguage(), LangEnglish);
    EXPECT_EQ(Form2->BtnDalej->Caption(), QStringLiteral("Next"));
    const QString target = tmp.filePath(QStringLiteral("T10"));
    Install(LangEnglish, target, false);
    EXPECT_EQ(agreementPage, static_cast<TFormLicencjaBase *>(FormLicencjaE));
    EXPECT_EQ(Form2->Status, StatusOk);
    EXPECT_EQ(Memo(), QStringLiteral(" | | | |TOVRA10 installed successfully."));
    // The module is shipped as .e and installed as .qm; the old name must be gone, which shows a
    // rename and not a second copy.
    EXPECT_EQ(ReadAll(target + QStringLiteral("/Tovra10.qm")), QByteArray("english module"));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Tovra10.e")));
    for (const char *t : {"kv10v4", "kv10v5", "kv10v6", "Kv5v1", "kv6v4", "CMX4"}) {
        // The English template takes the name of the Polish one: the content of kv10v4.wze ends up
        // in kv10v4.wzr. The different bytes of the fake payload show which of the two is there.
        EXPECT_EQ(ReadAll(target + QLatin1Char('/') + QString::fromLatin1(t) + QStringLiteral(".wzr")), QByteArray("EN template ") + t);
        EXPECT_FALSE(QFileInfo::exists(target + QLatin1Char('/') + QString::fromLatin1(t) + QStringLiteral(".wze"))) << t;
    }
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Tovra10.html")));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Tovra10e.html")));
    // The entry is listed under Dane/ but the English edition keeps its data in Data/, so the
    // folder part is replaced during the installation.
    EXPECT_EQ(ReadAll(target + QStringLiteral("/Data/KV10 - kody monitorowania.prd")), QByteArray("monitoring codes"));
    const QString program = QFileInfo(target + QStringLiteral("/Tovra10")).canonicalFilePath();
    EXPECT_EQ(LocalesValue(program), QStringLiteral("qm"));
    // No shortcuts were asked for.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.local/share/applications/Velmo-Tovra10.desktop")));

    // Polish over it: the module goes, the Polish templates and help come back.
    delete Form2;
    // Install opens a new window when the pointer is null; LC_ALL is still English, but the
    // language is passed explicitly.
    Form2 = nullptr;
    Install(LangPolish, target);
    EXPECT_EQ(Form2->Status, StatusOk);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Tovra10.qm")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Tovra10.e")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Tovra10e.html")));
    // The template that the English installation had overwritten must be the Polish one again.
    EXPECT_EQ(ReadAll(target + QStringLiteral("/Kv5v1.wzr")), QByteArray("PL template Kv5v1"));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Kv5v1.wze")));
}

namespace {
// The installed program run until it rests at its login, then ended as a
// log-out ends it; returns its settings file's text (DataPath: its data folder).
QByteArray RunInstalledProgram(const QString &target, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString run = home + QStringLiteral("/run");
    QDir().mkpath(run);
    // A runtime folder is meant to be open to its owner alone, so group and others get no rights.
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    // The offscreen platform lets the program run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.start(target + QStringLiteral("/Tovra10"), {});
    if (!p.waitForStarted(10000)) return QByteArray();
    // Its end-signal handler is in place (the process catches SIGTERM).
    const QString status = QStringLiteral("/proc/%1/status").arg(p.processId());
    const bool ready = WaitFor(
        [&] {
            // SigCgt is a hexadecimal mask in which signal n has bit n - 1. SIGTERM is 15 on
            // Linux, so the line is shifted right by 14 and the lowest bit is read. A signal sent
            // before the handler is in place would simply kill the program.
            for (const QByteArray &l : ReadAll(status).split('\n'))
                if (l.startsWith("SigCgt:")) return ((l.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
            return false;
        },
        30000);
    if (!ready) p.kill();
    else ::kill(pid_t(p.processId()), SIGTERM);
    p.waitForFinished(30000);
    // A crash, a kill or an exit code other than 0 gives empty bytes, which the caller takes as a
    // failed run.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return QByteArray();
    return ReadAll(home + QStringLiteral("/.config/Velmo/Tovra10.conf"));
}

QString ConfValue(const QByteArray &conf, const char *key)
{
    // Takes the first line that starts with the key and '=', whichever section it is in. For
    // DataPath that skips 8 + 1 characters. A key that is not there gives an empty string.
    for (const QByteArray &l : conf.split('\n'))
        if (l.startsWith(QByteArray(key) + '=')) return QString::fromUtf8(l.mid(qstrlen(key) + 1)).trimmed();
    return QString();
}
}  // namespace

// An English installation of the build's payload: the installed program's
// data folder (where File > Open starts) holds the shipped monitoring-code files.
TEST_F(SetupTest, EnglishProgramFindsTheShippedMonitoringCodes)
{
    const QStringList entries = RealEntries();
    if (!entries.contains(QStringLiteral("Tovra10.e"))) GTEST_SKIP() << "the build has no English module";
    // The names are kept without the five characters of "Dane/", because the same files are looked
    // for below in a folder with another name.
    QStringList shipped;
    for (const QString &e : entries)
        if (e.startsWith(QStringLiteral("Dane/"))) shipped << e.mid(5);
    ASSERT_FALSE(shipped.isEmpty());
    const QString target = tmp.filePath(QStringLiteral("T10"));
    Install(LangEnglish, target, false);
    ASSERT_EQ(Form2->Status, StatusOk) << qPrintable(Memo());
    const QByteArray conf = RunInstalledProgram(target, home);
    ASSERT_FALSE(conf.isEmpty()) << "the installed program did not run and end";
    const QString dataDir = ConfValue(conf, "DataPath");
    // cleanPath on both sides removes a closing slash, so the comparison does not depend on how
    // the program writes its folder.
    EXPECT_EQ(QDir::cleanPath(dataDir), QDir::cleanPath(QFileInfo(target).canonicalFilePath() + QStringLiteral("/Data")));
    for (const QString &f : shipped)
        EXPECT_EQ(ReadAll(QDir(dataDir).filePath(f)), ReadAll(BuildFile(QStringLiteral("Dane/") + f))) << qPrintable(f);
}

// Once the build puts the English module and templates in bin, the same through its own payload.
TEST_F(SetupTest, EnglishInstallOfTheBuildsPayload)
{
    const QStringList entries = RealEntries();
    if (!entries.contains(QStringLiteral("Tovra10.e"))) GTEST_SKIP() << "the build has no English module yet";
    const QString target = tmp.filePath(QStringLiteral("T10"));
    Install(LangEnglish, target, false);
    ASSERT_EQ(Form2->Status, StatusOk) << qPrintable(Memo());
    EXPECT_EQ(ReadAll(target + QStringLiteral("/Tovra10.qm")), ReadAll(BuildFile(QStringLiteral("Tovra10.e"))));
    for (const QString &e : entries)
        if (e.endsWith(QStringLiteral(".wze"), Qt::CaseInsensitive)) {
            // The last four characters are the ending, so kv10v4.wze gives kv10v4 and then
            // kv10v4.wzr.
            const QString wzr = e.left(e.size() - 4) + QStringLiteral(".wzr");
            EXPECT_EQ(ReadAll(target + QLatin1Char('/') + wzr), ReadAll(BuildFile(e))) << qPrintable(e);
            EXPECT_FALSE(QFileInfo::exists(target + QLatin1Char('/') + e));
        }
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Tovra10.html")));
    EXPECT_EQ(LocalesValue(QFileInfo(target + QStringLiteral("/Tovra10")).canonicalFilePath()), QStringLiteral("qm"));
}

// The monitoring-code files land in the folder the installed edition takes its
// data from: the edition's own folder beside it on a first installation, the
// data folder its settings already hold over an earlier one (the user's files
// stay found); the other edition's folder is left as it is.
TEST_F(SetupTest, DataFilesGoWhereTheInstalledProgramLooks)
{
    UseFakePayload(BilingualPayload());
    const QString prd = QStringLiteral("KV10 - kody monitorowania.prd");
    // A stored folder wins over the language: the third row installs English but the files go to
    // Dane, because the settings name it. Without a stored value the edition's own name is used.
    // The last row has a folder that neither edition would choose.
    const struct {
        int language;
        const char *stored;  // DataPath in the program's settings, below the target; null: none
        const char *folder;  // where the shipped files must be
        const char *other;   // a folder with a user's file that nothing may touch
    } cases[] = {
        {LangEnglish, nullptr, "Data", "Dane"},
        {LangPolish, nullptr, "Dane", "Data"},
        {LangEnglish, "Dane/", "Dane", "Data"},  // English over a Polish run
        {LangPolish, "Data/", "Data", "Dane"},   // Polish over an English run
        {LangPolish, "moje dane/", "moje dane", "Dane"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString target = tmp.filePath(QStringLiteral("T10_%1").arg(++n));
        TRegistry settings(ProgramKey);
        // The settings last from one row to the next, so a row without a stored folder has to
        // remove the value of the row before.
        if (c.stored) settings.Write(QStringLiteral("DataPath"), target + QLatin1Char('/') + QString::fromUtf8(c.stored));
        else settings.Remove(QStringLiteral("DataPath"));
        // Sync puts the change on disk now and tells whether it got there; without it the row
        // could run with other settings than it names.
        ASSERT_TRUE(settings.Sync());
        const QString folder = target + QLatin1Char('/') + QString::fromUtf8(c.folder);
        const QString other = target + QLatin1Char('/') + QString::fromUtf8(c.other);
        // Both folders hold a user's file before the installation, so the checks can tell files
        // added from files removed or overwritten.
        ASSERT_TRUE(WriteAll(folder + QStringLiteral("/moje.K04"), "user's own"));
        ASSERT_TRUE(WriteAll(other + QStringLiteral("/inne.K04"), "user's other"));
        delete Form2;
        Form2 = nullptr;
        Install(c.language, target, false);
        ASSERT_EQ(Form2->Status, StatusOk) << n;
        EXPECT_EQ(InstallDataFolder(target, c.language), folder) << n;
        EXPECT_EQ(ReadAll(folder + QLatin1Char('/') + prd), QByteArray("monitoring codes")) << n;
        EXPECT_FALSE(QFileInfo::exists(other + QLatin1Char('/') + prd)) << n;
        // The exact list fails if anything was added to the other folder or taken from it, under
        // any name.
        EXPECT_EQ(QDir(other).entryList(QDir::Files), QStringList{QStringLiteral("inne.K04")}) << n;
        EXPECT_EQ(ReadAll(folder + QStringLiteral("/moje.K04")), QByteArray("user's own")) << n;
    }
}

// The two editions' folder names are the program's own text for the data
// folder, untranslated and translated by the English module the build ships.
TEST(SetupRules, EditionDataFolderNamesAreTheProgramsTexts)
{
    EXPECT_EQ(EditionDataFolderName(LangPolish), TekstSource(txt::txDane));
    QTranslator module;
    const QString qm = BinDir() + QStringLiteral("/Tovra10.e");
    if (!QFileInfo::exists(qm)) GTEST_SKIP() << "the build has no English module";
    ASSERT_TRUE(module.load(qm, QString(), QStringLiteral(""), QStringLiteral("")));
    const QString pl = TekstSource(txt::txDane);
    // The module finds a text by its context, its Polish source and its number, so all three are
    // passed as the program's text table has them.
    EXPECT_EQ(EditionDataFolderName(LangEnglish),
              module.translate("Teksty", pl.toUtf8().constData(), QByteArray::number(txt::txDane).constData()));
}

TEST_F(SetupTest, AgreementGatesNextAndKeepsItsChoice)
{
    UseFakePayload(BilingualPayload());
    const QString target = tmp.filePath(QStringLiteral("T10"));
    Install(LangPolish, target, true, false);  // agreement cancelled
    EXPECT_TRUE(agreementShown);
    // The folder does not exist at all, so the agreement is asked before anything is created on
    // disk.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(Form2->BtnDalej->Enabled());
    EXPECT_TRUE(Form2->RG1->Enabled());
    // The pilot pressed cancel without touching the choice, so the page still has nothing selected
    // and its button stays off.
    EXPECT_FALSE(FormLicencja->BtnDalej->Enabled());  // nothing accepted yet
    FormLicencja->RadioGroup1->SetItemIndex(0);
    EXPECT_TRUE(FormLicencja->BtnDalej->Enabled());
    // The choice stays for the next showing.
    QTimer::singleShot(20, [] { FormLicencja->BtnDalej->Click(); });
    // ShowAgreement does not return until the page is answered, so the click had to be queued
    // before the call. It runs 20 ms later in the page's own event loop.
    EXPECT_TRUE(ShowAgreement());
    EXPECT_EQ(FormLicencja->RadioGroup1->ItemIndex(), 0);
    EXPECT_FALSE(TFormLicencjaBase::AgreementText(false).isEmpty());
    EXPECT_FALSE(TFormLicencjaBase::AgreementText(true).isEmpty());
}

// ---- failures ---------------------------------------------------------------------------------

TEST_F(SetupTest, FolderThatCannotBeMadeIsReportedAndCanBeReplaced)
{
    UseFakePayload(BilingualPayload());
    // An ordinary file stands where a parent folder is needed, so the folder cannot be made
    // whatever rights the user has.
    ASSERT_TRUE(WriteAll(tmp.filePath(QStringLiteral("plik")), "x"));
    const QString bad = tmp.filePath(QStringLiteral("plik/T10"));
    Install(LangPolish, bad);
    ASSERT_EQ(messages.size(), 1);
    // The text holds a carriage return before its second sentence and must match exactly.
    EXPECT_EQ(messages[0], QStringLiteral("Nie udało się utworzyć katalogu: ") + bad + QStringLiteral(". \rWybierz inny."));
    EXPECT_TRUE(Form2->BtnDalej->Enabled());
    EXPECT_TRUE(Form2->RG1->Enabled());
    // A control character in the name is refused the same way (English box).
    const QString ctl = tmp.filePath(QStringLiteral("T10\nx"));
    Install(LangEnglish, ctl);
    // The messages of both attempts are kept in one list, so the second one is at index 1. The
    // same window is used again, because a refused folder leaves its controls enabled.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("Unable to create folder: ") + ctl + QStringLiteral(". \rChose another one."));
    EXPECT_FALSE(QFileInfo::exists(ctl));
    // Another folder then installs.
    Install(LangPolish, tmp.filePath(QStringLiteral("T10")));
    EXPECT_EQ(Form2->Status, StatusOk);
}

TEST_F(SetupTest, CopyFailureKeepsTheOldInstallationAndSaysSo)
{
    // An earlier English installation in the folder.
    const QString target = tmp.filePath(QStringLiteral("T10"));
    ASSERT_TRUE(WriteAll(target + QStringLiteral("/Tovra10.qm"), "old module"));
    ASSERT_TRUE(WriteAll(target + QStringLiteral("/cid.eng"), "old codes"));
    std::vector<FakeFile> files = BilingualPayload();
    // At index 3 the broken entry comes after the first three templates. Copying writes those and
    // stops here, so cid.eng, later in the list, keeps its old bytes.
    files.insert(files.begin() + 3, FakeFile{QStringLiteral("kv2.dfc"), QByteArray(), false});  // no resource
    UseFakePayload(files);
    for (int language : {LangPolish, LangEnglish}) {
        // A finished or failed installation leaves its button disabled, so each language starts
        // with a new window.
        delete Form2;
        Form2 = nullptr;
        Install(language, target);
        EXPECT_EQ(Form2->Status, StatusCopyFailed);
        const QStringList expected = language == LangPolish
                                         ? QStringList{QStringLiteral("Wystąpił błąd podczas kopiowania."), QStringLiteral("Instalacja nie powiodła się.")}
                                         : QStringList{QStringLiteral("Errors encountered during copying."), QStringLiteral("Setup failed.")};
        EXPECT_TRUE(Memo().endsWith(QStringLiteral("|") + expected.join(QLatin1Char('|')))) << qPrintable(Memo());
        EXPECT_TRUE(Memo().contains(language == LangPolish ? QStringLiteral("Kopiuje pliki do katalogu docelowego...")
                                                           : QStringLiteral("Copy files to target folder...")));
        EXPECT_EQ(Form2->BtnAnuluj->Caption(), language == LangPolish ? QStringLiteral("Koniec") : QStringLiteral("Exit"));
        EXPECT_TRUE(Form2->BtnAnuluj->Visible());
        EXPECT_FALSE(Form2->BtnDalej->Enabled());
        EXPECT_FALSE(Form2->Button1->Enabled());
        // The shortcut dialog belongs to a successful installation; after a failure it must not
        // have appeared.
        EXPECT_FALSE(shortcutShown);
        // The entries before the failure are written; the language step did not strip the folder.
        EXPECT_EQ(ReadAll(target + QStringLiteral("/kv10v4.wze")), QByteArray("EN template kv10v4"));
        // A Polish installation that succeeds removes this module, and an English one replaces it.
        // Its old bytes show that neither step was reached after the failed copy.
        EXPECT_EQ(ReadAll(target + QStringLiteral("/Tovra10.qm")), QByteArray("old module"));
        EXPECT_EQ(ReadAll(target + QStringLiteral("/cid.eng")), QByteArray("old codes"));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/file.lst")));
        Form2->BtnAnuluj->Click();
        EXPECT_FALSE(Form2->isVisible());
    }
}

TEST_F(SetupTest, FailedEnglishRenameAndSettingsWrite)
{
    std::vector<FakeFile> files = BilingualPayload();
    // The .wze file is taken out of the list altogether, so copying succeeds and the failure comes
    // later, when there is no English template to rename.
    files.erase(std::remove_if(files.begin(), files.end(), [](const FakeFile &f) { return f.entry == QStringLiteral("kv6v4.wze"); }),
                files.end());
    UseFakePayload(files);
    const QString target = tmp.filePath(QStringLiteral("T10"));
    Install(LangEnglish, target);
    EXPECT_EQ(Form2->Status, StatusRenameFailed);
    EXPECT_TRUE(Memo().endsWith(QStringLiteral("|Errors encountered during installing English language version.|Setup failed.")));
    EXPECT_EQ(Form2->BtnAnuluj->Caption(), QStringLiteral("Exit"));
    // The other renames still ran, and the module is selected.
    EXPECT_EQ(ReadAll(target + QStringLiteral("/CMX4.wzr")), QByteArray("EN template CMX4"));
    // The settings value is written although a rename failed, and the status still tells of the
    // rename.
    EXPECT_EQ(LocalesValue(QFileInfo(target + QStringLiteral("/Tovra10")).canonicalFilePath()), QStringLiteral("qm"));

    // Settings that cannot be written: -222.
    UseFakePayload(BilingualPayload());
    // The file name has to be asked for while the settings are usable; a folder is then put in its
    // place, which no write can open as a file.
    const QString conf = TRegistry(LocalesKey).FileName();
    QFile::remove(conf);
    ASSERT_TRUE(QDir().mkpath(conf));  // a folder where the file should be
    delete Form2;
    Form2 = nullptr;
    // The full payload and a fresh folder leave the settings write as the one step that can fail.
    Install(LangEnglish, tmp.filePath(QStringLiteral("T10b")));
    EXPECT_EQ(Form2->Status, StatusRegistryFailed);
    EXPECT_TRUE(Memo().endsWith(QStringLiteral("|Errors encountered during creating registry keys.|Setup failed.")));
}

// ---- regfile --------------------------------------------------------------------------------

TEST_F(SetupTest, RegFileIsMergedIntoTheProgramsSettingsOnly)
{
    UseFakePayload(BilingualPayload());
    // The file name contains a space, so the whole rest of the line has to be taken as the name.
    ASSERT_TRUE(WriteAll(installerDir + QStringLiteral("/t10.ini"), "[T10setup]\r\npath=\r\nregfile=firma ustawienia.ini\r\n"));
    ASSERT_TRUE(WriteAll(installerDir + QStringLiteral("/firma ustawienia.ini"),
                         "[General]\nDataPath=/srv/dane/\n[Ports]\nCOM1=/dev/ttyUSB0\n"));
    const QString locales = TRegistry(LocalesKey).FileName();
    Install(LangPolish, tmp.filePath(QStringLiteral("T10")));
    ASSERT_EQ(Form2->Status, StatusOk);
    EXPECT_EQ(Form2->RegFile, installerDir + QStringLiteral("/firma ustawienia.ini"));
    // Values of the [General] section land directly under the program's key, while another section
    // becomes a key below it, as Ports does here.
    EXPECT_EQ(TRegistry(ProgramKey).ReadString(QStringLiteral("DataPath")), QStringLiteral("/srv/dane/"));
    EXPECT_EQ(TRegistry(QStringLiteral("Software\\Velmo\\Tovra10\\Ports")).ReadString(QStringLiteral("COM1")),
              QStringLiteral("/dev/ttyUSB0"));
    // The module choice has its own settings file, and the imported values must not appear there.
    // The size is checked first because that file may be missing.
    EXPECT_FALSE(QFileInfo(locales).size() > 0 && ReadAll(locales).contains("COM1"));
    // Neither the group nor others may read the settings after the import.
    EXPECT_EQ(QFileInfo(TRegistry(ProgramKey).FileName()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // Refused: a folder part, a file that is no INI file, a missing one. Nothing changes.
    ASSERT_TRUE(WriteAll(installerDir + QStringLiteral("/sub/x.ini"), "[General]\nDID=1\n"));
    ASSERT_TRUE(WriteAll(installerDir + QStringLiteral("/bin.reg"), QByteArray("\x7f" "ELF\x02\x01\x00\x00\xff\xfe", 10)));
    ASSERT_TRUE(WriteAll(tmp.filePath(QStringLiteral("outside.ini")), "[General]\nDID=2\n"));
    // The files sub/x.ini and outside.ini exist and are well formed, so they are refused for the
    // folder part of the name alone. The backslash form is refused too, though on Linux it is a
    // legal file name.
    for (const char *name : {"sub/x.ini", "../outside.ini", "bin.reg", "brak.ini", "sub\\x.ini"})
        EXPECT_FALSE(ImportRegFile(installerDir, QString::fromLatin1(name))) << name;
    // Each of the well-formed files sets DID, so an import by mistake would leave the value
    // behind.
    EXPECT_FALSE(TRegistry(ProgramKey).ValueExists(QStringLiteral("DID")));
    EXPECT_TRUE(ImportRegFile(installerDir, QString()));  // empty: nothing to do
}

// ---- benchmark and screenshots -----------------------------------------------------------------

TEST_F(SetupTest, BenchmarkAgainstAPlainCopy)
{
    T10_BENCHMARK_ONLY();
    const QStringList entries = RealEntries();
    QElapsedTimer t;
    t.start();
    // The extraction is called directly, without the window, so that dialogs and the language step
    // do not count in the time.
    ASSERT_TRUE(ExtractFiles(tmp.filePath(QStringLiteral("inst")), tmp.filePath(QStringLiteral("inst/Dane")), nullptr));
    const qint64 install = t.nsecsElapsed();
    qint64 bytes = 0;
    t.restart();
    for (const QString &e : entries) {
        // The list is not among the installed files, so the plain copy leaves it out too.
        if (e == QStringLiteral("file.lst")) continue;
        const QString to = tmp.filePath(QStringLiteral("copy/") + e);
        QDir().mkpath(QFileInfo(to).absolutePath());
        ASSERT_TRUE(QFile::copy(BuildFile(e), to)) << qPrintable(e);
        bytes += QFileInfo(to).size();
    }
    // This time includes making the folders and asking for the sizes, which the loop does for each
    // file.
    const qint64 copy = t.nsecsElapsed();
    const qint64 setupSize = QFileInfo(QStringLiteral(T10_SETUP_EXE)).size();
    QProcess strip;
    // The stripped copy goes to the temporary folder, which leaves the built installer as it is
    // while giving its size without debug information.
    strip.start(QStringLiteral("strip"), {QStringLiteral("--strip-debug"), QStringLiteral("-o"), tmp.filePath(QStringLiteral("setup.s")),
                                          QStringLiteral(T10_SETUP_EXE)});
    strip.waitForFinished(30000);
    std::printf("installer benchmark: %d files, %lld bytes; install %.1f ms, plain copy %.1f ms; setup %lld bytes "
                "(%lld without debug information)\n",
                int(entries.size()) - 1, bytes, install / 1e6, copy / 1e6, setupSize,
                QFileInfo(tmp.filePath(QStringLiteral("setup.s"))).size());
    RecordProperty("install_ms", int(install / 1000000));
    RecordProperty("copy_ms", int(copy / 1000000));
    RecordProperty("setup_bytes", int(setupSize));
    EXPECT_GT(bytes, 0);
}

// Every text the language choice sets, in both languages, as the window and the shortcut dialog show them.
TEST_F(SetupTest, LanguageTextsOfTheWindowAndTheShortcutDialog)
{
    OpenInstaller();
    // The captions stand in the order in which they are gathered below: first the setup window,
    // then the shortcut dialog. A new control must be added at the same place in both.
    struct Texts { int language; QStringList memo, captions; };
    const Texts cases[] = {
        {LangPolish,
         {QStringLiteral("Witamy w programie instalacyjnym"), QStringLiteral("oprogramowania serwisowego"),
          QStringLiteral("central alarmowych  "), QStringLiteral("Velmo KV5, KV6, KV10"), QStringLiteral("TOVRA10.EXE"),
          QStringLiteral("wersja 1.00.030")},
         {QStringLiteral("Wersja językowa:"), QStringLiteral("polska"), QStringLiteral("angielska"), QStringLiteral("Folder docelowy:"),
          QStringLiteral("Przeglądaj..."), QStringLiteral("Dalej"), QStringLiteral("Anuluj"), QStringLiteral("Skróty"),
          QStringLiteral("Utwórz skrót do programu:"), QStringLiteral("na Pulpicie"), QStringLiteral("w Menu Start"),
          QStringLiteral("Tak"), QStringLiteral("Nie")}},
        {LangEnglish,
         {QStringLiteral(" "), QStringLiteral("This will install service software"), QStringLiteral("of security system control panels"),
          QStringLiteral("Velmo KV5, KV6, KV10"), QStringLiteral("TOVRA10.EXE"), QStringLiteral(" "), QStringLiteral("version 1.00.030")},
         {QStringLiteral("Language version:"), QStringLiteral("Polish"), QStringLiteral("English"), QStringLiteral("Target folder:"),
          QStringLiteral("Browse..."), QStringLiteral("Next"), QStringLiteral("Cancel"), QStringLiteral("Shorcut"),
          QStringLiteral("Create shortcut:"), QStringLiteral("Desktop"), QStringLiteral("Start Menu"), QStringLiteral("Yes"),
          QStringLiteral("No")}},
    };
    for (int round = 0; round < 2; ++round)  // there and back: every change rewrites every text
        for (const Texts &c : cases) {
            Form2->RG1->SetItemIndex(c.language);
            EXPECT_EQ(Form2->M1->Lines().List(), c.memo) << c.language;
            // The dialog is never shown here; its texts change together with the window's as soon
            // as the language is chosen.
            const QStringList shown = {Form2->RG1->Caption(), Form2->RG1->Buttons(0)->text(), Form2->RG1->Buttons(1)->text(),
                                       Form2->GroupBox1->Caption(), Form2->Button1->Caption(), Form2->BtnDalej->Caption(),
                                       Form2->BtnAnuluj->Caption(), Form3->Caption(), Form3->GroupBox1->Caption(),
                                       Form3->CheckBox1->Caption(), Form3->CheckBox2->Caption(), Form3->Button1->Caption(),
                                       Form3->Button2->Caption()};
            EXPECT_EQ(shown, c.captions) << c.language;
        }
}

// The agreement pages and the shortcut dialog belong to the setup window: transient
// for it, centred over it and inside the screen.
TEST_F(SetupTest, DialogsAreTransientForTheSetupWindowAndFitTheScreen)
{
    OpenInstaller();
    for (TForm *d : {static_cast<TForm *>(Form3), static_cast<TForm *>(FormLicencja), static_cast<TForm *>(FormLicencjaE)}) {
        EXPECT_EQ(d->parentWidget(), Form2) << qPrintable(d->objectName());
        EXPECT_TRUE(d->isWindow()) << qPrintable(d->objectName());
        // The size is far too large on purpose, so placing the dialog has to make it smaller and
        // not just move it.
        d->resize(4000, 3000);  // larger than any screen
        PlaceOverOwner(d);
        d->show();
        // A window has no native handle until it is created, so the dialog is shown before its
        // transient parent is asked for.
        ASSERT_TRUE(d->windowHandle());
        EXPECT_EQ(d->windowHandle()->transientParent(), Form2->windowHandle()) << qPrintable(d->objectName());
        const QRect avail = Form2->screen()->availableGeometry();
        EXPECT_TRUE(avail.contains(d->frameGeometry())) << qPrintable(d->objectName());
        d->hide();
        // The small size leaves room on the screen, so the position now follows from the owner and
        // not from the screen's edges.
        d->resize(300, 200);
        PlaceOverOwner(d);
        // Centred on the owner, give or take the frame the platform adds.
        EXPECT_LE((d->geometry().center() - Form2->frameGeometry().center()).manhattanLength(), 8)
            << qPrintable(d->objectName());
    }
}

// Qt's own dialogs (the folder chooser of "Przeglądaj...") speak the language of the installation.
TEST_F(SetupTest, QtTextsFollowTheInstallationLanguage)
{
    const QString title = QStringLiteral("Find Directory");
    // The text is translated anew at each call, so the lambda shows which translation is loaded at
    // that moment. Without one, translate() returns the English source text, which is what the
    // English installation expects.
    const auto shown = [&] { return QCoreApplication::translate("QFileDialog", "Find Directory"); };
    OpenInstaller();  // LC_ALL is Polish
    ASSERT_EQ(Form2->InstallLanguage(), LangPolish);
    EXPECT_NE(shown(), title);
    Form2->RG1->SetItemIndex(LangEnglish);
    EXPECT_EQ(shown(), title);
    // Going back to Polish shows that the translation is loaded again and not just removed once.
    Form2->RG1->SetItemIndex(LangPolish);
    EXPECT_NE(shown(), title);
}

TEST_F(SetupTest, Screenshots)
{
    OpenInstaller();
    EXPECT_TRUE(KeepShot(Form2, QStringLiteral("setup_pl.png")));
    Form2->RG1->SetItemIndex(LangEnglish);
    // The texts are checked between the pictures, so the English picture is taken after the
    // language has really changed.
    EXPECT_EQ(Form2->RG1->Caption(), QStringLiteral("Language version:"));
    EXPECT_EQ(Form3->Caption(), QStringLiteral("Shorcut"));
    EXPECT_EQ(Form3->CheckBox2->Caption(), QStringLiteral("Start Menu"));
    EXPECT_TRUE(KeepShot(Form2, QStringLiteral("setup_en.png")));
    // The pages and the dialog are opened with show(), which returns at once, so no timer is
    // needed to answer them. They stay open until TearDown deletes their owner.
    FormLicencja->show();
    EXPECT_TRUE(KeepShot(FormLicencja, QStringLiteral("setup_licencja.png")));
    FormLicencjaE->show();
    EXPECT_TRUE(KeepShot(FormLicencjaE, QStringLiteral("setup_licencja_e.png")));
    Form3->show();
    EXPECT_TRUE(KeepShot(Form3, QStringLiteral("setup_skroty.png")));
}
