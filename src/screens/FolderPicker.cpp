#include "FolderPicker.h"

#include "FolderDialog.h"

namespace ScreenSupport {

namespace {

class DialogPicker : public FolderPicker
{
public:
    std::optional<QString> choose(QWidget *parent, const QString &startFolder) override
    {
        FolderDialog dialog(parent, startFolder);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    }
};

FolderPicker *g_picker = nullptr;

} // namespace

FolderPicker &folderPicker()
{
    static DialogPicker dialog;
    return g_picker ? *g_picker : dialog;
}

void setFolderPicker(FolderPicker *picker)
{
    g_picker = picker;
}

} // namespace ScreenSupport
