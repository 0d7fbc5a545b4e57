// Port settings record: 288 bytes, little-endian, stored byte for byte as the
// binary settings values PortRS and ModemRS.
#pragma once
#include <cstddef>
#include <cstdint>
#include <QByteArray>
#include <QString>

#pragma pack(push, 1)
struct TPortRecord {
    std::uint8_t StopBits = 0;    // TStopbits index
    std::uint8_t Baud = 4;        // TBaudRate index
    std::uint8_t Parity = 0;      // TParity index
    std::uint8_t DataBits = 4;    // TDatabits index (4 = 8 bits)
    std::uint8_t PortName[5] = {4, 'C', 'o', 'm', '2'};  // length byte + 4 characters
    std::uint8_t DTR = 1;
    std::uint8_t RTS = 0;
    std::uint8_t Open = 0;
    std::uint8_t ModemName[31] = {};
    std::uint8_t Reset[31] = {};
    std::uint8_t Init1[101] = {};
    std::uint8_t Init2[101] = {};
    std::uint8_t ToneDialling = 1;
    std::uint8_t CheckSignals = 1;
    std::uint8_t Speaker = 1;
    std::uint8_t Pad1 = 0;
    std::uint16_t Volume = 2;
    std::uint8_t AutoAnswer = 1;
    std::uint8_t Pad2 = 0;
    std::uint16_t Rings = 2;
    std::uint8_t Control = 1;
    std::uint8_t Pad3 = 0;

    // The port name (at most 4 characters; a bad length byte is clamped).
    QString Name() const;
    void SetName(const QString &name);

    // A text field of the modem part (length byte + up to cap characters).
    static QString FieldText(const std::uint8_t *field, int cap);
    static void SetFieldText(std::uint8_t *field, int cap, const QString &text);

    QByteArray ToBytes() const;
    // False (record unchanged) unless the value holds exactly 288 bytes.
    bool FromBytes(const QByteArray &bytes);
};
#pragma pack(pop)
static_assert(sizeof(TPortRecord) == 288);
static_assert(offsetof(TPortRecord, PortName) == 4);
static_assert(offsetof(TPortRecord, ModemName) == 12);
static_assert(offsetof(TPortRecord, Init1) == 74);
static_assert(offsetof(TPortRecord, ToneDialling) == 276);
static_assert(offsetof(TPortRecord, Volume) == 280);
static_assert(offsetof(TPortRecord, Rings) == 284);
static_assert(offsetof(TPortRecord, Control) == 286);
