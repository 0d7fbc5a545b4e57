// Module family and version rules of the CMX modules, and the program-wide
// CMX values they set. Versions are 4-character texts "x.yy" compared as
// texts; an empty version compares below every version.
#pragma once
#include <bitset>
#include <cstdint>
#include <QString>
#include <QStringList>

using TCmxCharSet = std::bitset<256>;

enum class TCmxFamily { Lt1, Lt2, Cmx4 };

// ---- program-wide CMX values (live for the whole run) ----
extern TCmxCharSet CmxTextChars;    // characters of text fields
extern TCmxCharSet CmxNumberKeys;   // characters of number fields
extern int CmxLastBlock;            // last block index
extern std::uint8_t CmxStatusToggle;
extern QStringList CmxClipModeWords;  // first, second, third word
extern TCmxFamily CmxCurrentFamily;   // family of the layout last applied
inline const QString CmxLt2FirstVersion = QStringLiteral("2.09");
inline const QString CmxLt2LastVersion = QStringLiteral("2.10");

TCmxCharSet CmxCharRange(int first, int last);
TCmxCharSet CmxChars(const QString &chars);
// Characters 32-126 without " ' < > ? \ ^ _ ` | ~.
TCmxCharSet CmxRestrictedTextChars();
inline bool CmxHas(const TCmxCharSet &set, QChar c) { return c.unicode() < 256 && set.test(c.unicode()); }

TCmxFamily CmxFamilyOf(const QString &version);
bool CmxVersionSupported(const QString &version);  // up to 1.10, 2.09-2.10, 4.00-4.10
int CmxLastBlockFor(const QString &version);

// Predicates over the connected module's version (true while it is empty).
bool CmxVersionAbove402();
bool CmxMinor10OrLater();
// The connected module's version (empty without an editor).
QString CmxModuleVersion();

QString CmxEngineName(std::uint8_t code);
void CmxModemFormats(std::uint8_t code, QStringList &list);
QString CmxModuleCaption(const QString &version);

// Image bytes that hold secrets (access codes, PIN, GPRS keys and password)
// in the layout of the current family.
bool CmxSecretByte(int address);
bool CmxSecretByte(int address, TCmxFamily family);

// The access code of the CMX LT modules: setting CmxLtAccessCode (default
// "000000"), kept packed like the computer's identifier.
QString CmxLtAccessCode();
void SetCmxLtAccessCode(const QString &code);

void ResetCmxValues();  // values at program start (tests)
