// The program's own printer dialog and page preview (nothing here asks a
// print server: the printers are the helper's last answer, the pages the
// canvas's recording).
#pragma once
#include <functional>
#include <QDialog>
#include <QList>
#include "core/PrintTarget.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;

class TPrinterDialog : public QDialog {
    Q_OBJECT
public:
    // current: the printer selected first (empty: the default one); first and last page 0 0:
    // all. pages: the document's, which bound the range (0: no range offered, every page printed).
    TPrinterDialog(QWidget *parent, const QList<TPrinterInfo> &printers, const QString &current, int copies, int firstPage,
                   int lastPage, int pages);
    // Shown modally, or answered by the tests' answerer. True when accepted.
    bool Ask();
    bool ToPdf() const;
    QString Printer() const;
    int Copies() const;
    int FirstPage() const;
    int LastPage() const;
    // Whether the dialog offers a range of pages (else every page prints).
    bool OffersPages() const { return m_offersPages; }

    // Tests: answers every printer dialog in its place (true: accepted).
    static void SetAnswerer(std::function<bool(TPrinterDialog &)> answerer);

    QComboBox *PrinterBox;  // the printers, then "Do pliku PDF..."
    QSpinBox *CopiesBox;
    QRadioButton *AllPages, *SomePages;
    QSpinBox *FromPage, *ToPage;
    QWidget *RangeBox;
    QPushButton *PrintButton, *CancelButton;

private:
    bool m_offersPages = true;
};

class TPageSheet;

class TPagePreview : public QDialog {
    Q_OBJECT
public:
    TPagePreview(QWidget *parent, const QString &caption, const TPrintPages &pages);
    int PageCount() const { return m_pages.Pages; }
    int Page() const { return m_page; }
    void ShowPage(int page);
    // The print button's action (the preview's caller decides where it goes).
    std::function<void()> OnPrint;

    QPushButton *PrevButton, *NextButton, *PrintButton, *CloseButton;
    QLabel *PageLabel;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void FitSheet();
    TPrintPages m_pages;
    int m_page = 1;
    QScrollArea *m_scroll;
    TPageSheet *m_sheet;
};
