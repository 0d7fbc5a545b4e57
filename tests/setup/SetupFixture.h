// Installer tests: a private home (desktop, menus, data and settings folders),
// fake payloads made with rcc, and the installer's windows driven as a user does.
#pragma once
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QResource>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include "platform/T10Settings.h"
#include "setup/LicencjaT10.h"
#include "setup/SetupTools.h"
#include "setup/Unit2.h"
#include "setup/Unit3.h"

namespace setuptest {

// A missing file and an empty one both give empty bytes, so a comparison of two ReadAll results
// needs at least one file known to have content.
inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString &path, const QByteArray &b)
{
    // Parent folders are made first, so tests can name files in folders that do not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// A payload of its own: entries (list order) with their bytes; an entry
// without bytes is listed but has no resource.
struct FakeFile {
    QString entry;
    QByteArray bytes;
    // False leaves the entry in the list but out of the resources, which makes copying fail at
    // that entry.
    bool present = true;
};

// Gives each test its own home and the recorded answers of the message box and folder chooser. A
// test may call UseFakePayload before the installation; Install opens the window if none is open.
// To install afresh, a test deletes Form2 and sets it to null first.
class SetupTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString home, installerDir;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        home = tmp.filePath(QStringLiteral("home"));
        installerDir = tmp.filePath(QStringLiteral("installer"));
        QDir().mkpath(home);
        QDir().mkpath(installerDir);
        // These variables also reach the programs a test starts, so the installed program sees the
        // same private home.
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
        // The installer's settings go where the installed program, run from here, reads them.
        T10Settings::ForgetStores();
        // Qt keeps its settings path once it has worked it out, so changing XDG_CONFIG_HOME alone
        // would leave a later test with the earlier folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home + QStringLiteral("/.config"));
        qunsetenv("XDG_DESKTOP_DIR");
        qputenv("LC_ALL", "pl_PL.UTF-8");
        // The answerers capture this fixture, so TearDown has to remove them before the object
        // goes.
        T10setup::SetMessageAnswerer([this](const QString &t) { messages << t; });
        T10setup::SetFolderAnswerer([this](const QString &start) {
            browseStarts << start;
            return browseAnswer;
        });
        T10setup::SetPayloadRoot(QStringLiteral(":/payload"));
    }

    void TearDown() override
    {
        delete Form2;  // and the dialogs it owns
        Form2 = nullptr;
        T10setup::SetMessageAnswerer(nullptr);
        T10setup::SetFolderAnswerer(nullptr);
        T10setup::SetPayloadRoot(QStringLiteral(":/payload"));
    }

    // Registers a payload made of files and returns nothing; the installer then reads it.
    void UseFakePayload(const std::vector<FakeFile> &files, const QString &version = QStringLiteral("1.00.030"))
    {
        // Registered resources outlive a test, so the number runs on for the whole process and
        // each payload gets its own root.
        static int n = 0;
        const QString dir = tmp.filePath(QStringLiteral("fake%1").arg(++n));
        QString list, qrc = QStringLiteral("<RCC><qresource prefix=\"/payload\">\n");
        for (const FakeFile &f : files) {
            // The entry is listed before the check for its bytes; that order produces a listed
            // entry without a resource.
            list += f.entry + QLatin1Char('\n');
            if (!f.present) continue;
            const QString src = dir + QStringLiteral("/src/") + T10setup::ResourceName(f.entry);
            ASSERT_TRUE(WriteAll(src, f.bytes));
            qrc += QStringLiteral("<file alias=\"%1\">%2</file>\n").arg(T10setup::ResourceName(f.entry), src);
        }
        // The list ends with its own name and then the version, the form that the readers of the
        // list expect.
        list += QStringLiteral("file.lst\n") + version + QLatin1Char('\n');
        ASSERT_TRUE(WriteAll(dir + QStringLiteral("/file.lst"), list.toUtf8()));
        qrc += QStringLiteral("<file alias=\"FILE_LST\">%1/file.lst</file>\n</qresource></RCC>\n").arg(dir);
        ASSERT_TRUE(WriteAll(dir + QStringLiteral("/p.qrc"), qrc.toUtf8()));
        QProcess rcc;
        rcc.start(QStringLiteral(T10_RCC), {QStringLiteral("--binary"), QStringLiteral("-o"), dir + QStringLiteral("/p.rcc"),
                                            dir + QStringLiteral("/p.qrc")});
        ASSERT_TRUE(rcc.waitForFinished(30000));
        ASSERT_EQ(rcc.exitCode(), 0) << rcc.readAllStandardError().constData();
        const QString root = QStringLiteral("/fake%1").arg(n);
        ASSERT_TRUE(QResource::registerResource(dir + QStringLiteral("/p.rcc"), root));
        // The root given at registration comes before the prefix in the qrc file: the first
        // payload is found under :/fake1/payload.
        T10setup::SetPayloadRoot(QLatin1Char(':') + root + QStringLiteral("/payload"));
    }

    // The installer's windows, created as its main block creates them.
    void OpenInstaller()
    {
        // Form2 comes first because it is the parent of the other three and deletes them with
        // itself.
        Form2 = new TForm2(installerDir);
        Form3 = new TForm3(Form2);
        FormLicencja = new TFormLicencja(Form2);
        FormLicencjaE = new TFormLicencjaE(Form2);
        Form2->Show();
    }

    // Next with the agreement accepted; the shortcut dialog answered with Tak
    // (shortcuts) or Nie. Returns once the click is over.
    void Install(int language, const QString &target, bool shortcuts = true, bool accept = true)
    {
        if (!Form2) OpenInstaller();
        Form2->RG1->SetItemIndex(language);
        // The field is read-only for the user, so setting it here stands in for choosing a folder
        // with the browse button.
        Form2->Edit1->SetText(target);
        agreementShown = shortcutShown = false;
        // The click on BtnDalej does not return while a dialog waits for an answer. The timer
        // fires inside the dialog's own event loop, finds the visible dialog and presses its
        // buttons.
        QTimer pilot;
        pilot.setInterval(5);
        QObject::connect(&pilot, &QTimer::timeout, [&] {
            for (TFormLicencjaBase *page : {static_cast<TFormLicencjaBase *>(FormLicencja),
                                            static_cast<TFormLicencjaBase *>(FormLicencjaE)})
                if (page && page->isVisible()) {
                    agreementShown = true;
                    agreementPage = page;
                    if (accept) {
                        page->RadioGroup1->SetItemIndex(0);
                        page->BtnDalej->Click();
                    } else {
                        page->BtnAnuluj->Click();
                    }
                }
            if (Form3 && Form3->isVisible()) {
                shortcutShown = true;
                (shortcuts ? Form3->Button1 : Form3->Button2)->Click();
            }
        });
        pilot.start();
        Form2->BtnDalej->Click();
        pilot.stop();
    }

    // Joining with '|' lets a test compare several memo lines as one string.
    QString Memo() const { return Form2->M1->Lines().List().join(QLatin1Char('|')); }

    QStringList messages, browseStarts;
    QString browseAnswer;
    bool agreementShown = false, shortcutShown = false;
    TFormLicencjaBase *agreementPage = nullptr;
};

}  // namespace setuptest
