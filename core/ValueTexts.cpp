/*
 * Turns numeric codes of panel settings into display texts for wiring, input and output types,
 * timers, monitoring formats, Telim events and system events. Codes are either added to the first
 * identifier of a text block or mapped one by one, and out-of-range codes get a fallback text.
 * Several answers depend on the global DeviceType, so the same code can read differently once
 * another panel is selected. System events are found by comparing an address with the current
 * variable addresses, and the Telim station tests read PanelImage, so both need the panel's table
 * to be current.
 */
#include "core/ValueTexts.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include <iterator>

namespace {
// Each run of texts below is one block of consecutive identifiers.
static_assert(txt::vtWiring5 - txt::vtWiring0 == 5);
static_assert(txt::vtInType4 - txt::vtInType0 == 4);
// Codes 5 to 7 have no identifiers of their own, as InputTypeName builds them from the counter
// text, so the input types form two separate blocks.
static_assert(txt::vtInType19 - txt::vtInType8 == 11);
static_assert(txt::vtOutType41 - txt::vtOutType0 == 41);
static_assert(txt::vtFormat12 - txt::vtFormat0 == 12);

QString WithCode(int code, const QString &text, bool withCode)
{
    return withCode ? QString::number(code) + QStringLiteral(": ") + text : text;
}

QString WithDigit(int code, const QString &text, bool withDigit)
{
    if (!withDigit) return text;
    // Shows only the low four bits as one hex digit: code 10 gives "A: ", while 20 gives "4: ".
    return QString::number(code & 15, 16).toUpper() + QStringLiteral(": ") + text;
}

QString Unknown() { return Tekst(txt::vtUnknown); }
}

QString InputWiringName(int code, bool withCode)
{
    // Codes outside 0 to 5 get the wiring's own bad-value text, not the general unknown one.
    const QString t = code >= 0 && code <= 5 ? Tekst(txt::vtWiring0 + code) : Tekst(txt::vtWiringBad);
    return WithCode(code, t, withCode);
}

QString InputTypeName(int code, bool withCode)
{
    QString t;
    // Codes 5 to 7 become counters 1 to 3, so 6 reads as the counter text followed by 2. Code 20
    // has a name on panels other than KV-10 and on KV-10 Telim types; on the remaining KV-10 types
    // it is unknown.
    if (code >= 0 && code <= 4)
        t = Tekst(txt::vtInType0 + code);
    else if (code >= 5 && code <= 7)
        t = Tekst(txt::vtInTypeCounter) + QString::number(code - 4);
    else if (code >= 8 && code <= 19)
        t = Tekst(txt::vtInType8 + (code - 8));
    else if (code == 20 && (!IsKv10(DeviceType) || IsKv10Telim(DeviceType)))
        t = Tekst(txt::vtInType0) + QLatin1Char(' ') + Tekst(txt::vtInTypeFinal);
    else
        t = Unknown();
    return WithCode(code, t, withCode);
}

// KV-5 numbers its input types differently: its code 1 is the general type 2 and its code 10 the
// general type 1. A KV-5 code passed to InputTypeName would therefore give the wrong text.
QString InputTypeNameKV5(int code, bool withCode)
{
    QString t;
    switch (code) {
    case 0: t = Tekst(txt::vtInType0); break;
    case 1: t = Tekst(txt::vtInType2); break;
    case 2: t = Tekst(txt::vtInType3); break;
    case 3: t = Tekst(txt::vtInTypeKv5Counting); break;
    // Codes 4 to 6 join a common 24-hour text and the kind of alarm; only the kind in code 6 is
    // put in capitals.
    case 4: t = Tekst(txt::vtInType24H) + Tekst(txt::vtInTypeNapad); break;
    case 5: t = Tekst(txt::vtInType24H) + Tekst(txt::vtInTypePoz); break;
    case 6: t = Tekst(txt::vtInType24H) + Tekst(txt::vtInTypeSabotaz).toUpper(); break;
    case 7: t = Tekst(txt::vtInType16); break;
    case 8: t = Tekst(txt::vtInType19); break;
    case 9: t = Tekst(txt::vtInType0) + QLatin1Char(' ') + Tekst(txt::vtInTypeFinal); break;
    case 10: t = Tekst(txt::vtInType1); break;
    default: t = Unknown(); break;
    }
    return WithCode(code, t, withCode);
}

QString OutputTypeName(int code, bool withCode)
{
    QString t;
    // Must come before the range test, since 38 also lies within 0 to 41 and would otherwise take
    // the text of type 38.
    if (code == 38 && IsKv6(DeviceType))
        t = Tekst(txt::vtOutType0);
    else if (code >= 0 && code <= 41)
        t = Tekst(txt::vtOutType0 + code);
    else
        t = Unknown();
    return WithCode(code, t, withCode);
}

// KV-5 output codes have their own order too, for example code 2 takes the general text 34.
// kv5Version affects code 1 alone.
QString OutputTypeNameKV5(int code, bool withCode, int kv5Version)
{
    QString t;
    switch (code) {
    case 0: t = Tekst(txt::vtOutType0); break;
    case 1:
        // Versions up to 7 get the alarm text with the reset note; from 8 on it is the general
        // text of type 1.
        t = kv5Version < 8 ? Tekst(txt::vtOutKv5Alarm) + QLatin1Char(' ') + Tekst(txt::vtOutKv5ToReset)
                           : Tekst(txt::vtOutType1);
        break;
    case 2: t = Tekst(txt::vtOutType34); break;
    case 3: t = Tekst(txt::vtOutType22); break;
    case 4: t = Tekst(txt::vtOutType14); break;
    case 5: t = Tekst(txt::vtOutKv5Trouble); break;
    case 6: t = Tekst(txt::vtOutType25); break;
    case 7: t = Tekst(txt::vtOutType26); break;
    case 8: t = Tekst(txt::vtOutType24); break;
    case 9: t = Tekst(txt::vtOutType19); break;
    case 10: t = Tekst(txt::vtOutKv5LineSwitch); break;
    case 11: t = Tekst(txt::vtOutType12); break;
    case 12: t = Tekst(txt::vtOutType13); break;
    case 13: t = Tekst(txt::vtOutType29); break;
    case 14: t = Tekst(txt::vtOutType10); break;
    case 15: t = Tekst(txt::vtOutType20); break;
    case 16: t = Tekst(txt::vtOutKv5ArmedBlocked); break;
    default: t = Unknown(); break;
    }
    return WithCode(code, t, withCode);
}

QString TimerFunctionName(int code, bool withDigit)
{
    QString t;
    // Guards are lettered from code 8, while the prefix is the hex digit of the code, so the two
    // letters differ: code 10 gives "A: " followed by the guard text and C.
    if (code == 0)
        t = Tekst(txt::vtTimerUnused);
    else if (code >= 1 && code <= 6)
        t = Tekst(txt::vtTimerOutput) + QLatin1Char(' ') + QString::number(code);
    else if (code == 7)
        t = Tekst(txt::vtTimerRound);
    else if (code >= 8 && code <= 11)
        t = Tekst(txt::vtTimerGuard) + QLatin1Char(' ') + QLatin1Char(char('A' + code - 8));
    else
        t = Unknown();
    return WithDigit(code, t, withDigit);
}

QString TimerFunctionNameKV6(int code, bool withDigit)
{
    QString t;
    // Differs from the general version at both ends: outputs stop at 5, so 6 counts as unused, and
    // there are only guards A and B, so 10 and 11 are unknown.
    if (code == 0 || code == 6)
        t = Tekst(txt::vtTimerUnused);
    else if (code >= 1 && code <= 5)
        t = Tekst(txt::vtTimerOutput) + QLatin1Char(' ') + QString::number(code);
    else if (code == 7)
        t = Tekst(txt::vtTimerRound);
    else if (code == 8 || code == 9)
        t = Tekst(txt::vtTimerGuard) + QLatin1Char(' ') + QLatin1Char(char('A' + code - 8));
    else
        t = Unknown();
    return WithDigit(code, t, withDigit);
}

QString MonitoringFormatName(int code)
{
    // This block maps directly by offset; the codes handled below have scattered texts or depend
    // on the panel.
    if (code >= 0 && code <= 12) return Tekst(txt::vtFormat0 + code);
    switch (code) {
    case mfTelim:
        // Panels other than KV-10 Telim types show this code as no format.
        return IsKv10Telim(DeviceType) ? Tekst(txt::vtFormatTelim) : Tekst(txt::vtFormatNone);
    case 14: return Tekst(txt::vtFormat14);
    case 15: return Tekst(txt::vtFormat15);
    // Joined from two texts and, unlike mfTelim, shown the same for any panel.
    case mfTelimNoTone: return Tekst(txt::vtFormatTelimNoTone) + Tekst(txt::vtFormatNoTone);
    default: return Unknown();
    }
}

// The Telim texts are the same in every edition (not in the text table).
const std::uint8_t TelimCodes[TelimEventCount] = {
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x3C, 0x41, 0x46, 0x4B,
    0x4C, 0x4E, 0x51, 0x52, 0x53, 0x54, 0x55, 0x60, 0x70, 0x69, 0x79, 0x50};

namespace {
// Runs parallel to TelimCodes: the same index must mean the same event in both. Index 8 holds 0x3C
// there and the text ending in 3C here. Entries must be added, removed or moved in both arrays
// together.
const char *const kTelimTexts[TelimEventCount] = {
    "Feuer          S1 31", "Wasser         S2 32", "Gas            S3 33", "Störung        S4 34",
    "Pumpe          S5 35", "Überfall       S6 36", "Einbruch       S7 37", "Grenzwert      S8 38",
    "Rückruf           3C", "Alarm             41", "Fehler            46", "Klar              4B",
    "Techn. Alarm      4C", "Notruf            4E", "FS ein            51", "Routine           52",
    "FS aus            53", "Scharf            54", "Unscharf          55", "Netzfeler         60",
    "Netz ein          70", "Bat.Unterspannung 69", "Battere gut       79", "Amsline zuruck    50"};
}

int TelimCodeIndex(int code)
{
    // Searched one by one because the codes are not sorted: 0x70 stands before 0x69, and 0x50
    // comes last.
    for (int i = 0; i < TelimEventCount; ++i)
        if (TelimCodes[i] == code) return i;
    return -1;
}

QString TelimEventName(int index)
{
    // Expects a position from TelimCodeIndex, not the event code. The -1 for an unlisted code can
    // be passed straight on and gives the unknown text.
    if (index < 0 || index >= TelimEventCount) return Unknown();
    // The texts hold umlauts, so this file has to stay stored as UTF-8.
    return QString::fromUtf8(kTelimTexts[index]);
}

namespace {
// Holds a pointer rather than an address, so the static lists below follow the addresses as
// another panel's table is loaded.
struct SysSlot {
    const Dl_Dt *var;
    int text;
};
}

QString SystemEventName(int addr)
{
    // Absent variables (address 1023) name no slot.
    auto find = [addr](const SysSlot *list, int n) -> int {
        // The first match wins. Without the absent test, an addr of 1023 would match the first
        // variable the panel lacks.
        for (int i = 0; i < n; ++i)
            if (list[i].var->a != NoVarAddress && list[i].var->a == addr) return list[i].text;
        // Zero means no match, so a text with identifier 0 could not be used in these lists.
        return 0;
    };
    static const SysSlot kSlots[] = {
        {&pv::_ac_trbl, txt::vtSys_ac_trbl},       {&pv::_ac_rest, txt::vtSys_ac_rest},
        {&pv::_batt_trbl, txt::vtSys_batt_trbl},   {&pv::_batt_rest, txt::vtSys_batt_rest},
        {&pv::_ovl_out1, txt::vtSys_ovl_out1},     {&pv::_ovl_o1res, txt::vtSys_ovl_o1res},
        {&pv::_ovl_out2, txt::vtSys_ovl_out2},     {&pv::_ovl_o2res, txt::vtSys_ovl_o2res},
        {&pv::_ovl_aux, txt::vtSys_ovl_aux},       {&pv::_ovl_axres, txt::vtSys_ovl_axres},
        {&pv::_prnt_err, txt::vtSys_prnt_err},     {&pv::_prnt_res, txt::vtSys_prnt_res},
        {&pv::_progs_on, txt::vtSys_progs_on},     {&pv::_progs_off, txt::vtSys_progs_off},
        {&pv::_dwnl_start, txt::vtSys_dwnl_start}, {&pv::_dwnl_end, txt::vtSys_dwnl_end},
        {&pv::_ovl_out4, txt::vtSys_ovl_out4},     {&pv::_ovl_o4res, txt::vtSys_ovl_o4res},
        {&pv::_tlm_trbl, txt::vtSys_tlm_trbl},     {&pv::_ovr_stm, txt::vtSys_ovr_stm},
        {&pv::_rtc_err, txt::vtSys_rtc_err},       {&pv::_ram_err, txt::vtSys_ram_err},
        {&pv::_restart, txt::vtSys_restart},       {&pv::_test_tlm, txt::vtSys_test_tlm},
        {&pv::_ovl_out7, txt::vtSys_ovl_out7},     {&pv::_ovl_o7res, txt::vtSys_ovl_o7res}};
    static const SysSlot kKv6Slots[] = {
        {&pv::_alrm_fik, txt::vtOutType5},        {&pv::_alrm_pan, txt::vtOutType6},
        {&pv::_alrm_auxk, txt::vtOutType7},       {&pv::_alrm_tmpm, txt::vtSys_alrm_tmpm},
        {&pv::_alrm_3h, txt::vtSys_alrm_3h},      {&pv::_rtc_prog, txt::vtSys_rtc_prog},
        {&pv::_bzp_trbl, txt::vtSys_ovl_out7},    {&pv::_bzp_res, txt::vtSys_ovl_o7res}};
    int text = find(kSlots, int(std::size(kSlots)));
    // On KV-6 a match in its own list overrides the common one; without such a match the common
    // text stays.
    if (IsKv6(DeviceType)) {
        const int kv6 = find(kKv6Slots, int(std::size(kKv6Slots)));
        if (kv6) text = kv6;
    }
    return text ? Tekst(text) : Unknown();
}

namespace {
bool StationIsTelim(const Dl_Dt &format)
{
    // Stops before the image is read: an absent variable's address of 1023 is only a marker, and
    // the byte there would say nothing about the format. Types other than KV-10 are not ruled out
    // here and go by the stored format.
    if ((IsKv10(DeviceType) && !IsKv10Telim(DeviceType)) || format.a >= NoVarAddress) return false;
    const int v = PanelImage[format.a];
    return v == mfTelim || v == mfTelimNoTone;
}
}

bool Station1IsTelim() { return StationIsTelim(pv::format_s1); }
bool Station2IsTelim() { return StationIsTelim(pv::format_s2); }
// One station with a Telim format is enough; the second is looked at only if the first has none.
bool TelimInUse() { return Station1IsTelim() || Station2IsTelim(); }
