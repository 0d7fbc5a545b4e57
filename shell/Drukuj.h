// The event print dialog: prints the event list, or writes it to a text file,
// whole, by pages or for the selected rows.
#pragma once
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include "shell/EventLines.h"

class TPrintCanvas;

// Printed line of record i: number, date, time and description without the
// class letter, blank-padded to 118 characters.
QString EventPrintLine(const TEventFileRecord &r, int i);
// The column header (117 characters).
QString EventPrintHeader();
// Text in Windows-1250 (a character it lacks becomes '?').
QByteArray ToWin1250(const QString &s);

// The print rectangle of a page; draws the frame unless measureOnly.
QRect DrawEventPageFrame(TPrintCanvas &c, bool measureOnly, const QString &objectTitle, const QString &listTitle,
                         const QDateTime &now);

class TFormDrukuj : public QDialog {
    Q_OBJECT
public:
    explicit TFormDrukuj(QWidget *parent = nullptr);

    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
    QLineEdit *Edit1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
    QPushButton *BitBtn4;  // the page-exact print preview
    QCheckBox *CB_TextFile;
    QLabel *Label3, *LabZakres, *LabCNT;
    QRadioButton *RB_ALL, *RB_Pages, *RB_Sel;
    QSpinBox *SpinEditDO;

    // What the list hands over before showing the dialog.
    void SetList(const TEventList &list, int selFirst, int selLast, const QString &objectTitle,
                 const QString &listTitle);

    int LinesPerPage() const { return m_linesPerPage; }
    int Pages() const { return m_pages; }
    // Index range [first, end) of a print with the current range controls.
    int RangeFirst() const;
    int RangeEnd() const;

    // The export file's lines (without line ends).
    QStringList ExportLines(const QDateTime &now) const;
    // Writes the export file (Windows-1250, CR LF); false when it failed.
    bool ExportToFile(const QString &path, const QDateTime &now, QString *error = nullptr) const;
    // Prints the range into a document of its own; false when none began.
    bool PrintEvents(const QDateTime &now);
    // The pages of the range, into a document begun on c.
    void PrintEventPages(TPrintCanvas &c, const QDateTime &now);

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void SpinEditDOChange();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void RB_ALLClick();
    void RB_PagesClick();
    void FitFont(TPrintCanvas &c, const QRect &rect, QChar sample);
    TEventList m_list;
    int m_selFirst = 0, m_selLast = 0;
    QString m_objectTitle, m_listTitle;
    int m_linesPerPage = 1, m_pages = 1;
};

extern TFormDrukuj *FormDrukuj;
TFormDrukuj *EnsureFormDrukuj();
