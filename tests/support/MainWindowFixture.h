#pragma once

#include "ImageFiles.h"
#include "ProgramFixture.h"

#include "DecodedBlock.h"
#include "RingOrder.h"
#include "SummaryTable.h"
#include "WinchScale.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The program's windows as start-up wires them, seen from the main window and its
// calibration window, with every box and dialog answered by the doubles.
struct MainWindowFixture : ProgramFixture {
    const ErrorDisplay &errors = program.errors;
    CurrentKey &current = program.currentKey;
    TForm_Main *const main = &program.Form_Main;
    TForm_SInfo *const calibration = &program.Form_SInfo;
    QTemporaryDir folder;
    int files = 0;

    MainWindowFixture() { main->setNumberLocale(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Shown and active, so that focus and keys go where they go for the user.
    bool showActive()
    {
        main->show();
        main->activateWindow();
        return QTest::qWaitForWindowActive(main);
    }

    // Presses "Файл" and picks a file holding the image, as the user would.
    void load(const ostrevik::KeyImage &image)
    {
        openPath(
            WriteImageFile(QDir(folder.path()), QStringLiteral("key%1.512").arg(++files), image));
    }
    // Picks a file holding these bytes; a null array picks a file that does not exist.
    void openBytes(const QByteArray &content)
    {
        const QString path =
            QDir(folder.path()).filePath(QStringLiteral("picked%1.512").arg(++files));
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        openPath(path);
    }
    void openPath(const QString &path)
    {
        dialogs.openAnswers.push_back(path);
        main->Button_LFile->click();
    }

    // The ten value texts the browser must show for a block of a loaded file.
    static QStringList expectedBlock(const ostrevik::KeyImage &file, int index)
    {
        const auto block = ostrevik::DecodeBlock(ostrevik::UnrollRing(file),
                                                 ostrevik::DeriveWinchScales(file), index);
        QStringList texts;
        for (const std::string &t : block.texts)
            texts << QString::fromStdString(t);
        return texts;
    }
    QStringList shownBlock() const
    {
        QStringList texts;
        for (int r = 0; r < ostrevik::kBlockRows; ++r)
            texts << main->blockCell(r);
        return texts;
    }
    QStringList summaryColumn(int column) const
    {
        QStringList texts;
        for (int r = 0; r < ostrevik::kSummaryRows; ++r)
            texts << main->summaryCell(r, column);
        return texts;
    }
};
