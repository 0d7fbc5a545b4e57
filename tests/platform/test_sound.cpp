/*
 * Checks the parsing of the built wave files, the making of tones and playback without a sound
 * device. ProgramFile reads the files beside the test program and ParseWave accepts or refuses
 * their bytes. The playback test first selects a device name that does not exist, then uses
 * WaitIdle to let the background work settle before it asks for the result.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include "platform/Sound.h"
#include "tests/common/Benchmark.h"

namespace {

QByteArray ProgramFile(const QString &name)
{
    QFile f(QCoreApplication::applicationDirPath() + "/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(Sound, BuiltSoundsAreValidWaves)
{
    for (const char *n : {"ding.wav", "ring.wav", "tududu.wav", "wop.wav"}) {
        const auto w = ParseWave(ProgramFile(n));
        ASSERT_TRUE(w) << n;
        EXPECT_EQ(w->Rate, 22050);
        EXPECT_EQ(w->Channels, 1);
        EXPECT_EQ(w->Bits, 16);
        // At 22050 frames a second the bounds are 1102 frames, about 50 ms, and one second.
        EXPECT_GT(w->Frames(), 22050 / 20) << n;
        EXPECT_LT(w->Frames(), 22050) << n;  // short
    }
    EXPECT_TRUE(Sound::ProgramSound("DING"));
    EXPECT_TRUE(Sound::ProgramSound("TuDuDu"));
    EXPECT_FALSE(Sound::ProgramSound("TrTr"));
    EXPECT_FALSE(Sound::ProgramSound("../ding"));
}

TEST(Sound, DamagedWavesAreRefused)
{
    const QByteArray good = ProgramFile("ding.wav");
    ASSERT_GT(good.size(), 100);
    QByteArray longChunk = good;
    // In the plain 44-byte header, bytes 40 to 43 hold the data size, low byte first; three 0xff
    // bytes claim about 16 MB.
    longChunk[40] = '\xff';  // data size beyond the file
    longChunk[41] = '\xff';
    longChunk[42] = '\xff';
    QByteArray notPcm = good;
    // Byte 20 starts the format tag, where 1 is PCM and 3 is floating point; byte 22 starts the
    // channel count.
    notPcm[20] = 3;
    QByteArray noChannels = good;
    noChannels[22] = 0;
    for (const QByteArray &bad : {QByteArray(), good.left(11), good.left(30), good.left(44), longChunk, notPcm, noChannels,
                                  QByteArray("RIFF\0\0\0\0WAVE", 12)})
        EXPECT_FALSE(ParseWave(bad));
}

TEST(Sound, NoDeviceIsSilentAndReturnsAtOnce)
{
    Sound::SetDeviceName("t10_no_such_device");
    const auto w = Sound::ProgramSound("ring");
    ASSERT_TRUE(w);
    // A 120-s tone: a player that waited for its sound would hold the caller that long.
    const TWaveData longTone = MakeTone(440, 120000);
    QElapsedTimer t;
    t.start();
    Sound::Play(*w);
    Sound::Play(longTone);  // replaces the first
    EXPECT_LT(t.elapsed(), 120000);
    if (BenchmarkWanted()) { EXPECT_LT(t.elapsed(), 100); }
    EXPECT_TRUE(Sound::WaitIdle(5000));
    EXPECT_TRUE(Sound::DeviceUnavailable());
    Sound::Play(MakeTone(2800, 64));
    EXPECT_TRUE(Sound::WaitIdle(5000));
    Sound::Stop();
    EXPECT_TRUE(Sound::WaitIdle(1000));
}

TEST(Sound, MakeTone)
{
    const TWaveData w = MakeTone(2800, 64);
    // 22050 * 64 / 1000 is 1411.2, cut to 1411 whole frames.
    EXPECT_EQ(w.Frames(), 22050 * 64 / 1000);
    EXPECT_EQ(w.Bits, 16);
    EXPECT_EQ(w.Pcm[0], 0);  // fades in
    EXPECT_EQ(MakeTone(1000, 0).Frames(), 0);
}
