// What the serial link needs of the window that owns it (the main window):
// the response timer, the status gauges, the port records, and the receive
// routes through which the device windows and protocol handlers get bytes.
// The link needs no window of its own; tests install a host of their own.
#pragma once
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>
#include "comm/PortRecord.h"

// The transfer gauge G1 as the link sees it. Protocol steps set Tag (the
// position the current step may reach, -1 = no progress from received bytes),
// Max and Position; the status refresh advances Position and sets the caption.
struct TProgressGauge {
    int Tag = -1;
    int Max = 100;
    int Position = 0;
    QString Caption;
    bool ShowText = false;
};

// One status refresh: what the gauges and the port panel of the status bar show.
struct TLinkStatus {
    int G2Max = 512;        // ring activity
    int G2Position = 0;
    int G3Max = 512;        // buffer fill
    int G3Position = 0;
    TProgressGauge G1;      // transfer progress
    bool PortPanelChanged = false;  // panel 0 is written only when its text changes
    QString PortPanel;
    std::uint32_t G2Color = 0;      // TColor values (BGR)
    std::uint32_t G2FontColor = 0;
};

// Colours of the port lamp.
namespace LinkColor {
constexpr std::uint32_t clYellow = 0x00FFFF, clGreen = 0x008000, clNavy = 0x800000,
                        clGray = 0x808080, clOrange = 4227327;
}

// Receive routes in the order they are tried. The window routes are taken
// before the routing by CommState; a route that is not registered, or whose
// Active says no, is skipped.
enum class TLinkRoute : int {
    LiveLevels,      // wireless controller's level chart in live mode (DeviceType 225): gets the raw batch
    ModuleWindow,    // module window (CMX) shows: ReceiveFrames
    WirelessWindow,  // wireless controller window shows: HandleReply
    LocalWait,       // local connection wait dialog shows (Active only; the baud hunt is the link's)
    RsConnect,       // KV10 connect wizard shows: its share of the on-line reply handling, before OnlineRs
    RadioWindow,     // radio receiver window shows: HandleAnswer
    // by CommState
    RsRead,          // odczyt_, zda_odczyt_: HandleRsReadReply
    RsWrite,         // zapis_: HandleRsWriteReply
    OnlineRs,        // online_: HandleOnlineRsReply
    LcdReply,        // LCDrd_, LCDwr_: HandleLcdReply
    ModemInit,       // modem_/modem_ready_, ModemPhase 1: InitModem (Active: the modem window's Tag > 0)
    ModemText,       // modem_/modem_ready_, ModemPhase 2: HandleModemText
    Kv5Reply,        // session states (or ModemPhase 3), DeviceType 80: HandleKv5Reply
    SessionReply,    // session states (or ModemPhase 3), other types: HandleSessionReply
    PanelHello,      // state 15: the modem window's session step := 2, then HandlePanelHello
    Count
};

struct TLinkRouteHandler {
    std::function<bool()> Active;                        // empty = always active
    std::function<void(const QByteArray &batch)> Run;    // batch = the bytes of this arrival
    std::function<QString(const QByteArray &unread)> Trace;  // the "Rx: " text (empty: hex dump)
};

struct TLinkHost {
    std::function<void()> StartTimeout;                  // TForm1.StartTimeout
    std::function<void(const TLinkStatus &)> UpdateStatus;
    // The open port went away: it is closed and the record's open flag cleared;
    // the host stops the transfer and shows the message. Called once per loss.
    std::function<void(const QString &message)> PortLost;
    TPortRecord *PortRS = nullptr;
    TPortRecord *ModemRS = nullptr;
};
