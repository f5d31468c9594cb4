#pragma once

#include <QProcess>
#include <QStringList>
#include <QTest>

// The lines the command-line decoder prints, without line ends; none when it fails.
inline QStringList DumpLines(const QString &dump, const QStringList &arguments)
{
    QProcess process;
    process.start(dump, arguments);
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
