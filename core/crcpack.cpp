/*
 * Packs a record in place under a password and unpacks it again. Packing puts a check value of the
 * data into bytes 0..3 and then adds a keystream to the whole record; unpacking subtracts the same
 * keystream first and compares the stored check value with a fresh one. Both directions pass the
 * same limits test before they touch a byte, and the QString forms only convert the password and
 * forward.
 */
#include "core/crcpack.h"
#include <cstdio>
#include <QCoreApplication>
#include <QApplication>
#include <QMessageBox>
#include "core/Teksty.h"
#include "platform/Codepages.h"

namespace {
// Fixed constants of the scheme; stored files depend on them.
constexpr std::uint8_t kSeed[4] = {0x5A, 0xC3, 0x1E, 0x77};
constexpr std::uint8_t kXor1 = 0x35;
constexpr std::uint8_t kXor2 = 0xA6;
constexpr std::uint8_t kOr = 0x81;
constexpr std::uint8_t kMaskR0 = 0xF7;
constexpr std::uint8_t kMaskR2 = 0x7F;
constexpr std::uint8_t kMaskR1 = 0x3C;
constexpr std::uint8_t kMaskX = 0xE1;
constexpr std::uint8_t kSumSeed = 0x2B;
constexpr std::uint8_t kStartXor = 0x96;
constexpr std::uint8_t kAddend = 0x4D;
constexpr int kShift = 3;
constexpr std::uint8_t kPosMask = 0x3F;

using u8 = std::uint8_t;

bool LimitsOk(std::size_t n, const QByteArray &pw)
{
    if (n <= 4) {
        CrcPackError(Tekst(txt::txCrcRecordSize));
        return false;
    }
    // The keystream starts from the last two password bytes; with fewer than two, len - 2 would
    // wrap around.
    if (pw.size() < 2) {
        CrcPackError(Tekst(txt::txCrcPasswordLength));
        return false;
    }
    return true;
}

// Adds (sign +1) or subtracts (sign -1) the keystream over all n bytes.
void ApplyKeystream(u8 *rec, std::size_t n, const QByteArray &pw, int sign)
{
    const std::size_t len = static_cast<std::size_t>(pw.size());
    const auto ch = [&](std::size_t i) { return static_cast<u8>(pw[static_cast<qsizetype>(i)]); };
    std::size_t ptr = 0;
    const auto next = [&]() {
        const u8 c = ch(ptr);
        ptr = (ptr + 1) % len;
        return c;
    };
    u8 k7 = ch(len - 1);
    u8 k6 = ch(len - 2);
    u8 s = kSumSeed;
    for (std::size_t i = 0; i < len; ++i) s = u8(s + ch(i));
    u8 k5 = u8(k7 ^ k6 ^ s ^ kStartXor);
    const u8 l8 = u8(len);
    // The key state moves on from password and position alone, never from rec, so both signs run
    // through the same k5 values: 0xF0 + 0x20 gives 0x10, and 0x10 - 0x20 gives 0xF0 again.
    for (std::size_t p = 1; p <= n; ++p) {
        rec[p - 1] = sign > 0 ? u8(rec[p - 1] + k5) : u8(rec[p - 1] - k5);
        const u8 c1 = next();
        k7 = u8(k7 + c1 + (k5 >> kShift));
        k6 = u8(k6 ^ s);
        const u8 c2 = next();
        const u8 t = u8((c2 ^ l8) + k6);
        k6 = u8(t + kAddend);
        const u8 c3 = next();
        const u8 uu = u8(k7 + k5);
        s = u8(s + t + (c3 ^ k7) + (u8(p) & kPosMask) + kAddend);
        k5 = u8(s + k6 + uu);
        k5 = u8(k5 + next());
        // A step takes four password bytes. With length 4 every step would then start at byte 0,
        // so even lengths skip a fifth and the starts go 0, 1, 2, 3.
        if (len % 2 == 0) next();
    }
}
}  // namespace

std::function<void(const QString &)> CrcPackErrorHook;

void CrcPackError(const QString &reason)
{
    const QString text = Tekst(txt::txCrcPackCallError) + reason;
    if (CrcPackErrorHook) {
        CrcPackErrorHook(text);
        return;
    }
    // A message box needs a QApplication; with a plain QCoreApplication, or none, the cast gives
    // null.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, QString(), text, QMessageBox::Ok);
    else
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

void CrcCheckValue(const u8 *rec, std::size_t n, u8 out[4])
{
    u8 r0 = kSeed[0], r1 = kSeed[1], r2 = kSeed[2], r3 = kSeed[3];
    for (std::size_t i = 4; i < n; ++i) {
        const u8 x = rec[i];
        r0 = u8(r0 + x);
        r1 = u8(u8(r1 + (r0 & kMaskR0)) ^ kXor1);
        r2 = u8(r0 ^ u8(r2 - r1) ^ r1);
        r2 = u8(r2 + (r0 ^ kXor2));
        r3 = u8(r3 - (r2 & kMaskR2) - (r1 & kMaskR1) - (r0 | kOr) - (x & kMaskX));
    }
    out[0] = r0;
    out[1] = r1;
    out[2] = r2;
    out[3] = r3;
}

QByteArray PasswordBytes(const QString &password) { return QStringToWin1250(password); }

bool PackRecordBytes(u8 *rec, std::size_t n, const QByteArray &pw)
{
    if (!LimitsOk(n, pw)) return false;
    // The result can go into rec itself, since the sum starts at byte 4 and out is written after
    // the loop.
    CrcCheckValue(rec, n, rec);
    ApplyKeystream(rec, n, pw, +1);
    return true;
}

bool UnpackRecordBytes(u8 *rec, std::size_t n, const QByteArray &pw)
{
    if (!LimitsOk(n, pw)) return false;
    // This is not undone on a mismatch, so another try needs a new copy of the packed record.
    ApplyKeystream(rec, n, pw, -1);
    u8 cv[4];
    CrcCheckValue(rec, n, cv);
    return cv[0] == rec[0] && cv[1] == rec[1] && cv[2] == rec[2] && cv[3] == rec[3];
}

bool PackRecord(u8 *rec, std::size_t n, const QString &password)
{
    return PackRecordBytes(rec, n, PasswordBytes(password));
}

bool UnpackRecord(u8 *rec, std::size_t n, const QString &password)
{
    return UnpackRecordBytes(rec, n, PasswordBytes(password));
}
