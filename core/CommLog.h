// The program-wide communication log. Every protocol step appends a line;
// the test window's memo shows it. Lines are kept whether it shows or not.
#pragma once
#include <functional>
#include <QString>
#include <QStringList>

void LogLine(const QString &line);
const QStringList &LogLines();
void LogClear();
// Called for every new line (the test window's memo); one sink at a time.
void SetLogSink(std::function<void(const QString &)> sink);
