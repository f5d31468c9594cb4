#include "QtFileDialogService.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

// The suffix that goes with the filter entry the dialog shows as chosen.
const QString &SuffixOf(const FileDialogRequest &request, const QString &chosenFilter)
{
    for (const FileDialogFilter &more : request.moreFilters) {
        if (more.filter == chosenFilter)
            return more.defaultSuffix;
    }
    return request.defaultSuffix;
}

bool IsOfferedSuffix(const FileDialogRequest &request, const QString &suffix)
{
    const auto same = [&suffix](const QString &offered) {
        return suffix.compare(offered, Qt::CaseInsensitive) == 0;
    };
    return same(request.defaultSuffix) ||
           std::any_of(request.moreFilters.begin(), request.moreFilters.end(),
                       [&same](const FileDialogFilter &more) { return same(more.defaultSuffix); });
}

// With the first entry chosen a name keeps any suffix it was given, as it always did; with
// a further entry chosen a name whose suffix belongs to no entry gets that entry's suffix.
QString WithChosenSuffix(const FileDialogRequest &request, const QString &chosenFilter,
                         const QString &path)
{
    if (chosenFilter == request.filter || IsOfferedSuffix(request, QFileInfo(path).suffix()))
        return path;
    return path + u'.' + SuffixOf(request, chosenFilter);
}

} // namespace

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
    QStringList filters{request.filter};
    for (const FileDialogFilter &more : request.moreFilters)
        filters << more.filter;
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &chosen) {
        dialog.setDefaultSuffix(SuffixOf(request, chosen));
    });
    if (!request.presetPath.isEmpty())
        dialog.selectFile(request.presetPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (mode == QFileDialog::AcceptOpen)
        return chosen;
    return WithChosenSuffix(request, dialog.selectedNameFilter(), chosen);
}
