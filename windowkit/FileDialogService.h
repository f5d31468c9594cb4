#pragma once

#include <QString>

#include <optional>
#include <vector>

// A further entry of a dialog's filter list.
struct FileDialogFilter {
    QString filter;        // Qt form, e.g. "Документ PDF (*.pdf)"
    QString defaultSuffix; // what a name typed without extension gets while it is chosen
};

struct FileDialogRequest {
    QString filter;        // Qt form, e.g. "Образ Key (*.512)"
    QString defaultSuffix; // a name typed without extension gets it
    QString presetPath;    // file name (or full path) proposed; may be empty
    // Offered after `filter`. While one of them is chosen in a save dialog, a name that ends
    // in none of the offered suffixes gets the chosen one, so that the name tells the format.
    std::vector<FileDialogFilter> moreFilters = {};
};

// Every file dialog of the program goes through this, so that tests can answer them.
class FileDialogService
{
public:
    virtual ~FileDialogService() = default;

    // The chosen file need not exist: a missing one is reported by the caller.
    // Empty when the user cancelled.
    virtual std::optional<QString> openFile(const FileDialogRequest &request) = 0;
    // Never asks before replacing a file.
    virtual std::optional<QString> saveFile(const FileDialogRequest &request) = 0;
    // An existing folder; empty when the user cancelled.
    virtual std::optional<QString> chooseFolder(const QString &caption) = 0;
};
