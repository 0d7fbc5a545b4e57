// Builds a WAVE file (16-bit mono PCM) from a tone description:
//   rate <Hz>                                 sample rate (first, default 22050)
//   tone <Hz> <ms> <amplitude 0..1> [decay/s] a sine, optionally fading by e^(-decay*t)
//   sweep <Hz from> <Hz to> <ms> <amplitude>  a sine gliding linearly in frequency
//   pause <ms>                                silence
// '#' starts a comment. Every tone gets 4 ms fades at both ends (no clicks).
// Usage: gensounds <description> <output.wav>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace {

// Reads the description line by line, turns each tone, sweep or pause at once into samples between
// -1 and 1 appended to g_samples, and builds the WAVE data in memory after the last line has been
// accepted. Tone makes the samples; Put16 and Put32 write the header fields and the sound data.
// g_rate is shared by synthesis and header, so it must be settled before the first sample exists.
// A bad line or an empty result ends the run before the output is opened.
int g_rate = 22050;
QList<double> g_samples;

// The phase is summed sample by sample instead of being computed as frequency times time, so a
// sweep from f0 to f1 stays one continuous wave. A plain tone passes the same frequency twice.
void Tone(double f0, double f1, double ms, double amp, double decay)
{
    const int n = static_cast<int>(std::lround(ms * g_rate / 1000.0));
    // At 22050 Hz a fade is 88 samples. A shorter sound gets at most half its length, so the two
    // ramps don't overlap; with a single sample the fade is 0 and neither division below runs.
    const int fade = std::min(n / 2, g_rate * 4 / 1000);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / g_rate;
        // Reaches f1 exactly on the last sample; the lower bound of 1 avoids dividing by zero when
        // n is 1.
        const double f = f0 + (f1 - f0) * i / std::max(1, n - 1);
        double a = amp * std::exp(-decay * t);
        if (i < fade) a *= static_cast<double>(i) / fade;
        if (n - 1 - i < fade) a *= static_cast<double>(n - 1 - i) / fade;
        g_samples.append(a * std::sin(phase));
        phase += 2 * M_PI * f / g_rate;
    }
}

// WAVE numbers are stored low byte first. Masking also handles negative samples: -32767 is written
// as 01 80.
void Put16(QByteArray &b, int v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(QByteArray &b, quint32 v)
{
    Put16(b, static_cast<int>(v & 0xFFFF));
    Put16(b, static_cast<int>(v >> 16));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gensounds <description> <output.wav>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "gensounds: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextStream ts(&in);
    int lineNo = 0;
    while (!ts.atEnd()) {
        ++lineNo;
        QString line = ts.readLine();
        const qsizetype hash = line.indexOf(QChar('#'));
        if (hash >= 0) line.truncate(hash);
        const QStringList w = line.split(QChar(' '), Qt::SkipEmptyParts);
        if (w.isEmpty()) continue;
        QList<double> a;
        bool ok = true;
        for (int i = 1; i < w.size() && ok; ++i) a.append(w[i].toDouble(&ok));
        const QString cmd = w[0];
        // A rate after the first sample falls through to the bad-line branch, since the samples
        // already made would play at the wrong speed.
        if (ok && cmd == QLatin1String("rate") && a.size() == 1 && g_samples.isEmpty() && a[0] >= 8000 && a[0] <= 48000)
            g_rate = static_cast<int>(a[0]);
        else if (ok && cmd == QLatin1String("tone") && (a.size() == 3 || a.size() == 4))
            Tone(a[0], a[0], a[1], a[2], a.size() == 4 ? a[3] : 0.0);
        else if (ok && cmd == QLatin1String("sweep") && a.size() == 4)
            Tone(a[0], a[1], a[2], a[3], 0.0);
        else if (ok && cmd == QLatin1String("pause") && a.size() == 1)
            for (long i = std::lround(a[0] * g_rate / 1000.0); i > 0; --i) g_samples.append(0.0);
        else {
            std::fprintf(stderr, "%s:%d: bad line\n", argv[1], lineNo);
            return 1;
        }
    }
    if (g_samples.isEmpty()) {
        std::fprintf(stderr, "%s: no sound\n", argv[1]);
        return 1;
    }
    QByteArray pcm;
    // Clamping clips a tone louder than 1 instead of letting it wrap round to the opposite sign.
    for (double s : g_samples) Put16(pcm, static_cast<int>(std::lround(std::clamp(s, -1.0, 1.0) * 32767)));
    QByteArray wav("RIFF");
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data chunk's head, then the samples.
    Put32(wav, static_cast<quint32>(36 + pcm.size()));
    wav.append("WAVEfmt ");
    Put32(wav, 16);
    Put16(wav, 1);                 // PCM
    Put16(wav, 1);                 // mono
    Put32(wav, static_cast<quint32>(g_rate));
    Put32(wav, static_cast<quint32>(g_rate * 2));
    Put16(wav, 2);                 // block align
    Put16(wav, 16);                // bits
    wav.append("data");
    Put32(wav, static_cast<quint32>(pcm.size()));
    wav.append(pcm);
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size() || !out.commit()) {
        std::fprintf(stderr, "gensounds: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
