/*
 * Builds a three-page settings dialog that edits the serial port record, the modem record and the
 * program's data folder in place. PageControl1Change copies the records into the controls, and
 * each control's handler writes its value straight back, so closing has no port or modem settings
 * left to save. m_filling separates the two directions: while it is set, the handlers ignore
 * changes made by the filling itself. The data folder takes another route: the typed text passes
 * through ApplyDataFolder when the edit is left and again in done(), which decides whether the
 * dialog may close.
 */
#include "comm/UnitKonf.h"
#include "platform/SysFile.h"
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPortInfo>
#include <QVBoxLayout>
#include "comm/CommHost.h"
#include "platform/T10Dlg.h"
#include "comm/UnitModem.h"
#include "comm/async64.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "platform/FormPos.h"

// The constructor does not set this pointer; the destructor clears it only when it still points at
// the dialog being destroyed.
TFormKonf *FormKonf = nullptr;

namespace {
// Must match the size of ComboDevice in the header, since the constructor and FillDevices index
// that array up to PortCount - 1.
constexpr int PortCount = 6;

// Turns a zero-based row into the name held in the port record: row 0 gives "Com1", row 5 gives
// "Com6". The same string is the key for the TComm64 device settings, so its spelling must stay
// the same in all these places.
QString PortName(int i) { return QStringLiteral("Com%1").arg(i + 1); }

// Compares the two paths as text after making them absolute and cleaning them, so "/a/b/" and
// "/a/./b" count as the same folder. Symbolic links are not resolved: a link and its target count
// as different.
bool SameFolder(const QString &a, const QString &b)
{
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

QString PosKey() { return RegistryKey + QStringLiteral("\\pos"); }

// True when files can be made in the folder; else why holds the system's reason.
bool FolderWritable(const QString &dir, QString *why)
{
    // Making a file in a directory takes both write and search permission, so W_OK alone would not
    // be enough. encodeName gives the path in the byte form the system call expects.
    if (::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0) return true;
    *why = SysError(errno);
    return false;
}
}  // namespace

QString DefaultDataParent;

// The result ends in a separator, the same form ApplyDataFolder gives every folder it stores. The
// folder is only named here; ApplyDataFolder creates it when it is needed.
QString DefaultDataFolder()
{
    const QString parent = DefaultDataParent.isEmpty() ? QCoreApplication::applicationDirPath() : DefaultDataParent;
    return parent + QLatin1Char('/') + Tekst(txt::txDane) + QLatin1Char('/');
}

// Creates the pages and their controls, then connects the handlers. No record is read here: the
// controls get their values when showEvent runs PageControl1Change.
TFormKonf::TFormKonf(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormKonf"));
    setModal(true);
    setWindowTitle(Tekst(txt::kfCaption));
    auto *lay = new QVBoxLayout(this);
    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new TTabSheet(PageControl1, Tekst(txt::kfTabRs));
    TabSheet2 = new TTabSheet(PageControl1, Tekst(txt::kfTabModem));
    TabSheet3 = new TTabSheet(PageControl1, Tekst(txt::kfTabDane));
    lay->addWidget(PageControl1);

    // ---- RS-232 page: only the port group (and the parity group for KV-10 data) is usable.
    auto *g1 = new QGridLayout(TabSheet1);
    // Takes the member pointer by reference, so each call both creates the group and stores it in
    // its field. The item order given here matters: the click handlers derive the stored numbers
    // from the item index.
    auto group = [&](TRadioGroup *&rg, const char *name, int caption, const QStringList &items) {
        rg = new TRadioGroup(TabSheet1, Tekst(caption));
        rg->setObjectName(QLatin1String(name));
        rg->Items().SetList(items);
    };
    QStringList ports;
    for (int i = 0; i < PortCount; ++i) ports << QStringLiteral("Com &%1").arg(i + 1);
    group(RadioGroup1, "RadioGroup1", txt::kfPort, ports);
    group(RadioGroup2, "RadioGroup2", txt::kfBaud,
          {"300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"});
    group(RadioGroup3, "RadioGroup3", txt::kfDataSize, {"6 bits", "7 bits", "8 bits"});
    group(RadioGroup4, "RadioGroup4", txt::kfStopBits, {"1 bit", "1.5 bits", "2 bits"});
    group(RadioGroup5, "RadioGroup5", txt::kfParity, {"None", "Odd", "Even", "Mark", "Space"});
    CheckBoxDTR = new TCheckBox(TabSheet1, QStringLiteral("DT&R "));
    CheckBoxDTR->setObjectName(QStringLiteral("CheckBoxDTR"));
    CheckBoxRTS = new TCheckBox(TabSheet1, QStringLiteral("RT&S "));
    CheckBoxRTS->setObjectName(QStringLiteral("CheckBoxRTS"));
    // These controls show the record's values but cannot be changed by the user. Only RadioGroup5
    // is enabled again, by PageControl1Change, depending on the device type.
    for (QWidget *w : {static_cast<QWidget *>(RadioGroup2), static_cast<QWidget *>(RadioGroup3),
                       static_cast<QWidget *>(RadioGroup4), static_cast<QWidget *>(RadioGroup5),
                       static_cast<QWidget *>(CheckBoxDTR), static_cast<QWidget *>(CheckBoxRTS)})
        w->setEnabled(false);
    GroupBoxDevices = new QGroupBox(Tekst(txt::kfDevices), TabSheet1);
    GroupBoxDevices->setObjectName(QStringLiteral("GroupBoxDevices"));
    auto *gd = new QGridLayout(GroupBoxDevices);
    for (int i = 0; i < PortCount; ++i) {
        auto *c = new QComboBox(GroupBoxDevices);
        c->setObjectName(QStringLiteral("ComboDevice%1").arg(i + 1));
        c->setEditable(true);
        // Without NoInsert, pressing Enter on a typed path would add it to the list. The path is
        // stored through DeviceChange instead.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumContentsLength(16);
        ComboDevice[std::size_t(i)] = c;
        gd->addWidget(new QLabel(PortName(i), GroupBoxDevices), i, 0);
        gd->addWidget(c, i, 1);
        // A pick from the list raises activated, while typed text arrives through editingFinished
        // on Enter or loss of focus. Both may fire for a single change; DeviceChange then finds
        // the text equal to the stored path and does nothing the second time.
        connect(c, &QComboBox::activated, this, [this, i] { DeviceChange(i); });
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, i] { DeviceChange(i); });
    }
    auto *lines = new QVBoxLayout;
    lines->addWidget(RadioGroup3);
    lines->addWidget(RadioGroup4);
    lines->addWidget(CheckBoxDTR);
    lines->addWidget(CheckBoxRTS);
    lines->addStretch();
    g1->addWidget(RadioGroup1, 0, 0);
    g1->addWidget(RadioGroup2, 0, 1);
    g1->addLayout(lines, 0, 2);
    g1->addWidget(RadioGroup5, 0, 3);
    g1->addWidget(GroupBoxDevices, 1, 0, 1, 4);
    RadioGroup1->OnClick = [this](QObject *s) { RadioGroup1Click(s); };
    RadioGroup2->OnClick = [this](QObject *s) { RadioGroup2Click(s); };
    RadioGroup3->OnClick = [this](QObject *s) { RadioGroup3Click(s); };
    RadioGroup4->OnClick = [this](QObject *s) { RadioGroup4Click(s); };
    RadioGroup5->OnClick = [this](QObject *s) { RadioGroup5Click(s); };
    CheckBoxDTR->OnClick = [this](QObject *s) { CheckBoxDTRClick(s); };
    CheckBoxRTS->OnClick = [this](QObject *s) { CheckBoxRTSClick(s); };

    // ---- modem page
    auto *g2 = new QGridLayout(TabSheet2);
    EditModem = new TEdit(TabSheet2);
    EditModem->setObjectName(QStringLiteral("EditModem"));
    EditModem->SetReadOnly(true);
    EditModem->SetMaxLength(30);
    BitBtnModem = new TBitBtn(TabSheet2, Tekst(txt::kfSzczegoly));
    BitBtnModem->setObjectName(QStringLiteral("BitBtnModem"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(Tekst(txt::kfModemLabel), TabSheet2));
    nameRow->addWidget(EditModem, 1);
    nameRow->addWidget(BitBtnModem);
    g2->addLayout(nameRow, 0, 0, 1, 2);

    auto *dial = new QGroupBox(Tekst(txt::kfWybieranie), TabSheet2);
    auto *dl = new QVBoxLayout(dial);
    RadioButtonTone = new TRadioButton(dial, Tekst(txt::kfTonowe));
    RadioButtonTone->setObjectName(QStringLiteral("RadioButtonTone"));
    RadioButtonImp = new TRadioButton(dial, Tekst(txt::kfImpulsowe));
    RadioButtonImp->setObjectName(QStringLiteral("RadioButtonImp"));
    CheckBoxDialChk = new TCheckBox(dial, Tekst(txt::kfDialChk));
    CheckBoxDialChk->setObjectName(QStringLiteral("CheckBoxDialChk"));
    dl->addWidget(RadioButtonTone);
    dl->addWidget(RadioButtonImp);
    dl->addWidget(CheckBoxDialChk);
    g2->addWidget(dial, 1, 0);

    auto *speaker = new QGroupBox(Tekst(txt::kfGlosnik), TabSheet2);
    auto *sl = new QGridLayout(speaker);
    RdBtnSpOFF = new TRadioButton(speaker, Tekst(txt::kfSpOff));
    RdBtnSpOFF->setObjectName(QStringLiteral("RdBtnSpOFF"));
    RdBtnSpAuto = new TRadioButton(speaker, Tekst(txt::kfSpAuto));
    RdBtnSpAuto->setObjectName(QStringLiteral("RdBtnSpAuto"));
    RdBtnSpON = new TRadioButton(speaker, Tekst(txt::kfSpOn));
    RdBtnSpON->setObjectName(QStringLiteral("RdBtnSpON"));
    SpinEditVol = new TSpinEdit(speaker);
    SpinEditVol->setObjectName(QStringLiteral("SpinEditVol"));
    // The limits 1 to 3 also keep the value within the 16-bit field that SpinEditVolChange writes.
    SpinEditVol->SetMinValue(1);
    SpinEditVol->SetMaxValue(3);
    sl->addWidget(RdBtnSpOFF, 0, 0);
    sl->addWidget(RdBtnSpAuto, 1, 0);
    sl->addWidget(RdBtnSpON, 2, 0);
    sl->addWidget(new QLabel(Tekst(txt::kfGlosnosc), speaker), 0, 1);
    sl->addWidget(SpinEditVol, 1, 1);
    g2->addWidget(speaker, 1, 1);

    auto *answer = new QGroupBox(Tekst(txt::kfOdpowiadanie), TabSheet2);
    auto *al = new QGridLayout(answer);
    RdBtnAutoR = new TRadioButton(answer, Tekst(txt::kfPo));
    RdBtnAutoR->setObjectName(QStringLiteral("RdBtnAutoR"));
    SpinEditRing = new TSpinEdit(answer);
    SpinEditRing->setObjectName(QStringLiteral("SpinEditRing"));
    SpinEditRing->SetMinValue(1);
    SpinEditRing->SetMaxValue(63);  // the rings an answer can count
    RdBtnManR = new TRadioButton(answer, Tekst(txt::kfReczne));
    RdBtnManR->setObjectName(QStringLiteral("RdBtnManR"));
    al->addWidget(RdBtnAutoR, 0, 0);
    al->addWidget(SpinEditRing, 0, 1);
    al->addWidget(new QLabel(Tekst(txt::kfDzwonkach), answer), 0, 2);
    al->addWidget(RdBtnManR, 1, 0);
    g2->addWidget(answer, 2, 0);

    RadioGroup7 = new TRadioGroup(TabSheet2, Tekst(txt::kfSterowanie));
    RadioGroup7->setObjectName(QStringLiteral("RadioGroup7"));
    RadioGroup7->Items().SetList({Tekst(txt::kfAutomatyczne), Tekst(txt::kfReczneItem)});
    RadioGroup7->setEnabled(false);
    g2->addWidget(RadioGroup7, 2, 1);
    g2->setRowStretch(3, 1);
    BitBtnModem->OnClick = [this](QObject *s) { BitBtnModemClick(s); };
    RadioButtonTone->OnClick = [this](QObject *s) { RadioButtonToneClick(s); };
    RadioButtonImp->OnClick = [this](QObject *s) { RadioButtonImpClick(s); };
    CheckBoxDialChk->OnClick = [this](QObject *s) { CheckBoxDialChkClick(s); };
    RdBtnSpOFF->OnClick = [this](QObject *s) { RdBtnSpOFFClick(s); };
    RdBtnSpAuto->OnClick = [this](QObject *s) { RdBtnSpAutoClick(s); };
    RdBtnSpON->OnClick = [this](QObject *s) { RdBtnSpONClick(s); };
    SpinEditVol->OnChange = [this](QObject *s) { SpinEditVolChange(s); };
    RdBtnAutoR->OnClick = [this](QObject *s) { RdBtnAutoRClick(s); };
    RdBtnManR->OnClick = [this](QObject *s) { RdBtnManRClick(s); };
    SpinEditRing->OnChange = [this](QObject *s) { SpinEditRingChange(s); };
    RadioGroup7->OnClick = [this](QObject *s) { RadioGroup7Click(s); };

    // ---- data-folder page
    auto *g3 = new QGridLayout(TabSheet3);
    Edit1 = new TEdit(TabSheet3);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn2 = new TBitBtn(TabSheet3, QStringLiteral("..."));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    g3->addWidget(new QLabel(Tekst(txt::fcKatalogDos), TabSheet3), 0, 0, 1, 2);
    g3->addWidget(Edit1, 1, 0);
    g3->addWidget(BitBtn2, 1, 1);
    g3->setRowStretch(2, 1);
    Edit1->OnExit = [this](QObject *s) { Edit1Exit(s); };
    BitBtn2->OnClick = [this](QObject *s) { BitBtn2Click(s); };

    BitBtn1 = new TBitBtn(this, Tekst(txt::kfOk));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    // accept() ends in done(Accepted), where the data folder is checked. Esc and closing the
    // window reach done() through reject(), so no way out skips that check.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    lay->addLayout(buttons);

    PageControl1->OnChange = [this](QObject *s) { PageControl1Change(s); };
    PageControl1->SetActivePage(TabSheet1);
    // Runs last, after the layout is complete, so the restored position applies to the finished
    // window.
    RestoreFormPos(this, PosKey());
}

TFormKonf::~TFormKonf()
{
    SaveFormPos(this, PosKey());
    if (FormKonf == this) FormKonf = nullptr;
}

// Asks the host for the record on each call instead of keeping a pointer, so the handlers write to
// whichever record the host gives at that moment. The result is dereferenced at once, so the host
// must supply one before a control is used.
TPortRecord &TFormKonf::Rs() { return *SessionHost().PortRS(); }
TPortRecord &TFormKonf::Modem() { return *SessionHost().ModemRS(); }

void TFormKonf::showEvent(QShowEvent *e)
{
    // Fills the active page before the base class handles the event, so the dialog opens with the
    // current records. It runs at every showing, which picks up changes made elsewhere since the
    // last one.
    PageControl1Change(this);
    QDialog::showEvent(e);
}

// Fills the visible page from the records; nothing is written while it runs.
void TFormKonf::PageControl1Change(QObject *)
{
    // With no port record to read, the controls are left as they are.
    if (!SessionHost().PortRS || !SessionHost().PortRS()) return;
    // Setting a control below can raise the same handler as a user's click. The flag makes those
    // handlers return, otherwise half-filled controls could be written back into the records.
    m_filling = true;
    const TPortRecord &rs = Rs();
    const TPortRecord &m = Modem();
    if (PageControl1->ActivePage() == TabSheet1) {
        for (int i = 0; i < PortCount; ++i)
            if (rs.Name() == PortName(i)) RadioGroup1->SetItemIndex(i);
        // The record counts speeds from 1 and the group counts items from 0, so Baud 5 selects
        // item 4, "9600". A value outside 1 to 9 leaves the selection unchanged.
        if (rs.Baud >= 1 && rs.Baud <= 9) RadioGroup2->SetItemIndex(rs.Baud - 1);
        // Values 2, 3 and 4 stand for 6, 7 and 8 bits, so 4 selects item 2. Other values select
        // nothing, and RadioGroup3Click ignores an index of -1, so the record keeps its value.
        RadioGroup3->SetItemIndex(rs.DataBits >= 2 && rs.DataBits <= 4 ? rs.DataBits - 2 : -1);
        RadioGroup4->SetItemIndex(rs.StopBits <= 2 ? rs.StopBits : -1);
        RadioGroup5->SetItemIndex(rs.Parity <= 4 ? rs.Parity : -1);
        RadioGroup5->setEnabled(IsKv10(DeviceType));
        CheckBoxDTR->SetChecked(rs.DTR != 0);
        CheckBoxRTS->SetChecked(rs.RTS != 0);
        FillDevices();
    } else if (PageControl1->ActivePage() == TabSheet2) {
        EditModem->SetText(m.ModemNameText());
        RadioButtonTone->SetChecked(m.ToneDialling != 0);
        RadioButtonImp->SetChecked(m.ToneDialling == 0);
        CheckBoxDialChk->SetChecked(m.CheckSignals != 0);
        RdBtnSpOFF->SetChecked(m.Speaker == 0);
        RdBtnSpAuto->SetChecked(m.Speaker == 1);
        RdBtnSpON->SetChecked(m.Speaker == 2);
        SpinEditVol->SetValue(m.Volume);
        RdBtnAutoR->SetChecked(m.AutoAnswer != 0);
        RdBtnManR->SetChecked(m.AutoAnswer == 0);
        SpinEditRing->SetValue(m.Rings);
        // A Control of 1 selects the first item and every other value the second. RadioGroup7Click
        // writes back only 1 or 0.
        RadioGroup7->SetItemIndex(m.Control == 1 ? 0 : 1);
    }
    // Refreshed whichever page is active, because done() checks this edit's text even when the
    // data page was never opened.
    Edit1->SetText(DataDir);
    m_filling = false;
}

// Rebuilds the lists from the ports found at this moment, so a device plugged in later appears the
// next time the RS-232 page is filled.
void TFormKonf::FillDevices()
{
    QStringList present;
    for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts()) present << p.systemLocation();
    present.sort();
    for (int i = 0; i < PortCount; ++i) {
        QComboBox *c = ComboDevice[std::size_t(i)];
        const QString path = TComm64::DevicePath(PortName(i));
        // The machine's serial devices; the port's built-in device only where the machine
        // has it (the configured one is shown in the edit all the same).
        QStringList items = present;
        const QString rule = TComm64::RulePath(PortName(i));
        // The contains test prevents the device from being listed twice when the port scan has
        // already found it.
        if (!items.contains(rule) && QFileInfo::exists(rule)) items.prepend(rule);
        // Clearing and refilling would otherwise emit the combo box's own signals for every row.
        const QSignalBlocker b(c);
        c->clear();
        c->addItems(items);
        // Must follow addItems: filling an empty combo box selects its first item and puts that in
        // the edit. Setting the text last shows the configured path, even one that is not in the
        // list.
        c->setEditText(path);
    }
}

void TFormKonf::DeviceChange(int i)
{
    if (m_filling || i < 0 || i >= PortCount) return;
    const QString text = ComboDevice[std::size_t(i)]->currentText().trimmed();
    // Leaving the edit without a change must not write a setting, so text equal to the current
    // path ends here.
    if (text == TComm64::DevicePath(PortName(i))) return;
    TComm64::SetPortsSetting(PortName(i), text);
    const QSignalBlocker b(ComboDevice[std::size_t(i)]);
    // Shows the path that TComm64 now reports for the port, which need not be the text that was
    // typed.
    ComboDevice[std::size_t(i)]->setEditText(TComm64::DevicePath(PortName(i)));
}

// ---- RS-232 page -----------------------------------------------------------------

void TFormKonf::RadioGroup1Click(QObject *)
{
    if (m_filling || RadioGroup1->ItemIndex() < 0) return;
    Rs().SetName(PortName(RadioGroup1->ItemIndex()));
}

void TFormKonf::RadioGroup2Click(QObject *)
{
    if (m_filling || RadioGroup2->ItemIndex() < 0) return;
    // The reverse of the filling: item 4, "9600", is stored as 5.
    Rs().Baud = std::uint8_t(RadioGroup2->ItemIndex() + 1);
}

void TFormKonf::RadioGroup3Click(QObject *)
{
    if (m_filling || RadioGroup3->ItemIndex() < 0) return;
    // Item 0, "6 bits", is stored as 2 and item 2, "8 bits", as 4.
    Rs().DataBits = std::uint8_t(RadioGroup3->ItemIndex() + 2);
}

void TFormKonf::RadioGroup4Click(QObject *)
{
    if (m_filling || RadioGroup4->ItemIndex() < 0) return;
    // Here the index is the stored value itself: 0 for "1 bit", 1 for "1.5 bits" and 2 for "2
    // bits". Parity works the same way.
    Rs().StopBits = std::uint8_t(RadioGroup4->ItemIndex());
}

void TFormKonf::RadioGroup5Click(QObject *)
{
    if (m_filling || RadioGroup5->ItemIndex() < 0) return;
    Rs().Parity = std::uint8_t(RadioGroup5->ItemIndex());
}

void TFormKonf::CheckBoxDTRClick(QObject *)
{
    if (!m_filling) Rs().DTR = CheckBoxDTR->Checked();
}

void TFormKonf::CheckBoxRTSClick(QObject *)
{
    if (!m_filling) Rs().RTS = CheckBoxRTS->Checked();
}

// ---- modem page ----------------------------------------------------------------------

void TFormKonf::BitBtnModemClick(QObject *)
{
    // ShowModal returns only when the profile dialog closes, so the refill below sees its final
    // values.
    if (FormModem) FormModem->ShowModal();
    // The profile dialog writes the record; the page shows what it wrote.
    if (PageControl1->ActivePage() == TabSheet2) PageControl1Change(this);
}

void TFormKonf::RadioButtonToneClick(QObject *)
{
    if (!m_filling) Modem().ToneDialling = RadioButtonTone->Checked();
}

void TFormKonf::RadioButtonImpClick(QObject *)
{
    // Both dialling buttons share one field, so this one stores the opposite of its own state.
    // When the pulse button is checked, either handler gives ToneDialling 0, whatever order they
    // run in.
    if (!m_filling) Modem().ToneDialling = !RadioButtonImp->Checked();
}

void TFormKonf::CheckBoxDialChkClick(QObject *)
{
    if (!m_filling) Modem().CheckSignals = CheckBoxDialChk->Checked();
}

void TFormKonf::RdBtnSpOFFClick(QObject *)
{
    // Three buttons share Speaker, and each writes its number only while it is checked. Without
    // that test, a button being cleared could overwrite the value of the one just chosen.
    if (!m_filling && RdBtnSpOFF->Checked()) Modem().Speaker = 0;
}

void TFormKonf::RdBtnSpAutoClick(QObject *)
{
    if (!m_filling && RdBtnSpAuto->Checked()) Modem().Speaker = 1;
}

void TFormKonf::RdBtnSpONClick(QObject *)
{
    if (!m_filling && RdBtnSpON->Checked()) Modem().Speaker = 2;
}

void TFormKonf::SpinEditVolChange(QObject *)
{
    if (!m_filling) Modem().Volume = std::uint16_t(SpinEditVol->Value());
}

void TFormKonf::RdBtnAutoRClick(QObject *)
{
    if (!m_filling) Modem().AutoAnswer = RdBtnAutoR->Checked();
}

void TFormKonf::RdBtnManRClick(QObject *)
{
    // The counterpart of RdBtnAutoRClick on the same field: checking the manual button stores 0.
    if (!m_filling) Modem().AutoAnswer = !RdBtnManR->Checked();
}

void TFormKonf::SpinEditRingChange(QObject *)
{
    // The spin box is limited to 1 to 63, so the narrowing cast loses nothing.
    if (!m_filling) Modem().Rings = std::uint16_t(SpinEditRing->Value());
}

void TFormKonf::RadioGroup7Click(QObject *)
{
    if (m_filling || RadioGroup7->ItemIndex() < 0) return;
    // Item 0 is stored as 1 and item 1 as 0, the reverse of the index order.
    Modem().Control = RadioGroup7->ItemIndex() == 0 ? 1 : 0;
}

// ---- data folder -------------------------------------------------------------------

void TFormKonf::Edit1Exit(QObject *) { ApplyDataFolder(); }

void TFormKonf::BitBtn2Click(QObject *)
{
    const QString folder = BrowseForFolder(this, Tekst(txt::fcKatalogDos));
    // Only fills in the edit; ApplyDataFolder adopts the folder later, at the latest when the
    // dialog closes. An empty result leaves the typed text alone.
    if (!folder.isEmpty()) Edit1->SetText(folder);
}

namespace {
// A folder name ending in its separator.
QString WithSeparator(QString dir)
{
    // An empty name would become "/", the root folder, so callers must deal with empty text first:
    // ApplyDataFolder puts the default folder in its place and done() skips the check.
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

// Why the folder cannot become the data folder; empty when it can.
QString DataFolderRefusal(const QString &dir)
{
    // isDir is false both for a path that does not exist and for one that names a file.
    if (!QFileInfo(dir).isDir()) return Tekst(txt::kfNiepoprawnyKatalog) + dir;
    // A folder the program cannot write would lose every save and event file.
    QString why;
    // The folder already in use is not tested for writing, so losing write access to it does not
    // keep the dialog from closing. Only a move to another folder needs the permission.
    if (!SameFolder(dir, DataDir) && !FolderWritable(dir, &why)) return Tekst(txt::kfKatalogBezZapisu).arg(dir, why);
    return QString();
}
}  // namespace

bool TFormKonf::ApplyDataFolder()
{
    // The error box below makes the edit lose the focus, which calls this method again through
    // Edit1Exit. The nested call returns false at once, otherwise a second box would open over the
    // first.
    if (m_applying) return false;  // the error box took the focus from the edit
    m_applying = true;
    QString dir = Edit1->Text().trimmed();
    if (dir.isEmpty()) {
        dir = DefaultDataFolder();
        // The result is not checked here: if the folder could not be made, DataFolderRefusal finds
        // no directory and reports it.
        QDir().mkpath(dir);
    }
    dir = WithSeparator(dir);
    Edit1->SetText(dir);
    const QString why = DataFolderRefusal(dir);
    const bool ok = why.isEmpty();
    if (ok) {
        // Another spelling of the current folder changes nothing, so the file index is not
        // restarted each time the edit loses the focus.
        if (!SameFolder(dir, DataDir)) {
            // Assigned before StartDataFileIndex, which receives no path as an argument.
            DataDir = dir;
            StartDataFileIndex();
        }
    } else {
        // The data page is brought to the front first, so that the edit is visible when it takes
        // the focus. done() can get here from any page.
        PageControl1->SetActivePage(TabSheet3);
        Edit1->SetFocus();
        PlayWave(QStringLiteral("Ding"));
        T10Dlg::Message(why, T10Dlg::Error, false);
    }
    // Cleared only after the message box has closed, because the focus change it causes must still
    // find the flag set.
    m_applying = false;
    return ok;
}

void TFormKonf::done(int r)
{
    // Esc and the window's close leave a refused folder behind: the data folder stays.
    const QString typed = Edit1->Text().trimmed();
    // A refused path typed before Esc is replaced by DataDir, so the check below does not hold the
    // user in the dialog. An acceptable path is kept and adopted even on Esc, and empty text still
    // leads to the default folder.
    if (r != QDialog::Accepted && !typed.isEmpty() && !DataFolderRefusal(WithSeparator(typed)).isEmpty())
        Edit1->SetText(DataDir);
    // Returning without calling QDialog::done keeps the dialog open, with the refused folder still
    // in the edit.
    if (!ApplyDataFolder()) return;
    QDialog::done(r);
}
