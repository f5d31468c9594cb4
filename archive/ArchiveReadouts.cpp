/*
 * Keeps key images in two tables: a readout row with columns derived from the image, filed under a
 * crane, and a readout_image row with the bytes themselves. The SHA-256 of the bytes is the key
 * that joins a caller's image to its row. Adding, repairing and removing run in a transaction
 * together with their audit entry. Before an image is given out, and for each row in a full check,
 * the columns are derived again from the bytes and compared with what is stored. Adding a readout
 * that is already kept runs the same comparison and writes the row and image anew if they differ.
 */
#include "ArchiveReadouts.h"

#include "ArchiveAuditLog.h"
#include "ArchiveConnection.h"
#include "ArchiveCranes.h"
#include "ArchiveError.h"

#include "ReadoutRow.h"

#include "HeaderText.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace
{

// What a list shows of a readout, in the order readoutAt takes it.
QString ReadoutColumns(const QString &prefix = QString())
{
    // The first eight derived columns follow the hash; section() cuts the list at its comma and
    // space, so the separator in columnList() must stay the same.
    return prefix + u"sha256, "_s + ReadoutRow::columnList(prefix).section(u", "_s, 0, 7) +
           u", %1archived_at, %1origin, %1source"_s.arg(prefix);
}
// The hash, eight derived columns, then the time, origin and source. verify() counts on it to find
// where the checked columns begin, so it changes together with ReadoutColumns() and readoutAt().
constexpr int kReadoutColumnCount = 12;

// The columns that prove a stored row: its own derived ones, then the crane it is filed
// under, then the image.
QString CheckedColumns()
{
    // The outer joins keep a readout whose crane or image row is gone, with nulls in their place,
    // so that it is reported as damaged and does not drop out of the result. The text ends after
    // the joins, and callers add their own WHERE.
    return ReadoutRow::columnList(u"r."_s) +
           u", c.limiter_id, c.install_date, i.image FROM readout r "
           "LEFT JOIN crane c ON c.id = r.crane_id "
           "LEFT JOIN readout_image i ON i.readout_id = r.id"_s;
}

// How many readouts a check reads at a time: the images of a batch are held in memory.
constexpr int kCheckBatch = 128;

QString CraneInstallText(int installDate)
{
    return QString::fromStdString(
        ostrevik::InstallDateText(static_cast<std::uint16_t>(installDate)));
}

QString OriginText(ReadoutOrigin origin)
{
    return origin == ReadoutOrigin::Device ? u"device"_s : u"file"_s;
}

// The digits come out in lower case, which is why the methods that take a hash lower it before
// they compare.
QString Sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Motor minutes are shown as hours and minutes: 125 gives 2:05. The origin and source go in with
// one arg() call, so a percent sign with a digit in a file name is not taken for another place to
// fill.
QString ReadoutDetails(const ArchivedReadout &r)
{
    return u"ограничитель %1, установка %2, считан %3, моточасы %4:%5, %6 %7"_s.arg(r.limiterId)
        .arg(CraneInstallText(r.installDate))
        .arg(r.readingTime)
        .arg(r.motorMinutes / 60)
        .arg(r.motorMinutes % 60, 2, 10, QChar(u'0'))
        .arg(OriginText(r.origin), r.source);
}

} // namespace

ArchiveReadouts::ArchiveReadouts(ArchiveConnection &db, ArchiveCranes &cranes,
                                 ArchiveAuditLog &auditLog)
    : m_db(db), m_cranes(cranes), m_auditLog(auditLog)
{
}

std::optional<QString> ArchiveReadouts::damage(const QString &hash, const QByteArray &bytes)
{
    // Null means that there is no image; an empty array that is not null goes on to the size test
    // and is reported as 0 bytes.
    if (bytes.isNull())
        return u"образ ключа отсутствует"_s;
    if (bytes.size() != static_cast<qsizetype>(ostrevik::kImageSize))
        return u"записано %1 байт вместо 65536"_s.arg(bytes.size());
    if (Sha256(bytes) != hash)
        return u"сохранённые байты не совпадают с его SHA-256"_s;
    return std::nullopt;
}

// From `first` on, the query must hold the columns of CheckedColumns() in their order: the derived
// ones, then the crane's limiter number, its install date and the image.
std::optional<QString> ArchiveReadouts::rowDamage(const QString &hash, const QSqlQuery &query,
                                                  int first)
{
    const QByteArray bytes = query.isNull(first + ReadoutRow::kColumnCount + 2)
                                 ? QByteArray()
                                 : query.value(first + ReadoutRow::kColumnCount + 2).toByteArray();
    // The bytes are proved first: the image below is built from exactly kImageSize bytes of this
    // buffer, and columns derived from wrong bytes would tell nothing about the row.
    if (std::optional<QString> why = damage(hash, bytes))
        return why;
    ReadoutRow stored;
    for (int i = 0; i < ReadoutRow::kColumnCount; ++i)
        stored.values[i] = query.value(first + i);
    const ReadoutRow derived = ReadoutRow::of(ostrevik::ImageFromBytes(
        {reinterpret_cast<const std::uint8_t *>(bytes.constData()), ostrevik::kImageSize}));
    QStringList differences = derived.differences(stored);
    const QVariant craneLimiter = query.value(first + ReadoutRow::kColumnCount);
    const QVariant craneInstall = query.value(first + ReadoutRow::kColumnCount + 1);
    // A missing crane needs its own test, because a null converts to 0 and would pass as equal for
    // an image whose limiter number is 0. The values are compared as integers, whatever type the
    // driver returned them in.
    if (craneLimiter.isNull() || craneLimiter.toLongLong() != derived.values[0].toLongLong() ||
        craneInstall.toLongLong() != derived.values[1].toLongLong())
        differences.append(u"столбец crane_id: записан кран %1 %2, по образу %3 %4"_s.arg(
            craneLimiter.isNull() ? u"—"_s : craneLimiter.toString(),
            craneInstall.isNull() ? QString() : CraneInstallText(craneInstall.toInt()),
            derived.values[0].toString(), CraneInstallText(derived.values[1].toInt())));
    if (differences.isEmpty())
        return std::nullopt;
    return u"запись не совпадает с образом ключа: "_s + differences.join(u"; "_s);
}

QString ArchiveReadouts::hashOf(const ostrevik::KeyImage &image)
{
    // The digest is taken over a view of the image's own bytes, without a copy, and gives the same
    // text as Sha256() does for stored bytes.
    const auto &bytes = image.bytes();
    return QString::fromLatin1(
        QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
            QCryptographicHash::Sha256)
            .toHex());
}

ArchiveReadouts::Added ArchiveReadouts::add(const ostrevik::KeyImage &image, ReadoutOrigin origin,
                                            const QString &source,
                                            const std::function<void(const Added &)> &alongside)
{
    Added added{hashOf(image), false};
    // One form whoever keeps the readout (the window, the import, the command line), the one
    // the system's own programs show.
    const QString from = origin == ReadoutOrigin::File ? QDir::toNativeSeparators(source) : source;
    try {
        store(image, origin, from, added, alongside);
    } catch (const ArchiveError &error) {
        // A reader may not write even a readout the archive has: that one is kept all the same.
        if (!error.message().contains(u"нет права записи в архив"_s) || !isKept(added.hash))
            throw;
    }
    return added;
}

// Compares the whole hash as it stands, so it expects the lower-case form that hashOf() gives.
bool ArchiveReadouts::isKept(const QString &hash) const
{
    QSqlQuery known = m_db.prepared(u"SELECT 1 FROM readout WHERE sha256 = ?"_s);
    known.addBindValue(hash);
    m_db.execute(known);
    const bool kept = known.next();
    known.finish();
    return kept;
}

void ArchiveReadouts::store(const ostrevik::KeyImage &image, ReadoutOrigin origin,
                            const QString &from, Added &added,
                            const std::function<void(const Added &)> &alongside)
{
    m_db.inTransaction([&] {
        storeRow(image, origin, from, added);
        // Runs only after storeRow() has returned, so `added` already tells whether the readout
        // was new or repaired.
        if (alongside)
            alongside(added);
    });
}

// Must run inside the transaction that store() opens, since it writes the row, the image and the
// audit entry as separate statements.
void ArchiveReadouts::storeRow(const ostrevik::KeyImage &image, ReadoutOrigin origin,
                               const QString &from, Added &added)
{
    const auto &bytes = image.bytes();
    {
        // Comes before the insert because the new row, and a repaired one, need the crane's id.
        const qint64 crane = m_cranes.craneId(image.LimiterId(), image.InstallDate());
        const ReadoutRow row = ReadoutRow::of(image);
        // A hash that is already there makes the insert do nothing and return no row, so the same
        // readout stored twice, even by two programs at once, is not an error. The marks after the
        // time stand for the origin, the source and each derived column, and their number must
        // follow ReadoutRow.
        QSqlQuery insert = m_db.prepared(
            u"INSERT INTO readout (crane_id, sha256, archived_at, origin, source, "_s +
            ReadoutRow::columnList() + u") VALUES (?, ?, "_s + m_db.nowValue() +
            u", ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (sha256) DO NOTHING RETURNING id"_s);
        insert.addBindValue(crane);
        insert.addBindValue(added.hash);
        // Values are bound by position. The time has a mark of its own only when the archive is
        // not PostgreSQL, and then it belongs here, between the hash and the origin.
        if (!m_db.isPostgres())
            insert.addBindValue(ArchiveConnection::timeText(QDateTime::currentDateTimeUtc()));
        insert.addBindValue(OriginText(origin));
        insert.addBindValue(ArchiveConnection::text(from));
        for (const QVariant &value : row.values)
            insert.addBindValue(value);
        m_db.execute(insert);
        // A returned row means that the insert took place; its id is read before finish() drops
        // the result.
        added.isNew = insert.next();
        const qint64 id = added.isNew ? insert.value(0).toLongLong() : 0;
        insert.finish();
        const QByteArray stored(reinterpret_cast<const char *>(bytes.data()),
                                static_cast<qsizetype>(bytes.size()));
        if (added.isNew) {
            QSqlQuery store =
                m_db.prepared(u"INSERT INTO readout_image (readout_id, image) VALUES (?, ?)"_s);
            store.addBindValue(id);
            store.addBindValue(stored);
            m_db.execute(store);
            m_auditLog.audit(u"add"_s, image.LimiterId(), image.InstallDate(), added.hash,
                             OriginText(origin) + u' ' + from);
            return;
        }
        // A readout known already: its stored image or the row kept beside it, if damaged or
        // gone, is these bytes and what they say again.
        QSqlQuery kept = m_db.prepared(u"SELECT "_s + CheckedColumns() + u" WHERE r.sha256 = ?"_s);
        kept.addBindValue(added.hash);
        m_db.execute(kept);
        // An intact readout leaves here with nothing written and no audit entry.
        if (!kept.next() || !rowDamage(added.hash, kept, 0))
            return;
        // Read before finish(), while the row is still at hand. With no image row an UPDATE would
        // change nothing, so the bytes are inserted instead.
        const bool imageGone = kept.isNull(ReadoutRow::kColumnCount + 2);
        kept.finish();
        // Both statements take the image first and the hash second, so the same two bindings serve
        // either.
        QSqlQuery repair = m_db.prepared(
            imageGone ? u"INSERT INTO readout_image (image, readout_id) SELECT ?, id FROM "
                        "readout WHERE sha256 = ?"_s
                      : u"UPDATE readout_image SET image = ? WHERE readout_id = (SELECT id "
                        "FROM readout WHERE sha256 = ?)"_s);
        repair.addBindValue(stored);
        repair.addBindValue(added.hash);
        m_db.execute(repair);
        // The crane is set again as well, since the row may be filed under the wrong one. The time
        // of arrival, origin and source are left as they were: a repair does not make the readout
        // look newly archived.
        QStringList assignments{u"crane_id = ?"_s};
        for (const QString &column : ReadoutRow::kColumns)
            assignments.append(column + u" = ?"_s);
        QSqlQuery columns = m_db.prepared(u"UPDATE readout SET "_s + assignments.join(u", "_s) +
                                          u" WHERE sha256 = ?"_s);
        columns.addBindValue(crane);
        for (const QVariant &value : row.values)
            columns.addBindValue(value);
        columns.addBindValue(added.hash);
        m_db.execute(columns);
        added.repaired = true;
        m_auditLog.audit(u"repair"_s, image.LimiterId(), image.InstallDate(), added.hash,
                         OriginText(origin) + u' ' + from);
    }
}

// `first` is the position of the hash, and the offsets follow ReadoutColumns() one by one. An
// origin other than "device" is read as a file.
ArchivedReadout ArchiveReadouts::readoutAt(const QSqlQuery &query, int first)
{
    ArchivedReadout r;
    r.hash = query.value(first).toString();
    r.limiterId = static_cast<std::uint16_t>(query.value(first + 1).toUInt());
    r.installDate = static_cast<std::uint16_t>(query.value(first + 2).toUInt());
    r.readingTime = query.value(first + 3).toString();
    r.blockCount = query.value(first + 4).toInt();
    r.motorMinutes = static_cast<std::uint32_t>(query.value(first + 5).toLongLong());
    r.overloadMinutes = static_cast<std::uint32_t>(query.value(first + 6).toLongLong());
    r.cycles = {static_cast<std::uint32_t>(query.value(first + 7).toLongLong()),
                static_cast<std::uint32_t>(query.value(first + 8).toLongLong())};
    r.archivedAt = QDateTime::fromString(query.value(first + 9).toString(), Qt::ISODateWithMs);
    r.origin = query.value(first + 10).toString() == u"device"_s ? ReadoutOrigin::Device
                                                                 : ReadoutOrigin::File;
    r.source = query.value(first + 11).toString();
    return r;
}

// The query comes prepared and bound, with ReadoutColumns() as its first columns.
std::vector<ArchivedReadout> ArchiveReadouts::listed(QSqlQuery &query) const
{
    m_db.execute(query);
    std::vector<ArchivedReadout> readouts;
    while (query.next())
        readouts.push_back(readoutAt(query, 0));
    return readouts;
}

std::vector<ArchivedReadout> ArchiveReadouts::readouts(std::uint16_t limiterId,
                                                       std::uint16_t installDate) const
{
    // For a crane that is not in the archive the inner SELECT gives null, which equals no
    // crane_id, so the list is empty. Readouts with equal motor minutes are ordered by arrival,
    // then by id.
    QSqlQuery query = m_db.prepared(u"SELECT "_s + ReadoutColumns() +
                                    u" FROM readout WHERE crane_id = (SELECT id FROM crane WHERE "
                                    "limiter_id = ? AND install_date = ?) "
                                    "ORDER BY motor_minutes, archived_at, id"_s);
    query.addBindValue(int{limiterId});
    query.addBindValue(int{installDate});
    return listed(query);
}

std::vector<ArchivedReadout> ArchiveReadouts::findReadouts(const QString &hashPrefix) const
{
    const QString prefix = hashPrefix.toLower();
    for (QChar c : prefix) {
        // Letting through only digits and the letters a to f also keeps the wildcards of LIKE out
        // of the pattern: "3A" becomes "3a%", while "3_" finds nothing. An empty prefix passes and
        // lists every readout.
        if (!c.isDigit() && (c < u'a' || c > u'f'))
            return {};
    }
    QSqlQuery query = m_db.prepared(u"SELECT "_s + ReadoutColumns() +
                                    u" FROM readout WHERE sha256 LIKE ? ORDER BY sha256"_s);
    query.addBindValue(QString(prefix + u'%'));
    return listed(query);
}

void ArchiveReadouts::failDamaged(const QString &hash, const QString &why) const
{
    // The row is looked up again to name the crane and the source in the message; if it is not
    // found, the hash stands alone.
    const std::vector<ArchivedReadout> found = findReadouts(hash);
    const QString which =
        found.empty() ? QString() : u" ("_s + ReadoutDetails(found.front()) + u')';
    throw ArchiveError(u"Ключ %1%2 в архиве %3 повреждён: %4. Импорт файла этого ключа "
                       "восстановит его."_s.arg(hash.toLower(), which, m_db.address().text(), why));
}

// None means that the archive has no such readout, while a damaged one throws. The hash must be
// whole, as it is matched by equality and not by prefix.
std::optional<ostrevik::KeyImage> ArchiveReadouts::image(const QString &hash) const
{
    QSqlQuery query = m_db.prepared(u"SELECT "_s + CheckedColumns() + u" WHERE r.sha256 = ?"_s);
    query.addBindValue(hash.toLower());
    m_db.execute(query);
    if (!query.next())
        return std::nullopt;
    if (const std::optional<QString> why = rowDamage(hash.toLower(), query, 0))
        failDamaged(hash, *why);
    const QByteArray bytes = query.value(ReadoutRow::kColumnCount + 2).toByteArray();
    return ostrevik::ImageFromBytes(
        {reinterpret_cast<const std::uint8_t *>(bytes.constData()), ostrevik::kImageSize});
}

std::vector<DamagedReadout> ArchiveReadouts::verify(const Progress &progress) const
{
    QSqlQuery count = m_db.prepared(u"SELECT count(*) FROM readout"_s);
    m_db.execute(count);
    // Used only for the progress; the batches themselves do not depend on it.
    const int total = count.next() ? count.value(0).toInt() : 0;
    count.finish();
    // In batches by id: every image is read once, and only a batch of them is held at once.
    QSqlQuery batch =
        m_db.prepared(u"SELECT r.id, "_s + ReadoutColumns(u"r."_s) + u", "_s + CheckedColumns() +
                      u" WHERE r.id > ? ORDER BY r.id LIMIT %1"_s.arg(kCheckBatch));
    batch.setForwardOnly(true);
    std::vector<DamagedReadout> damaged;
    qint64 last = -1;
    int done = 0;
    for (bool more = true; more;) {
        batch.addBindValue(last);
        m_db.execute(batch);
        // The whole batch is read and its result closed before the progress is told, so the
        // callback does not run in the middle of an open query.
        std::vector<ArchivedReadout> rows;
        std::vector<std::optional<QString>> whys;
        while (batch.next()) {
            last = batch.value(0).toLongLong();
            rows.push_back(readoutAt(batch, 1));
            // Position 0 holds the id and 1 to 12 the listed columns, so the checked ones begin at
            // 13.
            whys.push_back(rowDamage(rows.back().hash, batch, 1 + kReadoutColumnCount));
        }
        batch.finish();
        // Only a full batch can have more behind it: 300 readouts are read as 128, 128 and 44, and
        // 256 as 128, 128 and an empty batch that ends the loop.
        more = static_cast<int>(rows.size()) == kCheckBatch;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (whys[i])
                damaged.push_back({std::move(rows[i]), *whys[i]});
            // Readouts added during the check can take the count past the total, which then grows
            // with it: after a total of 5, the sixth is told as 6 of 6. When the callback stops
            // the check, the damage found so far is still returned.
            if (progress && !progress(++done, std::max(total, done))) {
                more = false;
                break;
            }
        }
    }
    // The batches came in the order of the ids; the result is ordered by hash.
    std::sort(damaged.begin(), damaged.end(), [](const DamagedReadout &a, const DamagedReadout &b) {
        return a.readout.hash < b.readout.hash;
    });
    return damaged;
}

bool ArchiveReadouts::remove(const QString &hash)
{
    bool removed = false;
    m_db.inTransaction([&] {
        // Read before the rows are deleted, since the audit entry describes the readout from them.
        const std::vector<ArchivedReadout> found = findReadouts(hash);
        // The images go first because they are found through the readout row, which the next
        // statement deletes.
        QSqlQuery image = m_db.prepared(u"DELETE FROM readout_image WHERE readout_id IN (SELECT id "
                                        "FROM readout WHERE sha256 = ?)"_s);
        image.addBindValue(hash.toLower());
        m_db.execute(image);
        QSqlQuery readout = m_db.prepared(u"DELETE FROM readout WHERE sha256 = ?"_s);
        readout.addBindValue(hash.toLower());
        m_db.execute(readout);
        // The deletion matches the whole hash, so a shortened one removes nothing and gives false,
        // even where findReadouts() found a readout by it.
        removed = readout.numRowsAffected() > 0;
        if (removed && found.size() == 1) {
            const ArchivedReadout &r = found.front();
            m_auditLog.audit(u"remove"_s, r.limiterId, r.installDate, r.hash,
                             ReadoutDetails(r) + u", в архиве с "_s +
                                 ArchiveConnection::timeText(r.archivedAt));
        }
    });
    return removed;
}
