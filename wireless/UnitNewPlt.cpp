/*
 * Runs the teaching of remotes as a thin front over the radio session. Showing the dialog hands
 * the session a set of callbacks, the timer calls its LearnTick, and the session answers through
 * the callbacks with messages, the timer state, the Next button and a name. LearnedSlot is the
 * state they share: above zero it picks the table record that the name box and the channel option
 * write to. The callbacks must be set before Start, which runs again for the next remote.
 */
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
// The session of the receiver editor the dialog is over.
TRadioSession *Session() { return FormRadio ? &FormRadio->Session() : nullptr; }
}  // namespace

namespace {
// Indexes passed to TekstLine for npTexts. The four-channel options take 4 to 7 and the
// two-channel ones 8 and 9, so an entry added before pItems4 shifts both groups.
enum { pCaption, pNazwaPilota, pNastepny, pKoniec, pItems4, pItems2 = pItems4 + 4 };
QString P(int n) { return TekstLine(txt::npTexts, n); }
// The channel options of a four- or two-channel receiver.
QStringList OptionItems(bool four)
{
    QStringList l;
    for (int i = four ? pItems4 : pItems2; i < (four ? pItems4 + 4 : pItems2 + 2); ++i) l << P(i);
    return l;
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
    if (TRadioSession *rs = Session()) {
        TRadioLearnHost h;
        h.Say = [this](const QString &t) { Say(t); };
        h.Caption = [this](const QString &t) { Label3->SetCaption(t); };
        h.Timer = [this](bool on) { Timer1->SetEnabled(on); };
        h.NextEnabled = [this](bool on) { BitBtnNext->SetEnabled(on); };
        h.LearnedName = [this](const QString &t) { Edit1->SetText(t); };
        rs->SetLearnHost(h);
    }
    Start();
}

void TFormNewPlt::done(int r)
{
    // Stopped first, so no later tick calls LearnTick after the learning has ended.
    Timer1->SetEnabled(false);
    if (TRadioSession *rs = Session()) rs->EndLearning();
    else RadioLink.GiveUp();  // a late answer to the last poll belongs to none
    QDialog::done(r);
}

void TFormNewPlt::Start()
{
    // LearnedSlot may still point at the previous remote here. Clearing the box does not wipe that
    // remote's name, because Edit1Change ignores an empty text.
    Edit1->SetText(QString());
    Memo1->clear();
    if (TRadioSession *rs = Session()) rs->StartLearning();
    Memo1->appendPlainText(Tekst(txt::npNacisnij));
    Timer1->SetEnabled(true);
    // Ticks once by hand, so the option list and the first LearnTick do not wait 500 ms for the
    // timer.
    Timer1Timer();
    // Until the session sets a slot above zero, Edit1Change and ApplyOption change no record.
    if (TRadioSession *rs = Session()) rs->LearnedSlot = -1;
}

void TFormNewPlt::Say(const QString &line)
{
    Memo1->appendPlainText(line);
    PlayWaveOrBeep(QStringLiteral("Ding"));
}

void TFormNewPlt::Timer1Timer()
{
    TRadioSession *rs = Session();
    const bool four = rs && rs->FourChannel;
    // The item count tells which list is on show, so the group is refilled, and the choice put
    // back to the first option, only when the receiver kind changes. Having no session counts as
    // two-channel.
    if (four && RadioGroup1->Items().Count() != 4) {
        RadioGroup1->Items().Clear();
        for (const QString &t : OptionItems(true)) RadioGroup1->Items().Add(t);
        RadioGroup1->SetItemIndex(0);
    } else if (!four && RadioGroup1->Items().Count() != 2) {
        RadioGroup1->Items().Clear();
        for (const QString &t : OptionItems(false)) RadioGroup1->Items().Add(t);
        RadioGroup1->SetItemIndex(0);
    }
    if (!rs) return;
    Label2->SetCaption(QString::number(rs->LearnStep));
    rs->LearnTick();
}

void TFormNewPlt::Edit1Change()
{
    TRadioSession *rs = Session();
    if (!rs || rs->LearnedSlot <= 0 || Edit1->Text().isEmpty()) return;
    SetRemoteRecordName(RemoteRec(rs->LearnedSlot), Edit1->Text());
    FormRadio->UpdateNameList(rs->LearnedSlot);
}

void TFormNewPlt::ApplyOption()
{
    TRadioSession *rs = Session();
    if (!rs || rs->LearnedSlot <= 0) return;
    TRemoteRecord &r = RemoteRec(rs->LearnedSlot);
    // The option goes into the high four bits and the low four stay: 0x21 with item 3 gives 0x01 +
    // 48 = 0x31. With no item chosen, index -1 is taken as 0.
    r[0] = std::uint8_t((r[0] & 0x0F) + std::max(0, RadioGroup1->ItemIndex()) * 16);
    FormRadio->UpdateNameList(rs->LearnedSlot);
}

void TFormNewPlt::BitBtnNextClick()
{
    BitBtnNext->SetEnabled(false);
    // Must come before Start, which sets LearnedSlot to -1 and would turn this into a no-op.
    ApplyOption();
    if (FormRadio) FormRadio->ShowRemoteList();
    Start();
}

void TFormNewPlt::BitBtn1Click()
{
    TRadioSession *rs = Session();
    // The option is written on leaving only while Next is enabled, a state the session switches
    // through its callback.
    if (rs && rs->LearnedSlot > 0 && BitBtnNext->isEnabled()) ApplyOption();
    if (FormRadio) FormRadio->ShowRemoteList();
    accept();
}
