/*
 * A three-button dialog: two buttons each send their own end command over the serial link and
 * accept, the third rejects and sends nothing.
 */
#include "comm/UnitOnLnOff.h"
#include <QTimer>
#include "comm/Online.h"
#include "comm/PortWait.h"
#include "comm/SerialLink.h"
#include "comm/UnitKPD.h"
#include "core/Teksty.h"

TFormOnLnOff *FormOnLnOff = nullptr;

TFormOnLnOff::TFormOnLnOff(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormOnLnOff"));
    setWindowTitle(QStringLiteral("On-Line"));
    resize(230, 120);
    AddPortWait(this);  // nothing to end over a lost port
    BitBtn1 = new TButton(this, Tekst(txt::olZakoncz));
    BitBtn2 = new TButton(this, Tekst(txt::olPozostaw));
    BitBtn3 = new TButton(this, Tekst(txt::olNiePrzerywaj));
    int y = 8;
    for (TButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        // 28 high plus a gap of 8: tops at 8, 44 and 80, the last ending at 108 of 120.
        b->setGeometry(10, y, 210, 28);
        y += 36;
    }
    BitBtn1->OnClick = [this](QObject *s) { BitBtn1Click(s); };
    BitBtn2->OnClick = [this](QObject *s) { BitBtn2Click(s); };
    BitBtn3->OnClick = [this](QObject *s) { BitBtn3Click(s); };
}

void TFormOnLnOff::BitBtn1Click(QObject *)
{
    // Without a port nothing is sent, yet the dialog still accepts.
    if (SerialPort) SerialPort->Send(RsEndCommand("EX.DWNL"));
    accept();
}

void TFormOnLnOff::BitBtn2Click(QObject *)
{
    if (SerialPort) SerialPort->Send(RsEndCommand("EX.ONLN"));
    accept();
    // Captures nothing, so the dialog may be gone when it fires; FormKeypad is looked up only
    // then.
    QTimer::singleShot(WaitMs, [] {
        if (FormKeypad) FormKeypad->show();
    });
}

void TFormOnLnOff::BitBtn3Click(QObject *) { reject(); }
