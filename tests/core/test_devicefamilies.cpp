// The table of device families and models: every device type has at most one
// family and one model, the two agree, and what a file or New names reads back.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "core/DeviceFamilies.h"
#include "core/UnitConst.h"

TEST(DeviceFamilies, EveryTypeHasOneFamilyAndOneModelThatAgree)
{
    for (int t = 0; t <= 255; ++t) {
        SCOPED_TRACE(t);
        int families = 0, models = 0;
        for (const TDeviceFamilyRow &r : DeviceFamilyRows()) families += t >= r.First && t <= r.Last;
        for (const TDeviceModelRow &m : DeviceModelRows()) models += t >= m.First && t <= m.Last;
        EXPECT_LE(families, 1);
        // A type of a family is a model of it; a model has a family.
        EXPECT_EQ(models, families);
        const TDeviceFamilyRow *f = DeviceFamilyRow(t);
        const TDeviceModelRow *m = DeviceModelRow(t);
        if (f && m) {
            EXPECT_EQ(m->Family, f->Family);
        }
        // The helpers callers keep calling say the same as the table.
        const TDeviceFamily family = f ? f->Family : TDeviceFamily::None;
        EXPECT_EQ(IsKv10(t), family == TDeviceFamily::Kv10);
        EXPECT_EQ(IsKv5(t), family == TDeviceFamily::Kv5);
        EXPECT_EQ(IsKv6(t), family == TDeviceFamily::Kv6);
        EXPECT_EQ(IsWirelessCtl(t), family == TDeviceFamily::Wireless);
        EXPECT_EQ(IsCmx(t), family == TDeviceFamily::Cmx);
    }
    for (const TDeviceFamilyRow &r : DeviceFamilyRows()) EXPECT_EQ(&DeviceFamilyRow(r.Family), &r);
}

// Each model's marker is what the loader and the sessions read back as its type,
// so New's data open again as the model they were made for.
TEST(DeviceFamilies, MarkersReadBackAsTheirModel)
{
    int markers = 0;
    for (const TDeviceModelRow &m : DeviceModelRows()) {
        SCOPED_TRACE(int(m.First));
        if (!m.Marker) {
            EXPECT_EQ(VersionMarkerModel(m.First), nullptr);
            continue;
        }
        ++markers;
        const std::string marker(m.Marker);
        ASSERT_EQ(marker.size(), 6u);
        EXPECT_TRUE(m.Selectable);
        EXPECT_TRUE(IsDataModel(m.First));
        const int digits = std::stoi(marker.substr(4), nullptr, 16);
        if (marker.starts_with("VER.")) {
            EXPECT_EQ(digits, m.First);
            EXPECT_EQ(VersionMarkerModel(m.First), &m);
        } else {
            // KV-5 data: "Kv5v" and the type's low hex digit.
            EXPECT_EQ(marker.substr(0, 4), "Kv5v");
            EXPECT_EQ(0x50 + (digits & 0x0F), m.First);
            EXPECT_EQ(m.First, FamilyType(TDeviceFamily::Kv5));
        }
        ASSERT_NE(m.Template, nullptr);
        const TDeviceModelRow *carried = DeviceModelRow(m.TemplateType);
        ASSERT_NE(carried, nullptr);
        EXPECT_EQ(carried->Family, m.Family);
    }
    EXPECT_EQ(markers, 9);
}

TEST(DeviceFamilies, NewEntriesMakeSelectableModelsWithTemplates)
{
    std::set<int> tags;
    std::set<std::string> actions;
    for (const TNewPanelEntry &e : NewPanelEntries()) {
        SCOPED_TRACE(e.Action);
        EXPECT_TRUE(tags.insert(e.Tag).second);
        EXPECT_TRUE(actions.insert(e.Action).second);
        EXPECT_EQ(NewPanelEntry(e.Tag), &e);
        EXPECT_TRUE(IsSelectableType(e.Type));
        const TDeviceModelRow *m = DeviceModelRow(e.Type);
        ASSERT_NE(m, nullptr);
        EXPECT_NE(m->Marker, nullptr);
        EXPECT_NE(m->Template, nullptr);
        // A KV-5 minor version is one of the link's tables.
        EXPECT_TRUE(e.Kv5Minor == -1 || (IsKv5(e.Type) && e.Kv5Minor >= 0 && e.Kv5Minor <= 11));
    }
    EXPECT_EQ(NewPanelEntry(0), nullptr);
}
