#pragma once

#include <QFileDialog>

class QLineEdit;
class QPushButton;

// The folder dialog: Qt's folder dialog, which here also accepts a folder
// that does not exist yet, typed or given as the start, and creates it
// once the user agrees.
class FolderDialog : public QFileDialog
{
    Q_OBJECT
public:
    FolderDialog(QWidget *parent, const QString &startFolder);

    /// Accepts an existing folder; asks before creating a missing one and
    /// stays open when the user declines or the folder cannot be created.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_chooseButton = nullptr;
};
