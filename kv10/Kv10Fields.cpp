/*
 * Turns variable descriptors into checked addresses in the settings image and reads little-endian
 * values there. Addr gives -1 for an absent variable, which Differs takes as unchanged; Read has
 * no such case and needs a real address.
 */
#include "kv10/Kv10Fields.h"
#include "core/Encodings.h"
#include "core/MyTools.h"

namespace kv10 {
int Addr(const Dl_Dt &v, int offset, int width)
{
    if (!Has(v)) return -1;
    const int a = v.a + offset;
    CheckField(PanelImage.size(), a, width);
    return a;
}

std::uint32_t Read(const TPanelImage &img, int addr, int width)
{
    CheckField(img.size(), addr, width);
    std::uint32_t v = 0;
    // Starts at the last byte so that the first ends up lowest: bytes 0x34, 0x12 give 0x1234.
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | img[addr + i];
    return v;
}

bool Differs(int addr, int width, std::uint32_t mask)
{
    if (addr < 0) return false;
    return ((Read(PanelImage, addr, width) ^ Read(PanelImageRef, addr, width)) & mask) != 0;
}

int BcdNumber(std::uint8_t b) { return StrToIntDef0(IntToHexEven(b)); }

Dl_Dt *OutputVar(int field, int n)
{
    static Dl_Dt *const t[4][6] = {
        {&pv::typ_wy1, &pv::typ_wy2, &pv::typ_wy3, &pv::typ_wy4, &pv::typ_wy5, &pv::typ_wy6},
        {&pv::lista_lwy1, &pv::lista_lwy2, &pv::lista_lwy3, &pv::lista_lwy4, &pv::lista_lwy5, &pv::lista_lwy6},
        {&pv::czas_wy1, &pv::czas_wy2, &pv::czas_wy3, &pv::czas_wy4, &pv::czas_wy5, &pv::czas_wy6},
        {&pv::opcje_wy1, &pv::opcje_wy2, &pv::opcje_wy3, &pv::opcje_wy4, &pv::opcje_wy5, &pv::opcje_wy6}};
    if (field < 0 || field > 3 || n < 1 || n > 6) RaiseRangeError("output field", n, 1, 6);
    return t[field][n - 1];
}

int ZoneWord(int kind, int p)
{
    if (p < 0 || p > 3) RaiseRangeError("partition", p, 0, 3);
    switch (kind) {
    case 0: return Addr(pv::we_strefy0, 2 * p, 2);
    case 1: return Addr(pv::we_blkc_s0, 2 * p, 2);
    case 2: {
        // Kind 2 has a variable of its own per partition, so p picks the descriptor here, while
        // for the other kinds it is an offset of two bytes per partition.
        static Dl_Dt *const b[4] = {&pv::we_blks_s0, &pv::we_blks_s1, &pv::we_blks_s2, &pv::we_blks_s3};
        return Addr(*b[p], 0, 2);
    }
    case 3: return Addr(pv::we_wysw_s0, 2 * p, 2);
    default: return -1;
    }
}
}
