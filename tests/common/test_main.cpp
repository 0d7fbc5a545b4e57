// Test entry: a headless application, a private settings folder per process
// and a fresh one for each test, since a process runs many tests.
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include "comm/UnitKonf.h"
#include "comm/UnitModem.h"
#include "core/PrintTarget.h"
#include "platform/QtTranslation.h"
#include "platform/T10Settings.h"
#include "platform/TApplication.h"
#include "wireless/UnitRadio.h"

namespace {
// The C library's messages (the system's reasons in error texts) in English,
// as Qt's: the "C" message locale does not consult LANGUAGE either.
void EnglishSystemMessages() { std::setlocale(LC_MESSAGES, "C"); }

// What one test leaves in the process's own state does not reach the next:
// the settings start empty, no write failure is pending, Qt's texts and the
// system's messages are English (and LANGUAGE, which programs started by a
// test inherit, is as the run began), and nothing is known of the printers.
class FreshTestState : public ::testing::EmptyTestEventListener {
public:
    explicit FreshTestState(const QString &home)
        : m_home(home), m_hadLanguage(qEnvironmentVariableIsSet("LANGUAGE")), m_language(qgetenv("LANGUAGE"))
    {
    }
    void OnTestStart(const ::testing::TestInfo &) override
    {
        T10Settings::ForgetStores();
        T10Settings::ResetWriteFailure();
        const QString config = QDir(m_home).filePath(QStringLiteral("config-%1").arg(++m_count));
        QDir().mkpath(config);
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        LoadQtTranslation(true);
        if (m_hadLanguage)
            qputenv("LANGUAGE", m_language);
        else
            qunsetenv("LANGUAGE");
        EnglishSystemMessages();
        // No printers, known at once (a print goes to a PDF file); the tests of
        // the background question install the system's.
        TPrintCanvas::SetPrinterQuery([] { return QList<TPrinterInfo>(); });
        // What the program makes beside itself by default (the data folder, modem.ini) goes
        // to the test's own folder: parallel tests share the program's folder.
        const QString files = QDir(m_home).filePath(QStringLiteral("files-%1").arg(m_count));
        QDir().mkpath(files);
        DefaultDataParent = files;
        TFormModem::IniDir = files;
    }

private:
    QString m_home;
    bool m_hadLanguage;
    QByteArray m_language;
    int m_count = 0;
};
}  // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) {
        // Without it the settings would go to the shared working folder.
        fprintf(stderr, "No private test folder: %s\n", qPrintable(home.errorString()));
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", QDir(home.path()).filePath("run").toUtf8());
    QDir().mkpath(QDir(home.path()).filePath("run"));
    QFile::setPermissions(QDir(home.path()).filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("T10_TEST_HOME", home.path().toUtf8());
    // Parallel tests share the program's folder: the remote name list goes here.
    TFormRadio::NameListDir = home.path();
    TApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshTestState(home.path()));
    return RUN_ALL_TESTS();
}
