/*
 * Shows the panel's troubles in a small window that stays on top. Each showing puts up a waiting
 * text and queues a fresh trouble request; the answer arrives through ShowTroubles or
 * ShowKv5Troubles, and ShowSilent goes back to a waiting text. These methods set LinesColor, the
 * memo's style and its text together, because the memo has one colour at a time. Hiding drops the
 * request and hands the focus back to a visible keypad.
 */
#include "comm/UnitAwarie.h"
#include <QCoreApplication>
#include "comm/Online.h"
#include "comm/PortWait.h"
#include "comm/UnitKPD.h"
#include "comm/UnitKeypad5.h"
#include "comm/UnitRd5.h"
#include "comm/UnitKeypad6.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"

TFormAwarie *FormAwarie = nullptr;

namespace {
bool ServiceSwitch()
{
    const QStringList a = QCoreApplication::arguments();
    return a.size() > 1 && a.at(1) == QLatin1String("/serw");
}
}

TFormAwarie::TFormAwarie(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormAwarie"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setWindowTitle(Tekst(txt::awCaption));
    resize(330, 230);
    TroubleRequest.Pending = false;
    AddPortWait(this);
    M1 = new TMemo(this);
    M1->setGeometry(6, 6, 318, 160);
    M1->setReadOnly(true);
    StaticText1 = new TLabel(this);
    StaticText1->setGeometry(6, 170, 318, 18);
    StaticText1->setVisible(ServiceSwitch());
    BitBtn1 = new TButton(this, Tekst(txt::awOk));
    BitBtn1->setGeometry(125, 195, 80, 25);
    BitBtn1->OnClick = [this](QObject *s) { BitBtn1Click(s); };
}

void TFormAwarie::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    LinesColor = clBlack;
    M1->SetColor(clWindow);
    M1->setStyleSheet(QStringLiteral("color: black"));
    M1->setPlainText(Tekst(txt::awCzekam));
    WaitTicks = 0;
    TroubleRequest.Request = RsTroubleRequest();
    TroubleRequest.Pending = false;
    QueueRequest(TroubleRequest);
}

void TFormAwarie::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    TroubleRequest.Pending = false;
    if (FormKeypad && FormKeypad->isVisible()) FormKeypad->activateWindow();
    if (FormKeypad5 && FormKeypad5->isVisible()) FormKeypad5->activateWindow();
    if (FormKeypad6 && FormKeypad6->isVisible()) FormKeypad6->activateWindow();
}

void TFormAwarie::ShowSilent()
{
    const QString t = Tekst(txt::awCzekam) + QLatin1Char('\n') + Tekst(txt::txNieOdpowiada);
    // The same text is not written twice, so repeated calls leave the memo undisturbed.
    if (M1->toPlainText() == t) return;
    LinesColor = clBlack;
    M1->setStyleSheet(QStringLiteral("color: black"));
    M1->setPlainText(t);
}

void TFormAwarie::ShowTroubles()
{
    const std::uint16_t w = OnlineState.TroubleWord;
    WaitTicks = 0;
    if (ServiceSwitch()) StaticText1->setVisible(true);
    StaticText1->setText(BitsToText(w, 16));
    // An all-zero word means no trouble and ends here in green; otherwise TroubleLines names the
    // troubles for the current DeviceType.
    if (w == 0) {
        LinesColor = clGreen;
        M1->setStyleSheet(QStringLiteral("color: green"));
        M1->setPlainText(Tekst(txt::awBrak));
        return;
    }
    LinesColor = clRed;
    M1->setStyleSheet(QStringLiteral("color: red"));
    M1->setPlainText(TroubleLines(w, DeviceType).join(QLatin1Char('\n')));
}

// Works on the shared Kv5Query state and changes it: troubles still present are taken out of the
// memory. With word 0x0003 and memory 0x0006 the memory becomes 0x0004, so a trouble is not listed
// both as present and as past.
void TFormAwarie::ShowKv5Troubles()
{
    TKv5QueryState &q = Kv5Query();
    WaitTicks = 0;
    // Below version 8 the memory is emptied before the test, so it cannot turn an otherwise empty
    // list red.
    if (Kv5Version < 8) q.Kv5TroubleMemory = 0;
    StaticText1->setText(BitsToText(q.Kv5TroubleWord, 16));
    if (q.Kv5TroubleWord == 0 && q.Kv5TroubleMemory == 0) {
        LinesColor = clGreen;
        M1->setStyleSheet(QStringLiteral("color: green"));
        M1->setPlainText(Tekst(txt::awBrak));
        return;
    }
    // The memory keeps only the troubles that are over.
    q.Kv5TroubleMemory = std::uint16_t(q.Kv5TroubleMemory & ~q.Kv5TroubleWord);
    LinesColor = clRed;
    M1->setStyleSheet(QStringLiteral("color: red"));
    M1->setPlainText(Kv5TroubleLines(q.Kv5TroubleWord, q.Kv5TroubleMemory).join(QLatin1Char('\n')));
}

void TFormAwarie::BitBtn1Click(QObject *) { hide(); }
