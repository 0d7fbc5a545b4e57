// The program-wide communication log. Every protocol step appends a line;
// the test window's memo shows it. Lines are kept whether it shows or not,
// here only, and at most the last LogMaxLines of them: once older lines
// have gone, the first line says so.
#pragma once
#include <functional>
#include <QString>
#include <QStringList>

constexpr int LogMaxLines = 20000;

void LogLine(const QString &line);
// The kept lines, the notice of dropped lines first when there is one.
const QStringList &LogLines();
// Lines dropped from the top since the last clear.
qint64 LogDroppedLines();
void LogClear();
// Called for every new line (the test window's memo); one sink at a time.
void SetLogSink(std::function<void(const QString &)> sink);
