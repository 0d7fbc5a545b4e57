/*
 * Turns an event record into its text line through a pair of replaceable decoder functions, chosen
 * from DeviceType at each call.
 */
#include "shell/EventLines.h"
#include "core/EventDecode.h"
#include "core/UnitConst.h"

namespace {
// The core decoders unless a caller (a test) puts others in place.
TEventDecoderFn g_eventText = [](const std::uint8_t *e) { return EventText(EventRecordOf(e)); };
TEventDecoderFn g_eventTextKv5 = [](const std::uint8_t *e) { return EventTextKV5(EventRecordOf(e)); };
}

void SetEventDecoders(TEventDecoderFn eventText, TEventDecoderFn eventTextKv5)
{
    g_eventText = std::move(eventText);
    g_eventTextKv5 = std::move(eventTextKv5);
}

QString DecodeEventLine(const TEventFileRecord &r)
{
    const TEventDecoderFn &fn = SessionOf(DeviceType) == TFamilySession::Kv5 ? g_eventTextKv5 : g_eventText;
    return fn ? fn(r.Event) : QString();
}

QChar EventLineClass(const QString &line)
{
    // Index 12 is read only from 13 characters up, so a shorter line gives a null QChar.
    return line.size() >= 13 ? line.at(12) : QChar();
}
