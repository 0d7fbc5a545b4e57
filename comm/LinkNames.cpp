/*
 * Maps a link state byte to its log text through a fixed table.
 */
#include "comm/LinkNames.h"

QString TransferStateName(std::uint8_t state)
{
    static const char *const names[16] = {
        "stop_", "odczyt_", "zapis_", "zda_odczyt_", "zda_kas_", "online_", "LCDrd_", "LCDwr_",
        "modem_", "modem_ready_", "modem_odczyt_", "modem_zapis_", "modem_zda_odczyt_",
        "modem_online_", nullptr, "Start RS dla KV6"};
    const int s = state & 0x7F;
    // State 14 has a null entry and gives the question marks, as do 16 and above.
    if (s < 16 && names[s]) return QString::fromLatin1(names[s]);
    return QStringLiteral("???");
}
