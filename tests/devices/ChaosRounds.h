// Rounds of a seeded line-chaos property test (tests/devices/LineChaos.h).
//   T10_CHAOS_SEED=S    replays the one round of seed S;
//   T10_CHAOS_ROUNDS=N  runs N rounds, their seeds mixed from T10_CHAOS_BASE (a random
//                       base, printed, when unset);
//   neither             the test's fixed seeds.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "tests/devices/LineChaos.h"

inline std::vector<uint64_t> ChaosSeeds(const std::vector<uint64_t> &defaults)
{
    if (const char *s = std::getenv("T10_CHAOS_SEED"); s && *s) return {std::strtoull(s, nullptr, 0)};
    const char *n = std::getenv("T10_CHAOS_ROUNDS");
    const long rounds = n ? std::strtol(n, nullptr, 0) : 0;
    if (rounds <= 0) return defaults;
    uint64_t base;
    if (const char *b = std::getenv("T10_CHAOS_BASE"); b && *b) {
        base = std::strtoull(b, nullptr, 0);
    } else {
        std::random_device rd;
        base = (static_cast<uint64_t>(rd()) << 32) ^ rd();
        std::printf("chaos: T10_CHAOS_BASE=%llu\n", static_cast<unsigned long long>(base));
    }
    std::vector<uint64_t> seeds;
    for (long i = 0; i < rounds; ++i) seeds.push_back(ChaosMix(base, static_cast<uint64_t>(i)));
    return seeds;
}

// One round: begins it on the layer, names its seed in every failure inside it, and
// when the round failed adds one failure with its rates, its faults and the journal
// around the first fault (or around `SetFirstWrong`'s line byte, when the test knows it).
class TChaosRound {
public:
    TChaosRound(TLineChaos &chaos, uint64_t seed, const TChaosRates &rates, const char *file = __builtin_FILE(),
                int line = __builtin_LINE())
        : m_chaos(chaos),
          m_seed(seed),
          m_trace(file, line, "chaos round, replay with T10_CHAOS_SEED=" + std::to_string(seed)),
          m_failedBefore(Failed())
    {
        m_chaos.Begin(seed, rates);
    }
    ~TChaosRound()
    {
        if (Failed() != m_failedBefore) ADD_FAILURE() << Report();
    }
    // What a failed round prints.
    std::string Report() const
    {
        // T10_CHAOS_JOURNAL=1: the whole journal (for a replay).
        const QString around = std::getenv("T10_CHAOS_JOURNAL") ? m_chaos.Journal()
                               : m_firstWrong >= 0               ? m_chaos.JournalAroundByte(m_firstWrong, 12)
                                                                 : m_chaos.JournalAroundFirstFault(12);
        return ("chaos round failed: T10_CHAOS_SEED=" + QString::number(m_seed) + "\nrates: " + m_chaos.Rates().Text()
                + "\nfaults:\n  " + m_chaos.Faults().join(QStringLiteral("\n  ")) + "\njournal around "
                + (m_firstWrong >= 0 ? QStringLiteral("the first wrong byte") : QStringLiteral("the first fault")) + ":\n"
                + around)
            .toStdString();
    }
    TChaosRound(const TChaosRound &) = delete;
    TChaosRound &operator=(const TChaosRound &) = delete;

    // The device-side line byte the test found wrong first.
    void SetFirstWrong(qint64 lineByte) { m_firstWrong = lineByte; }

private:
    static int Failed()
    {
        const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
        if (!info) return 0;
        const testing::TestResult *r = info->result();
        int n = 0;
        for (int i = 0; i < r->total_part_count(); ++i)
            if (r->GetTestPartResult(i).failed()) ++n;
        return n;
    }

    TLineChaos &m_chaos;
    uint64_t m_seed;
    testing::ScopedTrace m_trace;
    int m_failedBefore;
    qint64 m_firstWrong = -1;
};
