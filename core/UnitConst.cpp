/*
 * Defines the program-wide variables with their start values and can put them all back. The images
 * and buffers are zeroed at load, while the settings and link state start from the values given
 * here. Other units read and write these variables directly, so a reset is seen everywhere at
 * once.
 */
#include "core/UnitConst.h"
#include "core/UnitIO.h"

TPanelImage PanelImage{};
TPanelImage PanelImageRef{};
namespace {
// The field bindings' default images (a page that names none binds these).
[[maybe_unused]] const bool g_programImages = (ProgramImages = {&PanelImage, &PanelImageRef}, true);
}
TEventReadBuffer EventReadBuffer{};
TLcdImages LcdImages{};
TDataFileRecord DataFileRecord{};
TRemoteTable RemoteTable{};

TDeviceType DeviceType = 80;
TCommState CommState = stop_;
std::uint8_t LastPanelError = 0;
bool LocalLink = false;
bool PanelConnected = false;
bool EndCommandSent = false;
bool DataReadDone = false;
bool WritePending = false;
bool NewPasswordsNeeded = false;
std::uint8_t ModemPhase = 0;
std::uint8_t Kv5Version = 8;
std::uint16_t ProgressStepMax = 0;
bool PcSpeakerBeep = false;
std::uint16_t LastImageBlock = 47;
std::uint8_t PanelRevDate = 0;
std::uint8_t LocalBaudIndex = 3;
std::uint8_t ModuleBaudIndex = 4;

QString DataFileName;
QString DataDir;
QString FileDir;
// SetDataFileName returns to this name when the data file has none; otherwise it derives one from
// the file name and DeviceType.
QString EventFileName = QStringLiteral("tmp.ev");
QString PanelPhone;
QString FilePassword;
QStringList DataFileIndex;
QStringList RecentFiles;
QString SessionComputerPassword;
QString DefaultComputerPassword;

// Outside 1 to 17 nobody is logged in, and CurrentUserHas refuses every right.
std::int32_t CurrentUser = -1;
CheckedRange<TProgUser, 1, 17> ProgUsers{};

QString ModelPrefix = QStringLiteral("KV");
QString RegistryKey = QStringLiteral("Software\\Velmo\\");
QString ResultMessage;
QString ErrorMessage;
QString PhoneDigits;

std::uint8_t &LcdByte(int flatIndex)
{
    // Tested on the flat index, so that an error reports the caller's own number and not a part of
    // it.
    if (flatIndex < 0 || flatIndex >= 8192)
        RaiseRangeError("LCD image", flatIndex, 0, 8191);
    // Each image has 2048 bytes: index 5000 is image 2, byte 904.
    return LcdImages[flatIndex / 2048][flatIndex % 2048];
}

// Repeats the start values of the definitions above, so a new variable or a changed value must be
// entered in both places.
void ResetSharedData()
{
    PanelImage.fill(0);
    PanelImageRef.fill(0);
    EventReadBuffer.fill(0);
    for (auto &img : LcdImages) img.fill(0);
    DataFileRecord.fill(0);
    for (auto &r : RemoteTable) r.fill(0);
    DeviceType = 80;
    CommState = stop_;
    LastPanelError = 0;
    LocalLink = false;
    PanelConnected = false;
    EndCommandSent = false;
    DataReadDone = false;
    WritePending = false;
    NewPasswordsNeeded = false;
    ModemPhase = 0;
    Kv5Version = 8;
    ProgressStepMax = 0;
    PcSpeakerBeep = false;
    LastImageBlock = 47;
    PanelRevDate = 0;
    LocalBaudIndex = 3;
    ModuleBaudIndex = 4;
    DataFileName.clear();
    DataDir.clear();
    FileDir.clear();
    EventFileName = QStringLiteral("tmp.ev");
    PanelPhone.clear();
    FilePassword.clear();
    // Must come before the list is cleared. A pending build stores its result if DataFileIndex
    // equals what it was at the build's start, so one begun with an empty list would fill the
    // cleared list again.
    DropDataFileIndexBuild();
    DataFileIndex.clear();
    RecentFiles.clear();
    SessionComputerPassword.clear();
    DefaultComputerPassword.clear();
    CurrentUser = -1;
    // Value-initialised to zeros: empty password and name, and no rights.
    for (auto &u : ProgUsers) u = TProgUser{};
    ModelPrefix = QStringLiteral("KV");
    RegistryKey = QStringLiteral("Software\\Velmo\\");
    ResultMessage.clear();
    ErrorMessage.clear();
    PhoneDigits.clear();
}
