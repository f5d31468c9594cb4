#pragma once

#include <QString>
#include <QStringList>

// The audit log as a chain: each entry holds the SHA-256 of the entry before it and of its
// own canonical text, so that an entry changed, removed, inserted or moved breaks every
// hash after it. The text is the same on both engines: PostgreSQL computes it in a trigger
// (server time, session role), SQLite in the program under the write lock.
class AuditChain
{
public:
    // id, at, action, os_user, db_role, host, limiter_id, install_date, sha256, details,
    // state, prev_hash: each field as its UTF-8 length, a colon and the field, so that no
    // text can be moved from one field into the next without changing the whole.
    static const QStringList kFields;

    static QString entryHash(const QStringList &fields);
    // The SHA-256 of a crane's kept texts, as its "crane", "design" and "remove-crane"
    // entries record them; a crane never edited has the state of empty texts and no design.
    static QString craneState(const QString &name, const QString &site, const QString &notes,
                              const QString &design, bool hasDesign);

    // The trigger that chains every new entry and refuses any change to an old one.
    static QStringList postgresTriggers(qint64 lockKey);
};
