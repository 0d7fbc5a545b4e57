// Version text of the KV-5 link scramble table in use, shown in the status bar
// during a KV-5 modem session. The tables come with the modem link; until then
// there is none and the text is empty.
#pragma once
#include <QString>

QString Kv5LinkVersion();
