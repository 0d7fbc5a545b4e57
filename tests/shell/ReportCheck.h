// Checks of the editors' reports: cells of the print grids, and sections printed to PDF.
#pragma once
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <utility>
#include <vector>
#include "core/DrukSG3.h"
#include "core/PrintTarget.h"
#include "core/UnitPrn.h"
#include "tests/shell/PdfTools.h"

struct Cell {
    int grid;  // 0 SG, 1 SGA, 2 SGB, 3 SGC
    int col, row;
    const char *text;
};

inline void ExpectCells(const std::vector<Cell> &cells)
{
    for (const Cell &c : cells) {
        TStringGrid *g = FormDrukSG->Grids.at(c.grid);
        EXPECT_EQ(g->Cells(c.col, c.row).toStdString(), c.text) << "grid " << c.grid << " cell " << c.col << "," << c.row;
    }
}

// Builds and prints each section to a PDF of at least one page holding its text; with T10_KEEP_PDF
// set, the files are kept there as <keepPrefix>r1.pdf, r2.pdf ...
inline void ExpectSectionsPrint(const std::vector<std::pair<TReportSection, const char *>> &cases,
                                const QString &keepPrefix)
{
    QTemporaryDir dir;
    int n = 0;
    for (const auto &[s, text] : cases) {
        const QString pdf = dir.filePath(QString("r%1.pdf").arg(n++));
        TPrintCanvas::SetPdfOverride(pdf);
        ASSERT_TRUE(BuildReport(s));
        ASSERT_TRUE(FormDrukSG->PrintDocument());
        EXPECT_GE(PdfPages(pdf), 1);
        const QString t = PdfText(pdf);
        EXPECT_TRUE(t.contains(QString::fromUtf8(text))) << t.toStdString();
        if (qEnvironmentVariableIsSet("T10_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("T10_KEEP_PDF") + QString("/%1r%2.pdf").arg(keepPrefix).arg(n));
    }
    TPrintCanvas::SetPdfOverride(QString());
}
