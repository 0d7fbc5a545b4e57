// Version label of the KV-5 link scramble table in use ("100" for 1.00),
// shown in the status bar during a KV-5 modem session; empty without key file.
#pragma once
#include <QString>

QString Kv5LinkVersion();
