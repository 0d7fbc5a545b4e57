/*
 * Shows the PC's date and time and, when the user agrees, leaves a clock-setting request in the
 * shared ClockRequest for the code that does the sending. While the dialog is visible a one-second
 * timer refreshes the fields through Tick. Yes builds the request from the clock at that moment
 * and marks it pending; No only closes the dialog.
 */
#include "comm/UnitZegar.h"
#include "comm/Online.h"
#include "comm/PortWait.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"

TFormZegar *FormZegar = nullptr;

TFormZegar::TFormZegar(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormZegar"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setWindowTitle(Tekst(txt::zgCaption));
    resize(250, 150);
    // A request left pending by an earlier dialog is dropped, so closing this one with No leaves
    // nothing queued.
    ClockRequest.Pending = false;
    AddPortWait(this);
    GroupBox1 = new TGroupBox(this, Tekst(txt::zgGroup));
    GroupBox1->setGeometry(6, 4, 238, 74);
    auto *l2 = new TLabel(GroupBox1, Tekst(txt::zgGodzina));
    l2->move(10, 22);
    Edit1 = new TEdit(GroupBox1);
    Edit1->setGeometry(100, 20, 120, 21);
    Edit1->SetReadOnly(true);
    auto *l3 = new TLabel(GroupBox1, Tekst(txt::zgData));
    l3->move(10, 48);
    Edit2 = new TEdit(GroupBox1);
    Edit2->setGeometry(100, 46, 120, 21);
    Edit2->SetReadOnly(true);
    StaticText1 = new TLabel(this, Tekst(txt::zgPrzeslac));
    StaticText1->move(10, 86);
    BitBtn1 = new TButton(this, Tekst(txt::zgTak));
    BitBtn1->setGeometry(30, 112, 85, 25);
    BitBtn1->OnClick = [this](QObject *s) { BitBtn1Click(s); };
    BitBtn2 = new TButton(this, Tekst(txt::zgNie));
    BitBtn2->setGeometry(135, 112, 85, 25);
    BitBtn2->OnClick = [this](QObject *) { reject(); };
    // Set up here but started only in showEvent, so a hidden dialog does not tick.
    Timer.setInterval(1000);
    connect(&Timer, &QTimer::timeout, this, [this] { Tick(); });
}

void TFormZegar::Tick()
{
    const QDateTime t = PcClock()();
    Edit1->SetText(t.toString(QStringLiteral("hh:mm")));
    Edit2->SetText(t.toString(QStringLiteral("yyyy.MM.dd")));
}

void TFormZegar::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Fills the fields at once; the first timeout comes a second later.
    Tick();
    Timer.start();
}

void TFormZegar::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    Timer.stop();
}

void TFormZegar::BitBtn1Click(QObject *)
{
    // The time of the answer, not of the opening, goes to the panel.
    const QDateTime t = PcClock()();
    Tick();
    ClockRequest.Request = SessionOf(DeviceType) == TFamilySession::Kv5 ? BuildKv5ClockRequest(t) : BuildClockRequest(t);
    ClockRequest.Pending = true;
    ClockRequest.Sent = false;
    ClockRequest.Waited = 0;  // the on-line time-out counts from this answer
    // Last, so whoever runs on when the dialog closes finds ClockRequest complete.
    accept();
}
