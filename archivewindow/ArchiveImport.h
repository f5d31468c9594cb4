#pragma once

#include "FileDialogService.h"

#include <functional>

class ArchiveCalls;

// The import of a folder of key files into the archive, under a progress the user may stop;
// tells what came in and what was refused.
class ArchiveImport
{
public:
    // `refresh` reads the lists again once the import has ended, however it ended.
    ArchiveImport(ArchiveCalls &calls, FileDialogService &dialogs, std::function<void()> refresh);

    void importFolder();

private:
    ArchiveCalls &m_calls;
    FileDialogService &m_dialogs;
    std::function<void()> m_refresh;
};
