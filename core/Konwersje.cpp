#include "core/Konwersje.h"
#include <array>
#include "core/MyTools.h"
#include "core/UnitVAR.h"

namespace {
// Puts the new image in place and selects the type; on failure the old image returns.
bool Replace(const TPanelImage &image, int type)
{
    const TPanelImage old = PanelImage;
    PanelImage = image;
    if (SelectPanelType(type)) return true;
    PanelImage = old;
    return false;
}

void Copy(TPanelImage &to, int toFirst, const TPanelImage &from, int fromFirst, int count)
{
    for (int i = 0; i < count; ++i) to[toFirst + i] = from[fromFirst + i];
}

// Image addresses of the sixth byte of the four partition event-code blocks.
// A partition without an address raises the range error before anything changes.
std::array<int, 4> PartitionCodeBytes()
{
    std::array<int, 4> at{};
    const Dl_Dt *vars[4] = {&pv::_zd_str0, &pv::_zd_str1, &pv::_zd_str2, &pv::_zd_str3};
    for (int i = 0; i < 4; ++i) {
        at[i] = vars[i]->a + 5;
        if (vars[i]->a == NoVarAddress || at[i] >= 1024) RaiseRangeError("partition event codes", at[i], 0, 1023);
    }
    return at;
}
}

std::uint16_t DeviceTypeFromMarker(const std::uint8_t *m)
{
    if (m[0] == 'V' && m[1] == 'E' && m[2] == 'R' && m[3] == '.') {
        const int h = HexDigit(m[4]), l = HexDigit(m[5]);
        if (h < 0 || l < 0) return 255;
        const int t = h * 16 + l;
        return (t >= 2 && t <= 15) || t == 98 || t == 100 ? static_cast<std::uint16_t>(t) : 255;
    }
    if (m[0] == 'K' && m[1] == 'v' && m[2] == '5' && m[3] == 'v') {
        const int l = HexDigit(m[5]);
        return l < 0 ? 255 : static_cast<std::uint16_t>(0x50 + l);
    }
    return 255;
}

std::uint16_t DeviceTypeFromMarker(const TDataFileRecord &record)
{
    std::uint8_t m[6];
    for (int i = 0; i < 6; ++i) m[i] = record[DfOfs::Image + i];
    return DeviceTypeFromMarker(m);
}

bool ConvertKv10V3ToV4()
{
    const TPanelImage &old = PanelImage;
    TPanelImage n{};
    Copy(n, 0, old, 0, 8);
    n[5] = '4';
    // service code: the digits one per byte become hex digits two per byte, unused as A
    int digits[6];
    int count = 0;
    for (int i = 8; i <= 13; ++i)
        if (old[i] < 10) digits[count++] = old[i];
    while (count < 6) digits[count++] = 10;
    for (int i = 0; i < 3; ++i) n[8 + i] = static_cast<std::uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    n[11] = old[14];
    n[12] = old[15];
    n[13] = old[764];
    Copy(n, 16, old, 16, 280);    // 16-295
    Copy(n, 296, old, 756, 8);    // _wewy_us, _tm_kktr
    Copy(n, 304, old, 296, 16);   // system-event codes
    Copy(n, 320, old, 320, 436);  // 320-755
    Copy(n, 758, old, 314, 6);    // _tlm_trbl .. _test_tlm
    n[764] = old[312];
    n[765] = old[313];
    return Replace(n, 4);
}

bool ConvertKv10V4ToV3()
{
    const TPanelImage &old = PanelImage;
    TPanelImage n{};
    Copy(n, 0, old, 0, 8);
    n[5] = '3';
    // service code: of the six hex digits only decimal ones remain, padded with A
    int count = 0;
    for (int i = 8; i <= 10; ++i)
        for (int nibble : {old[i] >> 4, old[i] & 15})
            if (nibble < 10) n[8 + count++] = static_cast<std::uint8_t>(nibble);
    while (count < 6) n[8 + count++] = 10;
    n[14] = old[11];
    n[15] = old[12];
    n[764] = old[13];
    Copy(n, 16, old, 16, 280);
    Copy(n, 296, old, 304, 16);
    n[312] = old[764];
    n[313] = old[765];
    Copy(n, 314, old, 758, 6);
    Copy(n, 320, old, 320, 436);
    Copy(n, 756, old, 296, 8);
    return Replace(n, 3);
}

bool ConvertKv10V4ToV5()
{
    const auto at = PartitionCodeBytes();
    TPanelImage n = PanelImage;
    for (int a : at) n[a] = 0;
    n[5] = '5';
    return Replace(n, 5);
}

bool ConvertKv10V5ToV4()
{
    const auto at = PartitionCodeBytes();
    TPanelImage n = PanelImage;
    for (int a : at) n[a] = 0;
    n[5] = '4';
    return Replace(n, 4);
}

bool ConvertKv10V5ToV6()
{
    const auto at = PartitionCodeBytes();
    TPanelImage n = PanelImage;
    for (int i = 0; i < 4; ++i) n[816 + i] = n[at[i]];
    n[5] = '6';
    return Replace(n, 6);
}

bool ConvertKv10V6ToV5()
{
    const auto at = PartitionCodeBytes();
    TPanelImage n = PanelImage;
    for (int i = 0; i < 4; ++i) n[at[i]] = n[816 + i];
    n[5] = '5';
    return Replace(n, 5);
}

bool IsCmxModule() { return IsCmx(DeviceType); }
