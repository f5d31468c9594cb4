#pragma once

#include "ReportSample.h"

#include "ImageFiles.h"
#include "ProgramFixture.h"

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
struct ReportFixture : ProgramFixture {
    const ErrorDisplay &errors = program.errors;
    TForm_Main *const main = &program.Form_Main;
    TForm_Report *const report = &program.Form_Report;
    QTemporaryDir folder;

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
        QTimer::singleShot(0, report, [this, whileOpen] {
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
        for (const ostrevik::ReportLine &line : report->RichEdit_Rprt.lines())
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
