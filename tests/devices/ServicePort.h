// A KV-6 or KV-5 panel on its TTL service port once its service function
// (FS112, FS78) runs. It talks at its own speed: a computer set to another
// speed hears its calls as bytes without 0x01, and what the computer sends
// then is lost. Heard at its speed, the panel sends its hello, and again on
// each "!" until the session starts; the session and transfers are those of
// the panel session stand-in, as behind a modem.
#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include "tests/devices/PanelSession.h"
#include "tests/devices/Pty.h"

class TServicePort : public QObject {
    Q_OBJECT
public:
    TServicePort(TPty &pty, TPanelSession &panel);
    ~TServicePort() override;

    int Baud = 4800;     // the panel's own speed
    int CallMs = 100;    // one call this often while the service function waits
    int FirstHelloCut = 0;  // the first hello heard ends after this many bytes (0: whole)

    void StartService();  // the user starts the service function on the panel
    bool Running() const { return m_running; }

    int NoiseCalls = 0;   // calls heard as noise (the computer at another speed)
    int Hellos = 0;       // hellos sent
    int Bangs = 0;        // "!" taken
    // Milliseconds since StartService of each hello, and of each session command taken.
    QList<qint64> HelloAt, CommandAt;

private:
    void Tick();
    void Input(const QByteArray &bytes);
    void SendHello();
    bool InSession() const { return !m_panel.Commands.isEmpty(); }

    TPty &m_pty;
    TPanelSession &m_panel;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_running = false;
    bool m_heard = false;  // the hello went out at the right speed
};
