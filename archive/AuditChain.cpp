/*
 * Computes the audit chain's hashes in the program and builds the PostgreSQL triggers that compute
 * the same ones, so the joined form of the fields must change on both sides together.
 */
#include "AuditChain.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

// The order is part of the hash: the trigger joins the columns as listed here, and values given to
// entryHash must come in the same order to match.
const QStringList AuditChain::kFields = {
    u"id"_s,         u"at"_s,           u"action"_s, u"os_user"_s, u"db_role"_s, u"host"_s,
    u"limiter_id"_s, u"install_date"_s, u"sha256"_s, u"details"_s, u"state"_s,   u"prev_hash"_s};

// Fields "ab" and "" are joined as "2:ab0:" before hashing; a null string counts as an empty one.
QString AuditChain::entryHash(const QStringList &fields)
{
    QByteArray text;
    for (const QString &field : fields) {
        // The length counts UTF-8 bytes, not characters, to agree with octet_length in the
        // trigger.
        const QByteArray bytes = field.toUtf8();
        text += QByteArray::number(bytes.size()) + ':' + bytes;
    }
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// The flag is a field of its own, so that no design (ending "1:00:") and an empty design ("1:10:")
// give different states.
QString AuditChain::craneState(const QString &name, const QString &site, const QString &notes,
                               const QString &design, bool hasDesign)
{
    return entryHash({name, site, notes, hasDesign ? u"1"_s : u"0"_s, design});
}

QStringList AuditChain::postgresTriggers(qint64 lockKey)
{
    // In SQL one NULL operand makes the whole joined text NULL, so a hash comes out only when
    // every listed column has a value.
    QStringList parts;
    for (const QString &field : kFields)
        parts.append(u"octet_length(NEW.%1::text)::text || ':' || NEW.%1::text"_s.arg(field));
    // The hash covers id, prev_hash, at and db_role, so these are set before it; the first entry
    // gets id 1 and an empty prev_hash. Each function precedes the trigger that names it, and
    // CREATE TRIGGER fails on an existing trigger, so the list runs in order and once.
    return {// Each append takes the head under one lock held to the end of its transaction, so
            // that concurrent writers make one chain; time and role are the server's.
            u"CREATE OR REPLACE FUNCTION audit_log_chain() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "DECLARE head RECORD; "
            "BEGIN "
            "PERFORM pg_advisory_xact_lock(%1); "
            "SELECT id, entry_hash INTO head FROM audit_log ORDER BY id DESC LIMIT 1; "
            "NEW.id := COALESCE(head.id, 0) + 1; "
            "NEW.prev_hash := COALESCE(head.entry_hash, ''); "
            "NEW.at := to_char(clock_timestamp() AT TIME ZONE 'UTC', "
            "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'); "
            "NEW.db_role := session_user; "
            "NEW.entry_hash := encode(sha256(convert_to(%2, 'UTF8')), 'hex'); "
            "RETURN NEW; "
            "END $$"_s.arg(lockKey)
                .arg(parts.join(u" || "_s)),
            u"CREATE TRIGGER audit_log_chain BEFORE INSERT ON audit_log FOR EACH ROW EXECUTE "
            "FUNCTION audit_log_chain()"_s,
            u"CREATE OR REPLACE FUNCTION audit_log_kept() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "BEGIN RAISE EXCEPTION 'the audit log is only appended to'; END $$"_s,
            u"CREATE TRIGGER audit_log_kept BEFORE UPDATE OR DELETE ON audit_log FOR EACH ROW "
            "EXECUTE FUNCTION audit_log_kept()"_s,
            u"CREATE TRIGGER audit_log_kept_whole BEFORE TRUNCATE ON audit_log FOR EACH STATEMENT "
            "EXECUTE FUNCTION audit_log_kept()"_s};
}
