// Event file records and their decoded lines, shared by the event list,
// its filter and its printout.
#pragma once
#include <cstdint>
#include <functional>
#include <QList>
#include <QString>

// One record of an event file: the panel's 4 event bytes and the entry's
// address in the panel's event memory (little-endian on disk).
struct TEventFileRecord {
    std::uint8_t Event[4] = {0, 0, 0, 0};
    std::uint16_t Address = 0;

    bool IsGap() const { return !Event[0] && !Event[1] && !Event[2] && !Event[3]; }
    bool operator==(const TEventFileRecord &o) const
    {
        return Address == o.Address && Event[0] == o.Event[0] && Event[1] == o.Event[1] &&
               Event[2] == o.Event[2] && Event[3] == o.Event[3];
    }
};
constexpr int EventFileRecordSize = 6;
using TEventList = QList<TEventFileRecord>;

// The decoders of event entries (KV10/KV6 and KV5). They are installed by the
// event decoder at start-up; until then every line is empty.
using TEventDecoderFn = std::function<QString(const std::uint8_t *event4)>;
void SetEventDecoders(TEventDecoderFn eventText, TEventDecoderFn eventTextKv5);

// The line of a record: EventTextKV5 when DeviceType is 80, EventText otherwise.
QString DecodeEventLine(const TEventFileRecord &r);

// The class letter of a decoded line (its 13th character); 0 when the line is shorter.
QChar EventLineClass(const QString &line);
