// Program-wide data: the current device, its memory images, the event buffer,
// the current data file, link flags, message texts and program users.
// Plain globals, reached directly by every subsystem; all on the UI thread.
#pragma once
#include <cstdint>
#include <QString>
#include <QStringList>
#include "core/DeviceFamilies.h"
#include "platform/PanelImage.h"
#include "platform/T10Error.h"

// ---- device types -------------------------------------------------------
using TDeviceType = std::uint8_t;

inline bool IsKv10(int t) { return DeviceFamilyOf(t) == TDeviceFamily::Kv10; }
inline bool IsKv5(int t) { return DeviceFamilyOf(t) == TDeviceFamily::Kv5; }
inline bool IsKv6(int t) { return DeviceFamilyOf(t) == TDeviceFamily::Kv6; }
inline bool IsWirelessCtl(int t) { return DeviceFamilyOf(t) == TDeviceFamily::Wireless; }
inline bool IsCmx(int t) { return DeviceFamilyOf(t) == TDeviceFamily::Cmx; }

// ---- link states --------------------------------------------------------
using TCommState = std::uint8_t;
enum : TCommState {
    stop_ = 0,
    odczyt_ = 1,
    zapis_ = 2,
    zda_odczyt_ = 3,
    zda_kas_ = 4,       // never entered
    online_ = 5,
    LCDrd_ = 6,
    LCDwr_ = 7,
    modem_ = 8,
    modem_ready_ = 9,
    modem_odczyt_ = 10,
    modem_zapis_ = 11,
    modem_zda_odczyt_ = 12,  // never entered
    modem_online_ = 13,
    radio_transfer_ = 14,    // the radio receiver's transfer (no name of its own)
    start_rs_kv6_ = 15       // "Start RS dla KV6"
};
inline bool InModemStates(int s) { return s >= 9 && s <= 13; }  // ModemStates

// ---- images and buffers -------------------------------------------------
using TLcdKeypadImage = CheckedArray<std::uint8_t, 2048>;
using TLcdImages = CheckedArray<TLcdKeypadImage, 4>;
using TEventReadBuffer = CheckedArray<std::uint8_t, 3072>;

// The data-file record as plain bytes (layout: the data-file unit).
constexpr int DataFileRecordSize = 11754;
using TDataFileRecord = CheckedArray<std::uint8_t, DataFileRecordSize>;
namespace DfOfs {
constexpr int Check = 0;          // 4 bytes
constexpr int Lcd = 4;            // 8192 bytes, four keypad images
constexpr int Info = 8196;        // 510 bytes
constexpr int InfoSize = 510;
constexpr int Image = 8706;       // 1024
constexpr int ImageRef = 9730;    // 1024
constexpr int Phone = 10754;      // string[16]
constexpr int Kv5Version = 10771; // string[4]
constexpr int DeviceString = 10776; // string[7]
constexpr int Unused = 10784;     // 970
}

constexpr int RemoteRecordSize = 52;
using TRemoteRecord = CheckedArray<std::uint8_t, RemoteRecordSize>;
using TRemoteTable = CheckedArray<TRemoteRecord, 351>;

extern TPanelImage PanelImage;
extern TPanelImage PanelImageRef;
extern TEventReadBuffer EventReadBuffer;
extern TLcdImages LcdImages;
extern TDataFileRecord DataFileRecord;
extern TRemoteTable RemoteTable;

// Flat byte access over the four LCD images (0..8191).
std::uint8_t &LcdByte(int flatIndex);

// ---- device and link state ----------------------------------------------
extern TDeviceType DeviceType;
extern TCommState CommState;
extern std::uint8_t LastPanelError;
extern bool LocalLink;
extern bool PanelConnected;
extern bool EndCommandSent;
extern bool DataReadDone;
extern bool WritePending;
extern bool NewPasswordsNeeded;
extern std::uint8_t ModemPhase;
// The KV-5's minor firmware version (x.yy): its link scramble table, 0 to 11.
extern std::uint8_t Kv5Version;
extern std::uint16_t ProgressStepMax;
extern bool PcSpeakerBeep;
extern std::uint16_t LastImageBlock;
extern std::uint8_t PanelRevDate;
constexpr std::uint8_t WirelessBaudIndex = 5;  // 9600
extern std::uint8_t ModuleBaudIndex;  // CMX module: 4800 at start, moved by the speed search
extern std::uint8_t LocalBaudIndex;
constexpr std::uint16_t RxRingSize = 512;

// Speeds of the port component's list, by index.
constexpr int BaudRates[13] = {110, 300, 1200, 2400, 4800, 9600, 19200, 38400,
                               57600, 115200, 230400, 460800, 921600};

// ---- current file and folders -------------------------------------------
extern QString DataFileName;
extern QString DataDir;
extern QString FileDir;
extern QString EventFileName;
extern QString PanelPhone;
extern QString FilePassword;
extern QStringList DataFileIndex;
extern QStringList RecentFiles;
extern QString SessionComputerPassword;
extern QString DefaultComputerPassword;

// ---- program users ------------------------------------------------------
#pragma pack(push, 1)
struct TProgUser {
    std::uint8_t Password[17];  // length byte + up to 16 characters
    std::uint8_t Name[25];      // length byte + up to 24 characters
    std::uint16_t Rights;       // TUserRight bits
};
#pragma pack(pop)
static_assert(sizeof(TProgUser) == 44);

enum TUserRight : int {
    urCommPasswords = 1,
    urReadData = 2,
    urWriteData = 3,
    urReadEvents = 4,
    urTelephone = 5,
    urSaveFiles = 6,
    urPrint = 7,
    urPortConfig = 15
};

extern std::int32_t CurrentUser;
extern CheckedRange<TProgUser, 1, 17> ProgUsers;
// Whether the logged-in user has the right; nobody has any before the login.
inline bool CurrentUserHas(TUserRight r)
{
    return CurrentUser >= 1 && CurrentUser <= 17 && ((ProgUsers[CurrentUser].Rights >> r) & 1);
}

// ---- texts, keys and messages -------------------------------------------
extern QString ModelPrefix;
extern QString RegistryKey;
extern QString ResultMessage;
extern QString ErrorMessage;

// ---- characters and fixed addresses -------------------------------------
inline bool IsPrintableChar(unsigned c) { return c >= 32 && c <= 255; }  // PrintableChars
extern QString PhoneDigits;  // characters allowed in telephone numbers

constexpr std::uint16_t LcdGotoAddr = 212;
constexpr std::uint16_t LcdStateSymbolsAddr = 213;
constexpr std::uint16_t LcdOptionsAddr = 215;
constexpr std::uint16_t LcdOptions2Addr = 216;
constexpr std::uint16_t LcdOptions3Addr = 217;
constexpr std::uint16_t LcdInputLimitsAddr = 218;
constexpr std::uint16_t LcdInputMasksAddr = 222;
constexpr std::uint16_t LcdUserNamesAddr = 262;
constexpr std::uint16_t LcdPartitionNamesAddr = 1094;
constexpr std::uint16_t LcdInputNamesAddr = 1174;
constexpr std::uint16_t LcdOutputNamesAddr = 1430;
constexpr std::uint16_t LcdStateCharsAddr = 1526;

// Puts every variable back to its value at load (used by start-up and tests).
void ResetSharedData();
