/*
 * Answers questions about a device type from three constant tables: the families, the models
 * within them and the entries of the New menu. The lookups scan a table from the top and return a
 * pointer or reference into it, so a result stays valid for the whole run and must not be freed.
 * Ranges within a table do not overlap, and the model rows cover exactly the types the family rows
 * cover, so a type has either both rows or neither.
 */
#include "core/DeviceFamilies.h"
#include <array>
#include <string_view>
#include "platform/T10Error.h"

namespace {
using F = TDeviceFamily;
using E = TFamilyEditor;
using S = TFamilySession;
using V = TVarTableKind;
using L = TLineKind;
using R = TEditorFamily;

// family, types, name, data files, editor, session,
// its editor speaks, on line, events, telephone, reports, rest parity
constexpr std::array<TDeviceFamilyRow, 5> kFamilies{{
    {F::Kv10, 1, 15, "KV10", "*.K0?", E::Dane10, S::Kv10, false, true, true, true, R::Kv10, true},
    {F::Kv5, 80, 95, "KV5", "*.K5?", E::Dane5, S::Kv5, false, true, true, true, R::Kv5, true},
    {F::Kv6, 96, 111, "KV6", "*.K6?", E::Dane6, S::Kv6, false, true, true, true, R::Kv6, true},
    {F::Wireless, 225, 239, "*.KE?", "*.KE?", E::Rbz, S::Rbz, true, false, true, true, R::None, false},
    {F::Cmx, 244, 244, "CMX4", "*.KF?", E::Cmx, S::Cmx, true, false, false, false, R::None, false},
}};

// types, family, whether it can be current, marker, template (and the type it carries), definition file, variables,
// KV10+ or KV6+, the panel's RS-232, its line, KV6 v6,
// KV10 v4.6+, KV10 v4.3+, the zone layout of v1 and v2, the last output type
constexpr std::array<TDeviceModelRow, 14> kModels{{
    {1, 1, F::Kv10, true, nullptr, nullptr, 0, "kv1.dfc", V::Kv10, false, true, L::Panel, false, false, false, true, 30},
    {2, 2, F::Kv10, true, "VER.02", "kv10v2.wzr", 2, "kv2.dfc", V::Kv10, false, true, L::Panel, false, false, false, true, 38},
    {3, 3, F::Kv10, true, "VER.03", "kv10v3.wzr", 3, "kv3.dfc", V::Kv10, false, true, L::Panel, false, false, false, false, 41},
    {4, 4, F::Kv10, true, "VER.04", "kv10v4.wzr", 4, nullptr, V::Kv10, true, true, L::Panel, false, false, false, false, 41},
    {5, 5, F::Kv10, true, "VER.05", "kv10v5.wzr", 5, nullptr, V::Kv10, true, true, L::Panel, false, false, true, false, 41},
    {6, 6, F::Kv10, true, "VER.06", "kv10v6.wzr", 6, nullptr, V::Kv10, true, true, L::Panel, false, true, true, false, 41},
    {7, 15, F::Kv10, false, nullptr, nullptr, 0, nullptr, V::Kv10, true, true, L::Panel, false, true, true, false, 41},
    {80, 95, F::Kv5, true, "Kv5v00", "Kv5v1.wzr", 80, "kv50.dfc", V::Kv5, false, false, L::Panel, false, false, false, false, 41},
    {96, 97, F::Kv6, false, nullptr, nullptr, 0, nullptr, V::Kv6, false, false, L::Panel, false, false, false, false, 41},
    {98, 99, F::Kv6, true, "VER.62", "kv6v2_3.wzr", 98, "kv62.dfc", V::Kv6, false, false, L::Panel, false, false, false, false, 41},
    {100, 101, F::Kv6, true, "VER.64", "kv6v4.wzr", 100, "kv62.dfc", V::Kv6, true, true, L::Local, false, false, false, false, 41},
    {102, 111, F::Kv6, true, "VER.66", "kv6v4.wzr", 100, "kv62.dfc", V::Kv6, true, true, L::Local, true, false, false, false, 41},
    {225, 239, F::Wireless, true, nullptr, nullptr, 0, nullptr, V::Kv10, false, false, L::Wireless, false, false, false, false, 41},
    {244, 244, F::Cmx, true, nullptr, "CMX4.wzr", 244, nullptr, V::Kv10, false, false, L::Module, false, false, false, false, 41},
}};

// The New menu, in its order.
constexpr std::array<TNewPanelEntry, 10> kNewEntries{{
    {"KV51", 80, 80, -1},
    {"KV5V1081", 88, 80, 8},
    {"KV6V21", 98, 98, -1},
    {"KV6V4plus1", 100, 100, -1},
    {"KV6v61", 102, 102, -1},
    {"KV10V21", 2, 2, -1},
    {"KV10V31", 3, 3, -1},
    {"KV10V4plus1", 4, 4, -1},
    {"KV10v431", 5, 5, -1},
    {"KV10v461", 6, 6, -1},
}};
}

std::span<const TDeviceFamilyRow> DeviceFamilyRows() { return kFamilies; }
std::span<const TDeviceModelRow> DeviceModelRows() { return kModels; }
std::span<const TNewPanelEntry> NewPanelEntries() { return kNewEntries; }

const TDeviceFamilyRow *DeviceFamilyRow(int type)
{
    // Both ends belong to the range: 95 is still Kv5, 96 is Kv6, and 16 falls into a gap and gives
    // nullptr.
    for (const TDeviceFamilyRow &r : kFamilies)
        if (type >= r.First && type <= r.Last) return &r;
    return nullptr;
}

// The row found may cover several types and need not be selectable: 97 gives the row of 96 and 97,
// whose Selectable is false.
const TDeviceModelRow *DeviceModelRow(int type)
{
    for (const TDeviceModelRow &m : kModels)
        if (type >= m.First && type <= m.Last) return &m;
    return nullptr;
}

// TDeviceFamily is a scoped enum, so a family value picks this overload and a plain number picks
// the one above.
const TDeviceFamilyRow &DeviceFamilyRow(TDeviceFamily family)
{
    for (const TDeviceFamilyRow &r : kFamilies)
        if (r.Family == family) return r;
    // Reached with TDeviceFamily::None, which has no row. The call must not return, as there is
    // nothing to refer to.
    RaiseRangeError("device family", static_cast<long long>(family), 1, 5);
}

const TDeviceModelRow *VersionMarkerModel(int type)
{
    const TDeviceModelRow *m = DeviceModelRow(type);
    // Only the first type of a row counts, because the marker spells that type in hex: 100 is hex
    // 64 and finds "VER.64", while 101 gives nullptr.
    if (!m || m->First != type || !m->Marker) return nullptr;
    // The KV5 marker does not begin with "VER.", so type 80 has a marker and still gives nullptr.
    return std::string_view(m->Marker).starts_with("VER.") ? m : nullptr;
}

const TNewPanelEntry *NewPanelEntry(int tag)
{
    // A tag is not always the type it makes: tag 88 leads to type 80 with minor version 8.
    for (const TNewPanelEntry &e : kNewEntries)
        if (e.Tag == tag) return &e;
    return nullptr;
}
