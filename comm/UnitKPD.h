// KV-10 on-line keypad: the LED keypad picture with its keys, and the lamp
// board of the inputs, partitions and outputs as the panel reports them.
#pragma once
#include <array>
#include "comm/KeypadParts.h"
#include "comm/Online.h"

class TFormKeypad : public TKeypadWindow {
    Q_OBJECT
public:
    explicit TFormKeypad(QWidget *owner = nullptr);

    void SpeedButton1Click(QObject *sender);  // nullptr: caption refresh only
    void ApplyRsLeds();
    void ApplyModemLeds();
    void PaintLeds(std::uint8_t phase) override;
    void TimerLEDTimer() override;
    void Timer1Timer() override;
    void KeyMouseDown(TZShape *key) override;
    void FormKeyPress(QChar c) override;
    bool FormKeyDown(int qtKey) override;
    void BitBtn3Click(QObject *sender = nullptr) override;
    void Button2Click(QObject *sender = nullptr) override;
    void FillRsDetails(const std::uint8_t *reply);
    void FillModemDetails(const std::uint8_t *reply);  // a descrambled 44-byte "Y" reply

    std::array<TSpeedButton *, 4> SpeedButtons{};
    std::array<TZShape *, 16> InputLeds{};    // ZShape1..16
    std::array<TZShape *, 4> PartitionLeds{}; // ZShape21..24
    TZShape *LedAl = nullptr, *LedAw = nullptr;
    TPanel *Panel3 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr;
    std::array<TLabel *, 5> ST{};
    std::array<TLabel *, 6> SW{};
    std::array<std::array<TZShape *, 6>, 16> InputLamps{};
    std::array<std::array<TZShape *, 9>, 4> PartitionLamps{};
    std::array<TZShape *, 6> OutputLamps{};
    TKeypadLeds Leds;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void ShowCaption() override;

private:
    void RefreshCaption();
};

extern TFormKeypad *FormKeypad;
