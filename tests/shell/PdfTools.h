// Reading back printed PDF files with the poppler tools.
#pragma once
#include <QProcess>
#include <QRegularExpression>
#include <QString>

inline QString PdfText(const QString &pdf, int page = 0)
{
    QStringList args{"-layout"};
    // Page 0 reads the whole document; page 2 becomes "-f 2 -l 2", that page alone.
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << pdf << "-";
    QProcess p;
    p.start("pdftotext", args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int PdfPages(const QString &pdf)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(30000);
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(p.readAllStandardOutput()));
    // Without a "Pages:" line, as when pdfinfo did not start, the result is -1, which fails a
    // check for at least one page.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
