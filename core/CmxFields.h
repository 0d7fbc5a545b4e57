// Field offsets of the CMX module settings image (CmxFieldOffsets): 153 named
// 16-bit offsets into PanelImage, filled with the layout of the module family.
// A group of k offsets is indexed 1..k (entry 1 is the named field).
#pragma once
#include <cstdint>
#include <vector>
#include <QString>
#include "platform/T10Error.h"

template <int K> struct CmxOffsetType { using type = CheckedRange<std::uint16_t, 1, K>; };
template <> struct CmxOffsetType<1> { using type = std::uint16_t; };

#define PV_CMX(name, count, lt1, lt2, cmx4, start) extern CmxOffsetType<count>::type name;
#include "core/CmxFields_table.inc"
#undef PV_CMX

constexpr int CmxFieldOffsetCount = 153;

void SetModuleLayout1();  // CMX LT-1: 26 offsets
void SetModuleLayout2();  // CMX LT-2: 99 offsets, GPRS fields included
void SetModuleLayout3();  // CMX-4: 129 offsets

// Chooses the layout from a module version text "x.yy" (compared as text):
// 2.09..2.10 LT-2, below 4.00 LT-1, else CMX-4 (test notification at 918 below 4.09).
void SetModuleLayoutForVersion(const QString &version);

// Every offset in table order (153), and their values at start.
std::vector<std::uint16_t *> CmxFieldOffsets();
void ResetCmxFieldOffsets();
