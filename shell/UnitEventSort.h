// The event filter dialog: narrows the event list to classes, days and a text.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "shell/EventLines.h"

// The filter's choice, as the dialog's controls hold it.
struct TEventFilter {
    // Classes in the order A, C, T, O, F, system (" ").
    bool Classes[6] = {true, true, true, true, true, true};
    bool DateOn = false;
    QString FromText, ToText;  // "d-mm"
    bool TextOn = false;
    int AndOr = 0;  // 0 "Tylko", 1 "Oraz", 2 "Oprócz"
    QString Text;
};

// Keeps the records of all (newest first) that pass the filter. False (and
// nothing kept) when the date range is invalid and the list is not empty.
bool FilterEvents(const TEventList &all, const TEventFilter &f, TEventList &kept);

class TFormEventSort : public QDialog {
    Q_OBJECT
public:
    explicit TFormEventSort(QWidget *parent = nullptr);

    QGroupBox *GroupBox1;
    QCheckBox *CheckBox1, *CheckBox3, *CheckBox6, *CheckBox2, *CheckBox7, *CheckBox8;
    QCheckBox *CBData;
    QLineEdit *MaskEditOD, *MaskEditDO;
    QLabel *StaticText1;
    QCheckBox *CBText;
    QComboBox *CBxAndOr;
    QLabel *StaticText3;
    QLineEdit *Edit1;
    QPushButton *BitBtn1, *BitBtn3, *BitBtn2;

    QDate DateFrom, DateTo;  // kept between uses

    TEventFilter Filter() const;
    QString EventFilterSummary() const;
    // "W&ybierz": filters the list of FormEV; false when the dates were refused.
    bool BitBtn1Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    bool m_posRestored = false;
    void CBDataClick();
    void CBTextClick();
    void CBxAndOrChange();
};

extern TFormEventSort *FormEventSort;
TFormEventSort *EnsureFormEventSort();
