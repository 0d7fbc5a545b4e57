/*
 * Lets the user pick one stored data file out of those that match a device. ListMatchingFiles
 * filters DataFileIndex, sorts the hits and fills the list box, and must run before the dialog is
 * shown, because FormShow sizes the list from its rows. After accept the caller reads the choice
 * through SelectedName or SelectedIndexPosition. ListBox1 and IndexPositions run in parallel, row
 * for row.
 */
#include "comm/UnitIdList.h"
#include <algorithm>
#include <utility>
#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/MyTools.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"

TFormIdList *FormIdList = nullptr;

TFormIdList::TFormIdList(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormIdList"));
    setWindowTitle(Tekst(txt::ilCaption));
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    Label1 = new QLabel(Tekst(txt::ilPanelLabel) + QLatin1Char(':'), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(Tekst(txt::ilOtworz), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(Tekst(txt::ilAnuluj), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    lay->addWidget(Label1);
    lay->addWidget(ListBox1);
    lay->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
}

// Each index line has fixed columns: two hex digits of device type at 0, the panel field at 2, the
// computer field at 18 (16 characters each) and the file name from 34. Type 10, for instance, is
// looked up as "0A".
int TFormIdList::ListMatchingFiles(int deviceType, const QString &panelId, const QString &computerId)
{
    ListBox1->clear();
    IndexPositions.clear();
    // The type column holds two hex digits, so a number outside 0 to 255 can match no line.
    if (deviceType < 0 || deviceType > 255) return 0;
    WaitDataFileIndex();
    const QString type = IntToHexEven(static_cast<std::uint32_t>(deviceType));
    QList<std::pair<QString, int>> found;
    for (int i = 0; i < DataFileIndex.size(); ++i) {
        const QString &line = DataFileIndex.at(i);
        // A line of 35 characters is the shortest that still has one character of file name.
        if (line.size() < 35) continue;
        if (line.left(2).compare(type, Qt::CaseInsensitive) != 0) continue;
        if (!computerId.isNull() && !line.mid(18, 16).startsWith(computerId, Qt::CaseInsensitive)) continue;
        if (panelId.isEmpty() || !line.mid(2, 16).startsWith(panelId, Qt::CaseInsensitive)) continue;
        found.append({FileNameNoExt(line.mid(34)), i});
    }
    // Sorted as a list box sorts: alphabetically, without regard to case.
    QCollator order(QLocale(QLocale::Polish, QLocale::Poland));
    order.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that compare equal, such as two differing only in case, keep their index order.
    std::stable_sort(found.begin(), found.end(),
                     [&](const auto &a, const auto &b) { return order.compare(a.first, b.first) < 0; });
    for (const auto &[name, pos] : found) {
        ListBox1->addItem(name);
        IndexPositions.append(pos);
    }
    return ListBox1->count();
}

void TFormIdList::FormShow()
{
    Label1->setText(IsWirelessCtl(DeviceType) ? Tekst(txt::ilDeviceLabel) : Tekst(txt::ilPanelLabel) + QLatin1Char(':'));
    PlayWave(QStringLiteral("tududu"));
    // sizeHintForRow gives -1 for an empty list, so the font height stands in and one blank row is
    // shown. Three rows of 18 pixels make 3 * 18 + 4 = 58.
    const int item = ListBox1->sizeHintForRow(0) > 0 ? ListBox1->sizeHintForRow(0) : ListBox1->fontMetrics().height() + 2;
    const int rows = ListBox1->count() > 0 ? ListBox1->count() : 1;
    ListBox1->setFixedHeight(rows * item + 4);
    adjustSize();
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void TFormIdList::ListBox1DblClick() { accept(); }

QString TFormIdList::SelectedName() const
{
    const QListWidgetItem *it = ListBox1->currentItem();
    return it ? it->text() : QString();
}

int TFormIdList::SelectedIndexPosition() const
{
    const int r = ListBox1->currentRow();
    // With no current row currentRow is -1, which the range test turns into the -1 result.
    return r >= 0 && r < IndexPositions.size() ? IndexPositions.at(r) : -1;
}

void TFormIdList::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}
