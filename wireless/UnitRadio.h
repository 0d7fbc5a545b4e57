// Radio receiver editor. Created on first use as an MDI child; frees itself on close.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TFormRadio : public QWidget {
    Q_OBJECT
public:
    explicit TFormRadio(QWidget *owner = nullptr);
    ~TFormRadio() override;

    bool FourChannel = false;  // RU-4D
    bool ReadComplete = true;
    QList<QPair<QString, QString>> RemoteNames;  // name, serial-number text (empty: none)
    void ShowRemoteList();
    void ShowChannels();
    void HandleAnswer();
    void RequestRecord(int record);
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName);

protected:
    void closeEvent(QCloseEvent *e) override;
};

extern TFormRadio *FormRadio;
