#include "FolderDialog.h"

#include "Notices.h"
#include "ScreenSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

FolderDialog::FolderDialog(QWidget *parent, const QString &startFolder)
    : QFileDialog(parent, QString(), startFolder)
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
