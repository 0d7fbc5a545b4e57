// Data files: reading every stored layout, safe writing with a backup, the
// data-file index, the change test, the save question and re-packing.
#pragma once
#include <array>
#include <functional>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include "core/UnitConst.h"

// Sizes of the stored layouts.
constexpr int DosFileSize = 1536;
constexpr int LabelFileSize = 1586;
constexpr int Layout3124Size = 3124;
constexpr int Layout9730Size = 9730;

using TLabels = std::array<QByteArray, 26>;  // up to 60 bytes each, as stored
using TLayout3124 = CheckedArray<std::uint8_t, Layout3124Size>;
using TLayout9730 = CheckedArray<std::uint8_t, Layout9730Size>;

enum class TSaveAnswer { Yes, No, Cancel };

// What the file unit needs of the windows; defaults use message boxes.
struct TIoUi {
    std::function<void(const QString &)> ErrorBox;           // error box, OK
    std::function<TSaveAnswer(const QString &)> SaveQuestion; // warning, Yes/No/Cancel
    std::function<void()> Ding;                              // the error sound
    std::function<void(bool)> BusyCursor;                    // hourglass on/off
    std::function<void()> CommitEditorInfo;  // open editor's info text into DataFileRecord
    std::function<bool()> SaveCurrent;       // Save (or Save As for unnamed data); true when saved
    std::function<void(bool)> HoldLink;      // the link's handlers wait (on) or go on (off)
};
extern TIoUi IoUi;

// Runs job on a thread of its own while the calling (UI) thread paints in a
// loop that takes no user input and, through IoUi.HoldLink, runs no handler of
// the link; returns when the job is done. The UI thread's jobs reach the disk one
// at a time, in the order they were started: one started (from the loop) while
// another runs waits for it, on its own thread too.
void RunWhileResponsive(const std::function<void()> &job);
bool WaitingForDisk();  // true inside RunWhileResponsive

// Settings: the reader's fall-back passwords.
QString DefaultFilePassword();
QString SecondFilePassword();
// Key of the users block (a setting; delivered value "keep:Wander").
QString UsersBlockKey();

// Reads a file of any stored layout into rec; rec is written only on success.
bool ReadDataFile(const QString &path, TDataFileRecord &rec, const QString &password, bool showErrors);
// Saves rec as the current layout: a new file renamed over the old one, the
// old one kept as path + ".BAK". errorText (when given) receives the reason of a failure.
bool WriteDataFile(const QString &path, const TDataFileRecord &rec, const QString &password,
                   QString *errorText = nullptr);
// Names the current data file (empty: none) and, always with it, its event
// file: the name without extension + ".E" + DeviceType in two hex digits, or
// "tmp.ev" when no file is open.
void SetDataFileName(const QString &name);
// Whether the logged-in user may save files.
bool HasSaveRight();

TLabels ReadLabelFile(const QString &dataPath);
TLabels DecodeLabels(const std::uint8_t *bytes, int n);
void Convert3124To9730(const TLayout3124 &src, TLayout9730 &dst);
void Convert9730To11754(const TLayout9730 &src, TDataFileRecord &rec);
// The ten 51-byte info lines become the free-text form (trailing blanks and
// empty lines dropped, lines joined by CR LF, at most 500 characters).
void InfoLinesToFreeText(TDataFileRecord &rec);

// The data-file index.
QString DataFileIndexEntry(const TDataFileRecord &rec, const QString &fileName, bool *qualifies);
int DataFileTypeOf(const TDataFileRecord &rec);  // device type from marker/device string, -1 none
void BuildDataFileIndex(QStringList &index);  // at once; on DataFileIndex it drops a background build
// Builds DataFileIndex from the data folder in the background, after removing
// what killed saves left there; what needs the index calls WaitDataFileIndex() first. The result is dropped when the index
// was set otherwise meanwhile. UI thread only.
void StartDataFileIndex();
void WaitDataFileIndex();
bool DataFileIndexBuilding();
void DropDataFileIndexBuild();  // a build in progress goes on, its result unwanted
void AddDataFileIndexEntry(QStringList &index, const QString &path);

// The change test and the save question.
bool DataFileChanged(const QString &path);
// Notes the current data as unchanged (after New, a load or a save); the
// change test of unnamed data compares against this state.
void NoteDataUnchanged();
bool CurrentDataChangedSinceNote();
QString CurrentDataFolder();  // FileDir when the file came from elsewhere, else DataDir
TSaveAnswer AskSaveChanges(const QString &name);

// Re-packs every protected file of the data folder with the new password.
// A marker (kept in the settings, protected) names both passwords until
// ResumeRecodeDataFiles has found every file readable with FilePassword.
// Both write the marker first and re-pack nothing when it is not on disk.
bool NoteRecodePending(const QString &oldPassword, const QString &newPassword);
bool RecodeDataFiles(const QString &oldPassword, const QString &newPassword);
void ResumeRecodeDataFiles();

// Writes bytes as a new file renamed over path (nothing half written).
bool WriteFileSafely(const QString &path, const QByteArray &bytes, QString *errorText = nullptr);
