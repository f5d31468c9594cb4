#pragma once

#include "FileDialogService.h"

#include <QFileDialog>

// The program's file dialogs: the system's own on Windows, Qt's elsewhere. Each opens in the
// folder of the file last chosen in any of them, else in the user's documents folder.
class QtFileDialogService : public FileDialogService
{
public:
    std::optional<QString> openFile(const FileDialogRequest &request) override;
    std::optional<QString> saveFile(const FileDialogRequest &request) override;

private:
    std::optional<QString> run(const FileDialogRequest &request, QFileDialog::AcceptMode mode);
    QString startFolder() const;

    QString m_lastFolder;
};
