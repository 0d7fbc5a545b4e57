/*
 * Appends lines to one list in memory, trims it from the top and hands each new line to the sink
 * if one is set.
 */
#include "core/CommLog.h"
#include "core/Teksty.h"
#include "platform/TApplication.h"

namespace {
QStringList g_lines;
qint64 g_dropped = 0;
std::function<void(const QString &)> g_sink;
// Errors caught by the application object are logged too.
[[maybe_unused]] const bool g_errorLog = (TApplication::ErrorLog = &LogLine, true);
}

void LogLine(const QString &line)
{
    g_lines.append(line);
    // After the first drop the notice takes a place of its own, so the list settles at 20001
    // entries: the notice and 20000 lines.
    if (g_lines.size() > LogMaxLines + (g_dropped ? 1 : 0)) {
        if (g_dropped) g_lines.removeFirst();  // the old notice
        g_lines.removeFirst();
        ++g_dropped;
        g_lines.prepend(Tekst(txt::LogLinesDropped).arg(LogMaxLines));
    }
    if (g_sink) g_sink(line);
}

const QStringList &LogLines() { return g_lines; }
qint64 LogDroppedLines() { return g_dropped; }

void LogClear()
{
    g_lines.clear();
    g_dropped = 0;
}

void SetLogSink(std::function<void(const QString &)> sink) { g_sink = std::move(sink); }
