// Port, modem and data-folder configuration dialog.
#pragma once
#include <cstddef>
#include <cstdint>
#include <QDialog>

// Settings and open flag of one serial port; also the stored form (288 bytes).
// Strings are a length byte followed by the characters.
#pragma pack(push, 1)
struct TPortRecord {
    std::uint8_t StopBits;      // 0 one, 1 one and a half, 2 two
    std::uint8_t Baud;          // speed index
    std::uint8_t Parity;        // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t DataBits;      // 2 = 6, 3 = 7, 4 = 8 bits
    std::uint8_t PortName[5];
    std::uint8_t Dtr;
    std::uint8_t Rts;
    std::uint8_t Open;
    std::uint8_t ModemName[31];
    std::uint8_t Reset[31];
    std::uint8_t Init1[101];
    std::uint8_t Init2[101];
    std::uint8_t ToneDialling;
    std::uint8_t CheckExchange;
    std::uint8_t Speaker;       // 0 off, 1 automatic, 2 on
    std::uint8_t Pad1;
    std::uint16_t Volume;
    std::uint8_t AutoAnswer;
    std::uint8_t Pad2;
    std::uint16_t Rings;
    std::uint8_t Control;       // 1 automatic, 0 manual
    std::uint8_t Pad3;
};
#pragma pack(pop)
static_assert(sizeof(TPortRecord) == 288);
static_assert(offsetof(TPortRecord, ModemName) == 12 && offsetof(TPortRecord, Init2) == 175);
static_assert(offsetof(TPortRecord, Volume) == 280 && offsetof(TPortRecord, Control) == 286);

// Port name of a record as text; setting one keeps at most 4 characters.
QString PortRecordName(const TPortRecord &r);
void SetPortRecordName(TPortRecord &r, const QString &name);

class TFormKonf : public QDialog {
    Q_OBJECT
public:
    explicit TFormKonf(QWidget *owner = nullptr);

};

extern TFormKonf *FormKonf;
