/*
 * Fills the named offsets from one table that is included twice here: first to define the
 * variables, then to build rows that pair each variable's address with its value in every layout.
 * Choosing a layout copies one column of those rows into the variables.
 */
#include "core/CmxFields.h"

namespace {
std::uint16_t *Slot(std::uint16_t &v) { return &v; }
template <long long K>
std::uint16_t *Slot(CheckedRange<std::uint16_t, 1, K> &r) { return r.data(); }

struct CmxRow {
    std::uint16_t *slot;
    int count;
    int col[4][10];  // LT-1, LT-2, CMX-4, start; -1 = not set
};
}

#define PV_CMX(name, count, lt1, lt2, cmx4, start) CmxOffsetType<count>::type name{};
#include "core/CmxFields_table.inc"
#undef PV_CMX

namespace {
const std::vector<CmxRow> &Rows()
{
    // Built on the first call, so the rows exist when startValues needs them during static
    // initialisation.
    static const std::vector<CmxRow> rows = {
#define PV_LIST(...) {__VA_ARGS__}
#define PV_CMX(name, count, lt1, lt2, cmx4, start) \
    {Slot(name), count, {PV_LIST lt1, PV_LIST lt2, PV_LIST cmx4, PV_LIST start}},
#include "core/CmxFields_table.inc"
#undef PV_CMX
#undef PV_LIST
    };
    return rows;
}

// An entry of -1 leaves its offset as it was, so a value from an earlier layout or from the start
// column remains.
void Apply(int column)
{
    for (const CmxRow &r : Rows())
        for (int i = 0; i < r.count; ++i)
            if (r.col[column][i] >= 0) r.slot[i] = static_cast<std::uint16_t>(r.col[column][i]);
}

struct StartValues {
    StartValues() { Apply(3); }
} startValues;
}

void SetModuleLayout1() { Apply(0); }
void SetModuleLayout2() { Apply(1); }
void SetModuleLayout3() { Apply(2); }
void ResetCmxFieldOffsets() { Apply(3); }

void SetModuleLayoutForVersion(const QString &version)
{
    if (version >= QLatin1String("2.09") && version <= QLatin1String("2.10")) {
        SetModuleLayout2();
    } else if (version < QLatin1String("4.00")) {
        SetModuleLayout1();
    } else {
        SetModuleLayout3();
        // Follows the layout call so that the column cannot overwrite it: "4.05" gets 918, "4.09"
        // keeps what the layout left.
        if (version < QLatin1String("4.09")) CmxNotifyTest = 918;
    }
}

std::vector<std::uint16_t *> CmxFieldOffsets()
{
    std::vector<std::uint16_t *> all;
    for (const CmxRow &r : Rows())
        for (int i = 0; i < r.count; ++i) all.push_back(r.slot + i);
    return all;
}
