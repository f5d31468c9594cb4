#pragma once

#include <QProcess>
#include <QStringList>

// The lines the command-line decoder (OSTREVIK_DUMP) writes for these arguments, without
// their line ends; empty when it fails.
inline QStringList DumpLines(const QStringList &arguments)
{
    QProcess dump;
    dump.start(QStringLiteral(OSTREVIK_DUMP), arguments);
    if (!dump.waitForFinished(30000) || dump.exitCode() != 0)
        return {};
    QStringList lines = QString::fromUtf8(dump.readAllStandardOutput()).split(u'\n');
    for (QString &line : lines)
        line.remove(u'\r');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
