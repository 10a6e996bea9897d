#pragma once

#include <QFileDialog>

#include <optional>

// The folder picker: Qt's folder dialog, which here also accepts a folder
// that does not exist yet and creates it once the user agrees.
class FolderDialog : public QFileDialog
{
    Q_OBJECT
public:
    FolderDialog(QWidget *parent, const QString &startFolder);

    /// Accepts an existing folder; asks before creating a missing one and
    /// stays open when the user declines or the folder cannot be created.
    void accept() override;
};

// How the screens ask for a folder; tests install their own.
class FolderPicker
{
public:
    virtual ~FolderPicker() = default;
    /// The folder the user confirmed (as the dialog returns it), or nothing on cancel.
    virtual std::optional<QString> choose(QWidget *parent, const QString &startFolder) = 0;
};

namespace ScreenSupport {

/// The folder picker of the screens (the folder dialog unless a test installs its own).
FolderPicker &folderPicker();
/// Installs `picker` for every screen (nullptr: the folder dialog again).
void setFolderPicker(FolderPicker *picker);

} // namespace ScreenSupport
