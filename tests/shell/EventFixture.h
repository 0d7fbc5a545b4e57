// Events for the event list tests: entries built from day, month, time and a
// class, and a stand-in decoder that writes lines in the decoder's layout
// ("dd/mm hh:mm " + class letter + description).
#pragma once
#include <QString>
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "shell/EventLines.h"

struct TestEvent {
    int day, month, minute;
    char cls;           // 'A', 'C', 'T', 'F', 'O', ' '
    const char *desc;   // index into TestDescriptions by code
};

inline const char *TestDescriptions[] = {"Alarm wejscia", "Zalaczenie czuwania", "Awaria: Akumulator",
                                         "Programowanie zegara", "Obchod wartownika", "Test transmisji",
                                         "Wylaczenie - timer", "Nieznane"};
inline const char TestClasses[] = {'A', 'C', 'T', 'F', 'O', ' ', 'C', 'X'};

// Entry bytes: month/minute, minute, day (class bits 0), code.
inline TEventFileRecord MakeEvent(int day, int month, int minute, int code, int address)
{
    TEventFileRecord r;
    r.Event[0] = static_cast<std::uint8_t>((month << 4) | ((minute >> 8) & 15));
    r.Event[1] = static_cast<std::uint8_t>(minute & 255);
    r.Event[2] = static_cast<std::uint8_t>(day & 31);
    r.Event[3] = static_cast<std::uint8_t>(code);
    r.Address = static_cast<std::uint16_t>(address);
    return r;
}

inline QString TestDecode(const std::uint8_t *e)
{
    if (!e[0] && !e[1] && !e[2] && !e[3]) return QString(13, ' ') + Tekst(txt::EvGapLineText);
    const int m = ((e[0] & 15) << 8) | e[1];
    const QString date = QString("%1/%2 %3:%4")
                             .arg(e[2] & 31, 2)
                             .arg(e[0] >> 4, 2, 10, QChar('0'))
                             .arg(m / 60, 2)
                             .arg(m % 60, 2, 10, QChar('0'));
    const int code = e[3] & 7;
    return date + ' ' + QChar(TestClasses[code]) + QString(TestDescriptions[code]).leftJustified(31, ' ');
}

inline void InstallTestDecoder() { SetEventDecoders(TestDecode, TestDecode); }

// Puts entries (newest first) into a read buffer: bytes and address words.
inline void FillBuffer(TEventReadBuffer &buf, const QList<TEventFileRecord> &newestFirst)
{
    buf.fill(0);
    for (int i = 0; i < newestFirst.size(); ++i) {
        for (int k = 0; k < 4; ++k) buf[i * 4 + k] = newestFirst[i].Event[k];
        buf[1024 + i * 8] = newestFirst[i].Address & 0xFF;
        buf[1024 + i * 8 + 1] = newestFirst[i].Address >> 8;
    }
}
