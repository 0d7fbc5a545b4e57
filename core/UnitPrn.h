// Print commands of the settings reports and the print-sections dialog.
// The settings editors register their report builders here; each builder
// fills FormDrukSG with one report section.
#pragma once
#include <functional>
#include <initializer_list>
#include <utility>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QString>

enum class TReportSection { Info, OptionsZones, LcdKeypads, InputsOutputs, Monitoring, Notification };
#include "core/DeviceFamilies.h"

// The family of a device type's reports.
inline TEditorFamily FamilyOf(int deviceType) { return ReportsOf(deviceType); }

// An editor registers its builders when its window is created and removes
// them when it closes; a command without a builder does nothing.
using TReportBuilder = std::function<void()>;
void RegisterReportBuilder(TEditorFamily family, TReportSection section, TReportBuilder builder);
void UnregisterReportBuilders(TEditorFamily family);
bool HasReportBuilder(TEditorFamily family, TReportSection section);
// An editor's builders of its print functions; each reaches the editor through its global, so none
// runs on a closed editor.
template <class TEditor>
void RegisterEditorReports(TEditorFamily family, TEditor *const &global,
                           std::initializer_list<std::pair<TReportSection, void (TEditor::*)()>> sections)
{
    for (const auto &[section, print] : sections)
        RegisterReportBuilder(family, section, [&global, print = print] { if (global) (global->*print)(); });
}
// Runs the builder of the current device family; false when there is none.
bool BuildReport(TReportSection section);

// A print drop-down item: builds the report of the current family and shows
// the print preview modally. False (no preview) when the family has no such report.
bool PrintReportPreview(TReportSection section);

// Captions and visibility of the print drop-down's items, set each time it opens.
struct TPrintMenuItem {
    QString Caption;
    bool Visible = true;
};
struct TPrintMenuState {
    TPrintMenuItem Opcjestrefy1, ManipulatoryLCD1, Wejciawyjcia1, Monitorowanie1, Powoadamianie1, Wybr1;
};
// The state for deviceType; for a type of no panel family only Wybr1 changes
// and the other items keep what they showed last. lcdTabCaption is the
// caption of the KV-10 editor's LCD tab.
TPrintMenuState PrintMenuLayout(int deviceType, const QString &lcdTabCaption);

class TFormPrn : public QDialog {
    Q_OBJECT
public:
    explicit TFormPrn(QWidget *parent = nullptr);

    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox7, *CheckBox8;
    QPushButton *BitBtn2;  // "Drukuj"
    QPushButton *BitBtn1;  // "Anuluj"

    void FormShow();
    // Prints the ticked sections as one document; false when nothing was printed.
    bool BitBtn2Click();
    int SectionsPrinted() const { return m_printed; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    int m_printed = 0;
};

extern TFormPrn *FormPrn;
TFormPrn *EnsureFormPrn();
