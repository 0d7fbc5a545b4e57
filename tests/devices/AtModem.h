// A Hayes modem on a pseudo-terminal: AT commands answered OK (each recorded
// with its time), dialling with ";" (back to command mode) and without (the
// far end rings), ATA and ATDR giving "CONNECT <speed>" and data mode bridged
// to a panel, incoming calls as RING bursts, ATH in data mode too. Faults:
// ERROR at a command, silence, a dial-failure text, CONNECT split before its
// CR, CONNECT and the hello in one write, RING while we dial, no hello, the
// carrier lost in data mode ("NO CARRIER", whole or in pieces, and/or the DCD
// line, back to command mode), the echo of commands, an answer or a dial that
// nothing follows. A pseudo-terminal has no modem lines: Lines() is what the
// port's status source reports (CTS and DSR on, DCD on while connected).
#pragma once
#include <functional>
#include <optional>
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
    bool Echo = false;         // echo each command line (E1), also when silent
    bool NoConnect = false;    // ATA and ATDR bring nothing: no CONNECT, no failure text
    bool NoDialAnswer = false; // a dial with ";" is never confirmed (no OK)
    QByteArray DialFailure;    // "BUSY", "NO CARRIER" ... instead of CONNECT
    bool SplitConnect = false; // "CONNECT 2400" first, its CR LF 60 ms later
    bool LfApart = false;      // "CONNECT 2400" CR first, its LF (and the hello) 60 ms later
    bool ConnectWithHello = true;  // the hello in the write of CONNECT
    bool NoHello = false;
    int HelloDelayMs = 40;     // when not with CONNECT
    bool RingWhileDialing = false;
    int ConnectDelayMs = 30;
    int HangUpAnswerDelayMs = 0;  // the OK of ATH comes this much later
    // The carrier drops instead of the panel's reply to its n-th transfer frame
    // (0-based, KV-10/KV-6 runs and KV-5 block reads counted together).
    int NoCarrierAtRun = -1;
    // The device goes away (its pseudo-terminal closed) instead of the panel's reply to
    // its n-th transfer frame, counted as NoCarrierAtRun.
    int GoneAtRun = -1;
    // The modem is switched off instead of the panel's reply to its n-th transfer frame,
    // counted as NoCarrierAtRun.
    int OffAtRun = -1;
    // A lost carrier says "NO CARRIER" (false: only the DCD line drops, as with quiet results).
    bool CarrierText = true;
    // That text with its line ends cut at these offsets (ascending, within it): the
    // first piece goes out with the drop, each further one at WriteHeldPiece.
    QList<int> CarrierTextCuts;
    bool PieceHeld() const { return !m_held.isEmpty(); }
    void WriteHeldPiece();
    // Called with each piece just before it goes out.
    std::function<void(const QByteArray &)> OnCarrierPiece;
    // What has gone out of the text so far.
    const QByteArray &CarrierTextOut() const { return m_textOut; }

    QStringList Commands;      // every command line, e.g. "ATZ"
    QList<qint64> Times;       // ms since creation at each command
    qint64 ConnectAt = -1;     // ms since creation when "CONNECT" was written
    qint64 Elapsed() const { return m_clock.elapsed(); }
    int FarEndRings = 0;       // calls without ";" (the panel's bell rang)
    bool DataMode() const { return m_data; }
    // The panel calls in: n texts "RING", each between two line ends.
    void Ring(int n, int gapMs = 30, const QByteArray &lineEnd = "\r\n");
    int Hangups = 0;
    // The far end is gone: DCD off, "NO CARRIER" (when CarrierText) and command mode.
    void DropCarrier();
    // The DTR line (as set with &D2): dropped in data mode, the call is hung up and the
    // modem back in command mode; no line fault can spoil it as it can the bytes of ATH.
    void Dtr(bool on);
    // Switched off: every modem line drops (CTS, DSR, DCD), it says and answers nothing more.
    void PowerOff();
    bool Off() const { return m_off; }
    // The modem-status lines as TIOCM_* bits.
    std::optional<int> Lines() const;

private:
    void Input(const QByteArray &bytes);
    void Command(const QByteArray &line);
    void Connect();
    void Say(const QByteArray &text);  // a text of the modem's own (an answer, an echo)
    TPty &m_pty;
    TPanelSession *m_panel;
    QByteArray m_line;
    QList<QByteArray> m_held;  // pieces of the carrier text still to go
    QByteArray m_textOut;
    bool m_data = false;
    bool m_off = false;
    QElapsedTimer m_clock;
};
