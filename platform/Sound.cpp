/*
 * Decodes or synthesises PCM sounds and plays them through one worker thread. The functions in
 * namespace Sound share a single TPlayer: Play leaves the sound in a one-place request slot under
 * m_mutex and wakes Run, which takes it out and writes it to ALSA in small chunks, looking between
 * them for a newer request, a stop or the end of the program. ProgramSound finds a file in the
 * sound folder, has ParseWave check it and caches the result, which PlayProgramSound hands to the
 * player.
 */
#include "platform/Sound.h"
#include <alsa/asoundlib.h>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Read as unsigned bytes, lowest first: 44 AC 00 00 (hex) gives 44100.
std::uint32_t Le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24;
}
std::uint16_t Le16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return static_cast<std::uint16_t>(u[0] | u[1] << 8);
}

void SilentAlsaErrors(const char *, int, const char *, int, const char *, ...) {}

class TPlayer {
public:
    TPlayer() : m_device(qEnvironmentVariable("T10_SOUND_DEVICE", QStringLiteral("default"))) {}
    // m_quit ends the wait in Run and, through Interrupted, a sound half played. The join comes
    // after the lock is released, since Run needs m_mutex to see the flag.
    ~TPlayer()
    {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_quit = true;
            m_hasRequest = false;
        }
        m_cv.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    void Play(const TWaveData &w)
    {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_request = w;
            m_hasRequest = true;
            m_busy = true;
            // The thread starts with the first sound; it waits for m_mutex until this block ends
            // and then finds the request.
            if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
        }
        m_cv.notify_all();
    }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_stop = true;
            m_hasRequest = false;
        }
        m_cv.notify_all();
    }

    bool WaitIdle(int ms)
    {
        std::unique_lock<std::mutex> g(m_mutex);
        return m_idleCv.wait_for(g, std::chrono::milliseconds(ms), [this] { return !m_busy; });
    }

    bool DeviceUnavailable()
    {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_deviceFailed;
    }
    QString Device()
    {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_device;
    }
    void SetDevice(const QString &d)
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_device = d;
    }

private:
    // True when a newer request or a stop came in.
    bool Interrupted()
    {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_hasRequest || m_stop || m_quit;
    }

    void Run()
    {
        snd_lib_error_set_handler(SilentAlsaErrors);
        for (;;) {
            TWaveData w;
            QByteArray device;
            {
                std::unique_lock<std::mutex> g(m_mutex);
                // With a request already waiting, m_busy stays set, so WaitIdle does not return
                // between a sound and its replacement.
                m_busy = m_hasRequest;
                if (!m_busy) m_idleCv.notify_all();
                m_cv.wait(g, [this] { return m_hasRequest || m_quit; });
                if (m_quit) {
                    m_busy = false;
                    m_idleCv.notify_all();
                    return;
                }
                w = m_request;
                m_request = TWaveData();
                m_hasRequest = false;
                // A stop concerns the sound before this one; left set, it would cut the new one
                // before its first chunk.
                m_stop = false;
                device = m_device.toLocal8Bit();
            }
            const bool ok = PlayOne(w, device);
            std::lock_guard<std::mutex> g(m_mutex);
            m_deviceFailed = !ok;
        }
    }

    // Plays one sound; false when the device could not be opened.
    bool PlayOne(const TWaveData &w, const QByteArray &device)
    {
        snd_pcm_t *pcm = nullptr;
        // Non-blocking for the opening only, so a device in use gives an error instead of a wait.
        // Writes are then made blocking, and the device's pace times the loop below.
        if (snd_pcm_open(&pcm, device.constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
        snd_pcm_nonblock(pcm, 0);
        const snd_pcm_format_t format = w.Bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
        // Lets ALSA resample and asks for a latency of 200000 microseconds (0.2 s). A refused
        // format or rate counts as a failed device too.
        if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(w.Channels),
                               static_cast<unsigned>(w.Rate), 1, 200000) < 0) {
            snd_pcm_close(pcm);
            return false;
        }
        const int frameBytes = w.Channels * w.Bits / 8;
        const int total = w.Frames();
        // At 22050 Hz this is 441 frames; the floor of 1 keeps the loop moving at rates under 50.
        const int chunk = std::max(1, w.Rate / 50);  // 20 ms
        const char *data = w.Pcm.constData();
        int done = 0;
        bool cut = false;
        while (done < total) {
            if (Interrupted()) {
                cut = true;
                break;
            }
            const int n = std::min(chunk, total - done);
            snd_pcm_sframes_t r = snd_pcm_writei(pcm, data + static_cast<qsizetype>(done) * frameBytes, static_cast<snd_pcm_uframes_t>(n));
            // A successful recovery, after an underrun for example, gives 0, so done stays put and
            // the same chunk is written again. An error that remains ends the sound, but PlayOne
            // still returns true, because the device did open.
            if (r < 0) r = snd_pcm_recover(pcm, static_cast<int>(r), 1);
            if (r < 0) {
                cut = true;
                break;
            }
            done += static_cast<int>(r);
        }
        // Dropping discards the queued frames so that a replacement can start sooner; draining
        // waits until they have sounded, or the end would be lost.
        if (cut)
            snd_pcm_drop(pcm);
        else
            snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv, m_idleCv;
    std::thread m_thread;
    TWaveData m_request;
    bool m_hasRequest = false;
    bool m_stop = false;
    bool m_quit = false;
    bool m_busy = false;
    bool m_deviceFailed = false;
    QString m_device;
};

TPlayer &Player()
{
    static TPlayer p;
    return p;
}

struct TSoundCache {
    QString folder;
    std::map<QString, std::optional<TWaveData>> sounds;  // by upper-case name
};

TSoundCache &Cache()
{
    static TSoundCache c;
    return c;
}

}  // namespace

std::optional<TWaveData> ParseWave(const QByteArray &file)
{
    const char *p = file.constData();
    const qsizetype size = file.size();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return std::nullopt;
    TWaveData w;
    bool haveFmt = false, haveData = false;
    qsizetype pos = 12;
    while (pos + 8 <= size && !haveData) {
        const char *id = p + pos;
        const qsizetype len = Le32(p + pos + 4);
        const qsizetype body = pos + 8;
        if (len > size - body) return std::nullopt;  // cut off
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (len < 16) return std::nullopt;
            if (Le16(p + body) != 1) return std::nullopt;  // PCM only
            w.Channels = Le16(p + body + 2);
            w.Rate = static_cast<int>(Le32(p + body + 4));
            w.Bits = Le16(p + body + 14);
            if (w.Channels < 1 || w.Channels > 2 || (w.Bits != 8 && w.Bits != 16) || w.Rate < 4000 || w.Rate > 192000)
                return std::nullopt;
            haveFmt = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFmt) return std::nullopt;
            // The frame size comes from the fmt chunk, which must therefore stand first. With
            // 16-bit stereo a frame is 4 bytes, so 10 bytes of data are cut to 8.
            const qsizetype frame = w.Channels * w.Bits / 8;
            w.Pcm = file.mid(body, len - len % frame);
            haveData = true;
        }
        // Chunks are padded to even length and the padding is not counted in len: a chunk of 5
        // bytes moves pos on by 6.
        pos = body + len + (len & 1);
    }
    if (!haveData || w.Pcm.isEmpty()) return std::nullopt;
    return w;
}

TWaveData MakeTone(int hz, int ms, double amplitude, int rate)
{
    TWaveData w;
    w.Rate = std::clamp(rate, 4000, 192000);
    w.Channels = 1;
    w.Bits = 16;
    const int n = static_cast<int>(static_cast<long long>(std::clamp(ms, 0, 60000)) * w.Rate / 1000);
    // 100 ms at 22050 Hz make 2205 samples with a fade of 88 at each end. The limit of n / 2 keeps
    // the two fades apart in short tones; with a fade of 0 neither division below is reached.
    const int fade = std::min(n / 2, w.Rate / 250);  // 4 ms, no clicks
    amplitude = std::clamp(amplitude, 0.0, 1.0);
    w.Pcm.resize(static_cast<qsizetype>(n) * 2);
    for (int i = 0; i < n; ++i) {
        double a = amplitude;
        if (i < fade) a *= static_cast<double>(i) / fade;
        if (n - 1 - i < fade) a *= static_cast<double>(n - 1 - i) / fade;
        const int v = static_cast<int>(std::lround(a * 32767 * std::sin(2 * M_PI * hz * i / w.Rate)));
        w.Pcm[2 * i] = static_cast<char>(v & 0xFF);
        w.Pcm[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
    return w;
}

namespace Sound {

void Play(const TWaveData &wave)
{
    // A sound without frames is ignored and does not replace the one playing.
    if (wave.Frames() > 0) Player().Play(wave);
}
void Stop() { Player().Stop(); }
bool WaitIdle(int timeoutMs) { return Player().WaitIdle(timeoutMs); }
bool DeviceUnavailable() { return Player().DeviceUnavailable(); }
QString DeviceName() { return Player().Device(); }
void SetDeviceName(const QString &name) { Player().SetDevice(name); }

void SetSoundFolder(const QString &folder)
{
    Cache().folder = folder;
    Cache().sounds.clear();
}

std::optional<TWaveData> ProgramSound(const QString &name)
{
    const QString key = name.toUpper();
    if (key.isEmpty() || key.contains(QChar('/')) || key.contains(QChar('\\'))) return std::nullopt;
    auto &c = Cache();
    auto it = c.sounds.find(key);
    if (it != c.sounds.end()) return it->second;
    const QString folder = c.folder.isEmpty() ? QCoreApplication::applicationDirPath() : c.folder;
    std::optional<TWaveData> w;
    for (const QString &f : QDir(folder).entryList(QDir::Files)) {
        if (f.compare(name + QStringLiteral(".wav"), Qt::CaseInsensitive) != 0) continue;
        QFile file(QDir(folder).filePath(f));
        if (file.size() <= 16 * 1024 * 1024 && file.open(QIODevice::ReadOnly)) w = ParseWave(file.readAll());
        break;
    }
    // Failures are kept as well: a file that is missing, over 16 MiB or not accepted by ParseWave
    // is not tried again until SetSoundFolder clears the cache.
    c.sounds[key] = w;
    return w;
}

bool PlayProgramSound(const QString &name)
{
    const auto w = ProgramSound(name);
    if (!w) return false;
    Play(*w);
    return true;
}

}  // namespace Sound
