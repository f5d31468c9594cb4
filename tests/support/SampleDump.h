#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>

// The lines the command-line decoder prints, without line ends; none when it fails. The
// decoder beside the test is taken where there is one (a test run from the Windows folder
// checks that folder's ostrevik-dump.exe), else the build's.
inline QStringList DumpLines(const QString &dump, const QStringList &arguments)
{
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(dump).fileName());
    QProcess process;
    process.start(QFileInfo::exists(beside) ? beside : dump, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    for (QString &line : lines)
        line.remove(u'\r');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One data row per sample key, column "sample" holding its path.
inline void AddSampleKeyRows(const QString &folder)
{
    QTest::addColumn<QString>("sample");
    for (const char *name : {"crane-new.512", "crane-partial.512", "crane-full-ring.512"})
        QTest::newRow(name) << folder + u'/' + QString::fromUtf8(name);
}
