/*
 * Turns a change into the space-separated text of a notification and back, refusing text that does
 * not fit.
 */
#include "ArchiveChange.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString ArchiveChange::payload() const
{
    // The separator is added only with a hash; a trailing space would make split() see a fifth,
    // empty field.
    QString text = u"%1 %2 %3 %4"_s.arg(id).arg(action).arg(limiterId).arg(installDate);
    if (!hash.isEmpty())
        text += u' ' + hash;
    return text;
}

std::optional<ArchiveChange> ArchiveChange::fromPayload(const QString &payload)
{
    const QStringList fields = payload.split(u' ');
    if (fields.size() != 4 && fields.size() != 5)
        return std::nullopt;
    ArchiveChange change;
    bool idRead = false;
    bool limiterRead = false;
    bool dateRead = false;
    change.id = fields[0].toLongLong(&idRead);
    change.action = fields[1];
    const uint limiter = fields[2].toUInt(&limiterRead);
    const uint date = fields[3].toUInt(&dateRead);
    // Numbers are read wider than they are stored, so 65536 is refused here instead of becoming 0
    // in the cast.
    if (!idRead || !limiterRead || !dateRead || change.action.isEmpty() || limiter > 0xFFFF ||
        date > 0xFFFF)
        return std::nullopt;
    change.limiterId = static_cast<std::uint16_t>(limiter);
    change.installDate = static_cast<std::uint16_t>(date);
    if (fields.size() == 5)
        change.hash = fields[4];
    return change;
}
