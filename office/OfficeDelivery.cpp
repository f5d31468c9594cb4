/*
 * Sends what a computer's local archive has gathered to an office archive on PostgreSQL and brings
 * the office's crane texts back. One run goes in a fixed order: unsent readouts with the audit
 * entries up to their "add", then queued text edits, then the office's texts, and last the
 * remaining audit entries. Each office write comes before the local note that it was done, and a
 * repeated write is recognised at the office by the computer's id together with the local row id,
 * so a run cut in between can simply be repeated. Edits are decided by a three-way comparison, and
 * a refused one is kept locally as a conflict until settle() closes it. The state of the link,
 * namely the computer's id, the audit cursor and the present outage, is kept in the local table
 * office_link.
 */
#include "OfficeDelivery.h"

#include "ArchiveError.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

// A local readout with no row in office_sent yet, as run() lists them. The image is left out and
// loaded one readout at a time, so the list stays small.
struct OfficeDelivery::Waiting {
    QString hash;
    ReadoutOrigin origin = ReadoutOrigin::File;
    QString source;
    qint64 addEntry = 0; // the local audit entry of its keeping
};

// One queued text change from office_edit. `start` is the text the change set out from and `value`
// the text wanted; an empty optional stands for a database null, which differs from an empty
// string. `id` together with the computer's id identifies the edit at the office.
struct OfficeDelivery::Edit {
    qint64 id = 0;
    std::uint16_t limiterId = 0;
    std::uint16_t installDate = 0;
    QString field;
    std::optional<QString> start;
    std::optional<QString> value;
};

namespace
{

// Keeps null apart from an empty string, which a plain toString() would merge; deliverEdit() and
// bringDown() compare texts by that difference. The query must stand on a row.
std::optional<QString> OptionalText(const QSqlQuery &query, int column)
{
    return query.isNull(column) ? std::nullopt : std::optional(query.value(column).toString());
}

// The reverse of OptionalText(): an empty optional is bound as a null of string type.
QVariant TextOrNull(const std::optional<QString> &text)
{
    return text ? ArchiveConnection::text(*text) : QVariant(QMetaType(QMetaType::QString));
}

// Any field other than the three named ones gets the label of the design, so a new field needs its
// own branch here.
QString Label(const QString &field)
{
    return field == u"name"_s    ? u"имя"_s
           : field == u"site"_s  ? u"место"_s
           : field == u"notes"_s ? u"заметки"_s
                                 : u"конструкция"_s;
}

// The wording of an edit for the audit log; a dash stands for a null text, while an empty text
// leaves nothing after the colon.
QString EditText(const QString &field, const std::optional<QString> &text)
{
    return u"%1: %2"_s.arg(Label(field), text.value_or(u"—"_s));
}

} // namespace

OfficeDelivery::OfficeDelivery(KeyArchive &local, KeyArchive &office)
    : m_local(local), m_office(office)
{
}

// Runs one delivery and records in the local archive whether it went through. An ArchiveError from
// either archive counts as a failed run and is noted with its message; the caller then gets the
// exception and no report, though the readouts and edits already finished stay noted as sent.
DeliveryReport OfficeDelivery::deliver()
{
    try {
        m_report = {};
        run();
        noteReachable(m_local);
        return m_report;
    } catch (const ArchiveError &error) {
        // The failure is the news; a local archive that cannot even note it adds nothing.
        try {
            noteUnreachable(m_local, error.message());
        } catch (const ArchiveError &) {
        }
        // The inner handler has ended by now, so this rethrows the delivery's own error and not
        // one from noting it.
        throw;
    }
}

// The order matters: edits are decided before bringDown(), which skips cranes with an edit still
// queued, and the audit log is closed off last so that entries logged during the run go too.
void OfficeDelivery::run()
{
    // Checked before anything is read or sent, since deliverEdit() relies on PostgreSQL's row
    // locks.
    if (!m_office.connection().isPostgres())
        throw ArchiveError(
            u"Архив офиса %1 должен быть базой PostgreSQL."_s.arg(m_office.address().text()));
    m_laptop = laptopId(m_local);

    std::vector<Waiting> readouts;
    {
        ArchiveConnection &db = m_local.connection();
        // Takes the latest "add" entry of each hash. Where there is none, max() gives null, which
        // reads as 0 and adds no entries to the delivery. The list is read to its end and the
        // query closed before the loop below writes to the same connection.
        QSqlQuery query = db.prepared(
            u"SELECT r.sha256, r.origin, r.source, (SELECT max(a.id) FROM audit_log a WHERE "
            "a.sha256 = r.sha256 AND a.action = 'add') FROM readout r WHERE NOT EXISTS (SELECT "
            "1 FROM office_sent s WHERE s.sha256 = r.sha256) ORDER BY r.id"_s);
        db.execute(query);
        while (query.next())
            readouts.push_back({query.value(0).toString(),
                                query.value(1).toString() == u"device"_s ? ReadoutOrigin::Device
                                                                         : ReadoutOrigin::File,
                                query.value(2).toString(), query.value(3).toLongLong()});
    }
    for (const Waiting &readout : readouts) {
        // A readout damaged here waits until a whole copy of it is imported again.
        std::optional<ostrevik::KeyImage> image;
        try {
            image = m_local.image(readout.hash);
        } catch (const ArchiveError &) {
            // Without a row in office_sent the readout is listed again by the next run and still
            // counted by waiting().
            continue;
        }
        if (!image)
            continue;
        const qint64 after = entriesSent();
        // The cursor must not go back when a readout's "add" lies behind it. With 10 entries sent
        // and the "add" at 14, entries 11 to 14 go along; a following readout whose "add" is 12
        // then gets upTo = 14 and copies none.
        const qint64 upTo = std::max(after, readout.addEntry);
        m_office.add(*image, readout.origin, readout.source, [&](const KeyArchive::Added &) {
            copyEntries(after, upTo);
            step();
        });
        step();
        // Noted only after the office's add() has returned. Were it noted first, a cut between the
        // two would leave the readout marked as sent but absent from the office.
        noteSent(readout.hash, upTo);
        step();
        ++m_report.delivered;
    }

    std::vector<Edit> edits;
    {
        ArchiveConnection &db = m_local.connection();
        QSqlQuery query = db.prepared(u"SELECT id, limiter_id, install_date, field, start_value, "
                                      "value FROM office_edit ORDER BY id"_s);
        db.execute(query);
        while (query.next())
            edits.push_back(
                {query.value(0).toLongLong(), static_cast<std::uint16_t>(query.value(1).toUInt()),
                 static_cast<std::uint16_t>(query.value(2).toUInt()), query.value(3).toString(),
                 OptionalText(query, 4), OptionalText(query, 5)});
    }
    for (const Edit &edit : edits) {
        if (std::optional<OfficeConflict> conflict = deliverEdit(edit))
            m_report.conflicts.push_back(std::move(*conflict));
    }

    bringDown();
    {
        ArchiveConnection &db = m_local.connection();
        // Read after bringDown(), so the range covers whatever was logged up to here. An empty log
        // gives one row with null, hence 0, and deliverEntries() returns at once.
        QSqlQuery last = db.prepared(u"SELECT max(id) FROM audit_log"_s);
        db.execute(last);
        deliverEntries(last.next() ? last.value(0).toLongLong() : 0);
    }
    m_report.waiting = waiting(m_local);
}

// Marks a point of progress, both inside transactions and after them, and passes its running
// number to m_step if one is set. The number is not reset by deliver(), so it goes on counting
// over several runs of the same object.
void OfficeDelivery::step()
{
    ++m_steps;
    if (m_step)
        m_step(m_steps);
}

// The id of the last local audit entry known to be at the office; 0 means none, also when
// office_link has no row.
qint64 OfficeDelivery::entriesSent()
{
    ArchiveConnection &db = m_local.connection();
    QSqlQuery query = db.prepared(u"SELECT entries_sent FROM office_link"_s);
    db.execute(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// The office keeps each entry once under this computer's id and its own id here, with the
// time it arrived by the office's clock beside the time this computer's clock gave it.
void OfficeDelivery::copyEntries(qint64 after, qint64 upTo)
{
    // The range excludes `after` and includes `upTo`: (10, 14] copies 11, 12, 13 and 14.
    if (upTo <= after)
        return;
    ArchiveConnection &local = m_local.connection();
    ArchiveConnection &office = m_office.connection();
    QSqlQuery entries = local.prepared(
        u"SELECT id, at, action, os_user, db_role, host, limiter_id, install_date, sha256, "
        "details, state, prev_hash, entry_hash FROM audit_log WHERE id > ? AND id <= ? "
        "ORDER BY id"_s);
    entries.addBindValue(after);
    entries.addBindValue(upTo);
    local.execute(entries);
    // Entries already there are skipped by the conflict clause, which makes it harmless to send a
    // range again after a cut. The values are bound by position, so the select's columns, this
    // column list and the loops below must change together: 14 bound values, then the office's own
    // clock for arrived_at.
    QSqlQuery insert = office.prepared(
        u"INSERT INTO office_entry (laptop_id, entry_id, at, action, os_user, db_role, host, "
        "limiter_id, install_date, sha256, details, state, prev_hash, entry_hash, arrived_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "_s +
        office.nowValue() + u") ON CONFLICT (laptop_id, entry_id) DO NOTHING"_s);
    while (entries.next()) {
        insert.addBindValue(m_laptop);
        insert.addBindValue(entries.value(0).toLongLong());
        // Columns 1 to 5 (at to host) and 8 to 12 (sha256 to entry_hash) go as text; the two
        // numbers between them, limiter_id and install_date, go as integers.
        for (int i = 1; i < 6; ++i)
            insert.addBindValue(entries.value(i).toString());
        insert.addBindValue(entries.value(6).toInt());
        insert.addBindValue(entries.value(7).toInt());
        for (int i = 8; i < 13; ++i)
            insert.addBindValue(entries.value(i).toString());
        office.execute(insert);
    }
}

// Records locally what the office already holds: the readout, unless `hash` is empty, and the
// audit cursor. Both change in one transaction, so they cannot disagree after a cut.
void OfficeDelivery::noteSent(const QString &hash, qint64 entriesUpTo)
{
    m_local.connection().inTransaction([&] {
        ArchiveConnection &db = m_local.connection();
        if (!hash.isEmpty()) {
            QSqlQuery sent = db.prepared(
                u"INSERT INTO office_sent (sha256) VALUES (?) ON CONFLICT (sha256) DO NOTHING"_s);
            sent.addBindValue(hash);
            db.execute(sent);
        }
        // The condition lets the cursor move forward only: at 14, a call with 12 changes nothing.
        QSqlQuery cursor =
            db.prepared(u"UPDATE office_link SET entries_sent = ? WHERE entries_sent < ?"_s);
        cursor.addBindValue(entriesUpTo);
        cursor.addBindValue(entriesUpTo);
        db.execute(cursor);
        step();
    });
}

// Sends the audit entries after the cursor up to `upTo`, first to the office and then noting them
// here. If the run ends between the two, the next one sends the same range again and the office
// drops the duplicates.
void OfficeDelivery::deliverEntries(qint64 upTo)
{
    const qint64 after = entriesSent();
    if (upTo <= after)
        return;
    m_office.connection().inTransaction([&] {
        copyEntries(after, upTo);
        step();
    });
    step();
    noteSent(QString(), upTo);
    step();
}

// Has the office decide one edit, then takes it off the local queue. The decision is stored at the
// office in the same transaction as its effect, so if the run is cut before the local part, the
// next run reads the stored outcome and still records a refusal here. Returns the conflict if the
// edit was refused, otherwise nothing.
std::optional<OfficeConflict> OfficeDelivery::deliverEdit(const Edit &edit)
{
    QString outcome;
    std::optional<QString> officeText;
    ArchiveConnection &office = m_office.connection();
    office.inTransaction([&] {
        // An edit decided before (a run cut after the office's commit) is not decided again.
        QSqlQuery claim = office.prepared(
            u"INSERT INTO office_edit_done (laptop_id, edit_id, outcome) VALUES (?, ?, '') ON "
            "CONFLICT (laptop_id, edit_id) DO NOTHING RETURNING edit_id"_s);
        claim.addBindValue(m_laptop);
        claim.addBindValue(edit.id);
        office.execute(claim);
        // RETURNING gives a row only when the insert took place; no row means this edit was
        // claimed by an earlier run.
        const bool fresh = claim.next();
        claim.finish();
        if (!fresh) {
            QSqlQuery done = office.prepared(u"SELECT outcome, office_text FROM office_edit_done "
                                             "WHERE laptop_id = ? AND edit_id = ?"_s);
            done.addBindValue(m_laptop);
            done.addBindValue(edit.id);
            office.execute(done);
            if (done.next()) {
                outcome = done.value(0).toString();
                officeText = OptionalText(done, 1);
            }
            step();
            return;
        }
        ArchiveCranes &cranes = m_office.craneStore();
        const qint64 crane = cranes.craneId(edit.limiterId, edit.installDate);
        // Held to the commit: another computer's edit of this crane waits for this decision.
        QSqlQuery lock = office.prepared(u"SELECT id FROM crane WHERE id = ? FOR UPDATE"_s);
        lock.addBindValue(crane);
        office.execute(lock);
        lock.finish();
        // Must be read after the lock: a text read earlier could be changed by another computer
        // before the comparison below.
        ArchiveCranes::Texts texts = cranes.texts(crane);
        const std::optional<QString> there = texts.field(edit.field);
        // Suppose the edit changes "A" to "B". If the office has "B" there is nothing to write; if
        // it still has "A" the edit is written; if it has "C", somebody else changed the text
        // meanwhile, and the edit is refused and the office's text kept. A null matches only a
        // null, so setting or clearing a design is decided the same way.
        if (there == edit.value) {
            outcome = u"same"_s;
        } else if (there == edit.start) {
            texts.setField(edit.field, edit.value);
            cranes.writeTexts(crane, edit.limiterId, edit.installDate, texts,
                              edit.field == u"design"_s ? u"design"_s : u"crane"_s,
                              edit.field == u"design"_s ? edit.value.value_or(QString())
                                                        : EditText(edit.field, edit.value),
                              false);
            outcome = u"written"_s;
        } else {
            // The refused text is logged at the office as well, beside the one that stood against
            // it.
            m_office.auditTrail().audit(
                u"refused-edit"_s, edit.limiterId, edit.installDate, QString(),
                u"не принято: %1; в офисе: %2"_s.arg(EditText(edit.field, edit.value),
                                                     there.value_or(u"—"_s)));
            outcome = u"refused"_s;
            officeText = there;
        }
        // Replaces the empty outcome of the claim. A repeated run relies on this row, so each
        // branch above must set `outcome`; the office's text is filled in only for a refusal and
        // is null otherwise.
        QSqlQuery note = office.prepared(u"UPDATE office_edit_done SET outcome = ?, office_text = "
                                         "? WHERE laptop_id = ? AND edit_id = ?"_s);
        note.addBindValue(outcome);
        note.addBindValue(TextOrNull(officeText));
        note.addBindValue(m_laptop);
        note.addBindValue(edit.id);
        office.execute(note);
        step();
    });
    step();
    const bool refused = outcome == u"refused"_s;
    // Removing the edit and keeping its conflict belong in one transaction; otherwise a cut
    // between them could lose the refused text.
    m_local.connection().inTransaction([&] {
        ArchiveConnection &db = m_local.connection();
        QSqlQuery done = db.prepared(u"DELETE FROM office_edit WHERE id = ?"_s);
        done.addBindValue(edit.id);
        db.execute(done);
        if (refused) {
            // One conflict is kept per crane and field, so a later refusal replaces the earlier
            // texts. The run's report, by contrast, gets an item for each refused edit.
            QSqlQuery keep = db.prepared(
                u"INSERT INTO office_conflict (limiter_id, install_date, field, site_text, "
                "office_text) VALUES (?, ?, ?, ?, ?) ON CONFLICT (limiter_id, install_date, "
                "field) DO UPDATE SET site_text = excluded.site_text, office_text = "
                "excluded.office_text"_s);
            keep.addBindValue(int{edit.limiterId});
            keep.addBindValue(int{edit.installDate});
            keep.addBindValue(edit.field);
            // A null value is kept as an empty string here, whereas the office's text keeps its
            // null.
            keep.addBindValue(ArchiveConnection::text(edit.value.value_or(QString())));
            keep.addBindValue(TextOrNull(officeText));
            db.execute(keep);
        }
        step();
    });
    step();
    if (!refused)
        return std::nullopt;
    return OfficeConflict{edit.limiterId, edit.installDate, edit.field,
                          edit.value.value_or(QString()), officeText.value_or(QString())};
}

// The office's texts of the cranes this computer keeps, written here as the office's: a crane
// with an edit still waiting keeps it until the office has decided it.
void OfficeDelivery::bringDown()
{
    ArchiveConnection &local = m_local.connection();
    ArchiveConnection &office = m_office.connection();
    std::vector<std::pair<std::uint16_t, std::uint16_t>> cranes;
    {
        QSqlQuery query = local.prepared(u"SELECT limiter_id, install_date FROM crane ORDER BY "
                                         "limiter_id, install_date"_s);
        local.execute(query);
        while (query.next())
            cranes.emplace_back(static_cast<std::uint16_t>(query.value(0).toUInt()),
                                static_cast<std::uint16_t>(query.value(1).toUInt()));
    }
    QSqlQuery there = office.prepared(u"SELECT name, site, notes, design FROM crane WHERE "
                                      "limiter_id = ? AND install_date = ?"_s);
    ArchiveCranes &store = m_local.craneStore();
    for (const auto &[limiterId, installDate] : cranes) {
        there.addBindValue(int{limiterId});
        there.addBindValue(int{installDate});
        office.execute(there);
        // The office does not know this crane, so the local texts stay as they are.
        if (!there.next())
            continue;
        const ArchiveCranes::Texts texts{there.value(0).toString(), there.value(1).toString(),
                                         there.value(2).toString(), OptionalText(there, 3)};
        there.finish();
        const std::optional<CraneDetails> details = m_local.craneDetails(limiterId, installDate);
        // A first comparison without a transaction, so that a crane whose texts already agree
        // costs no write.
        if (details && CraneDetails{texts.name, texts.site, texts.notes} == *details &&
            m_local.craneDesign(limiterId, installDate) == texts.design)
            continue;
        local.inTransaction([&] {
            // Looked up inside the transaction that writes, so an edit queued since the run read
            // its list is noticed and its text not overwritten. The texts are compared again below
            // for the same reason.
            QSqlQuery edits = local.prepared(
                u"SELECT 1 FROM office_edit WHERE limiter_id = ? AND install_date = ?"_s);
            edits.addBindValue(int{limiterId});
            edits.addBindValue(int{installDate});
            local.execute(edits);
            if (edits.next())
                return;
            edits.finish();
            const qint64 crane = store.craneId(limiterId, installDate);
            if (store.texts(crane) == texts)
                return;
            store.writeTexts(
                crane, limiterId, installDate, texts, u"crane"_s,
                u"из офиса: имя: %1; место: %2; заметки: %3; конструкция: %4"_s.arg(
                    texts.name, texts.site, texts.notes, texts.design.value_or(u"—"_s)),
                false);
        });
    }
}

// Counts the unsent readouts and the queued edits together: 3 readouts and 2 edits give 5.
// Readouts whose image cannot be read are included. Only the local archive is asked, so this works
// while the office is out of reach.
int OfficeDelivery::waiting(KeyArchive &local)
{
    ArchiveConnection &db = local.connection();
    QSqlQuery query = db.prepared(
        u"SELECT (SELECT count(*) FROM readout r WHERE NOT EXISTS (SELECT 1 FROM office_sent s "
        "WHERE s.sha256 = r.sha256)) + (SELECT count(*) FROM office_edit)"_s);
    db.execute(query);
    return query.next() ? query.value(0).toInt() : 0;
}

// Lists the open conflicts by crane and field. A null office text comes out as an empty string
// here, which is why settle() reads the row again instead of using the texts it is handed.
std::vector<OfficeConflict> OfficeDelivery::conflicts(KeyArchive &local)
{
    ArchiveConnection &db = local.connection();
    QSqlQuery query =
        db.prepared(u"SELECT limiter_id, install_date, field, site_text, office_text FROM "
                    "office_conflict ORDER BY limiter_id, install_date, field"_s);
    db.execute(query);
    std::vector<OfficeConflict> found;
    while (query.next())
        found.push_back({static_cast<std::uint16_t>(query.value(0).toUInt()),
                         static_cast<std::uint16_t>(query.value(1).toUInt()),
                         query.value(2).toString(), query.value(3).toString(),
                         query.value(4).toString()});
    return found;
}

// Closes a conflict, either dropping it or writing the site's text to the crane again. The crane
// and field only locate the row. Without `takeSiteText` the crane's text is not touched here; a
// later bringDown() replaces it with the office's, provided no edit of that crane is waiting.
void OfficeDelivery::settle(KeyArchive &local, const OfficeConflict &conflict, bool takeSiteText)
{
    ArchiveConnection &db = local.connection();
    db.inTransaction([&] {
        QSqlQuery kept = db.prepared(u"SELECT site_text, office_text FROM office_conflict WHERE "
                                     "limiter_id = ? AND install_date = ? AND field = ?"_s);
        kept.addBindValue(int{conflict.limiterId});
        kept.addBindValue(int{conflict.installDate});
        kept.addBindValue(conflict.field);
        db.execute(kept);
        // Already settled: a second call for the same conflict changes nothing.
        if (!kept.next())
            return;
        const QString siteText = kept.value(0).toString();
        const std::optional<QString> officeText = OptionalText(kept, 1);
        kept.finish();
        QSqlQuery drop = db.prepared(u"DELETE FROM office_conflict WHERE limiter_id = ? AND "
                                     "install_date = ? AND field = ?"_s);
        drop.addBindValue(int{conflict.limiterId});
        drop.addBindValue(int{conflict.installDate});
        drop.addBindValue(conflict.field);
        db.execute(drop);
        if (!takeSiteText)
            return;
        ArchiveCranes &cranes = local.craneStore();
        const qint64 crane = cranes.craneId(conflict.limiterId, conflict.installDate);
        ArchiveCranes::Texts texts = cranes.texts(crane);
        // `start` is the crane's texts with the disputed field set to what the office had at the
        // refusal, while `texts` has the site's text there. The two differ in that field at most,
        // so the crane's other texts take no part in the change.
        ArchiveCranes::Texts start = texts;
        start.setField(conflict.field, officeText);
        texts.setField(conflict.field, siteText);
        cranes.writeTexts(crane, conflict.limiterId, conflict.installDate, texts,
                          conflict.field == u"design"_s ? u"design"_s : u"crane"_s,
                          conflict.field == u"design"_s ? siteText
                                                        : EditText(conflict.field, siteText),
                          true, start);
    });
}

// The id under which the office files this computer's entries and edits. It has to stay the same
// between runs, or rows sent before would no longer be recognised as duplicates.
QString OfficeDelivery::laptopId(KeyArchive &local)
{
    ArchiveConnection &db = local.connection();
    QSqlQuery query = db.prepared(u"SELECT laptop_id FROM office_link"_s);
    db.execute(query);
    if (!query.next())
        db.fail(u"чтение связи с офисом"_s, u"связь не записана"_s);
    return query.value(0).toString();
}

// Writes only if an outage is on record, so an ordinary successful run leaves office_link alone.
void OfficeDelivery::noteReachable(KeyArchive &local)
{
    if (!outage(local))
        return;
    ArchiveConnection &db = local.connection();
    db.inTransaction([&] {
        db.execute(u"UPDATE office_link SET unreachable_since = '', unreachable_reason = ''"_s);
    });
}

// Keeps the time of the first failure and the reason of the latest: after failures at 08:00 and
// 09:30 the outage dates from 08:00 with the reason given at 09:30. An empty unreachable_since
// means no outage, and noteReachable() restores that.
void OfficeDelivery::noteUnreachable(KeyArchive &local, const QString &reason)
{
    ArchiveConnection &db = local.connection();
    db.inTransaction([&] {
        QSqlQuery update = db.prepared(
            u"UPDATE office_link SET unreachable_since = CASE WHEN unreachable_since = '' THEN ? "
            "ELSE unreachable_since END, unreachable_reason = ?"_s);
        update.addBindValue(ArchiveConnection::timeText(QDateTime::currentDateTimeUtc()));
        update.addBindValue(ArchiveConnection::text(reason));
        db.execute(update);
    });
}

// The outage on record, or nothing if the time is empty. The time is parsed as ISO with
// milliseconds, so it has to match what ArchiveConnection::timeText() writes in noteUnreachable().
std::optional<OfficeOutage> OfficeDelivery::outage(KeyArchive &local)
{
    ArchiveConnection &db = local.connection();
    QSqlQuery query =
        db.prepared(u"SELECT unreachable_since, unreachable_reason FROM office_link"_s);
    db.execute(query);
    if (!query.next() || query.value(0).toString().isEmpty())
        return std::nullopt;
    return OfficeOutage{QDateTime::fromString(query.value(0).toString(), Qt::ISODateWithMs),
                        query.value(1).toString()};
}
