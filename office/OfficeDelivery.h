#pragma once

#include "KeyArchive.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// An edit of this computer that the office did not take: it had changed the text since the
// edit started from it, and kept its own.
struct OfficeConflict {
    std::uint16_t limiterId = 0;
    std::uint16_t installDate = 0;
    QString field;      // "name", "site", "notes" or "design"
    QString siteText;   // the edit made on this computer
    QString officeText; // what the office keeps
};

struct DeliveryReport {
    int delivered = 0; // readouts this run made present at the office (new there or already there)
    int waiting = 0;   // readouts and edits still waiting after the run
    std::vector<OfficeConflict> conflicts; // found in this run
};

// Since when the office could not be reached, and the last reason why.
struct OfficeOutage {
    QDateTime since; // UTC
    QString reason;
};

// Brings what this computer's archive keeps to the office's: each readout whole (its row, its
// image and the audit entries up to its own in one office transaction, then noted here as
// sent), oldest first, then the edits of the cranes' texts, then the office's texts of this
// computer's cranes back. Every step at the office is decided there once, so that a delivery
// cut anywhere duplicates nothing when it runs again.
class OfficeDelivery
{
public:
    OfficeDelivery(KeyArchive &local, KeyArchive &office);
    // Throws ArchiveError when the office fails; what was delivered stays delivered.
    DeliveryReport deliver();
    // What waits in the local archive; needs no office.
    static int waiting(KeyArchive &local);
    // The conflicts not settled yet, and settling one: with `takeSiteText` the site's text
    // becomes a new edit (waiting, based on the office's text) that the next delivery writes;
    // either way the conflict is gone.
    static std::vector<OfficeConflict> conflicts(KeyArchive &local);
    static void settle(KeyArchive &local, const OfficeConflict &conflict, bool takeSiteText);

    // The random id this computer's archive was given once, under which the office keeps its
    // audit entries.
    static QString laptopId(KeyArchive &local);
    // The state of the link, kept in the local archive: the first failure since the office
    // was last reached starts an outage, reaching it ends one.
    static void noteReachable(KeyArchive &local);
    static void noteUnreachable(KeyArchive &local, const QString &reason);
    static std::optional<OfficeOutage> outage(KeyArchive &local);

    // Hears of each point between the steps of a run (counted from 1): inside each office
    // transaction, after it, inside the local one that notes it, and after that.
    void onStep(std::function<void(int step)> hook) { m_step = std::move(hook); }
    // What the run in hand or the last one did so far; after a failure too.
    const DeliveryReport &progress() const { return m_report; }

private:
    struct Waiting;
    struct Edit;

    void run();
    void deliverReadout(const Waiting &readout);
    std::optional<OfficeConflict> deliverEdit(const Edit &edit);
    void deliverEntries(qint64 upTo);
    void copyEntries(qint64 after, qint64 upTo);
    void bringDown();
    qint64 entriesSent();
    void noteSent(const QString &hash, qint64 entriesUpTo);
    void step();

    KeyArchive &m_local;
    KeyArchive &m_office;
    QString m_laptop;
    std::function<void(int)> m_step;
    int m_steps = 0;
    DeliveryReport m_report;
};
