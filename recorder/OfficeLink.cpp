/*
 * Moves what waits in the local archive to the office, one delivery at a time, and keeps the state
 * the windows show. restart() and the local recorder's signals lead to deliver(). A delivery or a
 * direct send() ends in reached(), which resets the retry pause, or in lost(), which arms the
 * retry timer and has countWaiting() ask the local archive what is left. m_delivering and m_again
 * fold requests that overlap into one further run.
 */
#include "OfficeLink.h"

#include "AppMessages.h"
#include "ArchiveError.h"
#include "ArchiveSettings.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace
{

// Throws when no office is set instead of falling back to the local address, which would make the
// local archive its own office.
ArchiveAddress OfficeAddress()
{
    const std::optional<ArchiveAddress> office = ArchiveSettings::officeAddress();
    if (!office)
        throw ArchiveError(u"архив офиса не задан"_s);
    return *office;
}

// Both texts count, so a conflict whose text has changed on either side is a different one and
// setConflicts() announces it.
bool SameConflict(const OfficeConflict &a, const OfficeConflict &b)
{
    return a.limiterId == b.limiterId && a.installDate == b.installDate && a.field == b.field &&
           a.siteText == b.siteText && a.officeText == b.officeText;
}

struct Delivered {
    DeliveryReport report;
    std::vector<OfficeConflict> conflicts;
};

} // namespace

OfficeLink::OfficeLink(ArchiveRecorder &local, MessageService &messages, QObject *parent)
    : QObject(parent), m_local(local), m_messages(messages),
      m_office(std::make_unique<ArchiveRecorder>(messages, OfficeAddress))
{
    // Single shot, because lost() starts it anew after a failure with a pause that differs each
    // time.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { deliver(); });
    connect(&m_local, &ArchiveRecorder::kept, this, [this] { deliver(); });
    // A design edited in "Ресурс" is kept here first, and goes on at once like a readout.
    connect(&m_local, &ArchiveRecorder::edited, this, [this] { deliver(); });
    connect(&m_local, &ArchiveRecorder::notKept, this, &OfficeLink::send);
    // Nothing can be connected to this object yet, so the signals emitted here reach no one; what
    // matters is the reset state and the first delivery.
    restart();
}

bool OfficeLink::showsOffice() const
{
    return m_state.office && m_state.reach != Reach::Unreachable;
}

ArchiveAddress OfficeLink::watchedAddress()
{
    return ArchiveSettings::officeAddress().value_or(ArchiveSettings::localAddress());
}

// Leaves m_delivering alone: if a delivery is under way, the deliver() at the end only sets
// m_again, and the new run starts when the old one finishes. m_told also stays, which keeps the
// message to one per run of the program.
void OfficeLink::restart()
{
    m_retry.stop();
    m_pause = kFirstRetry;
    m_state = State{};
    m_state.office = ArchiveSettings::hasOffice();
    setConflicts({});
    emit stateChanged();
    emit officeChanged();
    deliver();
}

void OfficeLink::deliver()
{
    if (!m_state.office)
        return;
    // However many requests come during a delivery, they add up to one more run.
    if (m_delivering) {
        m_again = true;
        return;
    }
    // This run takes the place of the pending retry; should it fail, lost() arms the timer again.
    m_retry.stop();
    m_delivering = true;
    m_again = false;
    // Called last on both paths. After a failure, the deliver() it may start stops the timer that
    // lost() has just armed, so the repeat runs at once.
    const auto finished = [this] {
        m_delivering = false;
        if (m_again)
            deliver();
    };
    m_office->run(
        this,
        [](KeyArchive &office, KeyArchive &local) {
            // The conflicts are read after the delivery, so that the list includes what this run
            // found or settled.
            Delivered done{OfficeDelivery(local, office).deliver(), {}};
            done.conflicts = OfficeDelivery::conflicts(local);
            return done;
        },
        [this, finished](const Delivered &done) {
            m_state.waiting = done.report.waiting;
            reached();
            setConflicts(done.conflicts);
            if (done.report.delivered > 0)
                emit delivered();
            // A run asked for meanwhile may be the one that brings down what was announced.
            if (!m_again)
                emit broughtDown();
            finished();
        },
        [this, finished](const QString &reason) {
            lost(reason);
            finished();
        });
}

// A retry already armed stays armed, so after a successful send() the readouts waiting locally
// still get their delivery.
void OfficeLink::reached()
{
    m_pause = kFirstRetry;
    m_state.reach = Reach::Reachable;
    m_state.since = {};
    m_state.reason.clear();
    emit stateChanged();
}

void OfficeLink::lost(const QString &reason)
{
    // Only the first failure of an outage sets the time; the retries that fail after it keep it.
    if (m_state.reach != Reach::Unreachable)
        m_state.since = QDateTime::currentDateTime();
    m_state.reach = Reach::Unreachable;
    m_state.reason = reason;
    emit stateChanged();
    // A failed send() while a retry is pending neither postpones it nor lengthens the pause.
    // Failures in a row wait 1, 2, 4, 8, 16 and then 30 seconds, since doubling 16 gives 32, which
    // the limit cuts.
    if (!m_retry.isActive()) {
        m_retry.start(m_pause);
        m_pause = std::min(m_pause * 2, kRetryLimit);
    }
    countWaiting();
}

void OfficeLink::countWaiting()
{
    // The local archive keeps since when the office is away, across the runs of the program.
    m_local.run(
        this,
        [reason = m_state.reason](KeyArchive &local) {
            // The failure is noted before the outage is read back, so that the answer can already
            // reflect it.
            OfficeDelivery::noteUnreachable(local, reason);
            const std::optional<OfficeOutage> outage = OfficeDelivery::outage(local);
            return std::pair(OfficeDelivery::waiting(local), outage ? outage->since : QDateTime());
        },
        [this](const std::pair<int, QDateTime> &counted) {
            m_state.waiting = counted.first;
            // The answer comes later, when the office may have been reached again; the time is
            // then left empty as reached() set it.
            if (m_state.reach == Reach::Unreachable && counted.second.isValid())
                m_state.since = counted.second.toLocalTime();
            emit stateChanged();
            // Once a run: the state line of the archive window follows the retries.
            if (m_state.waiting > 0 && m_state.reach == Reach::Unreachable && !m_told) {
                // Set before the message is shown, so that another count answered meanwhile does
                // not tell it twice.
                m_told = true;
                ShowMessage(
                    m_messages,
                    u"Считывания сохранены на этом компьютере и ждут отправки в офис: %1"_s.arg(
                        m_state.reason));
            }
        },
        // The local archive's own failure has been told with the readout.
        [](const QString &) {});
}

// Goes past deliver() and its flags, as this readout is not in the local archive for a delivery to
// find.
void OfficeLink::send(const ostrevik::KeyImage &image, ReadoutOrigin origin, const QString &source)
{
    if (!m_state.office)
        return;
    m_office->run(
        this, [image, origin, source](KeyArchive &office) { office.add(image, origin, source); },
        [this] {
            reached();
            emit delivered();
        },
        [this](const QString &reason) { lost(reason); });
}

void OfficeLink::settle(const OfficeConflict &conflict, bool takeSiteText)
{
    // Works on a copy: setConflicts() compares the new list with m_conflicts, and one edited in
    // place would show no difference and emit nothing.
    std::vector<OfficeConflict> left = m_conflicts;
    std::erase_if(left, [&](const OfficeConflict &c) { return SameConflict(c, conflict); });
    setConflicts(std::move(left));
    m_local.run(
        this,
        [conflict, takeSiteText](KeyArchive &local) {
            OfficeDelivery::settle(local, conflict, takeSiteText);
        },
        [this] { deliver(); },
        [this](const QString &message) {
            m_local.report(u"Выбор не сохранён в архиве ключей: %1"_s.arg(message));
        });
}

void OfficeLink::setConflicts(std::vector<OfficeConflict> conflicts)
{
    // Compared before the move overwrites the old list. The order counts too, so the same
    // conflicts in another order are announced as a change.
    const bool same = std::ranges::equal(conflicts, m_conflicts, SameConflict);
    m_conflicts = std::move(conflicts);
    if (!same)
        emit conflictsChanged();
}

QString OfficeLink::addressText()
{
    return ArchiveSettings::givenAddress();
}

// Empty without an office. With two readouts waiting behind a reachable one it gives "офис:
// доступен; ждут отправки: 2".
QString OfficeLink::stateText() const
{
    if (!m_state.office)
        return {};
    QStringList parts;
    switch (m_state.reach) {
    case Reach::Unknown:
        parts << u"офис: проверка связи…"_s;
        break;
    case Reach::Reachable:
        parts << u"офис: доступен"_s;
        break;
    case Reach::Unreachable:
        // Both values go into one arg() call, so a %1 within the reason is not taken for a place
        // to fill.
        parts << u"нет связи с офисом с %1: %2"_s.arg(m_state.since.toString(u"HH:mm"_s),
                                                      m_state.reason);
        break;
    }
    if (m_state.waiting > 0)
        parts << u"ждут отправки: %1"_s.arg(m_state.waiting);
    return parts.join(u"; "_s);
}

void OfficeLink::useAddress(const QString &text, QObject *context, std::function<void()> done,
                            std::function<void(const QString &)> failed)
{
    bool server = false;
    try {
        // Blank text is not parsed and goes to the local recorder. A text that does not parse
        // fails here, before either recorder is asked to change.
        server = !text.trimmed().isEmpty() &&
                 ArchiveAddress::parse(text).engine() == ArchiveAddress::Engine::PostgreSQL;
    } catch (const ArchiveError &error) {
        return failed(error.message());
    }
    // The office is opened on its own thread, the local file on the recorder's.
    (server ? *m_office : m_local)
        .useAddress(
            text, context,
            [this, done = std::move(done)] {
                // Runs before done(), so that the caller already finds the new state.
                restart();
                done();
            },
            std::move(failed));
}
