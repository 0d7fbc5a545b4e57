// The TRU-100 controller's configuration in the shared buffers: the block map
// of the 177 transfer blocks, the device records, the device types with their
// configuration byte forms, the bus modes and the value helpers.
#pragma once
#include <cstdint>
#include <QDateTime>
#include <QString>
#include "core/UnitConst.h"

namespace rbz {
constexpr int BlockCount = 177;         // 0..176
constexpr int LastImageBlock = 80;      // blocks 0..80: PanelImage bytes 8n..8n+7
constexpr int FirstNameBlock = 81;      // blocks 81..176: the names area
constexpr int NamesRefOffset = 2048;    // reference copy of the names in LcdImages
constexpr int Positions = 48;
constexpr int PollPeriodAddr = 0, InputTypeAddr = 1, SignalAddr = 2, BusAddrAddr = 4, InputsNcAddr = 5;
constexpr int FilterAddr = 16, ConfigAddr = 64, JamAddr = 112, JamLevelAddr = 113, JamCountAddr = 114;
constexpr int ExpanderTamperAddr = 116, TypeAddr = 128, IdentifierAddr = 224, TestStartAddr = 240;
constexpr int RecordAddr = 256;
}

// Names area and its reference (LcdImages bytes 0..767 and 2048..2815).
std::uint8_t &RbzNameByte(int offset, bool reference = false);
QString RbzName(int position, bool reference = false);      // position 1..48
void RbzSetName(int position, const QString &text);         // blank-padded to 16, never past its slot

// ---- block map -------------------------------------------------------------
// The 8 bytes a write sends for block n.
void RbzBlockBytes(int block, std::uint8_t out[8]);
// A read block stored into both buffers (blocks 81..125 also into the images at 8n).
void RbzStoreBlock(int block, const std::uint8_t data[8], bool workingToo = true);
// Whether block n differs from its reference.
bool RbzBlockChanged(int block);
// Block n copied from the working data into its reference.
void RbzBlockToReference(int block);
// The offset the trace line names: 8n, or 8(n-81) inside the names area.
int RbzBlockOffset(int block);

// ---- device records --------------------------------------------------------
int RbzRecordAddr(int position);                  // 1..48
std::uint32_t RbzSerial(int position, const TPanelImage &img = PanelImage);  // low 20 bits
std::uint8_t RbzType(int position);
bool DevicePositionUsed(int position);
bool SerialNotRegistered(std::uint32_t serial);
std::uint8_t DeviceTypeOfSerial(std::uint32_t serial);  // three bytes, exact
int FindFreeDeviceSlot(std::uint8_t type);        // 49 when there is none
QString SerialText(std::uint32_t serial);         // 7 digits
// The first position of the device that position p belongs to (p itself when its type is set).
int RbzFirstPosition(int position);

// The serial number (low 20 bits) of a record's first three bytes.
std::uint32_t RbzSerialOf(const std::uint8_t *record);

// ---- live state the controller reports (kept in both images) ----------------
std::uint8_t RbzDeviceStatus(int position);                 // record byte 5
bool RbzStoreDeviceStatus(int position, std::uint8_t s);     // into both images; true when it changed
std::uint8_t RbzDeviceCounter(int position);                // record byte 6
void RbzStoreDeviceCounter(int position, std::uint8_t c);    // into both images
std::uint8_t RbzJamState();
std::uint8_t RbzJamLevel();
std::uint8_t RbzJamCount();
std::uint8_t RbzExpanderTamper();
int RbzPollPeriod(bool reference = false);
double RbzTestStart();            // 0 while the test start is unset
void RbzSetTestStart(double t);
// Whether block n holds these bytes now.
bool RbzBlockHolds(int block, const std::uint8_t data[8]);
// The controller's own bus address: stored while it answers.
std::uint8_t RbzBusAddressByte();
void RbzSetBusAddressBit(int bit, bool on);

// ---- device types ----------------------------------------------------------
QString WirelessDeviceTypeName(int code);
int DevicePositionsCount(int code);               // 1 for unknown codes
bool DeviceTypeRegistrable(int code, const QString &controllerVersion);

// ---- configuration byte ----------------------------------------------------
enum class TConfigKind { None, Empty, Sensitivity, Mode, Siren6, Siren10, PirMw, Smoke, Reed, Vibration, Expander };
TConfigKind ConfigKindOf(int position);
// The cell form editing starts from, the edit mask ("" = not editable), the
// shown text, and the byte an edit stores (old byte for the kept bits).
QString ConfigCellText(TConfigKind k, std::uint8_t b);
QString ConfigEditMask(TConfigKind k);
QString ConfigShownText(TConfigKind k, std::uint8_t b, const QString &cell);
std::uint8_t ConfigFromEdit(TConfigKind k, const QString &text, std::uint8_t old);
// The value the grid shows for a byte it normalises (types 1, 7, 12 and 6).
std::uint8_t ConfigNormalised(int type, std::uint8_t b);
QString SmokeHeatClassName(int h);
constexpr int ThresholdCount = 32;
int ThresholdMs(int index);
int ThresholdIndex(int ms);

// ---- bus modes -------------------------------------------------------------
QString BusModeText(int mode);                   // items 0..10 of CB_TYP; 11..14 from the layout
int ActiveOutputCount(int mode);
int ActiveInputCount(int mode);
bool OutputInUse(int mode, int output);          // output 0..47

// ---- values ------------------------------------------------------------------
std::uint8_t SignalPercent(std::uint8_t raw);
std::uint8_t LinkQualityPercent(int misses, int periodSeconds, double start, const QDateTime &now);
QString ShortDateTimeText(double value);
double DateTimeValue(const QDateTime &t);        // days since 1899-12-30
QDateTime DateTimeFrom(double value);
// Version texts compare as texts; supported are "1.01" to "1.06".
QString RbzVersionText(std::uint8_t a, std::uint8_t b, std::uint8_t c);
bool RbzVersionSupported(const QString &v);
