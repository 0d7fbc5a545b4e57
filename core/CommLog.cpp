#include "core/CommLog.h"

namespace {
QStringList g_lines;
std::function<void(const QString &)> g_sink;
}

void LogLine(const QString &line)
{
    g_lines.append(line);
    if (g_sink) g_sink(line);
}

const QStringList &LogLines() { return g_lines; }
void LogClear() { g_lines.clear(); }
void SetLogSink(std::function<void(const QString &)> sink) { g_sink = std::move(sink); }
