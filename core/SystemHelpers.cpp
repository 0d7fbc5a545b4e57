/*
 * Gathers small services for the windows and for program start. StartupCheck first takes the
 * single-instance guard, then looks at the colour depth, and its result says whether the program
 * goes on. Sounds, the folder dialog and the start-up questions each pass through a replaceable
 * function held in static storage, and an empty one means the built-in behaviour, or no observer
 * for sounds. The remaining functions work on their arguments or ask Qt.
 */
#include "core/SystemHelpers.h"
#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "platform/SingleInstance.h"
#include "platform/T10Dlg.h"
#include "platform/Sound.h"

const TFileVersion ProgramFileVersion{T10_VERSION};

namespace {

std::function<QString(QWidget *, const QString &)> g_folderBrowser;

TSingleInstance &InstanceGuard()
{
    // Made on first use and shared by StartupCheck and ReleaseInstanceGuard, so the release acts
    // on the very guard that was taken.
    static TSingleInstance guard;
    return guard;
}

}  // namespace

namespace {
std::function<void(const QString &)> g_soundObserver;
}

void SetSoundObserver(std::function<void(const QString &)> observer) { g_soundObserver = std::move(observer); }

bool PlayWave(const QString &name)
{
    // Told before the sound is tried, so the observer also hears of names that cannot be played.
    if (g_soundObserver) g_soundObserver(name);
    return Sound::PlayProgramSound(name);
}

void PlayWaveOrBeep(const QString &name)
{
    if (!PlayWave(name)) QApplication::beep();
}

QString BrowseForFolder(QWidget *owner, const QString &title)
{
    if (g_folderBrowser) return g_folderBrowser(owner, title);
    return T10Dlg::AskFolder(owner, title, QDir::homePath());
}

void SetFolderBrowser(std::function<QString(QWidget *, const QString &)> browser)
{
    g_folderBrowser = std::move(browser);
}

void AddRecentFile(QStringList &list, const QString &fileName)
{
    // Placed first so that the duplicate test below drops the older entry: adding B to A, B, C
    // gives B, A, B, C and then B, A, C.
    list.prepend(fileName);
    QStringList kept;
    for (const QString &f : list) {
        // The new name is tested like the others, so a file that does not exist yet is not listed.
        if (!QFileInfo(f).isFile() || kept.contains(f, Qt::CaseSensitive)) continue;
        kept.append(f);
    }
    while (kept.size() > RecentFilesMax) kept.removeLast();
    list = kept;
}

TStartupHooks &StartupHooks()
{
    static TStartupHooks hooks;
    return hooks;
}

void ReleaseInstanceGuard() { InstanceGuard().Release(); }

QString ProgramFileName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

bool StartupCheck(const QString &editionCode)
{
    TStartupHooks &h = StartupHooks();
    const QString program = ProgramFileName();
    const QString guardName = h.GuardName.isEmpty() ? program : h.GuardName;

    QString error;
    // A refusal has two meanings: with an error text the guard could not be set up, and without
    // one another instance holds it.
    if (!InstanceGuard().Acquire(guardName, &error)) {
        if (!error.isEmpty()) {
            // The guard itself is broken (no lock file): let the program run.
            std::fprintf(stderr, "%s: single-instance guard unavailable: %s\n", qPrintable(program), qPrintable(error));
        } else {
            const QString text = editionCode == QLatin1String("DEU")
                ? Tekst(txt::StartupProgramDeu) + QStringLiteral(" \"") + program + QStringLiteral("\" ") + Tekst(txt::StartupAlreadyRunningDeu)
                : Tekst(txt::StartupProgram) + QStringLiteral(" \"") + program + QStringLiteral("\" ") + Tekst(txt::StartupAlreadyRunning);
            // Written before the message box, which waits for the user, so a terminal shows the
            // reason at once.
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            std::fflush(stderr);
            if (h.Information)
                h.Information(Tekst(txt::StartupInfoCaption), text);
            else
                QMessageBox::information(nullptr, Tekst(txt::StartupInfoCaption), text);
            return false;
        }
    }

    const int depth = h.ColourDepth ? h.ColourDepth() : ScreenBitsPerPixel(nullptr);
    // A depth of 0 means no screen was found and asks nothing. 8 bits are 256 colours, so the
    // question comes for 1 to 7 bits.
    if (depth > 0 && depth < 8) {
        const QString text = Tekst(txt::StartupProgram) + QChar(' ') + program + Tekst(txt::StartupNeedsColours) + QChar('\n')
            + Tekst(txt::StartupMayHang) + QChar('\n') + Tekst(txt::StartupContinue);
        // The user's answer is the result of the whole check: No ends the program.
        if (h.WarningYesNo) return h.WarningYesNo(Tekst(txt::StartupWarningCaption), text);
        return QMessageBox::warning(nullptr, Tekst(txt::StartupWarningCaption), text, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    }
    return true;
}

int ScreenBitsPerPixel(QWidget *window)
{
    QScreen *s = window ? window->screen() : nullptr;
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->depth() : 0;
}

QString FormatProgramVersion(const TFileVersion &v)
{
    return QString::number(v.Major & 0xFF) + QChar('.') + QString::number(v.Minor & 0xFF)
        + QString::number(v.Release & 0xFF) + QChar('.') + ZeroPad(QString::number(v.Build & 0xFF), 3);
}

QString GetProgramVersion() { return FormatProgramVersion(ProgramFileVersion); }

bool IsWin9x() { return false; }

bool GetWindowAnimation() { return QApplication::isEffectEnabled(Qt::UI_General); }

bool SetWindowAnimation(bool on)
{
    QApplication::setEffectEnabled(Qt::UI_General, on);
    // Success is judged by reading the setting back, since the setter returns nothing.
    return QApplication::isEffectEnabled(Qt::UI_General) == on;
}
