// System helpers shared by every window: sounds, the folder browser, the
// recent-files list, the start-up checks (single instance, colour depth), the
// program version text and the window-animation switch.
#pragma once
#include <cstdint>
#include <functional>
#include <QString>
#include <QStringList>

class QWidget;

constexpr std::uint16_t RecentFilesMax = 6;

// Plays the program's sound of that name (DING, RING, TUDUDU, WOP; letter case
// aside) without waiting; false, silently, when there is no such sound.
bool PlayWave(const QString &name);
// PlayWave, and the system beep when the sound cannot be played.
void PlayWaveOrBeep(const QString &name);
// Tests see the name of every sound asked for; an empty function ends it.
void SetSoundObserver(std::function<void(const QString &)> observer);

// A folder chosen by the user, or an empty text on Cancel.
QString BrowseForFolder(QWidget *owner, const QString &title);
// Tests replace the dialog; an empty function restores it.
void SetFolderBrowser(std::function<QString(QWidget *, const QString &)> browser);

// Name at the top; entries whose file does not exist and later duplicates
// (exact comparison) removed; at most RecentFilesMax kept.
void AddRecentFile(QStringList &list, const QString &fileName);

// The start-up checks before any window exists; false: the program ends.
// A running instance (guard named after the program file) refuses the start;
// otherwise a screen of fewer than 256 colours asks whether to go on.
bool StartupCheck(const QString &editionCode);

// What StartupCheck shows and asks, and the guard's name; tests replace them.
struct TStartupHooks {
    std::function<void(const QString &caption, const QString &text)> Information;
    std::function<bool(const QString &caption, const QString &text)> WarningYesNo;
    std::function<int()> ColourDepth;
    QString GuardName;  // empty: the program file's name
};
TStartupHooks &StartupHooks();
void ReleaseInstanceGuard();  // ends the guard StartupCheck took

// Bits per pixel of the window's screen (the primary screen without a window);
// 0 when there is no screen.
int ScreenBitsPerPixel(QWidget *window = nullptr);

// The program file's version.
struct TFileVersion {
    unsigned Major, Minor, Release, Build;
};
extern const TFileVersion ProgramFileVersion;
// "1.00.030" for 1.0.0.30: major ".", minor and release together, ".", build in
// three digits; each number gives its low byte only.
QString FormatProgramVersion(const TFileVersion &v);
QString GetProgramVersion();

// The file name of the program without its folder.
QString ProgramFileName();

// Always false: no such platform here.
bool IsWin9x();

// The session's window/UI animation switch, not stored anywhere.
bool GetWindowAnimation();
bool SetWindowAnimation(bool on);
