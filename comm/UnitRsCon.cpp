/*
 * Runs the connect dialog as a state machine held in Tag, moved on partly by the user and partly
 * by the panel. BitBtnOKClick makes every step forward: FormShow calls it for step 1, the user's
 * click gives step 2, and HandleReply calls it with a null sender for steps 3 and 4. Timer1 sends
 * the frame that belongs to the current step, and the link's RsConnect route brings the answers
 * here while the dialog is visible. A device that is not Kv10Data has no steps and is simply
 * accepted.
 */
#include "comm/UnitRsCon.h"
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "comm/Kv10Rs.h"
#include "comm/Online.h"
#include "comm/PortWait.h"
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "comm/CommHost.h"
#include "core/WindowHost.h"

TFormRsCon *FormRsCon = nullptr;

namespace {
constexpr int TroubleReplySize = 15;
// The test is "greater than", so the message comes with the 11th refusal in a row; a positive
// reply in between starts the count again.
constexpr int NgLimit = 10;

bool Kv10Data() { return IsKv10(DeviceType); }
bool Kv6Data() { return LineOf(DeviceType) == TLineKind::Local; }

}  // namespace

TFormRsCon::TFormRsCon(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormRsCon"));
    setModal(true);
    setWindowTitle(Tekst(txt::rcCaptionKv10));
    auto *lay = new QVBoxLayout(this);
    StaticText1 = new TStaticText(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    Memo1->setMinimumSize(320, 140);
    BitBtnOK = new TBitBtn(this, Tekst(txt::rcOk));
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setDefault(true);
    BitBtnCancel = new TBitBtn(this, Tekst(txt::rcCancel));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    lay->addWidget(StaticText1);
    lay->addWidget(Memo1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    lay->addLayout(buttons);
    Timer1 = new TTimer(this, 20);
    Timer1->SetPrecise(true);  // paces the connection frames
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this](QObject *s) { Timer1Timer(s); };
    BitBtnOK->OnClick = [this](QObject *s) { BitBtnOKClick(s); };
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    AddPortWait(this);
}

void TFormRsCon::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // running FormShow on them would throw a wizard in progress back to its first step.
    if (!e->spontaneous()) FormShow();
}

void TFormRsCon::SetLines(const QStringList &lines) { Memo1->Lines().SetList(lines); }

void TFormRsCon::FormShow()
{
    m_ngCount = 0;
    BitBtnCancel->SetCaption(Tekst(txt::rcCancel));
    StaticText1->SetCaption(Tekst(txt::rcPort) + (SessionHost().PortRS && SessionHost().PortRS() ? SessionHost().PortRS()->Name() : QString()));
    if (!Kv6Data()) {
        Tag = 0;
        setWindowTitle(Tekst(txt::rcCaptionKv10));
        // With Tag at 0 this shows the power-off instructions and leaves Tag at 1. The timer
        // started below ticks from now on but sends nothing until the user's confirmation makes
        // Tag 2.
        BitBtnOKClick(this);
        Timer1->SetInterval(20);
        Timer1->SetEnabled(true);
    } else {
        setWindowTitle(Tekst(txt::rcCaptionKv6));
        SetLines({QStringLiteral(" "), Tekst(txt::rcKv6Line1), Tekst(txt::rcKv6Line2)});
        BitBtnOK->setEnabled(true);
        BitBtnCancel->setEnabled(true);
    }
}

void TFormRsCon::BitBtnOKClick(QObject *sender)
{
    if (!Kv10Data()) {
        // Queued: this may run while the window is being shown.
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
        return;
    }
    switch (Tag) {
    case 0:
        SetLines({QStringLiteral("1)") + Tekst(txt::rcPowerOff), QStringLiteral("2)") + Tekst(txt::rcBattery),
                  QStringLiteral("3)") + Tekst(txt::rcJumperOn), QStringLiteral(" "), Tekst(txt::rcConfirm)});
        BitBtnOK->setEnabled(true);
        BitBtnCancel->setEnabled(true);
        Tag = 1;
        break;
    case 1:
        SetLines({Tekst(txt::rcPowerOn), QStringLiteral(" "), Tekst(txt::rcWaiting)});
        // From here the panel's answer moves the wizard on, so OK stays disabled until step 4;
        // Cancel remains usable while waiting.
        BitBtnOK->setEnabled(false);
        Tag = 2;
        break;
    case 2:
        SetLines({Tekst(txt::rcSignal), QStringLiteral(" "), Tekst(txt::rcJumperOff)});
        PlayWave(QStringLiteral("Ding"));
        BitBtnOK->setEnabled(false);
        Tag = 3;
        break;
    case 3:
        SetLines({QStringLiteral(" "), Tekst(txt::rcConnected)});
        PlayWave(QStringLiteral("TuDuDu"));
        BitBtnOK->setEnabled(true);
        BitBtnCancel->setEnabled(false);
        Tag = 4;
        break;
    case 4:
        // Only a real click closes the dialog; a call with a null sender, as the reply handler
        // makes, leaves it open.
        if (sender) accept();
        break;
    default:
        break;
    }
}

void TFormRsCon::Timer1Timer(QObject *)
{
    if (!SerialPort) return;
    // The first trouble query goes out on the 20 ms tick still running from step 2, and only then
    // does the pace drop to 500 ms. Other steps send nothing.
    if (Tag == 2) {
        SerialPort->Send(QByteArrayLiteral("?"));
        Timer1->SetInterval(20);
    } else if (Tag == 3) {
        // The length is given explicitly: the 0x01 byte, seven characters and the carriage return
        // make 9, without the terminating zero.
        SerialPort->Send(QByteArray("\x01RD.TRBL\r", 9));
        Timer1->SetInterval(500);
    }
}

void TFormRsCon::FormClose()
{
    Timer1->SetEnabled(false);
    Tag = 0;
}

void TFormRsCon::done(int r)
{
    // Accept and reject both end in done, so stopping the timer here covers every way of closing
    // and no frame is sent for a closed dialog.
    FormClose();
    QDialog::done(r);
}

void TFormRsCon::HandleReply()
{
    TSerialPort &link = *SerialPort;
    // Each pass looks at the unread bytes afresh. Only a stale positive reply in step 3 makes the
    // loop go round again; the other outcomes return and leave the rest to the next call.
    for (;;) {
        if (link.Available() < 8) return;
        const QByteArray u = Unread(link);
        const int pos = static_cast<int>(u.indexOf(OkPattern));
        if (pos < 0) {
            const int ng = static_cast<int>(u.indexOf(NgPattern));
            if (ng < 0) return;
            ++m_ngCount;
            LogLine(QStringLiteral("NG, cnt=%1").arg(m_ngCount));
            // Moves one byte past the start of the refusal, enough that the same one is not found
            // and counted again.
            link.SetTail(link.Tail() + ng + 1);
            if (m_ngCount > NgLimit) {
                // Reported once per run of refusals; the calls go on.
                m_ngCount = 0;
                ErrorMessage = Tekst(txt::txBladZapis);
                CallHost(WindowHost().ShowDeferredMessage);
            }
            return;
        }
        // Drops whatever precedes the positive reply, so the lengths and offsets below count from
        // its first byte.
        link.SetTail(link.Tail() + pos);
        m_ngCount = 0;
        const int avail = link.Available();
        if (Tag == 2) {
            // The panel's signal: the reply is taken whole, whatever its length.
            BitBtnOKClick(nullptr);
            link.DropAll();
            return;
        }
        if (Tag != 3) {
            link.DropAll();
            return;
        }
        // The length is tested before the peek, so a trouble reply still arriving is not judged by
        // a byte that is not there yet.
        if (avail >= TroubleReplySize && link.PeekByte(TroubleReplySize) == '=') {
            // The trouble reply connects; it is not shown, and no trouble query stays pending.
            TroubleRequest.Pending = false;
            BitBtnOKClick(nullptr);
            link.SetTail(link.Tail() + TroubleReplySize);
            return;
        }
        // Another positive reply (an answer to a late "?"): a header behind it
        // makes it stale; a whole state reply is taken; else wait for the rest.
        const int next = static_cast<int>(u.indexOf(OkPattern, pos + 1));
        if (next > pos) {
            // The tail already stands at pos, so only the difference is added: with headers at 3
            // and 11 it has moved 3 and now moves 8 more.
            link.SetTail(link.Tail() + (next - pos));
            continue;
        }
        // A shorter remainder stays at the tail and is looked at again when more bytes have come.
        if (avail >= RsStateReplySize) link.SetTail(link.Tail() + RsStateReplySize);
        return;
    }
}

void RegisterRsConRoute(TSerialPort &link)
{
    TLinkRouteHandler h;
    // The pointer is read at each call, not captured, and Active tests it before Run may use it.
    h.Active = [] { return FormRsCon && FormRsCon->isVisible(); };
    h.Run = [](const QByteArray &) { FormRsCon->HandleReply(); };
    link.SetRoute(TLinkRoute::RsConnect, h);
}
