/*
 * Maintains the table that ties panel variable names to byte addresses in the settings image and
 * switches it between device families. A build function makes one family's list current in LPDT
 * with built-in addresses; LoadDefinitionFile then marks them all absent and fills in those found
 * in a scrambled listing. SelectPanelType wraps both steps and puts everything back if they fail.
 * The descriptors are program-wide objects shared by the lists, so building one list leaves
 * descriptors outside it untouched. The two ListingTo functions run the same line parser over
 * plain listings to produce source text.
 */
#include "core/UnitVAR.h"
#include "core/DfcScramble.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "platform/T10Settings.h"

namespace pv {
// The same include file yields the extern declarations in the header, the definitions here and the
// pointers in AllVarDescriptors, so a variable added there reaches all three.
#define PV_VAR(id) Dl_Dt id;
#include "core/UnitVAR_vars.inc"
#undef PV_VAR
}

// Must stay defined above startList at the end of the file: statics of one file are constructed in
// order of definition, and startList already fills this list.
std::vector<Dl_Dt *> LPDT;
QString DefinitionFileDir;

namespace {
struct VarListEntry {
    Dl_Dt *d;
    const char *name;
    std::uint16_t a;
};

#define PV_ENTRY(id, name, a) {&pv::id, name, a},
const VarListEntry kKv10List[] = {
#include "core/UnitVAR_kv10.inc"
};
const VarListEntry kKv5List[] = {
#include "core/UnitVAR_kv5.inc"
};
const VarListEntry kKv6List[] = {
#include "core/UnitVAR_kv6.inc"
};
#undef PV_ENTRY

// N comes from the array itself. Name and address are both rewritten, which discards what an
// earlier definition file gave these descriptors and is why SelectPanelType has to save both.
template <std::size_t N>
void Build(const VarListEntry (&list)[N])
{
    LPDT.clear();
    LPDT.reserve(N);
    for (const VarListEntry &e : list) {
        e.d->name = QString::fromLatin1(e.name);
        e.d->a = e.a;
        LPDT.push_back(e.d);
    }
}

QStringList dumpLines;

// Keeps the text from the first blank on, trimmed; a text without a blank stays whole.
QString DropField(const QString &s)
{
    // indexOf gives -1 when there is no blank; max turns that into 0, and mid(0) is the whole
    // text.
    QString r = s.mid(std::max<qsizetype>(0, s.indexOf(' ')));
    TrimSpaces(r);
    return r;
}

// The value and name fields of a listing line (tabs expanded): the line number
// is dropped, the value is the next field without its first character, read as hex.
void ParseListingFields(QString line, QString &name, std::uint32_t &value)
{
    TrimSpaces(line);
    line = DropField(line);
    // the field without its first character, as many characters as the
    // position of the first blank
    value = HexToInt(line.mid(1, line.indexOf(' ') + 1));
    // Drops the value field, leaving for example "has_komp: ds 1", from which the part before the
    // colon is the name. Without a colon the name is empty, though the value is still returned.
    line = DropField(line);
    const qsizetype colon = line.indexOf(':');
    name = colon < 0 ? QString() : line.left(colon);
    TrimSpaces(name);
}

// One " ds " line of a listing: the variable's name and its address within its
// page. False for every other line.
bool ParseDsLine(QString line, QString &name, std::uint32_t &address)
{
    // Tabs go first, because both the " ds " test and the splitting into fields look for blanks
    // only.
    line = TabsToSpaces(line);
    if (!line.contains(QLatin1String(" ds "))) return false;
    ParseListingFields(line, name, address);
    return true;
}

// Page rule: a listing gives addresses within 256-byte pages, in order.
std::uint32_t RestorePage(std::uint32_t address, std::uint32_t previous)
{
    // Adds the fewest whole pages that bring the address up to the previous one or beyond. With
    // previous 496 and address 16, (480 + 255) / 256 gives 2 pages, so the result is 16 + 512 =
    // 528. An address equal to the previous one is kept.
    if (address < previous) {
        const std::uint64_t pages = (std::uint64_t(previous) - address + 255) / 256;
        // Computed in 64 bits, as the sum can pass the 32-bit range: previous 0xFFFFFFFF with
        // address 0 would give 2^32 and is held at 0xFFFFFFFF instead of wrapping to 0.
        const std::uint64_t a = address + pages * 256;
        return a > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(a);
    }
    return address;
}

// An address outside the image counts as absent.
std::uint16_t ImageAddress(std::uint32_t address, const QString &name)
{
    // The last usable address is 1022: 1023 passes this test but equals NoVarAddress, so it reads
    // as absent.
    if (address < 1024) return static_cast<std::uint16_t>(address);
    LogLine(Tekst(txt::txtDfcAddressOutside).arg(address).arg(name));
    return NoVarAddress;
}

// Reads one line of a text file: at most 255 characters, line end removed.
bool ReadListingLine(QFile &f, QByteArray &raw)
{
    raw = f.readLine();
    // A blank line still holds its line end here, so an empty result together with an error means
    // a failed read.
    if (raw.isEmpty() && f.error() != QFileDevice::NoError) return false;
    while (raw.endsWith('\n') || raw.endsWith('\r')) raw.chop(1);
    // The whole line has been read already, so the cut tail is lost and does not turn up as the
    // next line.
    if (raw.size() > 255) raw.truncate(255);
    return true;
}

void ErrorBox(const QString &text)
{
    if (VarTableHooks().errorBox)
        VarTableHooks().errorBox(text);
    else
        LogLine(text);
}

// Makes the list of a type current; false when the type cannot be selected.
bool ApplyPanelType(int type)
{
    // Done before the type is even checked, so a refused type also changes LPDT; SelectPanelType
    // undoes that.
    BuildKv10VarTable();
    const TDeviceModelRow *m = DeviceModelRow(type);
    // A type that finds a row but differs from the row's First number is refused.
    if (!m || !m->Selectable || m->First != type) return false;
    switch (m->Vars) {
    case TVarTableKind::Kv10:
        // A KV-10 row without a definition file succeeds with its built-in addresses.
        return !m->Definition || LoadDefinitionFile(DefinitionFilePath(QString::fromLatin1(m->Definition)));
    case TVarTableKind::Kv5: {
        BuildKv5VarTable();
        const bool ok = LoadDefinitionFile(DefinitionFilePath(QString::fromLatin1(m->Definition)));
        // Loading has just marked the list absent, so an address still absent was not supplied by
        // the file. The message does not alter the result.
        if (pv::OkresTMO1.a == NoVarAddress) ErrorBox(Tekst(txt::txtNeedNewerKv50));
        return ok;
    }
    case TVarTableKind::Kv6: {
        BuildKv6VarTable();
        const bool ok = LoadDefinitionFile(DefinitionFilePath(QString::fromLatin1(m->Definition)));
        if (pv::v_TrTestPoArmed.a == NoVarAddress) ErrorBox(Tekst(txt::txtNeedNewerKv62));
        return ok;
    }
    }
    return false;
}
}

const std::vector<Dl_Dt *> &AllVarDescriptors()
{
    // The fixed order matters: SelectPanelType saves and restores by position in this list.
    static const std::vector<Dl_Dt *> all = {
#define PV_VAR(id) &pv::id,
#include "core/UnitVAR_vars.inc"
#undef PV_VAR
    };
    return all;
}

void BuildKv10VarTable() { Build(kKv10List); }
void BuildKv5VarTable() { Build(kKv5List); }
void BuildKv6VarTable() { Build(kKv6List); }

void SetVarAddress(const QString &name, std::uint16_t address)
{
    // No early exit, as several descriptors may share a name. A name that is not in the list is
    // passed over silently.
    for (Dl_Dt *d : LPDT)
        if (d->name.compare(name, Qt::CaseInsensitive) == 0) d->a = address;
}

std::uint8_t DfcScrambleByte()
{
    bool ok = false;
    // Read afresh for each load. Text that is no number, or a number such as 300, falls back to
    // the default.
    const int v = TRegistry(RegistryKey).Read(QStringLiteral("DfcScrambleByte"), DefaultDfcScrambleByte).toInt(&ok);
    return ok && v >= 0 && v <= 255 ? static_cast<std::uint8_t>(v) : DefaultDfcScrambleByte;
}

QString DefinitionFilePath(const QString &fileName)
{
    const QDir dir(DefinitionFileDir.isEmpty() ? QCoreApplication::applicationDirPath() : DefinitionFileDir);
    // Tries the exact name first, then any file differing only in case, for file systems that tell
    // case apart. With no match the plain path is returned, and opening it fails in the caller.
    if (dir.exists(fileName)) return dir.filePath(fileName);
    for (const QString &n : dir.entryList(QDir::Files))
        if (n.compare(fileName, Qt::CaseInsensitive) == 0) return dir.filePath(n);
    return dir.filePath(fileName);
}

bool LoadDefinitionFile(const QString &path)
{
    // Variables the file does not mention must end up absent rather than keep a built-in address.
    // This happens even if the file cannot be opened.
    for (Dl_Dt *d : LPDT) d->a = NoVarAddress;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const std::uint8_t key = DfcScrambleByte();
    std::uint32_t previous = 0;
    QByteArray raw;
    while (!f.atEnd()) {
        if (!ReadListingLine(f, raw)) {
            LogLine(Tekst(txt::txtDfcReadError).arg(QFileInfo(path).fileName()));
            return false;
        }
        // Lines are split on the raw bytes, before the byte is applied to their contents.
        const QString line = QString::fromLatin1(DfcScrambleLine(raw, key));
        QString name;
        std::uint32_t address = 0;
        if (!ParseDsLine(line, name, address)) continue;
        address = RestorePage(address, previous);
        // Keeps the restored address, not the checked one, so page tracking goes on correctly past
        // addresses outside the image.
        previous = address;
        SetVarAddress(name, ImageAddress(address, name));
    }
    // A read error can also end the loop, so reaching the end is not yet success.
    if (f.error() != QFileDevice::NoError) {
        LogLine(Tekst(txt::txtDfcReadError).arg(QFileInfo(path).fileName()));
        return false;
    }
    f.close();
    DumpVarTable();
    return true;
}

bool SelectPanelType(int type)
{
    // the list and every address as they are, for a failed selection
    const std::vector<Dl_Dt *> oldList = LPDT;
    // Covers every descriptor, not just the current list, because the attempt may build two other
    // lists over them.
    std::vector<std::uint16_t> oldAddresses;
    std::vector<QString> oldNames;
    for (Dl_Dt *d : AllVarDescriptors()) {
        oldAddresses.push_back(d->a);
        oldNames.push_back(d->name);
    }

    const bool ok = ApplyPanelType(type);
    if (ok) {
        // Set only after success, so DeviceType and the table change together.
        DeviceType = static_cast<TDeviceType>(type);
    } else {
        LPDT = oldList;
        const auto &all = AllVarDescriptors();
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i]->a = oldAddresses[i];
            all[i]->name = oldNames[i];
        }
        CommState = stop_;
        ErrorMessage = Tekst(txt::txtNoDefinitionFile) + IntToHexEven(static_cast<std::uint32_t>(type));
        if (VarTableHooks().showDeferredMessage) VarTableHooks().showDeferredMessage();
    }
    if (VarTableHooks().modemWindowRefresh) VarTableHooks().modemWindowRefresh();
    return ok;
}

void DumpVarTable()
{
    dumpLines.clear();
    for (const Dl_Dt *d : LPDT) {
        QString s = d->name.leftJustified(12, ' ') + QStringLiteral(" : $") + IntToHexEven(d->a);
        if (d->a == NoVarAddress) s += QStringLiteral("  ******");
        dumpLines.append(s);
    }
    if (VarTableHooks().dumpSink) VarTableHooks().dumpSink(dumpLines);
}

const QStringList &VarTableDumpLines() { return dumpLines; }

bool ListingToSource(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QStringList decls, stmts;
    std::uint32_t previous = 0;
    QByteArray raw;
    while (!in.atEnd()) {
        if (!ReadListingLine(in, raw)) return false;
        QString name;
        std::uint32_t address = 0;
        if (!ParseDsLine(QString::fromLatin1(raw), name, address)) continue;
        address = RestorePage(address, previous);
        previous = address;
        // Skipped only after previous was updated: nameless lines still count for the page rule.
        if (name.isEmpty()) continue;
        // the source keeps the listing's own address (the KV-6 monitoring page lies above the image)
        // C++ reserves a leading underscore and a capital: those carry the prefix v
        QString id = name;
        if (id.size() > 1 && id[0] == '_' && id[1].isUpper()) id.prepend('v');
        decls << QStringLiteral("PV_VAR(%1)").arg(id);
        stmts << QStringLiteral("PV_ENTRY(%1, \"%2\", %3)").arg(id, name).arg(address);
    }
    if (in.error() != QFileDevice::NoError) return false;
    QFile out(path + QLatin1Char('#'));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray text = (decls.join('\n') + QStringLiteral("\n\n") + stmts.join('\n') + '\n').toLatin1();
    // flush is part of the test because a buffered write can look complete and fail only when it
    // reaches the file.
    return out.write(text) == text.size() && out.flush();
}

bool ListingToConstants(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QByteArray text;
    bool started = false;
    QByteArray raw;
    while (!in.atEnd()) {
        if (!ReadListingLine(in, raw)) return false;
        const QString line = TabsToSpaces(QString::fromLatin1(raw));
        // The line with the marker is itself processed; only those before it are skipped.
        if (!started && !line.contains(QLatin1String("SMSMESSlen"))) continue;
        started = true;
        if (!line.contains(QLatin1String("equ ")) && !line.contains(QLatin1String("ds ")) &&
            !line.contains(QLatin1String("= ")))
            continue;
        // the name field: up to its first blank, a trailing ":" dropped
        QString rest = DropField(TrimSpaces(line));
        rest = DropField(rest);
        QString name = rest.left(rest.indexOf(' ') < 0 ? rest.size() : rest.indexOf(' '));
        if (name.endsWith(':')) name.chop(1);
        if (name.isEmpty() || name.startsWith('?') || name.contains(';')) continue;
        QString ignored;
        std::uint32_t value = 0;
        // The value is written as the listing gives it, without the page rule.
        ParseListingFields(line, ignored, value);
        const QString out = (name.leftJustified(18, ' ') + QStringLiteral(":= $") + IntToHexEven(value) +
                             QLatin1Char(';')).leftJustified(35, ' ');
        text += out.toLatin1() + "\r\n";
    }
    if (in.error() != QFileDevice::NoError) return false;
    QFile out(path + QLatin1Char('o'));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return out.write(text) == text.size() && out.flush();
}

TVarTableHooks &VarTableHooks()
{
    // Created on first use, so it is ready even for code that runs during start-up initialisation.
    static TVarTableHooks hooks;
    return hooks;
}

namespace {
// The KV-5 list is current from start-up on, with its built-in addresses.
const bool startList = (BuildKv5VarTable(), true);
}
