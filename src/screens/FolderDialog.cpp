#include "FolderDialog.h"

#include "Notices.h"
#include "ScreenSupport.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>

namespace {

// The nearest folder of `path`'s that exists: where the dialog can open.
QString nearestExistingFolder(const QString &path)
{
    QFileInfo info(path);
    while (!info.isDir()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return QString();
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

} // namespace

FolderDialog::FolderDialog(QWidget *parent, const QString &startFolder)
    : QFileDialog(parent, QString(), nearestExistingFolder(startFolder))
{
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
    setOption(QFileDialog::DontUseNativeDialog, true); // accept() below decides
    // The size, type and date columns at least as wide as their titles
    // ("Data de modificação" is longer than Qt's English title).
    if (auto *details = findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        for (int column = 1; column < header->count(); ++column)
            header->resizeSection(column, std::max(header->sectionSize(column), header->sectionSizeHint(column)));
    }
    m_nameEdit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
        m_chooseButton = buttons->button(QDialogButtonBox::Open);
    if (m_chooseButton)
        m_chooseButton->installEventFilter(this);
    // A folder that does not exist yet is kept whole, to be created on
    // "Escolher": Qt would open its nearest parent with only its last name.
    if (m_nameEdit && !startFolder.isEmpty() && !QFileInfo(startFolder).isDir())
        m_nameEdit->setText(QDir::toNativeSeparators(QFileInfo(startFolder).absoluteFilePath()));
}

bool FolderDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Qt enables "Escolher" only for a folder that exists; a typed name of
    // one that does not is accepted too, and created after asking.
    if (watched == m_chooseButton && event->type() == QEvent::EnabledChange && !m_chooseButton->isEnabled() && m_nameEdit
        && !m_nameEdit->text().trimmed().isEmpty())
        m_chooseButton->setEnabled(true);
    return QFileDialog::eventFilter(watched, event);
}

void FolderDialog::accept()
{
    const QStringList chosen = selectedFiles();
    const QString folder = chosen.isEmpty() ? QString() : chosen.first();
    if (!folder.isEmpty() && !QFileInfo::exists(folder)) {
        Notices &notices = ScreenSupport::notices();
        const QString shown = QDir::toNativeSeparators(folder);
        if (notices.show(Notices::Kind::Confirmation, QStringLiteral("A pasta \"%1\" não existe. Deseja criá-la?").arg(shown),
                         Notices::Buttons::YesNo)
            != Notices::Answer::Yes)
            return;
        if (!QDir().mkpath(folder)) {
            notices.show(Notices::Kind::Error, QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(shown), Notices::Buttons::Ok);
            return;
        }
    }
    QFileDialog::accept();
}
