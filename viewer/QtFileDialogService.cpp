#include "QtFileDialogService.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

std::optional<QString> QtFileDialogService::openFile(const FileDialogRequest &request)
{
    return run(request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtFileDialogService::saveFile(const FileDialogRequest &request)
{
    return run(request, QFileDialog::AcceptSave);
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

    QFileDialog dialog;
#ifndef Q_OS_WIN
    // The system's dialog is Windows' own, which its users know; elsewhere Qt's, the same
    // on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    // A typed name of a missing file passes the open dialog and is reported by the caller.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Never the working folder of the process: a full path proposed names its own.
    if (!QFileInfo(request.presetPath).isAbsolute())
        dialog.setDirectory(startFolder());
    if (!request.presetPath.isEmpty())
        dialog.selectFile(request.presetPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}
