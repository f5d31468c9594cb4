#include "QtFileDialogService.h"

std::optional<QString> QtFileDialogService::openFile(const FileDialogRequest &request)
{
    return run(request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtFileDialogService::saveFile(const FileDialogRequest &request)
{
    return run(request, QFileDialog::AcceptSave);
}

std::optional<QString> QtFileDialogService::chooseFolder(const QString &caption)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(caption);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QString> QtFileDialogService::run(const FileDialogRequest &request,
                                                QFileDialog::AcceptMode mode)
{
    QFileDialog dialog;
    // Qt's own dialog on every platform: only it applies the default suffix and lets a
    // typed name of a missing file through in the open mode everywhere alike.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.presetPath.isEmpty())
        dialog.selectFile(request.presetPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
