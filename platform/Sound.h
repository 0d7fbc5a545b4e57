// Sound output over ALSA: plays WAVE data from memory on a worker thread, so
// the caller never waits. No sound device means silence, never an error. A new
// sound replaces the one playing.
#pragma once
#include <optional>
#include <QByteArray>
#include <QString>

struct TWaveData {
    int Rate = 0;
    int Channels = 0;
    int Bits = 0;     // 8 (unsigned) or 16 (signed little-endian)
    QByteArray Pcm;   // whole frames only
    int Frames() const { return Channels && Bits ? static_cast<int>(Pcm.size() / (Channels * Bits / 8)) : 0; }
};

// Reads a RIFF WAVE file image (PCM, 1 or 2 channels, 8 or 16 bits);
// nothing for anything else, damaged or cut-off chunks included.
std::optional<TWaveData> ParseWave(const QByteArray &file);

// A sine tone of the given pitch and length (16-bit mono), e.g. for a buzzer.
TWaveData MakeTone(int hz, int ms, double amplitude = 0.5, int rate = 22050);

namespace Sound {
// Hands the sound to the player and returns at once.
void Play(const TWaveData &wave);
void Stop();
// For tests: waits until the player has nothing to do; false on time-out.
bool WaitIdle(int timeoutMs);
// Whether the last attempt to open the output device failed (silence).
bool DeviceUnavailable();
// The ALSA device ("default", or the environment's T10_SOUND_DEVICE).
QString DeviceName();
void SetDeviceName(const QString &name);

// The program's sounds are WAVE files beside the program, found by name
// with letter case aside ("Ding" -> ding.wav). Loaded once and kept.
std::optional<TWaveData> ProgramSound(const QString &name);
// ProgramSound handed to the player; false when there is no such sound.
bool PlayProgramSound(const QString &name);
void SetSoundFolder(const QString &folder);  // default: the program's folder
}  // namespace Sound
