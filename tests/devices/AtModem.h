// A Hayes modem on a pseudo-terminal: AT commands answered OK (each recorded
// with its time), dialling with ";" (back to command mode) and without (the
// far end rings), ATA and ATDR giving "CONNECT <speed>" and data mode bridged
// to a panel, incoming calls as RING bursts, ATH in data mode too. Faults:
// ERROR at a command, silence, a dial-failure text, CONNECT split before its
// CR, CONNECT and the hello in one write, RING while we dial, no hello.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include "tests/devices/PanelSession.h"
#include "tests/devices/Pty.h"

class TAtModem : public QObject {
    Q_OBJECT
public:
    TAtModem(TPty &pty, TPanelSession *panel);

    int ErrorAt = -1;          // answer command n (0-based) "ERROR"
    bool Silent = false;       // answer no command
    QByteArray DialFailure;    // "BUSY", "NO CARRIER" ... instead of CONNECT
    bool SplitConnect = false; // "CONNECT 2400" first, its CR LF 60 ms later
    bool ConnectWithHello = true;  // the hello in the write of CONNECT
    bool NoHello = false;
    int HelloDelayMs = 40;     // when not with CONNECT
    bool RingWhileDialing = false;
    int ConnectDelayMs = 30;

    QStringList Commands;      // every command line, e.g. "ATZ"
    QList<qint64> Times;       // ms since creation at each command
    int FarEndRings = 0;       // calls without ";" (the panel's bell rang)
    bool DataMode() const { return m_data; }
    void Ring(int n, int gapMs = 30);   // the panel calls in
    int Hangups = 0;

private:
    void Input(const QByteArray &bytes);
    void Command(const QByteArray &line);
    void Connect();
    TPty &m_pty;
    TPanelSession *m_panel;
    QByteArray m_line;
    bool m_data = false;
    QElapsedTimer m_clock;
};
