#include "platform/T10Dlg.h"
#include <memory>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

// ---------------------------------------------------------------------------
// message boxes

namespace T10Dlg {
namespace {
std::function<int(const QString &, Kind)> g_answerer;
QWidget *Owner() { return DlgHost().Owner ? DlgHost().Owner() : nullptr; }
QString Title() { return DlgHost().Title ? DlgHost().Title() : QString(); }
}
TDlgHost &DlgHost()
{
    static TDlgHost h;
    return h;
}
void SetAnswerer(std::function<int(const QString &, Kind)> answerer) { g_answerer = std::move(answerer); }

int Message(const QString &text, Kind kind, bool yesNo)
{
    if (g_answerer) return g_answerer(text, kind);
    QMessageBox box(Owner());
    box.setText(QString(text).replace('\r', '\n'));
    box.setWindowTitle(Title());
    box.setIcon(kind == Error ? QMessageBox::Critical
                : kind == Warning ? QMessageBox::Warning
                : kind == Confirmation ? QMessageBox::Question
                                       : QMessageBox::Information);
    if (yesNo)
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else
        box.setStandardButtons(QMessageBox::Ok);
    const int r = box.exec();
    if (!yesNo) return Ok;
    return r == QMessageBox::Yes ? Yes : No;
}

int MessageYesNoCancel(const QString &text, Kind kind)
{
    if (g_answerer) return g_answerer(text, kind);
    const auto b = QMessageBox::warning(Owner(), Title(), QString(text).replace('\r', '\n'),
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return b == QMessageBox::Yes ? Yes : b == QMessageBox::No ? No : Cancel;
}

int MessageOkCancel(const QString &text, Kind kind)
{
    if (g_answerer) return g_answerer(text, kind);
    const auto b = QMessageBox::question(Owner(), Title(), QString(text).replace('\r', '\n'),
                                         QMessageBox::Ok | QMessageBox::Cancel);
    return b == QMessageBox::Ok ? Ok : Cancel;
}
}

// ---------------------------------------------------------------------------
// file-name dialogs

namespace T10Dlg {
namespace {
std::function<QString(const TFileQuery &)> g_fileAnswerer;

// "text|a;b|text2|c" as the dialog's filters "text (a b A B)".
QStringList QtFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList pats;
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            for (const QString &v : {p, p.toLower(), p.toUpper()})
                if (!pats.contains(v)) pats << v;
        }
        out << parts.at(i) + QStringLiteral(" (") + pats.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

QString ShowFileDialog(const TFileQuery &q)
{
    QFileDialog *d = DlgHost().FileDialog ? DlgHost().FileDialog(q.Save) : nullptr;
    std::unique_ptr<QFileDialog> own;
    if (!d) {
        own = std::make_unique<QFileDialog>();
        d = own.get();
    }
    d->setAcceptMode(q.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(q.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setWindowTitle(q.Title);
    d->setNameFilters(QtFilters(q.Filter));
    d->setDirectory(q.Folder);
    d->setDefaultSuffix(q.DefaultExt);
    if (!q.Name.isEmpty()) d->selectFile(q.Name);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return QString();
    return d->selectedFiles().first();
}
}

void SetFileAnswerer(std::function<QString(const TFileQuery &)> answerer) { g_fileAnswerer = std::move(answerer); }

QString AskFileName(const TFileQuery &q)
{
    QString name = g_fileAnswerer ? g_fileAnswerer(q) : ShowFileDialog(q);
    if (!name.isEmpty() && !q.DefaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + q.DefaultExt;
    return name;
}

}

// ---------------------------------------------------------------------------
// input box

namespace {
std::function<bool(const QString &, const QString &, QString &)> g_inputAnswerer;
}

namespace T10Dlg {
void SetInputAnswerer(std::function<bool(const QString &, const QString &, QString &)> answerer)
{
    g_inputAnswerer = std::move(answerer);
}

bool InputQuery(const QString &title, const QString &prompt, QString &value)
{
    if (g_inputAnswerer) return g_inputAnswerer(title, prompt, value);
    bool ok = false;
    const QString t = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = t;
    return ok;
}
}  // namespace T10Dlg
