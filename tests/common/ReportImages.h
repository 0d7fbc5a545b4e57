// Building a report refreshes the pages it reports on: over random images, every
// section a family's editor has, for every layout, leaves the image, its reference
// and the keypads' images byte for byte.
#pragma once
#include <functional>
#include <random>
#include <vector>
#include <gtest/gtest.h>
#include "core/UnitPrn.h"
#include "core/UnitVAR.h"

struct TReportFamilyRow {
    TEditorFamily family;
    std::vector<int> types;  // the layouts (device types) of the family
    unsigned seed;
};

// open(type) opens new data of that type in the family's editor.
inline void ExpectEveryReportLeavesTheImages(const TReportFamilyRow &row, const std::function<void(int)> &open)
{
    std::mt19937 rnd(row.seed);
    for (int type : row.types) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(open(type));
        for (std::size_t i = 0; i < PanelImage.size(); ++i) {
            PanelImage[int(i)] = std::uint8_t(rnd());
            PanelImageRef[int(i)] = std::uint8_t(rnd());
        }
        std::vector<TLcdKeypadImage> lcd;
        for (int k = 0; k < 4; ++k) lcd.push_back(LcdImages[k]);
        const TPanelImage image = PanelImage, ref = PanelImageRef;
        int built = 0;
        for (TReportSection s : {TReportSection::Info, TReportSection::OptionsZones, TReportSection::LcdKeypads,
                                 TReportSection::InputsOutputs, TReportSection::Monitoring, TReportSection::Notification}) {
            SCOPED_TRACE(int(s));
            if (!HasReportBuilder(row.family, s)) continue;
            ASSERT_TRUE(BuildReport(s));
            ++built;
            EXPECT_TRUE(PanelImage == image);
            EXPECT_TRUE(PanelImageRef == ref);
            for (int k = 0; k < 4; ++k) EXPECT_TRUE(LcdImages[k] == lcd[std::size_t(k)]) << k;
        }
        EXPECT_GE(built, 5);  // every section the editor has
    }
}
