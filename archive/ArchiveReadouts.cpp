#include "ArchiveReadouts.h"

#include "ArchiveAuditLog.h"
#include "ArchiveConnection.h"
#include "ArchiveCranes.h"
#include "ArchiveError.h"

#include "HeaderText.h"
#include "LifeInputsText.h"
#include "LongTermSummary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace
{

const QString kReadoutColumns =
    u"sha256, limiter_id, install_date, reading_time, block_count, motor_minutes, "
    "overload_minutes, cycles1, cycles2, archived_at, origin, source"_s;

std::uint32_t TotalCycles(const ostrevik::KeyImage &image, int winch)
{
    std::uint32_t total = 0;
    for (int band = 1; band <= ostrevik::kBandCount; ++band)
        total += image.CycleCount(winch, band);
    return total;
}

QString OriginText(ReadoutOrigin origin)
{
    return origin == ReadoutOrigin::Device ? u"device"_s : u"file"_s;
}

QString Sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString ReadoutDetails(const ArchivedReadout &r)
{
    return u"ограничитель %1, установка %2, считан %3, моточасы %4:%5, %6 %7"_s.arg(r.limiterId)
        .arg(r.installDate, 4, 10, QChar(u'0'))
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

QString ArchiveReadouts::lifeInputs(const ostrevik::KeyImage &image)
{
    // The separator only shapes the summary's texts, which are not kept.
    return QString::fromStdString(ostrevik::FormatLifeInputs(ostrevik::BuildSummary(image, ".")));
}

std::optional<QString> ArchiveReadouts::damage(const QString &hash, const QByteArray &bytes)
{
    if (bytes.isNull())
        return u"образ ключа отсутствует"_s;
    if (bytes.size() != static_cast<qsizetype>(ostrevik::kImageSize))
        return u"записано %1 байт вместо 65536"_s.arg(bytes.size());
    if (Sha256(bytes) != hash)
        return u"сохранённые байты не совпадают с его SHA-256"_s;
    return std::nullopt;
}

QString ArchiveReadouts::hashOf(const ostrevik::KeyImage &image)
{
    const auto &bytes = image.bytes();
    return QString::fromLatin1(
        QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
            QCryptographicHash::Sha256)
            .toHex());
}

ArchiveReadouts::Added ArchiveReadouts::add(const ostrevik::KeyImage &image, ReadoutOrigin origin,
                                            const QString &source)
{
    Added added{hashOf(image), false};
    const auto &bytes = image.bytes();
    // One form whoever keeps the readout (the window, the import, the command line), the one
    // the system's own programs show.
    const QString from = origin == ReadoutOrigin::File ? QDir::toNativeSeparators(source) : source;
    m_db.inTransaction([&] {
        const qint64 crane = m_cranes.craneId(image.LimiterId(), image.InstallDate());
        QSqlQuery insert =
            m_db.prepared(u"INSERT INTO readout (crane_id, "_s + kReadoutColumns +
                          u", life_inputs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                          "ON CONFLICT (sha256) DO NOTHING RETURNING id"_s);
        insert.addBindValue(crane);
        insert.addBindValue(added.hash);
        insert.addBindValue(int{image.LimiterId()});
        insert.addBindValue(int{image.InstallDate()});
        insert.addBindValue(QString::fromStdString(ostrevik::ReadingTimeText(image)));
        insert.addBindValue(int{image.BlockCount()});
        insert.addBindValue(qint64{image.MotorHours().totalMinutes()});
        insert.addBindValue(qint64{image.OverloadMotorHour().totalMinutes()});
        insert.addBindValue(qint64{TotalCycles(image, 1)});
        insert.addBindValue(qint64{TotalCycles(image, 2)});
        insert.addBindValue(ArchiveConnection::timeText(QDateTime::currentDateTimeUtc()));
        insert.addBindValue(OriginText(origin));
        insert.addBindValue(ArchiveConnection::text(from));
        insert.addBindValue(lifeInputs(image));
        m_db.execute(insert);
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
        // A readout known already: its stored image, if damaged or gone, is these bytes.
        // Bytes equal to these have their hash, so a comparison spares hashing them again.
        const std::optional<QByteArray> kept = storedImage(added.hash);
        if (!kept || *kept == stored)
            return;
        QSqlQuery repair = m_db.prepared(
            kept->isNull() ? u"INSERT INTO readout_image (image, readout_id) SELECT ?, id FROM "
                             "readout WHERE sha256 = ?"_s
                           : u"UPDATE readout_image SET image = ? WHERE readout_id = (SELECT id "
                             "FROM readout WHERE sha256 = ?)"_s);
        repair.addBindValue(stored);
        repair.addBindValue(added.hash);
        m_db.execute(repair);
        // The upgrade that kept the inputs of each readout passed over a damaged image.
        QSqlQuery inputs = m_db.prepared(u"UPDATE readout SET life_inputs = ? WHERE sha256 = ?"_s);
        inputs.addBindValue(lifeInputs(image));
        inputs.addBindValue(added.hash);
        m_db.execute(inputs);
        added.repaired = true;
        m_auditLog.audit(u"repair"_s, image.LimiterId(), image.InstallDate(), added.hash,
                         OriginText(origin) + u' ' + from);
    });
    return added;
}

std::vector<ArchivedReadout> ArchiveReadouts::listed(QSqlQuery &query) const
{
    m_db.execute(query);
    std::vector<ArchivedReadout> readouts;
    while (query.next()) {
        ArchivedReadout r;
        r.hash = query.value(0).toString();
        r.limiterId = static_cast<std::uint16_t>(query.value(1).toUInt());
        r.installDate = static_cast<std::uint16_t>(query.value(2).toUInt());
        r.readingTime = query.value(3).toString();
        r.blockCount = query.value(4).toInt();
        r.motorMinutes = static_cast<std::uint32_t>(query.value(5).toLongLong());
        r.overloadMinutes = static_cast<std::uint32_t>(query.value(6).toLongLong());
        r.cycles = {static_cast<std::uint32_t>(query.value(7).toLongLong()),
                    static_cast<std::uint32_t>(query.value(8).toLongLong())};
        r.archivedAt = QDateTime::fromString(query.value(9).toString(), Qt::ISODateWithMs);
        r.origin =
            query.value(10).toString() == u"device"_s ? ReadoutOrigin::Device : ReadoutOrigin::File;
        r.source = query.value(11).toString();
        readouts.push_back(std::move(r));
    }
    return readouts;
}

std::vector<ArchivedReadout> ArchiveReadouts::readouts(std::uint16_t limiterId,
                                                       std::uint16_t installDate) const
{
    QSqlQuery query = m_db.prepared(u"SELECT "_s + kReadoutColumns +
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
        if (!c.isDigit() && (c < u'a' || c > u'f'))
            return {};
    }
    QSqlQuery query = m_db.prepared(u"SELECT "_s + kReadoutColumns +
                                    u" FROM readout WHERE sha256 LIKE ? ORDER BY sha256"_s);
    query.addBindValue(QString(prefix + u'%'));
    return listed(query);
}

std::optional<QByteArray> ArchiveReadouts::storedImage(const QString &hash) const
{
    QSqlQuery query = m_db.prepared(u"SELECT i.image FROM readout r LEFT JOIN readout_image i ON "
                                    "i.readout_id = r.id WHERE r.sha256 = ?"_s);
    query.addBindValue(hash.toLower());
    m_db.execute(query);
    if (!query.next())
        return std::nullopt;
    return query.isNull(0) ? QByteArray() : query.value(0).toByteArray();
}

void ArchiveReadouts::failDamaged(const QString &hash, const QString &why) const
{
    const std::vector<ArchivedReadout> found = findReadouts(hash);
    const QString which =
        found.empty() ? QString() : u" ("_s + ReadoutDetails(found.front()) + u')';
    throw ArchiveError(u"Ключ %1%2 в архиве %3 повреждён: %4. Импорт файла этого ключа "
                       "восстановит его."_s.arg(hash.toLower(), which, m_db.address().text(), why));
}

std::optional<ostrevik::KeyImage> ArchiveReadouts::image(const QString &hash) const
{
    const std::optional<QByteArray> bytes = storedImage(hash);
    if (!bytes)
        return std::nullopt;
    if (const std::optional<QString> why = damage(hash.toLower(), *bytes))
        failDamaged(hash, *why);
    return ostrevik::ImageFromBytes(
        {reinterpret_cast<const std::uint8_t *>(bytes->constData()), ostrevik::kImageSize});
}

std::vector<DamagedReadout> ArchiveReadouts::verify(const Progress &progress) const
{
    const std::vector<ArchivedReadout> all = findReadouts(QString());
    const int total = static_cast<int>(all.size());
    std::vector<DamagedReadout> damaged;
    int done = 0;
    for (const ArchivedReadout &r : all) {
        // Removed by another program since the list was read: nothing to check.
        if (const std::optional<QByteArray> bytes = storedImage(r.hash)) {
            if (const std::optional<QString> why = damage(r.hash, *bytes))
                damaged.push_back({r, *why});
        }
        if (progress && !progress(++done, total))
            break;
    }
    return damaged;
}

bool ArchiveReadouts::remove(const QString &hash)
{
    bool removed = false;
    m_db.inTransaction([&] {
        const std::vector<ArchivedReadout> found = findReadouts(hash);
        QSqlQuery image = m_db.prepared(u"DELETE FROM readout_image WHERE readout_id IN (SELECT id "
                                        "FROM readout WHERE sha256 = ?)"_s);
        image.addBindValue(hash.toLower());
        m_db.execute(image);
        QSqlQuery readout = m_db.prepared(u"DELETE FROM readout WHERE sha256 = ?"_s);
        readout.addBindValue(hash.toLower());
        m_db.execute(readout);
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
