// What the KV-5 and KV-6 editor windows share: the info memo over the data
// file's info area, committed when the memo loses the focus, and the
// information tab.
#pragma once
#include <QString>
#include <QWidget>

class QPlainTextEdit;

class TPanelEditorShell : public QWidget {
public:
    TPanelEditorShell(const QString &name, QWidget *owner);

    QPlainTextEdit *Memo1 = nullptr;  // info memo
    void ShowInfo();
    void Memo1Exit(QObject *sender = nullptr);
    QWidget *TabSheet1 = nullptr;  // information tab

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};
