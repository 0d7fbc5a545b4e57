/*
 * Lets the user pick, edit and test modem profiles kept as sections of modem.ini, one section per
 * modem name. Each showing runs FormShow, which refreshes the built-in profiles, selects the one
 * named in the modem record and loads its strings with the fields locked. The change button
 * unlocks them; OK then checks and saves the section before copying the fields into the shared
 * record. Testing uses a separate record, so unsaved values can be tried without replacing the
 * stored settings.
 */
#include "comm/UnitModem.h"
#include <cstring>
#include <QCoreApplication>
#include <QDir>
#include "comm/ModemProc.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "platform/Codepages.h"
#include "platform/FormPos.h"
#include "platform/IniFile.h"
#include "platform/T10Dlg.h"

TFormModem *FormModem = nullptr;

namespace {
struct TProfile {
    const char *name, *reset, *ini1, *ini2;
    // baud is a zero-based item of RadioGroup2, so 8 means "115200" and 6 means "38400", while com
    // counts from 1.
    int baud, com;  // com 0: not written
};
const TProfile BuiltIn[6] = {
    {"Velmo KMD56", "ATZ", "E0V1Q0&D2\\N0\\V2", "S0=0S9=1S7=120S10=255", 8, 0},
    {"Zoltrix FM-VSP56i3/e3", "ATZ", "B1E0V1Q0N0S37=3", "S0=0S9=1S7=120S10=255", 6, 2},
    {"Microcom DeskPorte", "ATZ", "B1E0V1Q0N0S37=3w2s35=0", "S0=0S9=1S7=120S10=255", 6, 2},
    {"US-Robotics", "ATZ", "B0E0V1Q0&N1", "S0=0S9=1S7=120S10=250", 6, 2},
    {"Zoltrix COBRA Bell103", "ATZ", "E0V1Q0W2+MS=B103,0,300,300", "S0=0S9=1S7=120S10=255", 8, 2},
    {"Zoltrix COBRA V.21", "ATZ", "E0V1Q0W2+MS=V21,0,300,300", "S0=0S9=1S7=120S10=255", 8, 2},
};

// Each write stands to the left of && ok, so it is carried out even after an earlier one failed.
// The result is true only if all of them succeeded.
bool WriteProfile(TIniFile &ini, const TProfile &p)
{
    const QString s = QString::fromLatin1(p.name);
    bool ok = ini.WriteString(s, QStringLiteral("Reset"), QString::fromLatin1(p.reset));
    ok = ini.WriteString(s, QStringLiteral("Ini1"), QString::fromLatin1(p.ini1)) && ok;
    ok = ini.WriteString(s, QStringLiteral("Ini2"), QString::fromLatin1(p.ini2)) && ok;
    ok = ini.WriteInteger(s, QStringLiteral("BaudRate"), p.baud) && ok;
    // Skipping a com of 0 leaves a port already saved in that section untouched, even when the
    // rest of the profile is written again.
    if (p.com) ok = ini.WriteInteger(s, QStringLiteral("Com"), p.com) && ok;
    return ok;
}
}  // namespace

QString TFormModem::IniDir;

TFormModem::TFormModem(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("FormModem"));
    SetBorderStyle(bsDialog);
    // IniDir is read only here, so it must be set before the form is created; changing it later
    // does not move an existing form's file.
    IniPath = QDir(IniDir.isEmpty() ? QCoreApplication::applicationDirPath() : IniDir).filePath(QStringLiteral("modem.ini"));
    ComboBox1 = new TComboBox(this);
    Edit1 = new TEdit(this);
    Edit1->SetMaxLength(30);
    Edit1->Hide();
    Label1 = new TLabel(this);
    EditReset = new TEdit(this);
    EditReset->SetMaxLength(30);
    Label2 = new TLabel(this);
    LabelAt1 = new TLabel(this, QStringLiteral("AT"));
    EditI1 = new TEdit(this);
    EditI1->SetMaxLength(100);
    LabelAt2 = new TLabel(this, QStringLiteral("AT"));
    EditI2 = new TEdit(this);
    EditI2->SetMaxLength(100);
    RadioGroup2 = new TRadioGroup(this);
    for (const char *b : {"300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})
        RadioGroup2->Items().Add(QString::fromLatin1(b));
    RadioGroup2->SetColumns(3);
    RadioGroup6 = new TRadioGroup(this);
    for (int i = 1; i <= 6; ++i) RadioGroup6->Items().Add(QStringLiteral("Com &%1").arg(i));
    RadioGroup6->SetColumns(3);
    BitBtnZm = new TBitBtn(this);
    BitBtnTest = new TBitBtn(this);
    BitBtnOK = new TBitBtn(this);
    BitBtnAnuluj = new TBitBtn(this);
    BitBtnAnuluj->Cancel = true;
    BitBtnAnuluj->ModalResult = mrCancel;

    ComboBox1->SetBounds(8, 8, 260, 22);
    // Lies exactly over ComboBox1. Only one of the two is visible at a time: the list for choosing
    // a profile, the edit for naming it.
    Edit1->SetBounds(8, 8, 260, 22);
    Label1->SetBounds(8, 38, 120, 18);
    EditReset->SetBounds(130, 36, 138, 22);
    Label2->SetBounds(8, 64, 120, 18);
    LabelAt1->SetBounds(8, 86, 20, 18);
    EditI1->SetBounds(30, 84, 238, 22);
    LabelAt2->SetBounds(8, 112, 20, 18);
    EditI2->SetBounds(30, 110, 238, 22);
    RadioGroup2->SetBounds(8, 140, 260, 96);
    RadioGroup6->SetBounds(8, 240, 260, 72);
    BitBtnZm->SetBounds(280, 8, 80, 25);
    BitBtnTest->SetBounds(280, 40, 80, 25);
    BitBtnOK->SetBounds(280, 256, 80, 25);
    BitBtnAnuluj->SetBounds(280, 288, 80, 25);
    resize(368, 320);

    ComboBox1->OnChange = [this](TObject *) { ComboBox1Change(); };
    BitBtnZm->OnClick = [this](TObject *s) { BitBtnZmClick(s); };
    BitBtnTest->OnClick = [this](TObject *s) { BitBtnTestClick(s); };
    BitBtnOK->OnClick = [this](TObject *s) { BitBtnOKClick(s); };
    BitBtnAnuluj->OnClick = [this](TObject *) { SetModalResult(mrCancel); Close(); };

    SetCaption(Tekst(txt::mpCaption));
    Label1->SetCaption(Tekst(txt::mpReset));
    Label2->SetCaption(Tekst(txt::mpInit));
    BitBtnZm->SetCaption(Tekst(txt::mpZmien));
    BitBtnTest->SetCaption(Tekst(txt::mpTestuj));
    BitBtnOK->SetCaption(Tekst(txt::mpOK));
    BitBtnAnuluj->SetCaption(Tekst(txt::mpAnuluj));
    RadioGroup2->SetCaption(Tekst(txt::mpBaud));
    RadioGroup6->SetCaption(Tekst(txt::mpPort));
    // Comes after the fixed layout and resize, which would otherwise undo the restored placement.
    // With an empty RegistryKey nothing is restored, nor saved in the destructor.
    if (!RegistryKey.isEmpty()) RestoreFormPos(this, RegistryKey + QStringLiteral("\\pos"));
}

TFormModem::~TFormModem()
{
    if (!RegistryKey.isEmpty()) SaveFormPos(this, RegistryKey + QStringLiteral("\\pos"));
    if (FormModem == this) FormModem = nullptr;
}

void TFormModem::showEvent(QShowEvent *e)
{
    TForm::showEvent(e);
    FormShow();
}

// Returns the form to choosing mode at every showing, so an edit abandoned last time does not
// leave the fields unlocked.
void TFormModem::FormShow()
{
    // A record set before the form is shown is kept; the host's record is taken only when there is
    // none.
    if (!ModemRS) ModemRS = ModemHost().ModemRS;
    EditMode = false;
    Edit1->Hide();
    ComboBox1->Show();
    for (QWidget *w : {static_cast<QWidget *>(EditReset), static_cast<QWidget *>(EditI1),
                       static_cast<QWidget *>(EditI2), static_cast<QWidget *>(RadioGroup2),
                       static_cast<QWidget *>(RadioGroup6)})
        w->setEnabled(false);
    // Must run before the search, because it also fills ComboBox1 with the section names.
    WriteDefaultProfiles();
    // Found as modem.ini finds sections: without regard to case.
    const QString current = ModemRS ? TPortRecord::FieldText(ModemRS->ModemName, 30) : QString();
    int found = -1;
    for (int i = 0; i < ComboBox1->Items().Count() && found < 0; ++i)
        if (ComboBox1->Items()[i].compare(current, Qt::CaseInsensitive) == 0) found = i;
    // Stays -1 when the record names a profile that modem.ini does not have, which leaves nothing
    // selected.
    ComboBox1->SetItemIndex(found);
    ComboBox1Change();
}

void TFormModem::WriteDefaultProfiles()
{
    TIniFile ini(IniPath);
    // Written at every showing, so changes the user saves to this profile's strings and speed last
    // only until the form is shown again.
    WriteProfile(ini, BuiltIn[0]);  // the maker's own modem always returns to its values
    QStringList sections = ini.ReadSections();
    // A single section means that only the profile just written exists, as with a new file. With
    // more sections the other built-in profiles are left alone, so edited ones keep their changes
    // and deleted ones do not return.
    if (sections.size() == 1) {
        for (int i = 1; i < 6; ++i) WriteProfile(ini, BuiltIn[i]);
        sections = ini.ReadSections();
    }
    ComboBox1->Items().SetList(sections);
}

// Reads the chosen section afresh, with a default for each missing key. The file stays unchanged.
void TFormModem::ComboBox1Change()
{
    const QString s = ComboBox1->Text();
    const TIniFile ini(IniPath);
    EditReset->SetText(ini.ReadString(s, QStringLiteral("Reset"), QStringLiteral("ATZ")));
    EditI1->SetText(ini.ReadString(s, QStringLiteral("Ini1"), QStringLiteral("B0E0V1Q0")));
    EditI2->SetText(ini.ReadString(s, QStringLiteral("Ini2"), QStringLiteral("S9=1S7=120S10=255")));
    // The file holds the item index, one less than the record's Baud: 6 selects "38400", which OK
    // stores as 7. Clamping keeps a hand-edited number within the nine items.
    RadioGroup2->SetItemIndex(std::clamp(ini.ReadInteger(s, QStringLiteral("BaudRate"), 8), 0, 8));
    // Com counts from 1 in the file: a missing key gives 5 and so item 4, "Com 5", while a 9 is
    // limited to 6 and selects the last item.
    RadioGroup6->SetItemIndex(std::clamp(ini.ReadInteger(s, QStringLiteral("Com"), 5), 1, 6) - 1);
}

void TFormModem::BitBtnZmClick(TObject *)
{
    // Tells OK to save the section and to take the name from Edit1. Typing a different name writes
    // a section under it and leaves the old one in the file.
    EditMode = true;
    Edit1->SetText(ComboBox1->Text());
    ComboBox1->Hide();
    Edit1->Show();
    for (QWidget *w : {static_cast<QWidget *>(EditReset), static_cast<QWidget *>(EditI1),
                       static_cast<QWidget *>(EditI2), static_cast<QWidget *>(RadioGroup2),
                       static_cast<QWidget *>(RadioGroup6)})
        w->setEnabled(true);
}

// Outside edit mode the file is not touched and the loaded fields go straight to the record. In
// edit mode every refusal returns before the record is changed, and the form stays open for
// correction.
void TFormModem::BitBtnOKClick(TObject *)
{
    QString name = ComboBox1->Text();
    if (EditMode) {
        name = Edit1->Text().trimmed();
        if (name.isEmpty()) {
            Edit1->SetFocus();
            return;
        }
        TIniFile ini(IniPath, false);  // stored whole or not at all
        // The name and every string must come back as typed: from modem.ini and from the port record.
        const auto held = [](const QString &text, int cap) {
            bool ok = true;
            // The length is counted after conversion to Win1250, the form in which the cap
            // applies. ok is read after the call has set it, because && evaluates its left side
            // first.
            return QStringToWin1250(text, &ok).size() <= cap && ok;
        };
        if (!held(name, 30) || !ini.CanWriteSection(name)) {
            T10Dlg::Message(Tekst(txt::mpNazwaBezZmian).arg(name), T10Dlg::Error, false);
            Edit1->SetFocus();
            return;
        }
        const struct {
            TEdit *edit;
            const char *key;
            int cap;
        } strings[] = {{EditReset, "Reset", 30}, {EditI1, "Ini1", 100}, {EditI2, "Ini2", 100}};
        // Stops at the first string that cannot be kept, names that field in the message and puts
        // the focus there. UpdateFile has not been called yet at that point.
        for (int i = 0; i < 3; ++i) {
            const QString text = strings[i].edit->Text();
            if (!held(text, strings[i].cap) || !ini.WriteString(name, QLatin1String(strings[i].key), text)) {
                T10Dlg::Message(Tekst(txt::mpPoleBezZmian).arg(TekstLine(txt::mpPola, i)), T10Dlg::Error, false);
                strings[i].edit->SetFocus();
                return;
            }
        }
        // With nothing selected ItemIndex is -1, and max turns that into the first item.
        bool ok = ini.WriteInteger(name, QStringLiteral("BaudRate"), std::max(0, RadioGroup2->ItemIndex()));
        ok = ini.WriteInteger(name, QStringLiteral("Com"), std::max(0, RadioGroup6->ItemIndex()) + 1) && ok;
        if (!ok || !ini.UpdateFile()) {
            T10Dlg::Message(Tekst(txt::mpNieZapisano).arg(QDir::toNativeSeparators(IniPath)), T10Dlg::Error, false);
            return;
        }
    }
    if (ModemRS) {
        TPortRecord::SetFieldText(ModemRS->ModemName, 30, name);
        TPortRecord::SetFieldText(ModemRS->Reset, 30, EditReset->Text());
        TPortRecord::SetFieldText(ModemRS->Init1, 100, EditI1->Text());
        TPortRecord::SetFieldText(ModemRS->Init2, 100, EditI2->Text());
        // One is added because the record counts speeds from 1: item 8, "115200", becomes 9.
        ModemRS->Baud = static_cast<std::uint8_t>(std::max(0, RadioGroup2->ItemIndex()) + 1);
        ModemRS->SetName(QStringLiteral("Com") + QString::number(std::max(0, RadioGroup6->ItemIndex()) + 1));
    }
    // The name is cut to 30 characters because one picked from the list comes from the file and
    // has not passed the length check made in edit mode.
    if (SetKonfModemName) SetKonfModemName(name.left(30));
    SetModalResult(mrOk);
    Close();
}

void TFormModem::BitBtnTestClick(TObject *)
{
    // Static, so the pointer handed to FormModProc refers to storage that outlasts this call. It
    // is cleared on every run to keep values of an earlier test out.
    static TPortRecord test;
    std::memset(static_cast<void *>(&test), 0, sizeof test);
    // Takes the name from whichever control is visible, so a profile still being edited can be
    // tested before it is saved.
    TPortRecord::SetFieldText(test.ModemName, 30, EditMode ? Edit1->Text() : ComboBox1->Text());
    TPortRecord::SetFieldText(test.Reset, 30, EditReset->Text());
    TPortRecord::SetFieldText(test.Init1, 100, EditI1->Text());
    TPortRecord::SetFieldText(test.Init2, 100, EditI2->Text());
    test.CheckSignals = 1;
    test.Speaker = 1;
    test.Volume = 2;
    test.Baud = static_cast<std::uint8_t>(std::max(0, RadioGroup2->ItemIndex()) + 1);
    test.SetName(QStringLiteral("Com") + QString::number(std::max(0, RadioGroup6->ItemIndex()) + 1));
    test.Parity = 0;
    test.StopBits = 0;
    // Together these give 8 data bits, 1 stop bit and no parity, in the numbering the port
    // configuration dialog uses, where 4 stands for "8 bits".
    test.DataBits = 4;
    test.RTS = 0;
    test.DTR = 1;
    TModemHost &h = ModemHost();
    // If the port does not open, the test ends before FormModProc or the shared record has been
    // touched.
    if (!h.OpenPort || !h.OpenPort(test, true)) return;
    if (FormModProc) {
        FormModProc->PortRecord = &test;
        FormModProc->Tag = 0;
        // The shared record is marked open while the test window is up, although the port was
        // opened with the test record. The mark is removed after the port is closed.
        if (ModemRS) ModemRS->Open = 1;
        FormModProc->ShowModal();
    }
    if (h.ClosePort) h.ClosePort(test);
    if (ModemRS) ModemRS->Open = 0;
    // Gives FormModProc the shared record again, so later use does not work on the test values.
    if (FormModProc) FormModProc->PortRecord = ModemRS;
}
