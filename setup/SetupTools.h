// The installer's own file, settings and desktop routines.
#pragma once
#include <functional>
#include <QString>
#include <QStringList>

class TGauge;
class QWidget;

namespace T10setup {

// The program the installer carries and its settings keys.
inline const QString ProgramEntry = QStringLiteral("Tovra10");
// The print server's helper, run by the program.
inline const QString PrintHelperEntry = QStringLiteral("t10print");
inline const QString LocalesKey = QStringLiteral("Software\\Velmo\\Locales");
inline const QString ProgramKey = QStringLiteral("Software\\Velmo\\Tovra10");
inline const QString ModuleExt = QStringLiteral("qm");
inline const QString ListResource = QStringLiteral("file_lst");

// Installation status while Next runs.
enum : int { StatusOk = 1, StatusCopyFailed = -333, StatusRenameFailed = -444, StatusRegistryFailed = -222 };
enum : int { LangPolish = 0, LangEnglish = 1 };

// Root of the payload resources (":/payload"); tests point it at a payload of their own.
QString PayloadRoot();
void SetPayloadRoot(const QString &root);

// Resource name of a list entry: blanks, "-", ".", "\" and "/" become "_";
// upper case, since names are matched without regard to case.
QString ResourceName(const QString &entry);
// The lines of a payload resource; empty when it is missing.
QStringList LoadFileList(const QString &resourceName);
// Writes one resource to folder + entry (folder ends with "/"), creating the
// entry's subfolders; the file is written under a new name and renamed over
// the old one, so a failure keeps an existing file. The program entry is made
// executable.
bool ExtractResourceFile(const QString &folder, const QString &resourceName, const QString &entry);
// Every entry of the list but the last (the version) into target; entries in
// the payload's data folder ("Dane/...", any case) go into dataFolder instead.
// The gauge (may be null) runs from 0 to the number of entries. file.lst is
// removed at the end.
bool ExtractFiles(const QString &target, const QString &dataFolder, TGauge *gauge);

// The data folder's name beside the program in each edition, as the program's
// texts give it ("Dane", translated "Data" by the English module).
QString EditionDataFolderName(int language);
// The folder the installed program will take its data files from: the data
// folder its settings already hold (an earlier run's, or the user's choice),
// else target + the edition's folder name. No trailing "/".
QString InstallDataFolder(const QString &target, int language);

// A file of folder whose name equals name without regard to case; empty when none.
QString FindNoCase(const QString &folder, const QString &name);
// Deletes every file of folder named name without regard to case.
void DeleteNoCase(const QString &folder, const QString &name);
// Renames the file named from (without regard to case) to its own base name
// with the extension newExt; false when there is none or the rename fails.
bool RenameExtNoCase(const QString &folder, const QString &from, const QString &newExt);
// The language step after the extraction: deletes the other language's files,
// for English renames the module and the templates and selects the module.
// Returns the new status (the one given when nothing failed).
int ApplyLanguage(const QString &target, int language, int status);

// Writes a string value into our settings store; false when it could not be stored.
bool WriteRegistryString(const QString &key, const QString &name, const QString &text);

// The folder t10.ini's "path" gives when absolute, else $XDG_DATA_HOME/Velmo/Tovra10.
QString DefaultTarget();
QString TargetFromIni(const QString &path);
// 0 (Polish) when the locale's language is Polish, else 1; the first
// non-empty of LC_ALL, LC_MESSAGES and LANG decides.
int LanguageForLocale(const QString &lcAll, const QString &lcMessages, const QString &lang);
int LanguageFromEnvironment();
// True when a folder name holds a control character.
bool HasControlChar(const QString &s);

// Desktop-entry escaping: a string value, and one argument of Exec.
QString DesktopString(const QString &s);
QString DesktopExecArg(const QString &arg);
// The text of the program's desktop entry.
QString DesktopEntry(const QString &program, const QString &args, const QString &workDir, const QString &icon);
// Writes the desktop entry (desktop: "<name>.desktop" in the desktop folder,
// made executable; else "<group>-<name>.desktop" in the applications folder).
// Failures go to stderr only.
bool CreateShortcut(const QString &program, const QString &args, const QString &workDir, bool onDesktop,
                    const QString &group);

// "regfile" of t10.ini: a plain file name in the installer's folder, read as an
// INI file of our settings' format and merged into Tovra10's settings only.
// False (and a line on stderr) when refused or unreadable.
bool ImportRegFile(const QString &installerDir, const QString &name);

// Texts of the window: the welcome lines and the lines the memo gets for a status.
QStringList WelcomeLines(int language, const QString &version);
QStringList StatusLines(int status, int language);

// Before a dialog of the setup window shows: it is made to fit the screen of
// its owner (the window it is transient for) and centred over the owner.
void PlaceOverOwner(QWidget *dialog);

// Dialog answerers for tests: a message box and the folder chooser.
void SetMessageAnswerer(std::function<void(const QString &text)> answerer);
void SetFolderAnswerer(std::function<QString(const QString &start)> answerer);
void ShowError(QWidget *owner, const QString &text);
QString ChooseFolder(QWidget *owner, const QString &start);

}  // namespace T10setup
