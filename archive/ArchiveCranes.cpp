/*
 * Reads, edits and removes the crane rows of the archive, a crane being found by its limiter
 * number and installation date. Both setters go through updateCrane(), which makes a missing row,
 * while saveCraneChanges() refuses one and compares the user's edits with the stored texts first;
 * both ways end in writeTexts(). That one updates the row, writes the audit entry and, on SQLite,
 * hands the change to noteEdits(). craneId(), texts() and writeTexts() open no transaction
 * themselves, so their caller must already be inside one.
 */
#include "ArchiveCranes.h"

#include "ArchiveAuditLog.h"
#include "ArchiveConnection.h"
#include "ArchiveError.h"
#include "AuditChain.h"

#include "HeaderText.h"

#include <QSqlQuery>

#include <array>

using namespace Qt::StringLiterals;

ArchiveCranes::ArchiveCranes(ArchiveConnection &db, ArchiveAuditLog &auditLog)
    : m_db(db), m_auditLog(auditLog)
{
}

// Positions 0 to 8 follow the order of kColumns, so a column added there must be added here and in
// kColumnCount. For a crane without readouts the last three are NULL and come out as 0, an empty
// text and an invalid time.
ArchivedCrane ArchiveCranes::row(const QSqlQuery &query)
{
    ArchivedCrane c;
    c.limiterId = static_cast<std::uint16_t>(query.value(0).toUInt());
    c.installDate = static_cast<std::uint16_t>(query.value(1).toUInt());
    c.details = {query.value(2).toString(), query.value(3).toString(), query.value(4).toString()};
    c.readoutCount = query.value(5).toInt();
    // Read through 64 bits because the upper half of the unsigned range does not fit an int:
    // 3000000000 minutes would be lost by toInt().
    c.lastMotorMinutes = static_cast<std::uint32_t>(query.value(6).toLongLong());
    c.lastReadingTime = query.value(7).toString();
    c.lastArchivedAt = QDateTime::fromString(query.value(8).toString(), Qt::ISODateWithMs);
    return c;
}

// Of readouts with 500, 700 and 700 minutes the later archived of the two with 700 is taken; at
// equal times the higher id decides, so the choice is always a single row. `condition` and `name`
// go into the SQL as they are, so they must be SQL written in the code and not a user's text.
QString ArchiveCranes::readoutJoin(bool postgres, const QString &name, const QString &condition)
{
    const QString latest =
        u"FROM readout r WHERE r.crane_id = c.id"_s + condition +
        u" ORDER BY r.motor_minutes DESC, r.archived_at DESC, r.id DESC LIMIT 1"_s;
    if (postgres)
        return u"LATERAL (SELECT r.* "_s + latest + u") "_s + name + u" ON true"_s;
    // SQLite gets an ordinary join on the id that the subquery picks. When no readout qualifies
    // the id is NULL and matches nothing, which a LEFT JOIN turns into NULL columns, just as the
    // lateral form does.
    return u"readout "_s + name + u" ON "_s + name + u".id = (SELECT r.id "_s + latest + u')';
}

std::vector<ArchivedCrane> ArchiveCranes::cranes(const std::optional<CraneKey> &only) const
{
    // The LEFT JOIN keeps cranes that have no readout yet.
    const QString sql = u"SELECT "_s + kColumns + u" FROM crane c LEFT JOIN "_s +
                        readoutJoin(m_db.isPostgres(), u"last"_s) +
                        (only ? kOnlyCrane : QString()) +
                        u" ORDER BY c.limiter_id, c.install_date"_s;
    QSqlQuery query =
        m_db.rows(sql, only ? QVariantList{int{only->first}, int{only->second}} : QVariantList{});
    std::vector<ArchivedCrane> cranes;
    while (query.next())
        cranes.push_back(row(query));
    return cranes;
}

// Insert and select instead of select and insert: when another connection adds the same crane
// meanwhile, the conflict is passed over and both end with the same row. The id comes from the
// select because an insert that did nothing has none to give.
qint64 ArchiveCranes::craneId(std::uint16_t limiterId, std::uint16_t installDate)
{
    QSqlQuery insert = m_db.prepared(u"INSERT INTO crane (limiter_id, install_date) VALUES (?, ?) "
                                     "ON CONFLICT (limiter_id, install_date) DO NOTHING"_s);
    insert.addBindValue(int{limiterId});
    insert.addBindValue(int{installDate});
    m_db.execute(insert);
    QSqlQuery select =
        m_db.prepared(u"SELECT id FROM crane WHERE limiter_id = ? AND install_date = ?"_s);
    select.addBindValue(int{limiterId});
    select.addBindValue(int{installDate});
    m_db.execute(select);
    if (!select.next())
        m_db.fail(u"запись крана"_s, u"кран не найден после записи"_s);
    return select.value(0).toLongLong();
}

// The count, the refusal and the deletion share one transaction. A missing crane leaves the work
// early with `removed` still false; a crane with readouts throws, which rolls back.
bool ArchiveCranes::removeCrane(std::uint16_t limiterId, std::uint16_t installDate)
{
    bool removed = false;
    m_db.inTransaction([&] {
        QSqlQuery crane = m_db.prepared(
            u"SELECT c.id, (SELECT count(*) FROM readout r WHERE r.crane_id = c.id), c.name, "
            "c.site, c.notes, c.design FROM crane c WHERE limiter_id = ? AND install_date = ?"_s);
        crane.addBindValue(int{limiterId});
        crane.addBindValue(int{installDate});
        m_db.execute(crane);
        if (!crane.next())
            return;
        if (const int left = crane.value(1).toInt(); left > 0)
            throw ArchiveError(
                u"Кран %1 (установка %2) не удалён: в архиве остались его показания (%3)."_s
                    .arg(limiterId)
                    .arg(QString::fromStdString(ostrevik::InstallDateText(installDate)))
                    .arg(left));
        const qint64 id = crane.value(0).toLongLong();
        // The texts are copied before finish() and the deletion, since the audit entry is the
        // place where they are written down once the row is gone.
        const QString details = u"имя: %1; место: %2; заметки: %3; конструкция: %4"_s.arg(
            crane.value(2).toString(), crane.value(3).toString(), crane.value(4).toString(),
            crane.value(5).toString());
        crane.finish();
        QSqlQuery remove = m_db.prepared(u"DELETE FROM crane WHERE id = ?"_s);
        remove.addBindValue(id);
        m_db.execute(remove);
        // Logged inside the transaction, so a failure to write the entry also undoes the deletion.
        m_auditLog.audit(u"remove-crane"_s, limiterId, installDate, QString(), details);
        removed = true;
    });
    return removed;
}

const QStringList ArchiveCranes::Texts::kFields = {u"name"_s, u"site"_s, u"notes"_s, u"design"_s};

// The three plain texts always come back with a value, even when empty; only the design can be
// nullopt. Whatever is not one of the other three names is taken as notes, so callers pass names
// from kFields.
std::optional<QString> ArchiveCranes::Texts::field(const QString &name) const
{
    if (name == u"design"_s)
        return design;
    return name == u"name"_s ? this->name : name == u"site"_s ? site : notes;
}

// The reverse of field(): no text clears name, site or notes to an empty one, but leaves the
// design absent.
void ArchiveCranes::Texts::setField(const QString &name, const std::optional<QString> &text)
{
    if (name == u"design"_s)
        design = text;
    else
        (name == u"name"_s   ? this->name
         : name == u"site"_s ? site
                             : notes) = text.value_or(QString());
}

// The flag goes along because an absent design and an empty one both give an empty text here.
QString ArchiveCranes::Texts::state() const
{
    return AuditChain::craneState(name, site, notes, design.value_or(QString()),
                                  design.has_value());
}

// Replaces all three texts without looking at what was stored, and leaves the design as it is. A
// crane not yet in the archive is made.
void ArchiveCranes::setCraneDetails(std::uint16_t limiterId, std::uint16_t installDate,
                                    const CraneDetails &details)
{
    updateCrane(
        limiterId, installDate,
        [&](Texts &texts) {
            texts.name = details.name;
            texts.site = details.site;
            texts.notes = details.notes;
        },
        u"crane"_s,
        u"имя: %1; место: %2; заметки: %3"_s.arg(details.name, details.site, details.notes));
}

// Compares three versions of each text: the one shown, the edited one and the one stored now.
// Fields the user left alone keep whatever is stored, so two users can change different fields of
// one crane without undoing each other.
std::optional<CraneDetails> ArchiveCranes::saveCraneChanges(std::uint16_t limiterId,
                                                            std::uint16_t installDate,
                                                            const CraneDetails &shown,
                                                            const CraneDetails &edited,
                                                            bool overwrite)
{
    // Ties a field of CraneDetails to its counterpart in Texts, with the label used for it in the
    // audit entry.
    struct Field {
        QString CraneDetails::*text;
        QString Texts::*kept;
        QString label;
    };
    static const std::array<Field, 3> fields{{{&CraneDetails::name, &Texts::name, u"имя"_s},
                                              {&CraneDetails::site, &Texts::site, u"место"_s},
                                              {&CraneDetails::notes, &Texts::notes, u"заметки"_s}}};
    std::optional<CraneDetails> conflict;
    m_db.inTransaction([&] {
        // A crane removed since the window showed it stays removed: the window's texts would
        // bring back a crane without its readouts.
        QSqlQuery exists =
            m_db.prepared(u"SELECT id FROM crane WHERE limiter_id = ? AND install_date = ?"_s);
        exists.addBindValue(int{limiterId});
        exists.addBindValue(int{installDate});
        m_db.execute(exists);
        if (!exists.next())
            throw ArchiveError(
                u"Кран %1 (установка %2) удалён из архива; изменения не сохранены."_s.arg(limiterId)
                    .arg(QString::fromStdString(ostrevik::InstallDateText(installDate))));
        const qint64 crane = exists.value(0).toLongLong();
        exists.finish();
        // The row stays locked until the end, so that no other save slips in between.
        if (m_db.isPostgres()) {
            QSqlQuery lock = m_db.prepared(u"SELECT id FROM crane WHERE id = ? FOR UPDATE"_s);
            lock.addBindValue(crane);
            m_db.execute(lock);
        }
        // Read after the lock: texts read earlier could be changed by another save before the lock
        // is granted, and the comparison below would miss it.
        const Texts stored = texts(crane);
        Texts written = stored;
        QStringList changes;
        bool clash = false;
        for (const Field &f : fields) {
            const QString &now = edited.*f.text;
            if (now == shown.*f.text)
                continue;
            const QString &there = stored.*f.kept;
            // With "A" shown and "B" edited, a stored "C" is a clash; a stored "A" is not, as
            // nobody else changed it, nor is a stored "B", as both users wrote the same.
            clash = clash || (there != shown.*f.text && there != now);
            written.*f.kept = now;
            changes << u"%1: %2"_s.arg(f.label, now);
        }
        // The loop has only filled `written` in memory, so leaving here changes nothing in the
        // database. One clashing field holds back all the others too.
        if (clash && !overwrite) {
            conflict = CraneDetails{stored.name, stored.site, stored.notes};
            return;
        }
        if (changes.isEmpty())
            return;
        writeTexts(crane, limiterId, installDate, written, u"crane"_s, changes.join(u"; "_s), true);
    });
    return conflict;
}

// Reads all four texts before `change` alters some, because writeTexts() writes all four: those
// that `change` does not touch are written back as they were.
void ArchiveCranes::updateCrane(std::uint16_t limiterId, std::uint16_t installDate,
                                const std::function<void(Texts &)> &change, const QString &action,
                                const QString &details)
{
    m_db.inTransaction([&] {
        const qint64 crane = craneId(limiterId, installDate);
        Texts changed = texts(crane);
        change(changed);
        writeTexts(crane, limiterId, installDate, changed, action, details, true);
    });
}

ArchiveCranes::Texts ArchiveCranes::texts(qint64 crane) const
{
    QSqlQuery query = m_db.prepared(u"SELECT name, site, notes, design FROM crane WHERE id = ?"_s);
    query.addBindValue(crane);
    m_db.execute(query);
    if (!query.next())
        m_db.fail(u"запись крана"_s, u"кран не найден после записи"_s);
    // NULL becomes nullopt and not an empty text, so that writing the texts back does not give the
    // crane a design it never had.
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
            query.isNull(3) ? std::nullopt : std::optional(query.value(3).toString())};
}

void ArchiveCranes::writeTexts(qint64 crane, std::uint16_t limiterId, std::uint16_t installDate,
                               const Texts &texts, const QString &action, const QString &details,
                               bool waits, const std::optional<Texts> &startedFrom)
{
    // Must be read before the update, or the edit would start from the new text. The parameter
    // `texts` hides the method, hence the qualified call.
    const Texts before = ArchiveCranes::texts(crane);
    QSqlQuery update =
        m_db.prepared(u"UPDATE crane SET name = ?, site = ?, notes = ?, design = ? WHERE id = ?"_s);
    update.addBindValue(ArchiveConnection::text(texts.name));
    update.addBindValue(ArchiveConnection::text(texts.site));
    update.addBindValue(ArchiveConnection::text(texts.notes));
    // An absent design is bound as a NULL of text type, while an empty one is bound as an empty
    // text.
    update.addBindValue(texts.design ? ArchiveConnection::text(*texts.design)
                                     : QVariant(QMetaType(QMetaType::QString)));
    update.addBindValue(crane);
    m_db.execute(update);
    m_auditLog.audit(action, limiterId, installDate, QString(), details, texts.state());
    // The office's archive keeps no edits of its own waiting: it is where they go.
    if (waits && !m_db.isPostgres())
        noteEdits(limiterId, installDate, startedFrom.value_or(before), texts);
}

// One edit waits for each text: a later one keeps the text the first started from, and an
// edit that brings the text back to it waits no more.
void ArchiveCranes::noteEdits(std::uint16_t limiterId, std::uint16_t installDate,
                              const Texts &before, const Texts &after)
{
    // Example: "A" changed to "B" stores start "A", value "B". Changed on to "C" it becomes "A"
    // and "C". Changed back to "A" the row is dropped and none is added.
    for (const QString &field : Texts::kFields) {
        std::optional<QString> start = before.field(field);
        const std::optional<QString> now = after.field(field);
        if (start == now)
            continue;
        QSqlQuery earlier = m_db.prepared(
            u"SELECT start_value FROM office_edit WHERE limiter_id = ? AND install_date = ? "
            "AND field = ?"_s);
        earlier.addBindValue(int{limiterId});
        earlier.addBindValue(int{installDate});
        earlier.addBindValue(field);
        m_db.execute(earlier);
        // The start of the waiting edit replaces the one passed in; a NULL there means that the
        // crane had no design when the edit began.
        if (earlier.next())
            start = earlier.isNull(0) ? std::nullopt : std::optional(earlier.value(0).toString());
        earlier.finish();
        // The old row goes first in either case, which keeps at most one row for a crane's field
        // when the new one is inserted.
        QSqlQuery drop = m_db.prepared(
            u"DELETE FROM office_edit WHERE limiter_id = ? AND install_date = ? AND field = ?"_s);
        drop.addBindValue(int{limiterId});
        drop.addBindValue(int{installDate});
        drop.addBindValue(field);
        m_db.execute(drop);
        if (start == now)
            continue;
        QSqlQuery insert = m_db.prepared(
            u"INSERT INTO office_edit (limiter_id, install_date, field, start_value, value) "
            "VALUES (?, ?, ?, ?, ?)"_s);
        insert.addBindValue(int{limiterId});
        insert.addBindValue(int{installDate});
        insert.addBindValue(field);
        // Binds start_value and then value, in the order of the columns.
        for (const std::optional<QString> &text : {start, now})
            insert.addBindValue(text ? ArchiveConnection::text(*text)
                                     : QVariant(QMetaType(QMetaType::QString)));
        m_db.execute(insert);
    }
}

// Nothing comes back only when the crane is missing; a crane without texts gives empty ones.
std::optional<CraneDetails> ArchiveCranes::craneDetails(std::uint16_t limiterId,
                                                        std::uint16_t installDate) const
{
    QSqlQuery query = m_db.prepared(
        u"SELECT name, site, notes FROM crane WHERE limiter_id = ? AND install_date = ?"_s);
    query.addBindValue(int{limiterId});
    query.addBindValue(int{installDate});
    m_db.execute(query);
    if (!query.next())
        return std::nullopt;
    return CraneDetails{query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toString()};
}

// Nothing comes back both for a missing crane and for one without a design; an empty text means
// that an empty design was stored.
std::optional<QString> ArchiveCranes::craneDesign(std::uint16_t limiterId,
                                                  std::uint16_t installDate) const
{
    QSqlQuery query =
        m_db.prepared(u"SELECT design FROM crane WHERE limiter_id = ? AND install_date = ?"_s);
    query.addBindValue(int{limiterId});
    query.addBindValue(int{installDate});
    m_db.execute(query);
    if (!query.next() || query.isNull(0))
        return std::nullopt;
    return query.value(0).toString();
}

// An empty `text` is stored as an empty design, not as none. The crane is made when missing, and
// the text itself serves as the details of the audit entry.
void ArchiveCranes::setCraneDesign(std::uint16_t limiterId, std::uint16_t installDate,
                                   const QString &text)
{
    updateCrane(
        limiterId, installDate, [&](Texts &texts) { texts.design = text; }, u"design"_s, text);
}
