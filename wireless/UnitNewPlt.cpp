#include "wireless/UnitNewPlt.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include "comm/LineWatch.h"
#include "comm/SerialLink.h"
#include "comm/PortWait.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "wireless/RadioTable.h"
#include "wireless/UnitRadio.h"

TFormNewPlt *FormNewPlt = nullptr;

namespace {
// Beyond an answer's line time, the time the receiver may take to begin it.
constexpr int kLearnAnswerMarginMs = 20;
}  // namespace

namespace {
enum { pCaption, pNazwaPilota, pNastepny, pKoniec, pItems4, pItems2 = pItems4 + 4 };
QString P(int n) { return TekstLine(txt::npTexts, n); }
// The channel options of a four- or two-channel receiver.
QStringList OptionItems(bool four)
{
    QStringList l;
    for (int i = four ? pItems4 : pItems2; i < (four ? pItems4 + 4 : pItems2 + 2); ++i) l << P(i);
    return l;
}

bool SameSerialBits(const TRemoteRecord &a, const TRemoteRecord &b)
{
    return (a[0] & 0x0F) == (b[0] & 0x0F) && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}
}  // namespace

TFormNewPlt::TFormNewPlt(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormNewPlt"));
    setWindowTitle(P(pCaption));
    setModal(true);
    Memo1 = new TMemo(this);
    Memo1->setReadOnly(true);
    Label1 = new TLabel(this, P(pNazwaPilota));
    Edit1 = new TEdit(this);
    Edit1->OnChange = [this](QObject *) { Edit1Change(); };
    RadioGroup1 = new TRadioGroup(this, Tekst(txt::wrKanalySterownika));
    RadioGroup1->SetColumns(4);
    for (const QString &t : OptionItems(true)) RadioGroup1->Items().Add(t);
    RadioGroup1->SetItemIndex(0);
    BitBtnNext = new TBitBtn(this, P(pNastepny));
    BitBtnNext->SetDefault(true);
    BitBtnNext->SetEnabled(false);
    BitBtn1 = new TBitBtn(this, P(pKoniec));
    BitBtnNext->OnClick = [this](QObject *) { BitBtnNextClick(); };
    BitBtn1->OnClick = [this](QObject *) { BitBtn1Click(); };
    Label2 = new TLabel(this);
    Label3 = new TLabel(this);
    Label2->hide();
    Label3->hide();
    Timer1 = new TTimer(this, 500);
    Timer1->SetPrecise(true);  // paces the code requests
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this](QObject *) { Timer1Timer(); };

    auto *v = new QVBoxLayout(this);
    v->addWidget(Memo1, 1);
    auto *n = new QHBoxLayout;
    n->addWidget(Label1);
    n->addWidget(Edit1, 1);
    v->addLayout(n);
    v->addWidget(RadioGroup1);
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(BitBtnNext);
    b->addWidget(BitBtn1);
    v->addLayout(b);
    resize(460, 320);
    AddPortWait(this);
}

void TFormNewPlt::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (FormRadio) FormRadio->OnLearningAnswer = [this](const std::uint8_t *a) { HandleLearnAnswer(a); };
    Start();
}

void TFormNewPlt::done(int r)
{
    Timer1->SetEnabled(false);
    RadioLink.GiveUp();  // a late answer to the last poll belongs to none
    if (FormRadio) FormRadio->OnLearningAnswer = nullptr;
    QDialog::done(r);
}

void TFormNewPlt::Start()
{
    Edit1->SetText(QString());
    Memo1->clear();
    LearnStep = 0;
    m_statusAt.invalidate();
    LearnedSlot = -1;  // before the first tick: the name edit above touches no record
    RequestNewCode();
    Memo1->appendPlainText(Tekst(txt::npNacisnij));
    Timer1->SetEnabled(true);
    Timer1Timer();
    LearnedSlot = -1;
}

void TFormNewPlt::Say(const QString &line)
{
    Memo1->appendPlainText(line);
    PlayWaveOrBeep(QStringLiteral("Ding"));
}

void TFormNewPlt::RequestNewCode()
{
    if (FormRadio) FormRadio->Label1->SetCaption(QStringLiteral("ReadNew (0)"));
    if (!SerialPort) return;
    // A poll never outruns the answer to the one before: while that answer can still
    // come within its line time, or has begun and its rest can still come, the tick
    // sends nothing. A begun answer that did not come whole by then is dropped with
    // the poll that follows (what came before a request answers nothing of it).
    if (MsSinceFrameOnLine() < LineMs(SerialPort->Comm(), RadioAnswerLen) + kLearnAnswerMarginMs) return;
    if (RadioLink.Awaiting()) {
        const TAnswerScan s = ScanAnswer(RadioLink.Current(), Unread(*SerialPort) + SerialPort->PortInput(), false);
        if (s.Kind != TAnswerScan::Nothing &&
            SerialPort->MsSinceInput() < BegunAnswerWaitMs(SerialPort->Comm(), std::max(1, s.Rest)))
            return;
    }
    RadioLink.Send(RadioLearningExchange());
}

void TFormNewPlt::HandleLearnAnswer(const std::uint8_t *a)
{
    if ((a[0] & 0xF0) == 0xB0) {
        if (a[1] == 0xFF && (LearnStep == 0 || LearnStep == 3)) {
            ++LearnStep;
            m_statusAt.start();
            RadioLink.Await(RadioLearningCodeExchange());  // the press's code follows with no request
        } else if (a[1] == 0x00 && LearnStep != 1 && LearnStep != 4) {
            LearnStep = 6;
        }
        return;
    }
    if ((a[0] & 0xF0) != 0xA0) return;
    Label3->SetCaption(QStringLiteral("Rx new, f: ") + QString::number(LearnStep));
    if (LearnStep == 1) LearnStep = 2;
    if (LearnStep == 2) {
        std::copy(a + 2, a + 8, RemoteRec(RemoteLearn1).begin());
    } else if (LearnStep == 4) {
        std::copy(a + 2, a + 8, RemoteRec(RemoteLearn2).begin());
        const TRemoteRecord &f = RemoteRec(RemoteLearn1), &s = RemoteRec(RemoteLearn2);
        LearnStep = f[4] == s[4] && f[5] == s[5] ? 3 : 5;
    }
    RemoteRec(RemoteLearn1)[rr::LowBattery] = a[1] == 0xFF ? 1 : 0;
}

void TFormNewPlt::Timer1Timer()
{
    const bool four = FormRadio && FormRadio->FourChannel;
    if (four && RadioGroup1->Items().Count() != 4) {
        RadioGroup1->Items().Clear();
        for (const QString &t : OptionItems(true)) RadioGroup1->Items().Add(t);
        RadioGroup1->SetItemIndex(0);
    } else if (!four && RadioGroup1->Items().Count() != 2) {
        RadioGroup1->Items().Clear();
        for (const QString &t : OptionItems(false)) RadioGroup1->Items().Add(t);
        RadioGroup1->SetItemIndex(0);
    }
    Label2->SetCaption(QString::number(LearnStep));
    switch (LearnStep) {
    case 0:
    case 3:
        RequestNewCode();
        break;
    case 2:
        RequestNewCode();
        Say(Tekst(txt::npJeszczeRaz));
        LearnStep = 3;
        break;
    case 1:
    case 4:
        // The code after a press's status never came whole: polling goes on.
        if (m_statusAt.isValid() && m_statusAt.elapsed() >= CodeWaitMs) {
            LearnStep = LearnStep == 1 ? 0 : 3;
            RadioLink.GiveUp();  // a code that comes later belongs to no press
            RequestNewCode();
        }
        break;
    case 5:
        Evaluate();
        break;
    case 6:
        Say(Tekst(txt::npBrakKodu));
        LearnedSlot = -1;
        Timer1->SetEnabled(false);
        BitBtnNext->SetEnabled(true);
        break;
    default:
        break;
    }
}

bool TFormNewPlt::CounterAdvanced(int first, int second)
{
    const TRemoteRecord &f = RemoteRec(first), &s = RemoteRec(second);
    const int a = f[4] << 8 | f[5], d = s[4] << 8 | s[5];
    if (d > a) return d - a <= 16;
    if (d < a) return 65535 - a + d <= 16;
    return false;
}

int TFormNewPlt::FindRemote()
{
    for (int n = 1; n <= RemoteLastRecord; ++n)
        if (SameSerialBits(RemoteRec(n), RemoteRec(RemoteLearn1))) return n;
    return 0;
}

int TFormNewPlt::FindFreeRemoteSlot()
{
    for (int n = 1; n <= RemoteLastRecord; ++n)
        if (IsEmptyCode(RemoteRec(n))) return n;
    return 0;
}

void TFormNewPlt::Evaluate()
{
    Timer1->SetEnabled(false);
    const TRemoteRecord &first = RemoteRec(RemoteLearn1), &second = RemoteRec(RemoteLearn2);
    if (!std::equal(first.begin(), first.begin() + 4, second.begin()) || !CounterAdvanced(RemoteLearn1, RemoteLearn2)) {
        Say(Tekst(txt::npNiezgodne));
        LearnedSlot = -1;
        BitBtnNext->SetEnabled(true);
        return;
    }
    int k = FindRemote();
    if (k > 0) {
        Say(Tekst(txt::npJuzObecny));
        LearnedSlot = k;
        TRemoteRecord &r = RemoteRec(k);
        std::copy(second.begin(), second.begin() + 6, r.begin());
        r[rr::LowBattery] = first[rr::LowBattery];
        r[rr::InSync] = 0;
        UpdateSerial(r);
        if (FormRadio) Edit1->SetText(FormRadio->RemoteName(r));
        BitBtnNext->SetEnabled(true);
        return;
    }
    k = FindFreeRemoteSlot();
    if (k > 0) {
        TRemoteRecord &r = RemoteRec(k);
        std::copy(first.begin(), first.begin() + 6, r.begin());
        r[0] &= 0x0F;
        r[rr::LowBattery] = first[rr::LowBattery];
        r[rr::Read] = 1;
        r[rr::InSync] = 0;
        r[rr::Deleted] = 0;
        r[rr::New] = 1;
        Say(Tekst(txt::npWczytany));
        LearnedSlot = k;
        UpdateSerial(r);
        if (FormRadio) Edit1->SetText(FormRadio->RemoteName(r));
        BitBtnNext->SetEnabled(true);
        if (FormRadio) FormRadio->ShowRemoteList();
        return;
    }
    Say(Tekst(txt::npPamiecPelna));
    LearnedSlot = -1;
}

void TFormNewPlt::Edit1Change()
{
    if (LearnedSlot <= 0 || Edit1->Text().isEmpty()) return;
    SetRemoteRecordName(RemoteRec(LearnedSlot), Edit1->Text());
    if (FormRadio) FormRadio->UpdateNameList(LearnedSlot);
}

void TFormNewPlt::ApplyOption()
{
    if (LearnedSlot <= 0) return;
    TRemoteRecord &r = RemoteRec(LearnedSlot);
    r[0] = std::uint8_t((r[0] & 0x0F) + std::max(0, RadioGroup1->ItemIndex()) * 16);
    if (FormRadio) FormRadio->UpdateNameList(LearnedSlot);
}

void TFormNewPlt::BitBtnNextClick()
{
    BitBtnNext->SetEnabled(false);
    ApplyOption();
    if (FormRadio) FormRadio->ShowRemoteList();
    Start();
}

void TFormNewPlt::BitBtn1Click()
{
    if (LearnedSlot > 0 && BitBtnNext->isEnabled()) ApplyOption();
    if (FormRadio) FormRadio->ShowRemoteList();
    accept();
}
