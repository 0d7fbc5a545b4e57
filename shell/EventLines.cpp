#include "shell/EventLines.h"
#include "core/UnitConst.h"

namespace {
TEventDecoderFn g_eventText;
TEventDecoderFn g_eventTextKv5;
}

void SetEventDecoders(TEventDecoderFn eventText, TEventDecoderFn eventTextKv5)
{
    g_eventText = std::move(eventText);
    g_eventTextKv5 = std::move(eventTextKv5);
}

QString DecodeEventLine(const TEventFileRecord &r)
{
    const TEventDecoderFn &fn = DeviceType == 80 ? g_eventTextKv5 : g_eventText;
    return fn ? fn(r.Event) : QString();
}

QChar EventLineClass(const QString &line)
{
    return line.size() >= 13 ? line.at(12) : QChar();
}
