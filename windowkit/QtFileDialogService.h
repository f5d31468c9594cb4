#pragma once

#include "FileDialogService.h"

#include <QFileDialog>

#include <functional>

// The program's file dialogs: the system's own on Windows, Qt's elsewhere. Each opens in the
// folder of the file last chosen in any of them, else in the user's documents folder.
class QtFileDialogService : public FileDialogService
{
public:
    std::optional<QString> openFile(const FileDialogRequest &request) override;
    std::optional<QString> saveFile(const FileDialogRequest &request) override;
    std::optional<QString> chooseFolder(const QString &caption) override;

    // The name to write, from the dialog's answer with `chosenFilter` the entry chosen: the
    // kind of file is the one the typed suffix names.
    static QString savedName(const FileDialogRequest &request, const QString &chosenFilter,
                             const QString &answer);

private:
    std::optional<QString> run(const FileDialogRequest &request, QFileDialog::AcceptMode mode);
    // One dialog: set up by `prepare`, its answer taken from the accepted dialog by `take`;
    // empty when cancelled.
    std::optional<QString> exec(const std::function<void(QFileDialog &)> &prepare,
                                const std::function<QString(const QFileDialog &)> &take);
    QString startFolder() const;

    QString m_lastFolder;
};
