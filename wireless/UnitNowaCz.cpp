/*
 * Registers wireless devices by matching a typed serial number against the one a device reports.
 * While ReceivedSerial is zero the timer keeps asking for a new device; once it is set, the next
 * tick checks it and either drops it by zeroing it or sets Accepted and stops the timer.
 * BitBtn2Click then writes the accepted device into PanelImage, over as many positions as its type
 * needs, and starts the cycle again. Closing the form passes on to FormRbz, unless the close came
 * through CloseWithoutWrite.
 */
#include "wireless/UnitNowaCz.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "comm/PortWait.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "platform/T10Dlg.h"
#include "wireless/RbzImage.h"
#include "wireless/RbzLink.h"
#include "wireless/UnitZuruvurad.h"

TFormNowaCz *FormNowaCz = nullptr;

namespace {
enum { nWyjscie, nTyp, nWejscieSterujace, nNastepna };
QString N(int n) { return TekstLine(txt::ncTexts, n); }
}  // namespace

TFormNowaCz::TFormNowaCz(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("FormNowaCz"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    SetBorderStyle(bsToolWindow);
    SetCaption(Tekst(txt::ncCaption));
    KeyPreview = true;
    auto *root = new QVBoxLayout(this);
    PanelA = new TPanel(this);
    auto *pa = new QVBoxLayout(PanelA);
    Label6 = new TLabel(PanelA);
    Label6->SetFontBold(true);
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setWordWrap(true);
    Label6->setMinimumHeight(40);
    pa->addWidget(Label6);
    root->addWidget(PanelA);
    auto *g = new QGridLayout;
    QString sn = Tekst(txt::ncNumerSeryjny);
    if (!sn.isEmpty()) sn[0] = sn[0].toUpper();
    Label3 = new TLabel(this, sn);
    Edit3 = new TMaskEdit(this);
    // Up to seven digits, none of them required, so the text can be empty or short; Edit3Change
    // turns it into a number.
    Edit3->SetEditMask(QStringLiteral("9999999;0;_"));
    Edit3->SetFontName(QStringLiteral("Liberation Mono"));
    Edit3->SetFontSize(16);
    Edit3->SetFontBold(true);
    Label7 = new TLabel(this);
    Label7->hide();
    Label1 = new TLabel(this, Tekst(txt::dnMemoName));
    Edit1 = new TEdit(this);
    Label2 = new TLabel(this, N(nTyp));
    Edit2 = new TEdit(this);
    Edit2->setEnabled(false);
    Label4 = new TLabel(this, N(nWyjscie));
    SpinEdit1 = new TSpinEdit(this);
    SpinEdit1->SetMinValue(1);
    // The boxes count from 1 while the record bytes count from 0, so 1 to 48 here is stored as 0
    // to 47.
    SpinEdit1->SetMaxValue(48);
    SpinEdit1->SetValue(1);
    Label5 = new TLabel(this, N(nWejscieSterujace));
    SpinEdit2 = new TSpinEdit(this);
    SpinEdit2->SetMinValue(1);
    SpinEdit2->SetMaxValue(24);
    SpinEdit2->SetValue(1);
    g->addWidget(Label3, 0, 0);
    g->addWidget(Edit3, 0, 1);
    g->addWidget(Label7, 0, 2);
    g->addWidget(Label1, 1, 0);
    g->addWidget(Edit1, 1, 1);
    g->addWidget(Label2, 2, 0);
    g->addWidget(Edit2, 2, 1);
    g->addWidget(Label4, 3, 0);
    g->addWidget(SpinEdit1, 3, 1);
    g->addWidget(Label5, 4, 0);
    g->addWidget(SpinEdit2, 4, 1);
    root->addLayout(g);
    auto *b = new QHBoxLayout;
    BitBtn1 = new TBitBtn(this, QStringLiteral("OK"));
    BitBtn2 = new TBitBtn(this, N(nNastepna));
    BitBtn2->SetDefault(true);
    BitBtn3 = new TBitBtn(this, Tekst(txt::tbPrzerwij));
    b->addWidget(BitBtn1);
    b->addWidget(BitBtn2);
    b->addWidget(BitBtn3);
    root->addLayout(b);
    Timer1 = new TTimer(this, 500);
    Timer1->SetPrecise(true);
    Timer1->SetEnabled(false);

    Edit3->OnChange = [this](TObject *) { Edit3Change(); };
    Timer1->OnTimer = [this](TObject *) { Timer1Timer(); };
    BitBtn1->OnClick = [this](TObject *) { BitBtn1Click(); };
    BitBtn2->OnClick = [this](TObject *) { BitBtn2Click(); };
    BitBtn3->OnClick = [this](TObject *) { BitBtn3Click(); };
    OnKeyDown = [this](TObject *, int &key, TShiftState) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Zeroing the key consumes it, so the same press is not handled a second time further
            // on.
            key = 0;
            BitBtn2Click();
        }
    };
    OnShow = [this](TObject *) { FormShow(); };
    OnClose = [this](TObject *, TCloseAction &a) {
        FormClose();
        a = caHide;
    };
    AddPortWait(this, [this] { CloseWithoutWrite(); });
}

void TFormNowaCz::State(const QString &text, bool red)
{
    Label6->SetFontColor(red ? clRed : clBlue);
    Label6->SetCaption(text);
}

void TFormNowaCz::FormShow()
{
    m_noWrite = false;
    ReceivedSerial = 0;
    Accepted = false;
    Label7->SetCaption(QString());
    // The next tick raises 9 to 10 and sends a request after 500 ms instead of 5 seconds, unless
    // clearing Edit3 below runs Edit3Change, which puts the count back to 0.
    Timer1->Tag = 9;
    Timer1->SetEnabled(true);
    State(Tekst(txt::ncWpisz), false);
    Edit3->SetText(QString());
    // Thirteen characters of text, a space and a number of up to two digits fill the 16 characters
    // that RbzSetName is given.
    Edit1->SetText(Tekst(txt::ncUrzadzenie).leftJustified(13, QLatin1Char(' ')) + QLatin1Char(' ') + QString::number(FindFreeDeviceSlot(1)));
    Edit3->setEnabled(true);
    Edit3->SetFocus();
}

void TFormNowaCz::Edit3Change()
{
    bool ok = false;
    const int v = Edit3->Text().trimmed().toInt(&ok);
    // Zero stands for no number typed, which also covers an empty box or text that does not
    // convert.
    TypedSerial = ok ? v : 0;
    State(TypedSerial != 0 ? Tekst(txt::ncNarusz) : Tekst(txt::ncWpisz), false);
    // Each change restarts the count, so a request waits for ten ticks, 5 seconds, after the last
    // keystroke.
    Timer1->Tag = 0;
}

void TFormNowaCz::Timer1Timer()
{
    const QString version = FormRbz ? FormRbz->ControllerVersion : QString();
    if (ReceivedSerial == 0) {
        if (++Timer1->Tag >= 10) {
            Timer1->Tag = 0;
            if (TypedSerial == 0) State(Tekst(txt::ncWpisz), false);
            else if (SerialNotRegistered(std::uint32_t(TypedSerial))) State(Tekst(txt::ncNarusz), false);
            else State(Tekst(txt::ncZarejestrowany), true);
            Edit2->SetText(QStringLiteral("???"));
            RbzRequestNewDevice();
        }
        Edit2->SetText(Edit2->Text().isEmpty() ? QStringLiteral("???") : QString());
        return;
    }
    Label7->setVisible(TFormRbz::ServiceMode());
    if (TFormRbz::ServiceMode()) Label7->SetCaption(QString::number(ReceivedSerial));
    // Type 4 goes by the number 500 whatever was typed; Edit3Change carries it into TypedSerial
    // for the checks below.
    if (ReceivedType == 4) Edit3->SetText(QStringLiteral("500"));
    if (TypedSerial == 0) {
        // Zeroing the report is how a rejection works here: the next tick finds no serial and goes
        // back to waiting.
        ReceivedSerial = 0;
        State(Tekst(txt::ncWpisz), false);
        PlayWaveOrBeep(QStringLiteral("Wop"));
        return;
    }
    Edit2->SetText(WirelessDeviceTypeName(ReceivedType));
    // Only the low 20 bits are compared: a reported 0x312345 matches a typed 74565, which is
    // 0x12345. The bits above stay in ReceivedSerial for the record.
    if ((ReceivedSerial & 0xFFFFF) != TypedSerial) {
        ReceivedSerial = 0;
        State(Tekst(txt::ncNiezgodny), true);
        PlayWaveOrBeep(QStringLiteral("Wop"));
        // A mismatch asks again at once, so the count starts over to leave a full 5 seconds before
        // the next request.
        Timer1->Tag = 0;
        RbzRequestNewDevice();
        return;  // the report is gone: nothing is accepted this tick
    }
    if (!SerialNotRegistered(std::uint32_t(TypedSerial))) {
        ReceivedSerial = 0;
        State(Tekst(txt::ncZarejestrowany), true);
        PlayWaveOrBeep(QStringLiteral("Ding"));
        return;
    }
    if (!DeviceTypeRegistrable(ReceivedType, version)) {
        ReceivedSerial = 0;
        State(Tekst(txt::ncNieobslugiwany), true);
        PlayWaveOrBeep(QStringLiteral("Ding"));
        return;
    }
    State(Tekst(txt::ncWczytano).toUpper(), false);
    PlayWaveOrBeep(QStringLiteral("tududu"));
    // Stopping the timer and locking the number keep the checked report and the typed serial
    // together until BitBtn2Click stores them.
    Timer1->SetEnabled(false);
    Accepted = true;
    Edit3->setEnabled(false);
}

void TFormNowaCz::BitBtn2Click()
{
    if (!Accepted || ReceivedSerial == 0) return;
    const int p = FindFreeDeviceSlot(ReceivedType);
    // A result above the last position means there is no room. Accepted stays set, so the device
    // can still be stored later.
    if (p > rbz::Positions) {
        PlayWaveOrBeep(QStringLiteral("Ding"));
        T10Dlg::Message(Tekst(txt::ncBrakMiejsca), T10Dlg::Error, false);
        return;
    }
    Edit3->setEnabled(true);
    const int n = DevicePositionsCount(ReceivedType);
    // A device with several positions takes consecutive ones from p, each with its own name and
    // record.
    for (int k = 0; k < n; ++k) {
        const int q = p + k;
        if (k >= 1) {
            // Positions after the first lose the bits above the low 20: 0x312345 is stored as
            // bytes 45 23 31 in the first record and 45 23 01 in the next.
            ReceivedSerial &= 0xFFFFF;
            Edit1->SetText((Edit1->Text().left(13).leftJustified(13, QLatin1Char(' ')) + QLatin1Char(' ') + QString::number(q)).left(16));
        }
        RbzSetName(q, Edit1->Text().left(16));
        const int a = RbzRecordAddr(q);
        // Clears the whole 8-byte record first, since only bytes 0 to 4 are filled below and 5 to
        // 7 must not keep old contents.
        for (int i = 0; i < 8; ++i) PanelImage[a + i] = 0;
        PanelImage[a] = std::uint8_t(ReceivedSerial & 0xFF);
        PanelImage[a + 1] = std::uint8_t((ReceivedSerial >> 8) & 0xFF);
        PanelImage[a + 2] = std::uint8_t((ReceivedSerial >> 16) & 0xFF);
        PanelImage[a + 3] = std::uint8_t(SpinEdit1->Value() - 1);
        PanelImage[a + 4] = std::uint8_t(SpinEdit2->Value() - 1);
        std::uint8_t cfg = 1;
        if (ReceivedType == 10) cfg = k == 0 ? 4 : 24;
        if (ReceivedType == 5 || ReceivedType == 17) cfg = 72;
        // Positions count from 1 and these three tables from 0, hence the - 1.
        PanelImage[rbz::ConfigAddr + q - 1] = cfg;
        PanelImage[rbz::FilterAddr + q - 1] = 20;
        // Only the first position carries the type; the others of the same device get 0.
        PanelImage[rbz::TypeAddr + q - 1] = k == 0 ? ReceivedType : 0;
        if (FormRbz) FormRbz->ShowDevices();
    }
    ReceivedSerial = 0;
    Accepted = false;
    Label7->SetCaption(QString());
    Edit2->SetText(QString());
    Edit3->SetText(QString());
    Timer1->SetEnabled(true);
    // Set after Edit3 is cleared, because Edit3Change would reset it. At 20 the count is already
    // past 10, so the next tick sends a request.
    Timer1->Tag = 20;
    State(Tekst(txt::ncWpisz), false);
    const int next = FindFreeDeviceSlot(1);
    // Keeps the first 13 characters as the start of the next name and puts the number in the last
    // three: position 7 becomes two spaces and a 7.
    Edit1->SetText(Edit1->Text().leftJustified(16, QLatin1Char(' ')).left(13) + QString::number(next).rightJustified(3, QLatin1Char(' ')));
    Edit3->setEnabled(true);
    Edit3->SetFocus();
}

void TFormNowaCz::BitBtn1Click()
{
    // Stores an accepted device, if there is one; the form closes even when no position was free.
    BitBtn2Click();
    Close();
}

void TFormNowaCz::BitBtn3Click() { Close(); }

void TFormNowaCz::CloseWithoutWrite()
{
    // Set before Close, because FormClose reads it while the form is closing.
    m_noWrite = true;
    Close();
}

void TFormNowaCz::FormClose()
{
    Timer1->SetEnabled(false);
    // Runs on an ordinary close by any button, even when no device was added.
    if (!m_noWrite && FormRbz) {
        FormRbz->Button3Click(this);
        FormRbz->AskSync();
    }
    // Cleared again so that one close without writing does not affect the next.
    m_noWrite = false;
}
