#include "QtFileDialogService.h"

#include "QuickFileIconProvider.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// The further entry a proposed name's suffix belongs to, so that a name last saved as PDF
// comes back with the PDF entry chosen; none for the first entry's suffix or any other.
const FileDialogFilter *EntryOfName(const FileDialogRequest &request, const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const FileDialogFilter &more : request.moreFilters) {
        if (suffix.compare(more.defaultSuffix, Qt::CaseInsensitive) == 0)
            return &more;
    }
    return nullptr;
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

} // namespace

QString QtFileDialogService::savedName(const FileDialogRequest &request,
                                       const QString &chosenFilter, const QString &answer)
{
    // Windows' own dialog appends the chosen entry's suffix to a name typed with another
    // offered one ("x.pdf" with the RTF entry comes back as "x.pdf.rtf"): the typed one wins.
    const QString appended = SuffixOf(request, chosenFilter);
    const QString typed = answer.chopped(std::min(answer.size(), appended.size() + 1));
    const QString typedSuffix = QFileInfo(typed).suffix();
    if (answer.endsWith(u'.' + appended, Qt::CaseInsensitive) &&
        IsOfferedSuffix(request, typedSuffix) &&
        typedSuffix.compare(appended, Qt::CaseInsensitive) != 0)
        return typed;
    // With the first entry chosen a name keeps any suffix it was given, as it always did; with
    // a further entry chosen a name whose suffix belongs to no entry gets that entry's suffix.
    if (chosenFilter == request.filter || IsOfferedSuffix(request, QFileInfo(answer).suffix()))
        return answer;
    return answer + u'.' + appended;
}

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
    return exec(
        [&](QFileDialog &dialog) {
            dialog.setWindowTitle(caption);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            dialog.setDirectory(startFolder());
        },
        [](const QFileDialog &dialog) { return dialog.selectedFiles().constFirst(); });
}

QString QtFileDialogService::startFolder() const
{
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

std::optional<QString> QtFileDialogService::run(const FileDialogRequest &request,
                                                QFileDialog::AcceptMode mode)
{
    return exec(
        [&](QFileDialog &dialog) {
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            dialog.setAcceptMode(mode);
            // A typed name of a missing file passes the open dialog; the caller reports it.
            dialog.setFileMode(QFileDialog::AnyFile);
            QStringList filters{request.filter};
            for (const FileDialogFilter &more : request.moreFilters)
                filters << more.filter;
            dialog.setNameFilters(filters);
            dialog.setDefaultSuffix(request.defaultSuffix);
            if (const FileDialogFilter *proposed = EntryOfName(request, request.presetPath)) {
                dialog.selectNameFilter(proposed->filter);
                dialog.setDefaultSuffix(proposed->defaultSuffix);
            }
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                             [&dialog, &request](const QString &chosen) {
                                 dialog.setDefaultSuffix(SuffixOf(request, chosen));
                             });
            // Never the working folder of the process: a full path proposed names its own.
            if (!QFileInfo(request.presetPath).isAbsolute())
                dialog.setDirectory(startFolder());
            if (!request.presetPath.isEmpty())
                dialog.selectFile(request.presetPath);
        },
        [&](const QFileDialog &dialog) {
            const QString chosen = dialog.selectedFiles().constFirst();
            if (mode == QFileDialog::AcceptOpen)
                return chosen;
            return savedName(request, dialog.selectedNameFilter(), chosen);
        });
}

std::optional<QString>
QtFileDialogService::exec(const std::function<void(QFileDialog &)> &prepare,
                          const std::function<QString(const QFileDialog &)> &take)
{
    // Qt's dialog reads and writes its history in a settings file of the user's (QtProject).
    // The program keeps no settings behind the user's back: while the dialog lives, the
    // user's settings folder is a scratch one, removed afterwards. On Windows the native
    // dialog's history goes to the registry, where no folder applies.
    const QTemporaryDir scratch;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.path());
    const auto restore = qScopeGuard([] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    });

    // Outlives the dialog, which keeps it.
    QuickFileIconProvider icons;
    QFileDialog dialog;
#ifndef Q_OS_WIN
    // The system's dialog is Windows' own, which its users know; elsewhere Qt's, the same
    // on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
#endif
    prepare(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = take(dialog);
    const QFileInfo where(chosen);
    m_lastFolder = where.isDir() ? where.absoluteFilePath() : where.absolutePath();
    return chosen;
}
