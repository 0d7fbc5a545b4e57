/*
 * Tests the tables that give named panel variables their addresses: the built-in lists, the
 * loading of definition files, the choice of a table by panel type, and the conversion of an
 * assembler listing into table source. The descriptors in pv and the current list LPDT are shared
 * by the whole program, and building or selecting a table rewrites them in place. Expected
 * addresses must therefore be copied before the next build or selection. The PanelType fixture
 * hooks the message and refresh callbacks so that a test can count them.
 */
#include <gtest/gtest.h>
#include <set>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "core/CommLog.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "platform/T10Settings.h"

namespace {
// Writes a definition file: every character combined with the byte, CR LF plain.
QString WriteDfc(const QTemporaryDir &dir, const QString &name, const QStringList &lines,
                 std::uint8_t key = DefaultDfcScrambleByte)
{
    // XOR is its own inverse, so a loader using the same key gets the text back. The line ends
    // stay unscrambled, which lets a file be split into lines before it is decoded.
    QByteArray out;
    for (const QString &l : lines) {
        for (char c : l.toLatin1()) out.append(static_cast<char>(static_cast<std::uint8_t>(c) ^ key));
        out.append("\r\n");
    }
    const QString path = QDir(dir.path()).filePath(name);
    QFile f(path);
    // The file is closed, and so flushed, when f goes out of scope; the returned path can be
    // loaded at once.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out);
    return path;
}

// Builds one listing line that reserves storage. The address is only the low byte in hex, so a
// variable above 255 depends on the order of the lines before it.
QString Ds(const char *addr, const char *name) { return QStringLiteral("0012  E:%1   %2:   ds  1").arg(addr, name); }

// Collects what the table code reports through its hooks: box texts, deferred messages and modem
// window refreshes.
struct PanelType : ::testing::Test {
    QStringList boxes;
    int deferred = 0;
    int modemRefresh = 0;
    void SetUp() override
    {
        VarTableHooks().errorBox = [this](const QString &t) { boxes << t; };
        VarTableHooks().showDeferredMessage = [this] { ++deferred; };
        VarTableHooks().modemWindowRefresh = [this] { ++modemRefresh; };
    }
    void TearDown() override
    {
        // The hooks capture this, so they must be cleared before the fixture is destroyed. The
        // directory and the registry value are shared too and would otherwise carry over into
        // later tests.
        VarTableHooks() = TVarTableHooks{};
        DefinitionFileDir.clear();
        TRegistry(RegistryKey).Remove("DfcScrambleByte");
    }
};

// Takes a snapshot of the addresses of all descriptors, also those outside the current list, in a
// fixed order. Two snapshots compare equal only if nothing moved.
std::vector<std::uint16_t> Addresses()
{
    std::vector<std::uint16_t> v;
    for (auto *d : AllVarDescriptors()) v.push_back(d->a);
    return v;
}
}

TEST(VarTables, ListsAndDescriptors)
{
    // The three lists below hold 171 + 79 + 150 = 400 entries, more than the 291 descriptors, so
    // some descriptors serve several lists. That is why a build changes the name and address of a
    // shared one.
    EXPECT_EQ(AllVarDescriptors().size(), 291u);
    BuildKv10VarTable();
    ASSERT_EQ(LPDT.size(), 171u);
    EXPECT_EQ(LPDT.front()->name, "wersja_ROM");
    EXPECT_EQ(LPDT.back(), &pv::_rev_date);
    EXPECT_EQ(pv::kor_RTC.name, "kor_RTC");
    BuildKv5VarTable();
    ASSERT_EQ(LPDT.size(), 79u);
    EXPECT_EQ(pv::kor_RTC.name, "Kor_RTC");  // one descriptor, spelled as its last list
    EXPECT_EQ(pv::kor_RTC.a, 7);
    EXPECT_EQ(pv::_rev_date.a, 766);         // not in the list: keeps its address
    BuildKv6VarTable();
    ASSERT_EQ(LPDT.size(), 150u);
    EXPECT_EQ(LPDT.back(), &pv::KK_S2_ST2);
    EXPECT_EQ(pv::v_TrTestPoArmed.name, "_TrTestPoArmed");
    // every name once, letter case aside
    QStringList seen;
    // Names are matched without regard to case, so two descriptors differing only in case could
    // not be told apart by SetVarAddress.
    for (auto *d : AllVarDescriptors()) seen << d->name.toLower();
    seen.removeDuplicates();
    EXPECT_EQ(seen.size(), 291);
}

TEST(VarTables, SetVarAddressIgnoresCaseAndSetsEveryMatch)
{
    BuildKv10VarTable();
    // LPDT holds pointers, so this adds a second reference to the same descriptor, not a copy. The
    // next build replaces the list and drops it.
    LPDT.push_back(&pv::has_komp);  // a name twice in the list
    SetVarAddress("HAS_KOMP", 5);
    EXPECT_EQ(pv::has_komp.a, 5);
    // An unknown name is ignored and leaves the other entries alone: has_cent keeps its built-in
    // 216.
    SetVarAddress("no_such_var", 7);
    EXPECT_EQ(pv::has_cent.a, 216);
}

// One panel type with its expected outcome. The addresses are samples, not the full list; failing
// rows leave size and addresses empty because they are compared with the state before the call.
struct TypeRow {
    int type;
    bool ok;
    std::size_t listSize;
    std::vector<std::pair<Dl_Dt *, int>> addresses;
};

TEST_F(PanelType, SelectPanelTypeEveryRow)
{
    const TypeRow rows[] = {
        {1, false, 0, {}},
        {2, true, 171, {{&pv::has_cent, 216}, {&pv::has_komp, 219}, {&pv::ee_swtch3, 764}, {&pv::kor_RTC, 1023}}},
        {3, true, 171, {{&pv::has_cent, 216}, {&pv::has_komp, 219}, {&pv::haslo_serw, 8}, {&pv::ee_swtch1, 14},
                        {&pv::_wewy_us, 756}, {&pv::_ac_trbl, 296}, {&pv::_ovl_out7, 312}, {&pv::_tlm_trbl, 314},
                        {&pv::ee_swtch4, 1023}, {&pv::_ovl_out4, 1023}, {&pv::_rev_date, 1023}, {&pv::kom4, 710}}},
        {4, true, 171, {{&pv::has_komp, 219}, {&pv::_rev_date, 766}, {&pv::kor_RTC, 15}}},
        {5, true, 171, {{&pv::_zd_str3, 480}}},
        {6, true, 171, {{&pv::adr_man, 242}}},
        {7, false, 0, {}},
        {80, true, 79, {{&pv::HasCent, 152}, {&pv::HasKomp, 144}, {&pv::OkresTMO1, 173}, {&pv::OpisWe4, 496}}},
        {98, true, 150, {{&pv::has_cent, 120}, {&pv::has_komp, 123}, {&pv::v_TrTestPoArmed, 151},
                         {&pv::nr_tel_s1, 256}, {&pv::_ac_trbl, 288}, {&pv::KK_S2_ST2, 511}}},
        {100, true, 150, {{&pv::has_cent, 120}}},
        {102, true, 150, {{&pv::has_komp, 123}}},
        {225, true, 171, {{&pv::has_komp, 219}}},
        {244, true, 171, {{&pv::has_komp, 219}}},
        {0, false, 0, {}}, {81, false, 0, {}}, {99, false, 0, {}}, {255, false, 0, {}},
    };
    for (const TypeRow &r : rows) {
        SCOPED_TRACE(r.type);
        // Every row starts from type 4, so a failed selection has a known state to fall back to,
        // and one row cannot affect the next.
        ASSERT_TRUE(SelectPanelType(4));
        // Set to a value other than stop_, so that the change made by a failed selection can be
        // seen.
        CommState = odczyt_;
        ErrorMessage.clear();
        // Reset after the baseline selection, which calls the hooks as well.
        deferred = modemRefresh = 0;
        const auto before = Addresses();
        const auto list = LPDT;
        EXPECT_EQ(SelectPanelType(r.type), r.ok);
        // The modem window is refreshed once per call, whether the selection succeeds or not.
        EXPECT_EQ(modemRefresh, 1);
        if (r.ok) {
            EXPECT_EQ(DeviceType, r.type);
            EXPECT_EQ(LPDT.size(), r.listSize);
            for (auto [d, a] : r.addresses) EXPECT_EQ(d->a, a) << d->name.toStdString();
            EXPECT_EQ(deferred, 0);
            EXPECT_EQ(CommState, odczyt_);
        } else {
            // A failed selection must leave type, list and all addresses as they were, stop
            // communication and defer one message.
            EXPECT_EQ(DeviceType, 4);
            EXPECT_EQ(LPDT, list);
            EXPECT_EQ(Addresses(), before);
            EXPECT_EQ(CommState, stop_);
            EXPECT_EQ(deferred, 1);
            EXPECT_TRUE(ErrorMessage.startsWith(Tekst(txt::txtNoDefinitionFile)));
        }
    }
    EXPECT_TRUE(boxes.isEmpty());
    // The message gives the type as two hex digits: 7 becomes 07, and 100 in a later test becomes
    // 64.
    SelectPanelType(7);
    EXPECT_EQ(ErrorMessage, "Nie znaleziono pliku definicji centrali wersji 07");
}

// The shipped files give the built-in addresses (KV-6 monitoring page from image byte 256).
TEST_F(PanelType, ShippedFilesMatchTheBuiltInLists)
{
    BuildKv5VarTable();
    std::vector<std::pair<Dl_Dt *, int>> kv5;
    // The built-in addresses are copied first, because SelectPanelType overwrites them in these
    // same descriptors.
    for (auto *d : LPDT) kv5.push_back({d, d->a});
    ASSERT_TRUE(SelectPanelType(80));
    for (auto [d, a] : kv5) EXPECT_EQ(d->a, a) << d->name.toStdString();

    BuildKv6VarTable();
    std::vector<std::pair<Dl_Dt *, int>> kv6;
    // Built-in KV-6 addresses from 43776 up are moved to image byte 256: 43776 becomes 256 and
    // 43777 becomes 257. Lower ones stay unchanged.
    for (auto *d : LPDT) kv6.push_back({d, d->a < 43776 ? d->a : d->a - 43776 + 256});
    ASSERT_TRUE(SelectPanelType(98));
    for (auto [d, a] : kv6) EXPECT_EQ(d->a, a) << d->name.toStdString();

    // layout 2 is taken as layout 3; every layout-3 field lies in the image, none overlap
    ASSERT_TRUE(SelectPanelType(2));
    std::vector<std::uint16_t> kv2;
    // Copied before type 3 is selected, since both types use the same descriptors. The index
    // comparison below relies on both giving the list in the same order.
    for (auto *d : LPDT) kv2.push_back(d->a);
    ASSERT_TRUE(SelectPanelType(3));
    std::set<int> used;
    for (std::size_t i = 0; i < LPDT.size(); ++i) {
        EXPECT_EQ(LPDT[i]->a, kv2[i]) << LPDT[i]->name.toStdString();
        if (LPDT[i]->a != NoVarAddress) {
            // insert reports false in second when the address is already taken, so two variables
            // on one address fail here.
            EXPECT_TRUE(used.insert(LPDT[i]->a).second) << LPDT[i]->name.toStdString();
        }
    }
    // Five of the 171 variables have no address in this layout. They share NoVarAddress and are
    // left out of the overlap check.
    EXPECT_EQ(used.size(), 171u - 5);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PanelType, LoaderPagesDuplicatesCaseAndOutsideImage)
{
    QTemporaryDir dir;
    // The loader adds 256 each time the low byte drops below the one before. FA gives 250, then 0A
    // is lower and gives 256 + 10 = 266. Later 10 gives 512 + 16 = 528, 05 gives 768 + 5 = 773 and
    // 01 gives 1024 + 1 = 1025, so the order of these lines matters.
    const QString path = WriteDfc(dir, "t.dfc", {
        "; comment without the marker",
        Ds("FA", "tel_dwnl"),                       // 250
        Ds("0A", "HAS_CENT"),                       // 10 after 250: 266
        "0013\tE:20\tczas_tlm:\tds\t2",             // tabs count as blanks: 288
        Ds("30", "has_komp"),                       // 304
        Ds("40", "has_komp"),                       // the later line wins: 320
        "0014  E:44   ds  1",                       // no name: only moves the page
        Ds("10", "ee_kol"),                         // 528
        Ds("05", "ee_spgr"),                        // 773
        Ds("01", "wiek"),                           // 1025: outside the image
        Ds("02", "licz_ll1"),                       // 1026
    });
    BuildKv10VarTable();
    LogClear();
    ASSERT_TRUE(LoadDefinitionFile(path));
    EXPECT_EQ(pv::tel_dwnl.a, 250);
    EXPECT_EQ(pv::has_cent.a, 266);
    EXPECT_EQ(pv::czas_tlm.a, 288);
    EXPECT_EQ(pv::has_komp.a, 320);
    EXPECT_EQ(pv::ee_kol.a, 528);
    EXPECT_EQ(pv::ee_spgr.a, 773);
    // An address past the image is replaced by 1023, the mark of an absent variable, and the load
    // still succeeds. The log keeps the rejected address and name.
    EXPECT_EQ(pv::wiek.a, 1023);
    EXPECT_EQ(pv::licz_ll1.a, 1023);
    EXPECT_EQ(pv::wersja_ROM.a, 1023);  // not in the file
    EXPECT_TRUE(LogLines().join('\n').contains("1025"));
    EXPECT_TRUE(LogLines().join('\n').contains("wiek"));
    // the dump lists the table
    EXPECT_TRUE(VarTableDumpLines().contains("has_komp     : $0140"));
    // The dump prints addresses in hex, so 320 shows as $0140 and the absent mark 1023 as $03FF
    // with stars.
    EXPECT_TRUE(VarTableDumpLines().contains("wiek         : $03FF  ******"));
    EXPECT_EQ(VarTableDumpLines().size(), 171);

    EXPECT_FALSE(LoadDefinitionFile(QDir(dir.path()).filePath("missing.dfc")));
    // The addresses are cleared even when the file cannot be opened. A caller that wants the old
    // table back has to restore it, as SelectPanelType does.
    EXPECT_EQ(pv::has_komp.a, 1023);
}

TEST_F(PanelType, ScrambleByteIsASetting)
{
    QTemporaryDir dir;
    TRegistry(RegistryKey).Write("DfcScrambleByte", 0x95);
    const QString path = WriteDfc(dir, "t.dfc", {Ds("DB", "has_komp")}, 0x95);
    BuildKv10VarTable();
    const bool loaded = LoadDefinitionFile(path);
    TRegistry(RegistryKey).Remove("DfcScrambleByte");  // the tests after this one read the default
    ASSERT_TRUE(loaded);
    EXPECT_EQ(pv::has_komp.a, 219);
    // back at the default, the same file reads as nothing
    TRegistry(RegistryKey).Remove("DfcScrambleByte");
    // A wrong key is not reported as an error: the load returns true and the variables end up
    // absent.
    ASSERT_TRUE(LoadDefinitionFile(path));
    EXPECT_EQ(pv::has_komp.a, 1023);
}

TEST_F(PanelType, OlderOrMissingKv5AndKv6Files)
{
    QTemporaryDir dir;
    // Sends the lookup to the temporary directory; TearDown clears it again.
    DefinitionFileDir = dir.path();
    // a KV-5 file without OkresTMO1: asked for a newer file, selected all the same
    WriteDfc(dir, "KV50.DFC", {Ds("90", "HasKomp"), Ds("98", "HasCent")});
    ASSERT_TRUE(SelectPanelType(80));
    EXPECT_EQ(DeviceType, 80);
    EXPECT_EQ(pv::HasKomp.a, 144);
    EXPECT_EQ(pv::OkresTMO1.a, 1023);
    // The file was written as KV50.DFC and is found all the same, so its name is matched without
    // regard to case.
    EXPECT_EQ(boxes, QStringList{"Ta wersja programu wymaga nowszej wersji pliku \"kv50.dfc\"."});
    // no KV-6 file: the newer-file box first, then the failure
    boxes.clear();
    EXPECT_FALSE(SelectPanelType(100));
    EXPECT_EQ(boxes, QStringList{"Ta wersja programu wymaga nowszej wersji pliku \"kv62.dfc\"."});
    EXPECT_EQ(DeviceType, 80);
    EXPECT_EQ(LPDT.size(), 79u);
    // HasKomp still has the 144 read from the KV-5 file, so the failed KV-6 selection restored the
    // addresses too.
    EXPECT_EQ(pv::HasKomp.a, 144);
    EXPECT_EQ(ErrorMessage, "Nie znaleziono pliku definicji centrali wersji 64");
    // no kv3.dfc either
    EXPECT_FALSE(SelectPanelType(3));
    EXPECT_EQ(DeviceType, 80);
}

TEST(VarTables, ListingToSource)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("kv.lst");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The listing is plain text, not scrambled. E:97 is 151, E:00 after it is lower and moves to
    // 256, and the full address 0AB00 after the org line is taken as it stands, 43776.
    f.write("0001  E:97   _TrTestPoArmed:   ds  3\r\n0002  E:00   nr_tel_s1:   ds  8\r\n0003   org 0\r\n"
            "0004                org   0AB00h\r\n0005  0AB00   kom1:   ds  48\r\n");
    // Closing writes out the buffered text before ListingToSource opens the file by its path.
    f.close();
    ASSERT_TRUE(ListingToSource(path));
    QFile out(path + "#");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // addresses as the listing gives them, above the image too
    EXPECT_EQ(out.readAll(), QByteArray("PV_VAR(v_TrTestPoArmed)\nPV_VAR(nr_tel_s1)\nPV_VAR(kom1)\n\n"
                                        "PV_ENTRY(v_TrTestPoArmed, \"_TrTestPoArmed\", 151)\n"
                                        "PV_ENTRY(nr_tel_s1, \"nr_tel_s1\", 256)\n"
                                        "PV_ENTRY(kom1, \"kom1\", 43776)\n"));
    EXPECT_FALSE(ListingToSource(QDir(dir.path()).filePath("none.lst")));
}
