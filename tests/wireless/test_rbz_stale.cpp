// Bytes that come while a request waits out the writer's pause came before it went out:
// they are no part of its reply, whatever frame they make with the reply behind them.
// Left out: noise without a frame start (dropped by the frame search anyway).
#include <QDebug>
#include <QTimer>
#include "tests/wireless/RbzFixture.h"

namespace {
enum class Stale {
    CutReplyHead,    // the head of a reply of the awaited block, which the real reply's head completes with a good sum
    WholeOldReply,   // a whole reply of the awaited block with other data
    AckOfTheNext     // a write's acknowledgement of the block about to be sent
};
struct StaleCase {
    const char *name;
    Stale stale;
};
class RbzStaleInput : public RbzTest, public ::testing::WithParamInterface<StaleCase> {};
}  // namespace

TEST_P(RbzStaleInput, WhatCameBeforeTheRequestAnswersNothing)
{
    const StaleCase c = GetParam();
    const bool write = c.stale == Stale::AckOfTheNext;
    const int n = write ? 2 : 20;  // the block whose request the bytes come before
    const QByteArray cut = QByteArray::fromHex("ffff0b0014112233");
    if (c.stale == Stale::CutReplyHead) {
        // The cut head and the reply's first six bytes make a frame with a good sum.
        dev.Memory[8 * n] = TTru100::Sum(cut + QByteArray::fromHex("ffff0b0014"));
    }
    dev.Status = {};
    OpenAndRead();
    SerialPort->SetWriterPauses(50, 0);  // the request waits: the bytes come meanwhile
    QByteArray junk;
    switch (c.stale) {
    case Stale::CutReplyHead: junk = cut; break;
    case Stale::WholeOldReply: junk = TTru100::Frame(0, QByteArray(1, char(n)) + QByteArray(8, char(0x5A))); break;
    case Stale::AckOfTheNext: junk = TTru100::Frame(1, QByteArray(1, char(n))); break;
    }
    const int before = write ? 0 : n - 1;  // the request answered just before
    bool sent = false;
    dev.OnRequest = [&](const QByteArray &f) {
        if (sent || std::uint8_t(f[3]) != (write ? 1 : 0) || std::uint8_t(f[4]) != before) return;
        if (CommState != (write ? zapis_ : odczyt_)) return;
        sent = true;
        QTimer::singleShot(0, [&] { pty.Write(junk); });  // behind the stand-in's reply
    };
    shown.clear();
    dev.Written.clear();
    DataReadDone = false;
    if (write) {
        PanelImage[17] = 33;  // block 2
        Form1->ToolButtonWRClick(nullptr);
        ASSERT_EQ(CommState, zapis_);
        ASSERT_TRUE(WaitIdle(60000));
    } else {
        Form1->ToolButtonRdClick(nullptr);
        ASSERT_TRUE(WaitRead(60000)) << shown.join('|').toStdString();
    }
    dev.OnRequest = nullptr;
    EXPECT_TRUE(sent);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    if (write) {
        EXPECT_TRUE(dev.Written.contains(n)) << QDebug::toString(dev.Written).toStdString();
        EXPECT_EQ(dev.Memory[17], 33);
    }
    EXPECT_EQ(std::memcmp(PanelImage.data(), dev.Memory.data(), 648), 0)
        << "block " << n << ": " << QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + 8 * n, 8).toHex().toStdString();
    EXPECT_TRUE(PanelImage == PanelImageRef);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RbzStaleInput,
                         ::testing::Values(StaleCase{"CutReplyHead", Stale::CutReplyHead},
                                           StaleCase{"WholeOldReply", Stale::WholeOldReply},
                                           StaleCase{"AckOfTheNextBlock", Stale::AckOfTheNext}),
                         [](const auto &i) { return std::string(i.param.name); });
