#pragma once

#include "FakeFileDialogService.h"
#include "FakeMessageService.h"
#include "FakePrintDialogService.h"

#include "OstrevikProgram.h"

#include <QByteArray>
#include <QTemporaryDir>

// Points the key archive at a SQLite file of its own folder, for as long as it lives.
struct ScratchArchive {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("archive.sqlite"));

    ScratchArchive() { qputenv("OSTREVIK_ARCHIVE", (QStringLiteral("sqlite:") + path).toUtf8()); }
};

// The program's windows as start-up builds and wires them, every box and dialog answered by
// the doubles, the archive a scratch file.
struct ProgramFixture {
    FakeMessageService messages;
    FakeFileDialogService dialogs;
    FakePrintDialogService printDialogs;
    ScratchArchive archive;
    OstrevikProgram program{{messages, dialogs, printDialogs}};
};
