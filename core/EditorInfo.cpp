/*
 * Moves the info area of the global DataFileRecord into a memo and back, and shows, tests and
 * closes windows that may sit inside an MDI frame. ShowInfoArea decodes Windows-1250 bytes in
 * either of two layouts, and StoreInfoArea writes the free-text layout, so the record must hold
 * the current data file before the memo is filled. The window helpers find a frame through the
 * widget's parent and treat a widget without one as a top-level window.
 */
#include "core/EditorInfo.h"
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include "core/Codepages.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/WindowHost.h"
#include "platform/VclControls.h"

namespace {
// In the line layout each line takes 51 bytes, a length byte and up to 50 characters, so the line
// with k = 2 starts 102 bytes into the area.
constexpr int InfoLines = 10;
constexpr int InfoLineStep = 51;
constexpr int InfoTextMax = 500;
}

void BuildInfoMemos(QWidget *page, TMemo *&memo1, TMemo *&memo2)
{
    auto *lay = new QHBoxLayout(page);
    memo2 = new TMemo(page);
    memo2->setObjectName(QStringLiteral("Memo2"));
    memo2->SetReadOnly(true);
    memo2->setFixedWidth(110);
    memo2->SetColor(clBtnFace);
    memo2->setFocusPolicy(Qt::NoFocus);
    memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo1 = new TMemo(page);
    memo1->setObjectName(QStringLiteral("Memo1"));
    memo1->SetMaxLength(InfoTextMax);
    const QFont f(QStringLiteral("Liberation Mono"));
    memo1->setFont(f);
    memo2->setFont(f);
    lay->addWidget(memo2);
    lay->addWidget(memo1, 1);
}

void SetInfoMemoLabels(TMemo *memo2)
{
    QStringList labels(15);
    labels[0] = Tekst(txt::dnMemoName) + QLatin1Char(':');
    labels[2] = Tekst(txt::dnMemoOwner) + QLatin1Char(':');
    labels[6] = Tekst(txt::dnMemoAddress) + QLatin1Char(':');
    labels[14] = Tekst(txt::dnMemoNotes) + QLatin1Char(':');
    memo2->Lines().SetList(labels);
}

void ShowInfoArea(QPlainTextEdit *memo)
{
    if (!memo) return;
    memo->clear();
    QStringList lines;
    // Ten lines only while the area still holds them: the older layouts are
    // turned into the free text on reading, whose first byte is always zero.
    if (DataFileName.toUpper().contains(QLatin1String(".VLD")) && DataFileRecord[DfOfs::Info] != 0) {
        for (int k = 0; k < InfoLines; ++k) {
            const int at = DfOfs::Info + k * InfoLineStep;
            // A length byte above 50 is cut to 50, so that the copy does not run into the next
            // line's length byte.
            const int n = std::min<int>(DataFileRecord[at], InfoLineStep - 1);
            QByteArray b;
            for (int i = 0; i < n; ++i) b.append(char(DataFileRecord[at + 1 + i]));
            lines << Win1250ToQString(b);
        }
        memo->setPlainText(lines.join('\n'));
        return;
    }
    // The free text starts after the zero first byte and ends at the next zero byte, after 500
    // characters or at the end of the area.
    QByteArray b;
    for (int i = 1; i <= InfoTextMax && i < DfOfs::InfoSize; ++i) {
        const std::uint8_t c = DataFileRecord[DfOfs::Info + i];
        if (c == 0) break;
        b.append(char(c));
    }
    QString text = Win1250ToQString(b);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    memo->setPlainText(text);
}

void StoreInfoArea(const QPlainTextEdit *memo)
{
    // Clearing first leaves the first byte zero, which ShowInfoArea takes as the mark of free
    // text, and ends a short text with a zero. A null memo leaves the area cleared.
    for (int i = 0; i < DfOfs::InfoSize; ++i) DataFileRecord[DfOfs::Info + i] = 0;
    if (!memo) return;
    QString text = memo->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The limit applies after the line breaks have grown to two characters, so each break uses two
    // of the 500.
    const QByteArray b = QStringToWin1250(text.left(InfoTextMax));
    for (int i = 0; i < b.size() && i < InfoTextMax; ++i)
        DataFileRecord[DfOfs::Info + 1 + i] = std::uint8_t(b[i]);
}

QMdiSubWindow *ShowMdiChild(QWidget *w, bool freeOnClose)
{
    // A widget that already has a frame is shown again in it rather than wrapped a second time;
    // freeOnClose has no effect here.
    if (auto *existing = qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
        existing->show();
        w->show();
        if (existing->mdiArea()) existing->mdiArea()->setActiveSubWindow(existing);
        return existing;
    }
    if (QMdiArea *area = WindowHost().MdiArea ? WindowHost().MdiArea() : nullptr) {
        QMdiSubWindow *sub = area->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose, freeOnClose);
        sub->show();
        w->show();
        return sub;
    }
    w->show();
    return nullptr;
}

bool FormShowing(const QWidget *w)
{
    if (!w) return false;
    const auto *sub = qobject_cast<const QMdiSubWindow *>(w->parentWidget());
    return sub ? sub->isVisible() && w->isVisible() : w->isVisible();
}

void CloseForm(QWidget *w)
{
    if (!w) return;
    // Closing the frame takes the widget along, while closing only the widget could leave an empty
    // frame behind.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->close();
    else
        w->close();
}
