// The device families and their models: every place that behaves by device
// type asks this table. Data and enums only; the windows and sessions above
// core switch on the enums.
#pragma once
#include <cstdint>
#include <span>

enum class TDeviceFamily : std::uint8_t { None, Kv10, Kv5, Kv6, Wireless, Cmx };

// The family whose editor registers the settings reports.
enum class TEditorFamily { None, Kv10, Kv5, Kv6 };

// The editor a family's data open in.
enum class TFamilyEditor : std::uint8_t { None, Dane10, Dane5, Dane6, Rbz, Cmx };

// What speaks to the device: RS-232 frames and the modem session (Kv10), the
// KV-5 session, the KV-6 session, or its own editor (Rbz, Cmx).
enum class TFamilySession : std::uint8_t { None, Kv10, Kv5, Kv6, Rbz, Cmx };

// The line a model's port opens with: the RS-232 port at 4800 baud, the
// controller at 9600 without parity, the module at its searched speed without
// parity, the panel's own RS-232 at the local speed with even parity.
enum class TLineKind : std::uint8_t { Panel, Wireless, Module, Local };

// The variable table a model's image is read through.
enum class TVarTableKind : std::uint8_t { Kv10, Kv5, Kv6 };

struct TDeviceFamilyRow {
    TDeviceFamily Family;
    std::uint8_t First, Last;  // its device types
    const char *Name;          // as the open dialog names its data ("KV10")
    const char *FileMask;      // its data files in the open dialog
    TFamilyEditor Editor;
    TFamilySession Session;
    bool EditorSpeaks;     // its editor speaks to it: the tool bar's commands go to the editor
    bool Online;           // the keypad on line
    bool Events;           // the event read
    bool Telephone;        // the modem
    TEditorFamily Reports; // its settings reports (printing)
    bool RestParity;       // the port at rest is kept at even parity
};

// A model: the types from First to Last behave alike (a data file or a read
// gives First; the rest of a family's range only ever comes from a test).
struct TDeviceModelRow {
    std::uint8_t First, Last;
    TDeviceFamily Family;
    bool Selectable;         // it can be the current type (the rest of a range only in tests)
    const char *Marker;      // the image's first six bytes for new data; nullptr: no data file opens as it
    const char *Template;    // New's template beside the program; nullptr: none
    std::uint8_t TemplateType;  // the type its template carries (a shared template)
    const char *Definition;  // its variable table's definition file; nullptr: the table as built
    TVarTableKind Vars;
    bool Plus;    // the family's newer line as New names it: KV10+ (v4, revision date, CTS driven
                  // by the panel), KV6+ (v3.04, wider options and monitoring formats)
    bool Rs232;   // the panel's own RS-232 port (local link, RS-232 tool button)
    TLineKind Line;
    bool Kv6V6;   // KV6 v6: telephone digits # * a b c d, the monitoring test in hours and its options
    bool Telim;   // KV10 v4.6+: the radio monitoring page, its bytes and the newer telephone form
    bool Kv10V43;       // KV10 v4.3+: the station's day, hour and minute, the codes' sixth row
    bool OldZones;      // the zone layout of KV10 v1 and v2
    std::uint8_t OutputTypeLast;  // the last output type the KV10 lists
};

// An entry of the New menu: its action's name and tag, the model it makes,
// and for the KV-5 the minor version it writes (-1: the template's).
struct TNewPanelEntry {
    const char *Action;
    int Tag;
    std::uint8_t Type;
    int Kv5Minor;
};

std::span<const TDeviceFamilyRow> DeviceFamilyRows();
std::span<const TDeviceModelRow> DeviceModelRows();
std::span<const TNewPanelEntry> NewPanelEntries();

// The row covering a type; nullptr: no family has it.
const TDeviceFamilyRow *DeviceFamilyRow(int type);
const TDeviceModelRow *DeviceModelRow(int type);
const TDeviceFamilyRow &DeviceFamilyRow(TDeviceFamily family);
const TNewPanelEntry *NewPanelEntry(int tag);
// The model whose data files carry "VER." and the type's two hex digits.
const TDeviceModelRow *VersionMarkerModel(int type);

inline TDeviceFamily DeviceFamilyOf(int type)
{
    const TDeviceFamilyRow *r = DeviceFamilyRow(type);
    return r ? r->Family : TDeviceFamily::None;
}
inline TFamilySession SessionOf(int type)
{
    const TDeviceFamilyRow *r = DeviceFamilyRow(type);
    return r ? r->Session : TFamilySession::None;
}
inline TEditorFamily ReportsOf(int type)
{
    const TDeviceFamilyRow *r = DeviceFamilyRow(type);
    return r ? r->Reports : TEditorFamily::None;
}
inline TFamilyEditor EditorOf(int type)
{
    const TDeviceFamilyRow *r = DeviceFamilyRow(type);
    return r ? r->Editor : TFamilyEditor::None;
}
// The type a family's data take when nothing else names one (a file, New, a read).
inline int FamilyType(TDeviceFamily family) { return DeviceFamilyRow(family).First; }

inline bool IsKv10Plus(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return m && m->Family == TDeviceFamily::Kv10 && m->Plus;
}
inline bool IsKv6Plus(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return m && m->Family == TDeviceFamily::Kv6 && m->Plus;
}
inline TLineKind LineOf(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return m ? m->Line : TLineKind::Panel;
}
inline bool IsKv10Telim(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return m && m->Telim;
}
inline bool IsKv10V43(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return m && m->Kv10V43;
}
inline bool HasOldZones(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return m && m->OldZones;
}
inline int OutputTypeLast(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return m ? m->OutputTypeLast : 41;
}
inline bool IsSelectableType(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return m && m->Selectable && m->First == type;
}
// A model whose data files and New carry a marker: the types a panel session serves.
inline bool IsDataModel(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return m && m->Marker && m->First == type;
}
// A later version that opens from an earlier one's template (KV-6 v6 from v4).
inline bool IsLaterVersionOf(int type, int earlier)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return type != earlier && IsSelectableType(type) && m->TemplateType == earlier;
}
inline bool IsKv6V6(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return m && m->Kv6V6;
}
inline bool IsKv10Old(int type) { return DeviceFamilyOf(type) == TDeviceFamily::Kv10 && !IsKv10Plus(type); }
inline bool HasPanelRs232(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    return m && m->Rs232;
}
// The family row's flag for the type; false for a type of no family.
inline bool FamilyHas(int type, bool TDeviceFamilyRow::*flag)
{
    const TDeviceFamilyRow *r = DeviceFamilyRow(type);
    return r && r->*flag;
}
