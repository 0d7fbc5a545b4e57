/*
 * Stands between the serial peer and a simulated panel. Input receives the peer's bytes and m_data
 * decides where they go: in command mode they are gathered into lines for Command, in data mode
 * they go to the panel, whose output returns through the lambda set in the constructor. Connect
 * enters data mode; ATH, Dtr, DropCarrier and PowerOff leave it and reset the panel. Answers and
 * echoes pass through Say, which keeps them behind a carrier text still held in pieces.
 */
#include "tests/devices/AtModem.h"
#include <sys/ioctl.h>
#include <QTimer>

TAtModem::TAtModem(TPty &pty, TPanelSession *panel) : m_pty(pty), m_panel(panel)
{
    m_clock.start();
    m_pty.OnData = [this](const QByteArray &b) { Input(b); };
    if (m_panel)
        m_panel->Output = [this](const QList<QByteArray> &pieces) {
            if (!m_data) return;
            // The sum counts the frames recorded so far, so with 0 the first recorded frame
            // already passes the test and its reply is swallowed. If several limits are met at
            // once, carrier loss wins over power-off, and power-off over the closed device.
            if (NoCarrierAtRun >= 0 && m_panel->Runs.size() + m_panel->Kv5Reads.size() > NoCarrierAtRun) {
                DropCarrier();
                return;
            }
            if (OffAtRun >= 0 && m_panel->Runs.size() + m_panel->Kv5Reads.size() > OffAtRun) {
                PowerOff();
                return;
            }
            if (GoneAtRun >= 0 && m_panel->Runs.size() + m_panel->Kv5Reads.size() > GoneAtRun) {
                // Not inside the pseudo-terminal's own read notification.
                QTimer::singleShot(0, this, [this] { m_pty.CloseMaster(); });
                return;
            }
            m_pty.WriteChunks(pieces, 40);
        };
}

void TAtModem::Ring(int n, int gapMs, const QByteArray &lineEnd)
{
    QList<QByteArray> rings;
    for (int i = 0; i < n; ++i) rings << lineEnd + "RING" + lineEnd;
    m_pty.WriteChunks(rings, gapMs);
}

void TAtModem::DropCarrier()
{
    if (!m_data) return;
    m_data = false;
    if (m_panel) m_panel->Reset();
    m_line.clear();
    if (!CarrierText) return;
    const QByteArray text("\r\nNO CARRIER\r\n");
    m_held.clear();
    m_textOut.clear();
    // Each piece runs from the last cut to the next. The text has 14 bytes, so cuts at 2 and 12
    // give a line end, "NO CARRIER" and a line end; without cuts it goes out whole.
    int from = 0;
    for (int cut : CarrierTextCuts) {
        m_held << text.mid(from, cut - from);
        from = cut;
    }
    m_held << text.mid(from);
    WriteHeldPiece();
}

void TAtModem::Dtr(bool on)
{
    if (on || m_off || !m_data) return;
    m_data = false;
    if (m_panel) m_panel->Reset();
    m_line.clear();
}

void TAtModem::Say(const QByteArray &text)
{
    // Behind the carrier text still held: the modem's texts never come between its pieces.
    if (!m_held.isEmpty()) m_held.last() += text;
    else m_pty.Write(text);
}

void TAtModem::WriteHeldPiece()
{
    if (m_held.isEmpty()) return;
    const QByteArray piece = m_held.takeFirst();
    // The callback runs before m_textOut grows, so CarrierTextOut does not yet hold this piece.
    if (OnCarrierPiece) OnCarrierPiece(piece);
    m_textOut += piece;
    m_pty.Write(piece);
}

void TAtModem::PowerOff()
{
    m_off = true;
    m_data = false;
    if (m_panel) m_panel->Reset();
    m_line.clear();
}

std::optional<int> TAtModem::Lines() const
{
    if (m_off) return 0;
    return TIOCM_CTS | TIOCM_DSR | (m_data ? TIOCM_CAR : 0);
}

void TAtModem::Input(const QByteArray &bytes)
{
    if (m_off) return;
    if (m_data) {
        // ATH reaches the modem in data mode too (DTR is not seen on a pseudo-terminal).
        const int ath = bytes.indexOf("ATH\r");
        if (ath < 0) {
            if (m_panel) m_panel->Input(bytes);
            return;
        }
        // For "xyATH\r" the panel gets "xy", then Input runs again in command mode with "ATH\r".
        if (m_panel && ath > 0) m_panel->Input(bytes.left(ath));
        m_data = false;
        if (m_panel) m_panel->Reset();
        m_line.clear();
        Input(bytes.mid(ath));
        return;
    }
    for (char c : bytes) {
        if (c == '\r') {
            const QByteArray line = m_line.trimmed();
            m_line.clear();
            if (Echo && !line.isEmpty()) Say(line + '\r');
            if (!line.isEmpty()) Command(line);
            if (m_data) return;
        } else if (c != '\n') {
            m_line += c;
        }
    }
}

void TAtModem::Command(const QByteArray &line)
{
    // Taken before the append, so the first command is number 0 for ErrorAt. Silent commands are
    // recorded and counted as well.
    const int n = static_cast<int>(Commands.size());
    Commands << QString::fromLatin1(line);
    Times << m_clock.elapsed();
    if (Silent) return;
    if (n == ErrorAt) {
        Say("\r\nERROR\r\n");
        return;
    }
    const QByteArray up = line.toUpper();
    if (up.startsWith("ATH")) {
        ++Hangups;
        if (HangUpAnswerDelayMs > 0) QTimer::singleShot(HangUpAnswerDelayMs, this, [this] { Say("\r\nOK\r\n"); });
        else Say("\r\nOK\r\n");
        return;
    }
    if (up.startsWith("ATA") || up.startsWith("ATDR")) {
        if (NoConnect) return;
        QTimer::singleShot(ConnectDelayMs, this, [this] { Connect(); });
        return;
    }
    // "ATM0DT123;" takes this branch and gets its OK; "ATM1" has no D and falls through to the
    // plain OK.
    if (up.startsWith("ATM") && up.contains("D")) {
        if (up.endsWith(';')) {
            if (RingWhileDialing) Say("\r\nRING\r\n");
            if (!NoDialAnswer) Say("\r\nOK\r\n");
        } else {
            ++FarEndRings;  // the first call of a double call: the panel counts the rings
            if (RingWhileDialing) Say("\r\nRING\r\n");
        }
        return;
    }
    Say("\r\nOK\r\n");
}

void TAtModem::Connect()
{
    if (!DialFailure.isEmpty()) {
        m_pty.Write("\r\n" + DialFailure + "\r\n");
        return;
    }
    m_data = true;
    ConnectAt = m_clock.elapsed();
    const QByteArray hello = (m_panel && !NoHello && !m_panel->Silent) ? m_panel->Hello() : QByteArray();
    if (SplitConnect) {
        m_pty.WriteChunks({QByteArray("\r\nCONNECT 2400"), QByteArray("\r\n") + hello}, 60);
    } else if (LfApart) {
        m_pty.WriteChunks({QByteArray("\r\nCONNECT 2400\r"), QByteArray("\n") + hello}, 60);
    } else if (ConnectWithHello) {
        m_pty.Write("\r\nCONNECT 2400\r\n" + hello);
    } else {
        m_pty.Write("\r\nCONNECT 2400\r\n");
        if (!hello.isEmpty()) QTimer::singleShot(HelloDelayMs, this, [this, hello] {
                // The call may have ended during the delay; a hello must not land in command mode.
                if (m_data) m_pty.Write(hello);
            });
    }
}
