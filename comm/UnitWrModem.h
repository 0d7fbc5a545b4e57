// KV-6/KV-10 writes over a panel session: only the changed 16-byte blocks, in
// runs of 1..8 chosen from the pattern of changed blocks, each run written
// twice (165, "Z") and read back ("u") before it counts; "R" ends the write.
#pragma once
#include <cstdint>
#include <functional>
#include <QString>

extern std::uint8_t ChangedBlocks[64];
extern std::uint16_t WrBlock;
extern std::uint16_t WrSize;
extern std::uint16_t WrSizeLimit;
extern std::uint16_t WrErrors;
extern std::uint8_t WrPhase;

// The figures of the four run lengths (1, 2, 4, 8 blocks) for a mask of the
// next eight blocks (bit j: block +j marked).
struct TRunFigures {
    int f1 = 33, f2 = 0, f4 = 0, f8 = 0;
};
TRunFigures RunFigures(std::uint8_t mask);
// "1: 33% 2: ..% 4: ..% 8: ..%"
QString RunFiguresText(const TRunFigures &f);
int ChooseWriteBlockSize(std::uint8_t mask);

struct TWriteRun {
    int nb = 0;          // first marked block, last + 1 when none
    int wb = 0;
    std::uint8_t mask = 0;
};
// The next run over the marks of blocks 0..last, its size at most sizeLimit.
TWriteRun NextWriteBlock(const std::uint8_t changed[64], int last, int sizeLimit);
// Sets WrBlock and WrSize from the marks and WrSizeLimit.
void NextWriteBlock();
int CountChangedBlocks();
void ClearWrittenBlocks(int wb, int nb);

void SendModemWrite(int nbRequest);
void HandleModemWriteReply();
// A step refused or its read-back not what was sent: the run goes again from 165 (after a
// "Z", it is read back first). answerDamaged: the step's answer came damaged (a "Z" or a
// read-back is then read back, another step sent again).
void RetryModemWrite(bool answerDamaged = false);
// A write reply of command cmd answers the step the write awaits (165 in phase 1,
// "Z" in 2, "u" in 3, "R" in 4): one of another step is a late or doubled answer.
bool ModemWriteAwaits(std::uint8_t cmd);
// A step of a write awaits its answer on the link's exchange.
bool ModemWriteAwaited();
// A data frame ("Z") of the current write went out: the panel may hold part of it.
bool ModemWritePartly();
// Errors in a row with no run verified after which a write ends ("Błędy transmisji").
constexpr int ModemWriteErrorLimit = 20;

// The test window's block table: refreshed, and the chosen run marked.
struct TWriteTableHooks {
    std::function<void()> refresh;
    std::function<void(const TWriteRun &)> runChosen;
};
TWriteTableHooks &WriteTableHooks();
