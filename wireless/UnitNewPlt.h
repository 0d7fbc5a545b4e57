// Learning a new remote: two presses, both codes checked, the remote put into
// the first free slot of the receiver table (or found there again), named and
// given its channel option. Modal over the receiver editor.
#pragma once
#include <cstdint>
#include <QDialog>
#include <QElapsedTimer>
#include "platform/VclControls.h"

class TFormNewPlt : public QDialog {
    Q_OBJECT
public:
    explicit TFormNewPlt(QWidget *owner = nullptr);

    // The learning's steps are the receiver session's; the tick paces them.
    void Timer1Timer();
    void BitBtnNextClick();
    void BitBtn1Click();
    void Edit1Change();

    TMemo *Memo1;
    TEdit *Edit1;
    TLabel *Label1, *Label2, *Label3;
    TRadioGroup *RadioGroup1;
    TBitBtn *BitBtnNext, *BitBtn1;
    TTimer *Timer1;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void Start();
    void Say(const QString &line);
    void ApplyOption();
};

extern TFormNewPlt *FormNewPlt;
