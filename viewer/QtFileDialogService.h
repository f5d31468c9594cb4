/*
 * Answers file and folder requests with Qt's dialog; opening and saving share run(), and an empty
 * result means that nothing was chosen.
 */
#pragma once

#include "FileDialogService.h"

#include <QFileDialog>

class QtFileDialogService : public FileDialogService
{
public:
    std::optional<QString> openFile(const FileDialogRequest &request) override;
    std::optional<QString> saveFile(const FileDialogRequest &request) override;
    std::optional<QString> chooseFolder(const QString &caption) override;

private:
    static std::optional<QString> run(const FileDialogRequest &request,
                                      QFileDialog::AcceptMode mode);
};
