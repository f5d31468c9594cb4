#pragma once

#include "ReportSample.h"

#include "FakeFileDialogService.h"
#include "FakeMessageService.h"
#include "FakePrintDialogService.h"
#include "ImageFiles.h"

#include "ErrorDisplay.h"
#include "TForm_Main.h"
#include "TForm_Report.h"

#include "DecodedBlock.h"

#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

// The main window with a loaded key and the report window as start-up creates them, every
// box and dialog answered by the doubles.
struct ReportFixture {
    FakeMessageService messages;
    FakeFileDialogService dialogs;
    FakePrintDialogService printDialogs;
    ErrorDisplay errors{messages};
    QTemporaryDir folder;
    std::unique_ptr<TForm_Main> main = std::make_unique<TForm_Main>(messages, dialogs, errors);
    std::unique_ptr<TForm_Report> report =
        std::make_unique<TForm_Report>(*main, messages, dialogs, printDialogs, errors);

    explicit ReportFixture(const ostrevik::KeyImage &image = reportsample::sampleImage())
    {
        main->setNumberLocale(QLocale(QLocale::Russian, QLocale::Russia));
        load(image);
    }
    void load(const ostrevik::KeyImage &image)
    {
        dialogs.openAnswers.push_back(
            WriteImageFile(QDir(folder.path()), QStringLiteral("key.512"), image));
        main->Button_LFile->click();
        dialogs.openRequests.clear();
    }
    // Opens the report window as "Отчет" does; `whileOpen` runs inside the modal loop.
    void open(const std::function<void()> &whileOpen = {})
    {
        QTimer::singleShot(0, report.get(), [this, whileOpen] {
            if (whileOpen)
                whileOpen();
            report->reject();
        });
        report->Button_RpClick();
    }
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    QStringList lines() const
    {
        QStringList out;
        for (const ReportLine &line : report->RichEdit_Rprt.lines())
            out << QString::fromStdString(line.text);
        return out;
    }
    QStringList shownBlock() const
    {
        QStringList texts;
        for (int r = 0; r < ostrevik::kBlockRows; ++r)
            texts << main->blockCell(r);
        return texts;
    }
};
