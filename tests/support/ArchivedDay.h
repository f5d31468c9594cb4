/*
 * Rewrites the archived_at of the readout row whose sha256 matches an image, over a short-lived
 * SQLite connection of its own.
 */
#pragma once

#include "KeyArchive.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>
#include <QtTest>

// Moves the day a SQLite archive took these bytes in, as if they came in then (noon UTC).
inline void SetArchivedDay(const QString &archivePath, const ostrevik::KeyImage &image,
                           const QDate &day)
{
    const QString name = QStringLiteral("archive-day");
    {
        // The inner scope destroys db and query before removeDatabase, which needs the connection
        // no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(archivePath);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(
            query.prepare(QStringLiteral("UPDATE readout SET archived_at = ? WHERE sha256 = ?")));
        // Bound in placeholder order; 2024-03-05 gives text starting 2024-03-05T12:00:00.000.
        query.addBindValue(
            QDateTime(day, QTime(12, 0), QTimeZone::utc()).toString(Qt::ISODateWithMs));
        query.addBindValue(KeyArchive::hashOf(image));
        QVERIFY(query.exec());
        // Zero rows means these bytes were never archived, and the test fails here.
        QCOMPARE(query.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase(name);
}
