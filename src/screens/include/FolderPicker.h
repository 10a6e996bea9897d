#pragma once

#include <QString>

#include <optional>

class QWidget;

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
