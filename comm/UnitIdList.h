// Data-file chooser: the stored data files of the panel (or device) that answered.
#pragma once
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

class TFormIdList : public QDialog {
    Q_OBJECT
public:
    explicit TFormIdList(QWidget *owner = nullptr);

    QLabel *Label1 = nullptr;
    QListWidget *ListBox1 = nullptr;   // sorted by name: file names without folder and extension
    QPushButton *BitBtn1 = nullptr;    // "Otwórz" (OK)
    QPushButton *BitBtn2 = nullptr;    // "Anuluj"
    // Position in DataFileIndex of each entry of ListBox1, in list order.
    QList<int> IndexPositions;

    // Fills the list with the index entries of that device type whose panel
    // field begins with panelId (none: no match) and, when computerId is not
    // null, whose computer field begins with computerId. Returns the count.
    int ListMatchingFiles(int deviceType, const QString &panelId, const QString &computerId = QString());
    void FormShow();
    void ListBox1DblClick();

    // The selected entry's name and its index position (-1 / empty when none).
    QString SelectedName() const;
    int SelectedIndexPosition() const;

protected:
    void showEvent(QShowEvent *e) override;
};

extern TFormIdList *FormIdList;
