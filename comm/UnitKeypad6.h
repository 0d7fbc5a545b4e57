// KV-6 on-line keypad: the LED keypad picture of the smaller panel (12 LEDs,
// power, trouble and telephone) with its keys, and the lamp board of its 8
// inputs, 2 partitions and 5 outputs. It polls over the panel session.
#pragma once
#include <array>
#include "comm/KeypadParts.h"
#include "comm/Online.h"

class TFormkeypad6 : public TKeypadWindow {
    Q_OBJECT
public:
    explicit TFormkeypad6(QWidget *owner = nullptr);

    void SpeedButton1Click();  // caption refresh
    void ApplyLeds();
    void PaintLeds(std::uint8_t phase) override;
    void TimerLEDTimer() override;
    void Timer1Timer() override;
    void KeyMouseDown(TZShape *key) override;
    void FormKeyPress(QChar c) override;
    bool FormKeyDown(int qtKey) override;
    void Button2Click(QObject *sender = nullptr) override;
    void FillDetails(const std::uint8_t *reply);  // a descrambled 44-byte "Y" reply

    std::array<TZShape *, 16> Leds{};         // ZShape1..16
    std::array<TZShape *, 4> PartitionLeds{}; // ZShape21..24, hidden
    TZShape *LedZa = nullptr, *LedAw = nullptr, *LedTel = nullptr;
    TPanel *Panel3 = nullptr;
    TLabel *Label2 = nullptr, *Label3 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr;
    std::array<TLabel *, 5> ST{};
    std::array<TLabel *, 5> SW{};
    std::array<std::array<TZShape *, 6>, 8> InputLamps{};
    std::array<std::array<TZShape *, 9>, 2> PartitionLamps{};
    std::array<TZShape *, 5> OutputLamps{};
    TKv6Leds Patterns;
    // The full width: 519, more where our font makes the output legends wider.
    int FullWidth = 519;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void ShowCaption() override;
};

extern TFormkeypad6 *FormKeypad6;
