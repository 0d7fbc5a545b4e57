// Test entry: a headless application, a private settings folder per process.
#include <cstdio>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "platform/TApplication.h"
#include "wireless/UnitRadio.h"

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
    return RUN_ALL_TESTS();
}
