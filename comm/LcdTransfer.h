// Transfer of one LCD keypad's texts and options (the first 1552 bytes of its
// 2048-byte image) over the RS-232 port, four bytes per frame:
// 0xFF, a command with its body, a check byte over the body.
#pragma once
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>

class TSerialPort;

// Image address of the current step (0, 4, ..., 1548) and the keypad 1..4.
extern std::uint16_t LcdAddress;
extern std::uint16_t LcdKeypadNo;

constexpr int LcdTransferBytes = 1552;     // bytes 0..1551 travel
constexpr int LcdLastAddress = LcdTransferBytes - 4;
constexpr int LcdGaugeMax = 1546;

namespace lcdcmd {
constexpr std::uint8_t Read = 0x22;   // address low, high
constexpr std::uint8_t Write = 0x36;  // address low, high, 4 data bytes
constexpr std::uint8_t End = 0x40;    // also the panel's end acknowledgement
constexpr std::uint8_t Data = 0x24;   // panel: the 4 bytes read
constexpr std::uint8_t Ack = 0x30;    // panel: write acknowledged
}
// The panel's frames: FF, the command, (command & 0x0F) data bytes, the check.
constexpr int LcdDataFrameSize = 7;
constexpr int LcdAckFrameSize = 3;

// A frame found in received bytes.
struct TLcdFrame {
    std::uint8_t Command = 0;
    QByteArray Data;   // the body after the command
    int Start = 0;     // offset of the command in the bytes checked
};

std::uint8_t LcdFrameChecksum(const QByteArray &body);
// The frame of a command (0x22, 0x36 or 0x40); any other command gives an empty result.
QByteArray BuildLcdFrame(std::uint8_t command, std::uint16_t address, const QByteArray &data = QByteArray());
// A reply (0x24, 0x30, 0x40) after the first 0xFF, or from the start when
// there is none, complete and with a matching check byte.
bool CheckLcdFrame(const QByteArray &bytes, TLcdFrame *frame = nullptr);

void SendLcdRead(int address);
void SendLcdWrite(int address);
void SendLcdEnd();
void HandleLcdReply();
// The response timer's expiry: the current step again (every step is safe to repeat:
// a read, the same four bytes to the same address, the end).
void LcdTimeout();
// The reason a transfer ended badly, with the partial write said when a write frame went out.
QString LcdFailText(const QString &reason);
// The transfer ended outside its own handlers (the response timer, "Przerwij").
void LcdSessionEnd();
void CancelLcdTransfer();
// The longest answer the current step awaits.
int LcdAwaitedReplySize();

// Puts HandleLcdReply on the link's route for LCDrd_ and LCDwr_.
void RegisterLcdRoutes(TSerialPort &link);

// Starts a read or a write of keypad 1..4 (0: keep LcdKeypadNo); only in stop_.
// True when the transfer started.
bool StartLcdTransfer(bool write, int keypad);

struct TLcdTransferHooks {
    // Refreshes the KV-10 editor's LCD page (when the window exists).
    std::function<void()> refreshEditor;
    // A read's answer names no address: one that may be the doubled answer of a step
    // before is asked again once no frame has begun for this long.
    int quietBeforeNextMs = 1500;
    // Answers taken within this time are the ones a doubled answer may repeat.
    int doubledAnswerMs = 3000;
    // The last address a transfer covers (tests shorten it).
    int lastAddress = LcdLastAddress;
};
TLcdTransferHooks &LcdTransferHooks();
