// The main window's data-file commands: loading a data file, Open, Save,
// Save As, New from the templates, recent files, the DOS import, the KV-10
// conversion menu and new module and wireless controller data.
#include <algorithm>
#include <cstring>
#include <memory>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include "cmx/UnitGSM.h"
#include "core/FileNames.h"
#include "core/Konwersje.h"
#include "core/MyTools.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "comm/SerialLink.h"
#include "core/UnitVAR.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane5.h"
#include "kv5kv6/UnitDane6.h"
#include "platform/Codepages.h"
#include "core/EditorInfo.h"
#include "shell/Kv5LinkVersion.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "wireless/UnitRadio.h"
#include "wireless/UnitZuruvurad.h"

using u8 = std::uint8_t;

// ---------------------------------------------------------------------------
// helpers

namespace {


// Reads a length-prefixed string: the first byte is the count and the text follows it. The count
// is limited to maxLen, so a wrong count byte cannot make the read run past the field. The bytes
// 3, 'A', 'B', 'C' give "ABC", and a count of 200 with maxLen 7 gives seven bytes. The result is a
// copy and stays valid after the record is overwritten.
QByteArray StringField(const u8 *p, int maxLen)
{
    const int n = std::min<int>(p[0], maxLen);
    return QByteArray(reinterpret_cast<const char *>(p + 1), n);
}

// The counterpart of StringField. It writes maxLen + 1 bytes whatever the length of s, so p must
// have room for the count byte as well. The field is zeroed first, which leaves no tail of a
// longer earlier text behind a shorter new one; text beyond maxLen is cut.
void PutStringField(u8 *p, const QByteArray &s, int maxLen)
{
    const int n = std::min<int>(int(s.size()), maxLen);
    std::memset(p, 0, size_t(maxLen) + 1);
    p[0] = u8(n);
    std::memcpy(p + 1, s.constData(), size_t(n));
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Kv5Version from the two digits after the point of a KV-5 version text,
// kept within the link's tables 0 to 11.
void SetKv5VersionFrom(const QByteArray &digits)
{
    // "05" gives 5, while "15" is held at 11.
    Kv5Version = u8(std::clamp(StrToIntDef0(QString::fromLatin1(digits)), 0, 11));
}

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

// Makes the path absolute and removes "." and ".." parts, so that two spellings of a folder can be
// compared as text. Links are not resolved.
QString CleanFolder(const QString &dir) { return QDir::cleanPath(QDir(dir).absolutePath()); }

bool SameFolder(const QString &a, const QString &b) { return CleanFolder(a) == CleanFolder(b); }

// FileDir for a file in that folder: empty for the data folder.
QString FileDirFor(const QString &folder) { return SameFolder(folder, DataDir) ? QString() : CleanFolder(folder); }

// The name of an existing file in dir matching name without regard to case.
QString FindNoCase(const QString &dir, const QString &name)
{
    // An exact match wins without listing the folder. Otherwise the name is returned as it stands
    // on disk, which a case-sensitive file system needs to open the file. An empty result means
    // that there is no such file.
    const QDir d(dir);
    if (d.exists(name)) return name;
    for (const QString &n : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return QString();
}

void ClearEditorMemos()
{
    if (FormDn && FormDn->Memo1) FormDn->Memo1->clear();
    if (FormKV5 && FormKV5->Memo1) FormKV5->Memo1->clear();
    if (FormKV6 && FormKV6->Memo1) FormKV6->Memo1->clear();
}

void CommitEditorMemos()
{
    // Runs the memo's exit handler by hand, because opening a menu or saving need not take the
    // focus away from the memo.
    if (FormDn) FormDn->Memo1Exit();
    if (FormKV5) FormKV5->Memo1Exit();
    if (FormKV6) FormKV6->Memo1Exit();
}

void ErrorBox(const QString &text) { T10Dlg::Message(text, T10Dlg::Error, false); }

// The number stored in the menu action that sent the signal. A sender that is not an action gives
// -1, which f1Click rejects as an index.
int TagOf(QObject *sender)
{
    if (auto *a = qobject_cast<QAction *>(sender)) return a->data().toInt();
    return -1;
}

// Fills DataFileRecord from the shared images as Save stores them.
void FillRecordForSave()
{
    // The four display images lie back to back in the record, 2048 bytes each, so the last one
    // starts 6144 bytes after the first.
    for (int k = 0; k < 4; ++k) std::memcpy(DataFileRecord.data() + DfOfs::Lcd + 2048 * k, LcdImages[k].data(), 2048);
    std::memcpy(DataFileRecord.data() + DfOfs::Image, PanelImage.data(), 1024);
    std::memcpy(DataFileRecord.data() + DfOfs::ImageRef, PanelImageRef.data(), 1024);
    PutStringField(DataFileRecord.data() + DfOfs::Phone, QStringToWin1250(PanelPhone.left(16)), 16);
    // Stays empty for the other families, which clears the device string in the record.
    // LoadDataFile recognises those by the marker at the start of the image instead.
    QByteArray dev;
    if (IsCmx(DeviceType)) {
        // The module word always goes in, so that the file can be reopened.
        // The data version outlives the editor; without one the record's is kept.
        if (!TFormCMX4::DataVersion.isEmpty())
            dev = (QByteArrayLiteral("CMX") + TFormCMX4::DataVersion.toLatin1()).left(7);
        else {
            // Without a data version, the text already in the record is kept if it is a full
            // seven-character CMX string; anything else is replaced by a default that LoadDataFile
            // will recognise.
            dev = StringField(DataFileRecord.data() + DfOfs::DeviceString, 7);
            if (!dev.startsWith("CMX") || dev.size() < 7) dev = QByteArrayLiteral("CMX4.09");
        }
    } else if (IsWirelessCtl(DeviceType)) {
        // The inverse of the sum in LoadDataFile: type 225 leaves 1 and is stored as "RBZ1.01",
        // and reading it back gives 224 + 1. This works because 224 is a multiple of 16.
        dev = QByteArrayLiteral("RBZ1.") + Hex2(DeviceType % 16).toLatin1();
    }
    PutStringField(DataFileRecord.data() + DfOfs::DeviceString, dev, 7);
}

}  // namespace

// ---------------------------------------------------------------------------
// hooks of the data-file unit

void TForm1::InstallFileUi()
{
    // These hooks let the data-file unit show messages and start a save without knowing the main
    // window. They have to be installed before that unit needs to ask anything.
    IoUi.ErrorBox = [](const QString &text) { ErrorBox(text); };
    IoUi.SaveQuestion = [](const QString &text) {
        const int a = T10Dlg::MessageYesNoCancel(text, T10Dlg::Warning);
        // An answer other than Yes or No counts as Cancel, so closing the question never discards
        // data.
        return a == T10Dlg::Yes ? TSaveAnswer::Yes : a == T10Dlg::No ? TSaveAnswer::No : TSaveAnswer::Cancel;
    };
    IoUi.CommitEditorInfo = [] { CommitEditorMemos(); };
    IoUi.HoldLink = [](bool on) {
        if (SerialPort) SerialPort->Hold(on);
    };
    IoUi.SaveCurrent = [] {
        if (!Form1) return false;
        // The result tells the asking code whether the data were really saved. A cancelled name
        // dialog or a failed write gives false.
        return DataFileName.isEmpty() ? Form1->SaveDataAs() : Form1->SaveData();
    };
    NoteDataUnchanged();
}

// ---------------------------------------------------------------------------
// loading

int TForm1::LoadDataFile(const QString &path)
{
    // Returns 1 when the file has become the current data and 0 when it was refused. The remote
    // control window is closed in both cases.
    if (FormRadio) CloseForm(FormRadio);
    // The file is read into a record of its own. The shared images and DataFileRecord are
    // overwritten further down, once the type is known and selected, so a refused file leaves the
    // current data intact.
    auto rec = std::make_unique<TDataFileRecord>();
    if (!ReadDataFile(path, *rec, FilePassword, true)) return 0;

    const u8 *img = rec->data() + DfOfs::Image;
    // The type is looked for in a fixed order: first the marker at the start of the image, then
    // the device string. An image with a known marker is therefore never taken for a module or a
    // wireless controller, whatever its device string says.
    const QByteArray marker(reinterpret_cast<const char *>(img), 4);
    const QString b4 = QString(QChar(img[4])), b5 = QString(QChar(img[5]));
    const QByteArray dev = StringField(rec->data() + DfOfs::DeviceString, 7);
    int type = -1;
    QString refusedVersion;
    bool kv5 = false;
    if (marker == "VER.") {
        // The two characters after the marker are the type in hexadecimal: "VER.05" gives type 5.
        const int v = int(HexToInt(b4 + b5));
        if (VersionMarkerModel(v))
            type = v;
        else if (IsKv6(v))
            refusedVersion = ModelPrefix + b4 + QLatin1Char('v') + b5;
        else
            refusedVersion = ModelPrefix + QLatin1Char('1') + b4 + QLatin1Char('v') + b5;
    } else if (marker == "Kv5v") {
        // Only the second character counts here: '3' makes "53", which is type 0x53. If that is no
        // KV-5 type, the family's own type is used, so a file with this marker is not refused for
        // its digit.
        type = int(HexToInt(QStringLiteral("5") + b5));
        if (!IsKv5(type)) type = FamilyType(TDeviceFamily::Kv5);
        kv5 = true;
    } else if (dev.startsWith("CMX")) {
        type = FamilyType(TDeviceFamily::Cmx);
    } else if (dev.size() == 7 && dev.startsWith("RBZ1.") && IsHexDigit(dev[5]) && IsHexDigit(dev[6])) {
        // "RBZ1.01" as the controller writes it; Save writes the type's own digits.
        const int v = int(HexToInt(QString::fromLatin1(dev.mid(5))));
        // A number outside the wireless types leaves type at -1, and the file is then refused
        // below.
        if (v >= 1 && IsWirelessCtl(224 + v)) type = 224 + v;
    }
    // No known marker or device string was found, so the message shows the two version characters
    // as they stand in the file.
    if (type < 0 && refusedVersion.isEmpty()) refusedVersion = b4 + QLatin1Char('.') + b5;
    if (type < 0) {
        ErrorMessage = Tekst(txt::fcPlikZawiera) + QLatin1Char('\r') + Tekst(txt::fcWWersji) +
                       refusedVersion.trimmed() + QLatin1Char('\r') + Tekst(txt::fcNieObsluguje) +
                       QLatin1Char('\r') + Tekst(txt::fcOtwarcieNiemozliwe);
        ShowDeferredMessage();
        return 0;
    }
    // A type without its variable table: SelectPanelType has reported it and
    // nothing of the current data changes.
    if (!SelectPanelType(type)) return 0;
    // The revision is the byte after the variable's address, as a read takes it.
    PanelRevDate = (IsKv10Plus(DeviceType) && pv::_rev_date.a + 1 < 1024)
                       ? u8(img[pv::_rev_date.a + 1])
                       : u8(0);
    if (kv5) {
        const QByteArray text = StringField(rec->data() + DfOfs::Kv5Version, 4);
        // The version text has the form "1.05". A field of another length or without the point
        // leaves Kv5Version unchanged.
        if (text.size() == 4 && text[1] == '.') {
            // The link's version matters only in modem phase 3. It comes as three characters
            // without the point, so "105" is turned into "1.05" before it is compared with the
            // file's text. On a difference Zakocz1Click runs first, and Kv5Version is changed
            // after it.
            const QString link = ModemPhase == 3 ? Kv5LinkVersion() : QString();
            if (link.size() == 3) {
                const QString inUse = link.left(1) + QLatin1Char('.') + link.mid(1);
                if (inUse != QString::fromLatin1(text)) Zakocz1Click(this);
            }
            SetKv5VersionFrom(text.mid(2));
        }
    }

    // With a wireless controller window that already knows its controller's version, the reference
    // image and the second display image keep their present contents. The other images come from
    // the file.
    const bool keepRef = IsWirelessCtl(DeviceType) && FormRbz && !FormRbz->ControllerVersion.isEmpty();
    std::memcpy(PanelImage.data(), img, 1024);
    if (!keepRef) std::memcpy(PanelImageRef.data(), rec->data() + DfOfs::ImageRef, 1024);
    for (int k = 0; k < 4; ++k) {
        if (keepRef && k == 1) continue;
        std::memcpy(LcdImages[k].data(), rec->data() + DfOfs::Lcd + 2048 * k, 2048);
    }
    // The whole record is kept, not just the images. FillRecordForSave rewrites only some of its
    // fields, so the others, such as the KV-5 version text, reach the next save from here.
    DataFileRecord = *rec;
    PanelPhone = Win1250ToQString(StringField(rec->data() + DfOfs::Phone, 16));

    const QFileInfo fi(path);
    QString name = fi.fileName();
    // A backup is opened under the name of its original: "HOUSE.K05.BAK" becomes "HOUSE.K05", and
    // Save then writes to that file.
    if (name.endsWith(QStringLiteral(".BAK"), Qt::CaseInsensitive)) name.chop(4);
    SetDataFileName(name);
    FileDir = FileDirFor(fi.absolutePath());

    // Done after SetDataFileName, because the event file's name follows the name of the data.
    if (FormEV && FormShowing(FormEV)) {
        FormEV->LoadEventFile(EventFileName);
        FormEV->SGEVTopLeftChanged();
    }
    ClearEditorMemos();
    // The device string "CMX4.09" gives the version "4.09".
    if (IsCmx(DeviceType)) {
        // The file's version is applied before anything is filled (a new editor applies it itself).
        TFormCMX4::DataVersion = QString::fromLatin1(dev.mid(3, 4));
        if (FormCMX4) {
            FormCMX4->Session().ModuleVersion.clear();
            FormCMX4->ApplyModuleVersion(TFormCMX4::DataVersion);
        }
    }
    // The windows are refreshed once all shared data are in place. NoteDataUnchanged comes last,
    // so that the loaded state is the one later changes are measured against.
    PanelChanged();
    PanelConnected = false;
    DataReadDone = false;
    NoteDataUnchanged();
    return 1;
}

// ---------------------------------------------------------------------------
// Open, Save, Save As

void TForm1::Otwrz1Click(QObject *)
{
    // While the remote control window is open, Open works on its table and leaves the panel data
    // alone.
    if (FormRadio) {
        // Kept between calls and set only after a successful load. After a cancel or a failure the
        // table is shown again with the receiver kind of the last good file: a name ending in '4',
        // as in ".WR4", means four channels.
        static QString lastRadioName;
        T10Dlg::TFileQuery q;
        q.Title = Tekst(txt::dlgOtworzTitle) + QStringLiteral(" WR2K/WR4K");
        q.Filter = Tekst(txt::txDane) + QStringLiteral(" WR2K/WR4K|*.WR?");
        q.Folder = DataDir;
        const QString name = T10Dlg::AskFileName(q);
        // A file that fails to load leaves the table and its receiver kind as they were.
        if (!name.isEmpty() && FormRadio->LoadFromFile(name)) lastRadioName = name;
        if (!lastRadioName.isEmpty()) {
            FormRadio->Session().FourChannel = lastRadioName.endsWith(QLatin1Char('4'));
            FormRadio->ShowRemoteList();
            FormRadio->ShowChannels();
        }
        return;
    }
    const QString d = Tekst(txt::txDane);
    T10Dlg::TFileQuery q;
    // The list alternates descriptions and masks, and joining it with '|' gives the dialog's
    // filter text. An entry must therefore be added as a pair.
    QStringList filter{Tekst(txt::fcDaneKv5610), QStringLiteral("*.vld;*.k??;*.k??.BAK")};
    const auto family = [&](TDeviceFamily f) {
        const TDeviceFamilyRow &r = DeviceFamilyRow(f);
        filter << d + QLatin1Char(' ') + QString::fromLatin1(r.Name) << QString::fromLatin1(r.FileMask);
    };
    family(TDeviceFamily::Kv5);
    family(TDeviceFamily::Kv6);
    family(TDeviceFamily::Kv10);
    filter << d + QStringLiteral(" DOS") << QStringLiteral("*.vld;*.prd");
    family(TDeviceFamily::Cmx);
    family(TDeviceFamily::Wireless);
    filter << QStringLiteral("*.*") << QStringLiteral("*");
    q.Filter = filter.join(QLatin1Char('|'));
    q.Title = Tekst(txt::dlgOtworzTitle);
    // Asked before the file dialog, so any save happens while the old name and folder still apply.
    if (AskSaveChanges(DataFileName) == TSaveAnswer::Cancel) return;
    q.Folder = DataDir;
    const QString path = T10Dlg::AskFileName(q);
    if (path.isEmpty()) return;
    // LoadDataFile keeps the folder of a loaded file; a failed load keeps the old one.
    LoadDataFile(path);
    const QFileInfo fi(path);
    if (SameFolder(fi.absolutePath(), DataDir)) AddRecentFile(RecentFiles, fi.absoluteFilePath());
}

bool TForm1::SaveData()
{
    // Returns true only when the file was written. Unnamed data give false without a message, and
    // the callers go to SaveDataAs for them.
    FillRecordForSave();
    if (DataFileName.isEmpty()) return false;
    QString why;
    if (!WriteDataFile(QDir(CurrentDataFolder()).filePath(DataFileName), DataFileRecord, FilePassword, &why)) {
        ErrorBox(why);
        return false;
    }
    // Reached only after a successful write. After a failure the data still count as changed, and
    // the next question about saving will appear.
    NoteDataUnchanged();
    StartDataFileIndex();
    return true;
}

// Unnamed data have no file to save into: Save then asks for a name.
void TForm1::Zapisz1Click(QObject *)
{
    if (DataFileName.isEmpty())
        SaveDataAs();
    else
        SaveData();
}

// The save adds the data's own extension to the name typed: the replace question is
// asked for the file that will be written, not for the name typed.
static bool MayReplaceSavedFile(const QString &path)
{
    if (!QFileInfo::exists(path)) return true;
    return T10Dlg::Message(Tekst(txt::fcZastapicPlik) + QStringLiteral(" \"") + QDir::toNativeSeparators(path) +
                               QStringLiteral("\"?"),
                           T10Dlg::Confirmation, true) == T10Dlg::Yes;
}

bool TForm1::SaveDataAs()
{
    if (FormRadio) {
        T10Dlg::TFileQuery q;
        q.Save = true;
        q.Title = Tekst(txt::mnZapiszJako);
        q.Filter = Tekst(txt::txDane) + QStringLiteral(" WR2K/WR4K|*.WR?");
        q.Folder = DataDir;
        // The dialog's own replace question is off because the extension is still to be set below.
        // MayReplaceSavedFile asks about the final name.
        q.AskReplace = false;
        QString name = T10Dlg::AskFileName(q);
        if (name.isEmpty()) return false;
        const QFileInfo fi(name);
        // Everything from the first dot on is dropped, so "HOUSE.OLD.WR2" saved for four channels
        // becomes "HOUSE.WR4".
        const int dot = int(fi.fileName().indexOf(QLatin1Char('.')));  // the file name's first dot
        const QString base = dot >= 0 ? fi.fileName().left(dot) : fi.fileName();
        name = QDir(fi.absolutePath()).filePath(base + (FormRadio->Session().FourChannel ? QStringLiteral(".WR4")
                                                                               : QStringLiteral(".WR2")));
        if (!MayReplaceSavedFile(name)) return false;
        FormRadio->SaveToFile(name);
        return true;
    }
    T10Dlg::TFileQuery q;
    q.Save = true;
    q.Title = Tekst(txt::mnZapiszJako);
    q.Filter = Tekst(txt::dlgDaneFilter) + QStringLiteral("|*.k*");
    q.Folder = DataDir;
    q.Name = DataFileName;
    q.AskReplace = false;
    const QString chosen = T10Dlg::AskFileName(q);
    if (chosen.isEmpty()) return false;
    const QFileInfo fi(chosen);
    const QString base = SafeFileBase(FileNameNoExt(fi.fileName()));
    if (base.isEmpty()) return false;
    // The extension carries the device type as two hexadecimal digits, whatever was typed: type 5
    // gives ".K05" and type 0x53 gives ".K53".
    const QString digits = Hex2(DeviceType);
    const QString newName = base + QStringLiteral(".K") + digits;
    const QString folder = CleanFolder(fi.absolutePath());
    // No keeps the file as it is and saves nothing.
    if (!MayReplaceSavedFile(QDir(folder).filePath(newName))) return false;

    // SetDataFileName also changes the event file name, so all three values are noted for going
    // back if the write fails. The old folder must be read here too, before FileDir changes, since
    // the event file is looked for there.
    const QString oldName = DataFileName, oldDir = FileDir, oldEvents = EventFileName;
    const QString oldFolder = CurrentDataFolder();
    SetDataFileName(newName);
    FileDir = FileDirFor(folder);
    // SaveData writes to the current name and folder, which is why both are switched before the
    // write and not after it.
    if (!SaveData()) {
        // Nothing was written: the data keep their old name.
        DataFileName = oldName;
        FileDir = oldDir;
        EventFileName = oldEvents;
        return false;
    }
    // The current event file goes along under the new name.
    if (!oldName.isEmpty()) {
        // The event file has the same base name and digits as the data file, with E in place of K:
        // "HOUSE.K05" goes with "HOUSE.E05".
        const QString from = FindNoCase(oldFolder, FileNameNoExt(oldName) + QStringLiteral(".E") + digits);
        const QString to = QDir(folder).filePath(EventFileName);
        // Saving under the same name in the same folder leads to the same event file, and then
        // there is nothing to copy.
        if (!from.isEmpty() &&
            QFileInfo(QDir(oldFolder).filePath(from)).absoluteFilePath() != QFileInfo(to).absoluteFilePath()) {
            QFile f(QDir(oldFolder).filePath(from));
            if (f.open(QIODevice::ReadOnly)) {
                QString why;
                // The data are already saved at this point, so a failed copy of the events is
                // reported but does not turn the result into false.
                if (!WriteFileSafely(to, f.readAll(), &why)) ErrorBox(why);
            }
        }
    }
    // Only files of the data folder are listed among the recent files.
    if (FileDir.isEmpty()) AddRecentFile(RecentFiles, QDir(folder).filePath(DataFileName));
    return true;
}

void TForm1::Zapiszjako1Click(QObject *) { SaveDataAs(); }

// ---------------------------------------------------------------------------
// New

void TForm1::KV10V4plus1Click(QObject *sender)
{
    if (AskSaveChanges(DataFileName) == TSaveAnswer::Cancel) return;
    for (QWidget *w : {static_cast<QWidget *>(FormRadio), static_cast<QWidget *>(FormCMX4),
                       static_cast<QWidget *>(FormRbz)})
        if (w) CloseForm(w);
    // The menu action's number selects the entry. An entry without a marker or a template ends the
    // command before any data are cleared.
    const TNewPanelEntry *entry = NewPanelEntry(TagOf(sender));
    const TDeviceModelRow *model = entry ? DeviceModelRow(entry->Type) : nullptr;
    if (!model || !model->Marker || !model->Template) return;
    const int type = entry->Type;
    const QByteArray marker(model->Marker);
    const QString templ = QString::fromLatin1(model->Template);
    // A type that cannot be made current leaves the data as they are.
    if (!SelectPanelType(type)) return;
    // A starting value; loading the template or the entry's own minor version below may replace
    // it.
    if (IsKv5(type)) Kv5Version = 1;

    PanelImage.fill(0);
    PanelImageRef.fill(0);
    for (auto &img : LcdImages) img.fill(0);
    DataFileRecord.fill(0);
    // The four-letter marker and its two version characters. They go in before the template is
    // loaded, so that the image names the chosen type even if the template cannot be read.
    std::memcpy(PanelImage.data(), marker.constData(), 6);
    if (FormEV) CloseForm(FormEV);
    SetDataFileName(QString());
    ClearEditorMemos();

    LoadDataFile(QDir(ProgramFolder()).filePath(templ));
    if (entry->Kv5Minor >= 0) {
        // Minor version 7 becomes "07", and a template text of "1.05" then becomes "1.07". If the
        // template has no four-character text, "1." is put in front. The record is changed as well
        // as Kv5Version, because the next save takes the text from the record.
        const QByteArray digits = QByteArray::number(entry->Kv5Minor).rightJustified(2, '0');
        QByteArray text = StringField(DataFileRecord.data() + DfOfs::Kv5Version, 4);
        text = text.size() == 4 ? text.left(2) + digits : QByteArrayLiteral("1.") + digits;
        PutStringField(DataFileRecord.data() + DfOfs::Kv5Version, text, 4);
        SetKv5VersionFrom(digits);
    } else if (model->TemplateType != type) {
        // A template shared with an earlier version: the type and the marker are the menu's.
        DeviceType = TDeviceType(type);
        PanelImage[5] = u8(marker[5]);
    }
    // The reference image is made equal to the finished image, after the marker has been adjusted.
    PanelImageRef = PanelImage;
    // Selected again because DeviceType may have changed since the template was loaded.
    SelectPanelType(DeviceType);
    PanelChanged();
    // LoadDataFile sets these flags only when it succeeds, so they are repeated here for a
    // template that failed to load.
    PanelConnected = false;
    DataReadDone = false;
    // LoadDataFile has taken over the template's name and folder. Clearing both makes Save ask for
    // a name instead of writing over the template.
    SetDataFileName(QString());
    FileDir.clear();
    NoteDataUnchanged();
}

void TForm1::ModuCMX41Click(QObject *)
{
    // Replacing the data asks first, as every other New does.
    if (AskSaveChanges(DataFileName) == TSaveAnswer::Cancel) return;
    for (QWidget *w : {static_cast<QWidget *>(FormRadio), static_cast<QWidget *>(FormDn),
                       static_cast<QWidget *>(FormKV5), static_cast<QWidget *>(FormKV6),
                       static_cast<QWidget *>(FormEV)})
        if (w) CloseForm(w);
    // The window must exist before the template is loaded, because LoadDataFile passes the module
    // version on to an open window.
    if (!FormCMX4) FormCMX4 = new TFormCMX4(this);
    ShowMdiChild(FormCMX4);
    LoadDataFile(QDir(ProgramFolder()).filePath(QString::fromLatin1(DeviceModelRow(FamilyType(TDeviceFamily::Cmx))->Template)));
    PanelImageRef = PanelImage;
    SetDataFileName(QString());
    FileDir.clear();
    SelectPanelType(FamilyType(TDeviceFamily::Cmx));
    NoteDataUnchanged();
    OpenPort(PortRS, false);
}

void TForm1::Zuruvurad1Click(QObject *)
{
    if (AskSaveChanges(DataFileName) == TSaveAnswer::Cancel) return;
    // The type is selected before the windows are closed and the images cleared, so a type that
    // cannot be selected leaves everything as it was.
    if (!SelectPanelType(FamilyType(TDeviceFamily::Wireless))) return;
    for (QWidget *w : {static_cast<QWidget *>(FormRadio), static_cast<QWidget *>(FormDn),
                       static_cast<QWidget *>(FormKV5), static_cast<QWidget *>(FormKV6),
                       static_cast<QWidget *>(FormEV), static_cast<QWidget *>(FormCMX4)})
        if (w) CloseForm(w);
    // No template is loaded for this family; the data start as zeros.
    PanelImage.fill(0);
    PanelImageRef.fill(0);
    for (auto &img : LcdImages) img.fill(0);
    SetDataFileName(QString());
    FileDir.clear();
    if (!FormRbz) FormRbz = new TFormRbz(this);
    ShowMdiChild(FormRbz);
    // Called directly, so that it also runs when the window was already open.
    FormRbz->FormShow();
    NoteDataUnchanged();
    OpenPort(PortRS, false);
}

// ---------------------------------------------------------------------------
// File menu and recent files

void TForm1::Plik1Click(QObject *)
{
    CommitEditorMemos();
    Zapisz1->setEnabled(!DataFileName.isEmpty() && HasSaveRight());
    AddRecentFile(RecentFiles, QString());
    // All items are hidden first, so entries left from a longer list do not stay visible. At most
    // six are then shown, the first as "&1 : HOUSE.K05", with the digit as its shortcut key and
    // the full path in the tips.
    for (QAction *a : RecentItems)
        if (a) a->setVisible(false);
    for (int k = 0; k < 6 && k < RecentFiles.size(); ++k) {
        if (!RecentItems[k]) continue;
        RecentItems[k]->setText(QStringLiteral("&%1 : ").arg(k + 1) + QFileInfo(RecentFiles.at(k)).fileName());
        RecentItems[k]->setToolTip(RecentFiles.at(k));
        RecentItems[k]->setStatusTip(RecentFiles.at(k));
        RecentItems[k]->setVisible(true);
    }
    // The separator follows the first recent item: with an empty list both are hidden.
    if (N13) N13->setVisible(RecentItems[0] && RecentItems[0]->isVisible());
}

void TForm1::f1Click(QObject *sender)
{
    const int i = TagOf(sender);
    if (i < 0 || i >= RecentFiles.size()) return;
    // Copied before the question, since saving from there can change the recent list and with it
    // the meaning of the index.
    const QString path = RecentFiles.at(i);
    if (AskSaveChanges(DataFileName) == TSaveAnswer::Cancel) return;
    LoadDataFile(path);
    AddRecentFile(RecentFiles, path);
}

// ---------------------------------------------------------------------------
// DOS import

void TForm1::ImportujdaneDOS1Click(QObject *)
{
    const QString folder = BrowseForFolder(this, Tekst(txt::fcKatalogDos) + QStringLiteral(" DOS"));
    if (folder.isEmpty()) return;
    QDir src(folder);
    src.setNameFilters({QStringLiteral("*.vld")});
    src.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    src.setSorting(QDir::Name);
    int count = 0;
    auto rec = std::make_unique<TDataFileRecord>();
    for (const QString &name : src.entryList()) {
        // A file that cannot be read is skipped and the import goes on. The same record is used
        // for each file in turn.
        if (!ReadDataFile(src.filePath(name), *rec, FilePassword, false)) continue;
        // The reader has turned the info lines into the free text; its first line names the file.
        const QByteArray text(reinterpret_cast<const char *>(rec->data() + DfOfs::Info + 1));
        // The line ends at a carriage return or a line feed, whichever comes first.
        const QByteArray first = text.left(DfOfs::InfoSize - 1).split('\r').first().split('\n').first();
        QString base = SafeFileBase(MazoviaToFileName(first));
        // When the first line gives no usable name, the DOS file's own name is used.
        if (base.isEmpty()) base = SafeFileBase(FileNameNoExt(name));
        if (base.isEmpty()) continue;
        const u8 *img = rec->data() + DfOfs::Image;
        const auto alnum = [](u8 c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        // The two version characters become part of the file name, so anything but letters and
        // digits rules the file out.
        if (!alnum(img[4]) || !alnum(img[5])) continue;
        const QString digits = QString(QChar(img[4])).toUpper() + QString(QChar(img[5])).toUpper();
        QString target = base + QStringLiteral(".K") + digits;
        // An existing file is not overwritten: if "HOUSE.K03" is there, "HOUSE~1.K03" is tried,
        // then "HOUSE~2.K03". Names differing only in case count as taken.
        for (int n = 1; !FindNoCase(DataDir, target).isEmpty(); ++n)
            target = base + QLatin1Char('~') + QString::number(n) + QStringLiteral(".K") + digits;
        // With an empty device string, the written file is recognised by its image marker when it
        // is loaded.
        PutStringField(rec->data() + DfOfs::DeviceString, QByteArray(), 7);
        if (WriteDataFile(QDir(DataDir).filePath(target), *rec, FilePassword)) ++count;
    }
    // The index is started once for the whole import, and not at all if nothing was written.
    if (count > 0) StartDataFileIndex();
    T10Dlg::Message(Tekst(txt::fcPrzepisano) + QString::number(count) + Tekst(txt::fcPlikow), T10Dlg::Information,
                    false);
}

// ---------------------------------------------------------------------------
// KV-10 conversions

void TForm1::System1Click(QObject *)
{
    const int t = DeviceType;
    // Conversion moves one version at a time within types 3 to 6. Type 3 can only go up and type 6
    // only down; types 4 and 5 show both items, so type 4 offers 5 and 3. These ranges must match
    // the cases in the two handlers below.
    const bool up = t >= 3 && t <= 5, down = t >= 4 && t <= 6;
    KonwertujdowersjiA1->setEnabled(!PanelConnected);
    KonwertujdowersjiB1->setEnabled(!PanelConnected);
    KonwertujdowersjiA1->setVisible(up);
    KonwertujdowersjiB1->setVisible(down);
    if (up) KonwertujdowersjiA1->setText(Tekst(txt::fcKonwertuj) + QString::number(t + 1));
    if (down) KonwertujdowersjiB1->setText(Tekst(txt::fcKonwertuj) + QString::number(t - 1));
    if (N12) N12->setVisible(up || down);
}

void TForm1::KonwertujdowersjiA1Click(QObject *)
{
    // Stays false for a type without a conversion and for a conversion that reports no success;
    // the windows are then not refreshed.
    bool done = false;
    switch (DeviceType) {
    case 3: done = ConvertKv10V3ToV4(); break;
    case 4: done = ConvertKv10V4ToV5(); break;
    case 5: done = ConvertKv10V5ToV6(); break;
    default: break;
    }
    if (done) PanelChanged();
}

void TForm1::KonwertujdowersjiB1Click(QObject *)
{
    // The same steps downwards. DeviceType is read once by the switch, so one click makes one step
    // even if the conversion changes the type.
    bool done = false;
    switch (DeviceType) {
    case 4: done = ConvertKv10V4ToV3(); break;
    case 5: done = ConvertKv10V5ToV4(); break;
    case 6: done = ConvertKv10V6ToV5(); break;
    default: break;
    }
    if (done) PanelChanged();
}
