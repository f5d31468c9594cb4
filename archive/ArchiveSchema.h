#pragma once

#include <QString>

class ArchiveConnection;

// The archive's tables and their upgrades: one step per version, an archive of any older
// version brought up to date in one transaction.
class ArchiveSchema
{
public:
    // 2: the audit log. 3: each readout's inputs of the service-life assessment. 4: the
    // audit log chained. 5: the winches' calibration among the life inputs. 6: the delivery
    // of a computer's archive to the office's.
    static constexpr int kVersion = 6;

    explicit ArchiveSchema(ArchiveConnection &db);

    // Only an archive that is new or older is prepared, in one write transaction; a current
    // one is only read, so that opening it takes no write lock.
    void prepare();

    // Why an archive of a later version is refused.
    static QString newerArchive(const QString &address, int version);

private:
    int storedVersion() const;
    void createTables();
    void createAuditLog();
    // Fills the new column from the stored images once; a damaged image leaves it empty.
    void addLifeInputs();
    void chainAuditLog();
    void addCalibrationToLifeInputs();
    void addOfficeDelivery();
    // Writes the life inputs of every readout whose image is whole as that image gives them,
    // where `replaces` says the line kept stands for them.
    void deriveLifeInputs(bool (*replaces)(const QString &kept, const QString &derived));

    ArchiveConnection &m_db;
};
