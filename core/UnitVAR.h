// Panel-variable descriptors and the variable list of the current panel family,
// the definition-file reader and SelectPanelType.
//
// Every panel variable is one program-wide descriptor in namespace pv, named like
// the variable (pv::has_komp, pv::format_s1 ...). Names that C++ reserves (a
// leading underscore and a capital) carry the prefix v: pv::v_TrTestPoArmed.
// Address 1023 means that the current panel has no such variable.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>
#include <QString>
#include <QStringList>

struct Dl_Dt {
    QString name;        // as the panel's listing spells it; compared without case
    std::uint16_t a = 0; // first byte in the settings image; 1023 = absent
};

constexpr std::uint16_t NoVarAddress = 1023;

namespace pv {
#define PV_VAR(id) extern Dl_Dt id;
#include "core/UnitVAR_vars.inc"
#undef PV_VAR
}

// The descriptors of the current family in build order (not owned).
extern std::vector<Dl_Dt *> LPDT;

// Every descriptor (291), for tools and tests.
const std::vector<Dl_Dt *> &AllVarDescriptors();

void BuildKv10VarTable();
void BuildKv5VarTable();
void BuildKv6VarTable();

// Gives the address to every descriptor of LPDT with that name (case aside).
void SetVarAddress(const QString &name, std::uint16_t address);

// Reads the addresses of the current family from a scrambled definition file.
bool LoadDefinitionFile(const QString &path);

// Makes a device type current with its variable table. On failure the type and
// its list stay as they were, CommState becomes stop_ and the message is shown.
bool SelectPanelType(int type);

// Lists LPDT into the test window's second memo.
void DumpVarTable();
const QStringList &VarTableDumpLines();

// Developer tool: turns a plain listing into declarations in source form,
// written to path + "#".
bool ListingToSource(const QString &path);
// Developer tool: from the first line holding "SMSMESSlen" on, every "equ ",
// "ds " or "= " line as a constant "name := $hex;", written to path + "o".
bool ListingToConstants(const QString &path);

// The byte combined with every character of a definition file (a setting).
constexpr std::uint8_t DefaultDfcScrambleByte = 0xA7;
std::uint8_t DfcScrambleByte();

// Folder of the definition files; empty means the program's folder.
extern QString DefinitionFileDir;
QString DefinitionFilePath(const QString &fileName);

// Windows the tables report to; the main window sets them at start-up.
struct TVarTableHooks {
    std::function<void(const QString &)> errorBox;      // error box with OK (unset: logged)
    std::function<void()> showDeferredMessage;          // TForm1.ShowDeferredMessage
    std::function<void()> modemWindowRefresh;           // re-runs its show/activate handlers when it shows
    std::function<void(const QStringList &)> dumpSink;  // test window, second memo
};
TVarTableHooks &VarTableHooks();
