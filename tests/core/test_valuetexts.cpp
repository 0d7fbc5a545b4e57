/*
 * Checks the Polish texts shown for codes stored in the panel: input wiring, input and output
 * types, timer functions, monitoring formats, Telim events and system events. Many codes mean
 * different things on different panels, so the tests set the global DeviceType before asking for a
 * text. The later tests also use the variable table and PanelImage, because system events are
 * named by slot address and the Telim checks read a format byte through a descriptor. The fixture
 * resets the shared data before each test.
 */
#include <gtest/gtest.h>
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "core/ValueTexts.h"

namespace {
// One expected text. For the functions that take flag, true puts the code in front of the text, as
// in \"3: EOL\".
struct ValueCase {
    int deviceType;
    int code;
    bool flag;
    const char *expected;
};

class ValueTexts : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedData(); }
    template <class F>
    void Check(const std::vector<ValueCase> &cases, F f)
    {
        for (const ValueCase &c : cases) {
            DeviceType = static_cast<TDeviceType>(c.deviceType);
            EXPECT_EQ(f(c.code, c.flag), QString::fromUtf8(c.expected))
                << "type " << c.deviceType << " code " << c.code << " flag " << c.flag;
        }
    }
};
}

TEST_F(ValueTexts, InputWiring)
{
    // Codes outside the list, negative ones included, give the error text instead of failing.
    Check({{4, 0, false, "Brak czujki"}, {4, 3, true, "3: EOL"}, {4, 5, false, "2EOL/NO"},
           {4, 6, false, "Błędna wartość"}, {4, -1, false, "Błędna wartość"}, {80, 255, true, "255: Błędna wartość"}},
          InputWiringName);
}

TEST_F(ValueTexts, InputTypesOfBothNumberings)
{
    // Code 20 has a name on types 6 and 100 but is unknown on 4 and 5. Code 21 is past the end
    // even on type 6.
    Check({{4, 0, false, "Wejścia/Wyjścia"}, {4, 5, false, "Licznikowa L1"}, {4, 6, false, "Licznikowa L2"},
           {4, 7, true, "7: Licznikowa L3"}, {4, 8, false, "24h Głośna"}, {4, 19, false, "Obwodowa"},
           {5, 20, false, "???"}, {6, 20, false, "Wejścia/Wyjścia finalna"}, {100, 20, true, "20: Wejścia/Wyjścia finalna"},
           {6, 21, false, "???"}},
          InputTypeName);
    // The KV-5 has its own numbering: code 5 is a 24-hour fire input here but a counting input in
    // the list above.
    Check({{80, 1, false, "Opóźniona wewn."}, {80, 3, false, "Licząca"}, {80, 4, false, "24H NAPAD"},
           {80, 5, false, "24H POŻ."}, {80, 6, false, "24H SABOTAŻ "}, {80, 9, true, "9: Wejścia/Wyjścia finalna"},
           {80, 10, false, "Opóźniona"}, {80, 11, false, "???"}},
          InputTypeNameKV5);
}

TEST_F(ValueTexts, OutputTypesByFamilyAndVersion)
{
    // Code 38 is an input fault on type 4 but reads as unused on types 96 and 100, so the family
    // has to be tested together with the code.
    Check({{4, 0, false, "Niewykorzystane"}, {4, 10, false, "Alarm \"PRZYMUS\""}, {4, 21, true, "21: Wskaźnik BLOKOWAŃ"},
           {4, 38, false, "Awaria wejścia"}, {100, 38, false, "Niewykorzystane"}, {96, 38, true, "38: Niewykorzystane"},
           {4, 41, false, "Wskaźnik nienał. akum."}, {4, 42, false, "???"}},
          OutputTypeName);
    // This function takes a third argument, so it cannot go through Check. Code 1 has one text for
    // 7 and another for 8.
    EXPECT_EQ(OutputTypeNameKV5(1, false, 7), QString("Alarm do skasowania"));
    EXPECT_EQ(OutputTypeNameKV5(1, true, 8), QString("1: Alarm włamaniowy"));
    EXPECT_EQ(OutputTypeNameKV5(14, false, 8), QString("Alarm \"PRZYMUS\""));
    EXPECT_EQ(OutputTypeNameKV5(16, false, 8), QString("Wsk. czuwania z blok. we."));
    EXPECT_EQ(OutputTypeNameKV5(17, false, 8), QString("???"));
}

TEST_F(ValueTexts, TimerFunctionsWithTheirHexDigit)
{
    // The prefix is a hex digit, so code 10 shows as A and code 11 as B.
    Check({{4, 0, false, "Niewykorz."}, {4, 6, false, "Wyjście 6"}, {4, 7, false, "Obchód str."},
           {4, 8, false, "Dozór str. A"}, {4, 10, true, "A: Dozór str. C"}, {4, 11, true, "B: Dozór str. D"},
           {4, 12, false, "???"}},
          TimerFunctionName);
    // The KV-6 list is shorter: code 6 reads as unused and 10 is already unknown, while the list
    // above goes on to 11.
    Check({{100, 0, false, "Niewykorz."}, {100, 5, true, "5: Wyjście 5"}, {100, 6, false, "Niewykorz."},
           {100, 9, false, "Dozór str. B"}, {100, 10, false, "???"}},
          TimerFunctionNameKV6);
}

TEST_F(ValueTexts, MonitoringFormatPerDeviceType)
{
    // Adapts the one-argument function to Check; the flag is ignored.
    auto f = [](int code, bool) { return MonitoringFormatName(code); };
    // Code 13 is Telim on types 6 and 15 only among those tried; on 4, 5, 80 and 100 it reads as
    // not to be programmed. Code 141 is a second Telim code with its own text.
    Check({{4, 0, false, "Ademco slow (10 BPS)"}, {4, 12, false, "Radionics 2300, extended"},
           {4, 13, false, "Nie programować"}, {5, 13, false, "Nie programować"}, {6, 13, false, "Telim"},
           {15, 13, false, "Telim"}, {80, 13, false, "Nie programować"}, {100, 13, false, "Nie programować"},
           {4, 14, false, "Contact ID (wybrane kody)"}, {4, 15, false, "Contact ID (wszystkie kody)"},
           {6, 141, false, "Telim (bez tonu)"}, {4, 16, false, "???"}, {4, -1, false, "???"}},
          f);
}

TEST_F(ValueTexts, TelimList)
{
    EXPECT_EQ(TelimCodeIndex(0x31), 0);
    EXPECT_EQ(TelimCodeIndex(0x3C), 8);
    EXPECT_EQ(TelimCodeIndex(0x50), 23);
    // The codes have gaps: 0x39 lies between two known codes but is not in the list, so the lookup
    // gives -1.
    EXPECT_EQ(TelimCodeIndex(0x39), -1);
    for (int i = 0; i < TelimEventCount; ++i) {
        const QString t = TelimEventName(i);
        // Each text is 20 characters wide and ends in its own code as two hex digits, so the texts
        // and TelimCodes must be kept in the same order.
        EXPECT_EQ(t.size(), 20) << i;
        EXPECT_EQ(t.right(2), QString::asprintf("%02X", TelimCodes[i])) << i;
        // Looking a code up must lead back to its own index, which also rules out the same code
        // appearing twice.
        EXPECT_EQ(TelimCodeIndex(TelimCodes[i]), i);
    }
    EXPECT_EQ(TelimEventName(5), QString("Überfall       S6 36"));
    EXPECT_EQ(TelimEventName(24), QString("???"));
    EXPECT_EQ(TelimEventName(-1), QString("???"));
}

TEST_F(ValueTexts, SystemEventNameBySlotAddress)
{
    // Gives the slot descriptors their addresses; without them the lookups below would have
    // nothing to match.
    BuildKv10VarTable();
    DeviceType = 4;
    const std::pair<const Dl_Dt *, const char *> kv10[] = {
        {&pv::_ac_trbl, "Awaria zasilania AC"},         {&pv::_batt_rest, "Akumulator naładowany"},
        {&pv::_ovl_aux, "Awaria wyjścia 3"},            {&pv::_progs_off, "Koniec trybu serwisowego"},
        {&pv::_tlm_trbl, "Problemy z transm. do stacji"}, {&pv::_ram_err, "Błąd pamięci RAM"},
        {&pv::_test_tlm, "Okresowa transmisja testowa"}, {&pv::_ovl_o7res, "Koniec awarii zas. manip."}};
    for (const auto &[var, text] : kv10) EXPECT_EQ(SystemEventName(var->a), QString::fromUtf8(text)) << text;
    EXPECT_EQ(SystemEventName(pv::_ac_trbl.a + 1000), QString("???"));

    // KV6 slots are looked up only on a KV6, and replace a first-list match
    pv::_alrm_fik.a = 700;
    EXPECT_EQ(SystemEventName(700), QString("???"));
    DeviceType = 100;
    EXPECT_EQ(SystemEventName(700), QString("Alarm poż. klaw."));
    // Puts a KV-6 slot on an address the first list also uses. Type 100 then gets the KV-6 text
    // and type 4 still gets the first one.
    pv::_rtc_prog.a = pv::_ac_trbl.a;
    EXPECT_EQ(SystemEventName(pv::_ac_trbl.a), QString("Program. zegara RTC"));
    DeviceType = 4;
    EXPECT_EQ(SystemEventName(pv::_ac_trbl.a), QString("Awaria zasilania AC"));

    // an absent variable (1023) names no slot
    pv::_ac_rest.a = NoVarAddress;
    EXPECT_EQ(SystemEventName(NoVarAddress), QString("???"));
}

TEST_F(ValueTexts, TelimStations)
{
    BuildKv10VarTable();
    // The image is indexed by the address in the descriptor, so the table has to be built first.
    const int a1 = pv::format_s1.a, a2 = pv::format_s2.a;
    // The same byte 13 is Telim on type 6 but not on type 5, so the answer depends on DeviceType
    // as well as on the image.
    PanelImage[a1] = 13;
    PanelImage[a2] = 0;
    DeviceType = 5;
    EXPECT_FALSE(Station1IsTelim());
    EXPECT_FALSE(TelimInUse());
    DeviceType = 6;
    EXPECT_TRUE(Station1IsTelim());
    EXPECT_FALSE(Station2IsTelim());
    EXPECT_TRUE(TelimInUse());
    PanelImage[a1] = 12;
    PanelImage[a2] = 141;
    EXPECT_FALSE(Station1IsTelim());
    EXPECT_TRUE(Station2IsTelim());
    EXPECT_TRUE(TelimInUse());
    // an address outside the image (absent or never loaded) is not Telim
    pv::format_s2.a = 43797;
    DeviceType = 100;
    EXPECT_FALSE(Station2IsTelim());
    pv::format_s2.a = NoVarAddress;
    // Station 1 holds 12 and station 2 has no address, so neither of them can report Telim.
    EXPECT_FALSE(TelimInUse());
}
