// Which archives are in force: the local file and the office, from the environment and the
// settings, and the one look that takes the server of an older setting as the office.
#include "TestPaths.h"

#include "ArchiveError.h"
#include "ArchiveSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{

// Sets up the environment variables and the saved settings, then compares the local file and
// office server that ArchiveSettings answers with, and what it leaves saved. The helpers write and
// read both sources with an empty string standing for absent, so one table row can describe a
// whole starting state and its outcome. The variables and the settings store outlive a test
// function, so cleanup() wipes both before the next row starts. UseTestPaths() has to run first,
// in initTestCase(), because the helpers write to the user-scope store.
const QString kServer = u"postgresql://ostrevik@127.0.0.1:5432/keys"_s;
const QString kOtherServer = u"postgresql://ostrevik@127.0.0.1:5433/fleet"_s;
const QString kFile = u"sqlite:/srv/keys/site.sqlite"_s;
const QString kOtherFile = u"sqlite:/srv/keys/env.sqlite"_s;

// Names the store outright, so the result does not depend on what the test program is called.
// Save() writes here and ArchiveSettings has to find it, so both must use the same names.
// QSettings cannot be copied: it is returned straight from the expression, and a named local would
// not compile.
QSettings Program()
{
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, u"Ostrevik"_s,
                     u"Ostrevik"_s);
}

// An empty value unsets the variable instead of setting it to an empty text, so a blank column
// really means that the variable is not there.
void Put(const char *variable, const QString &value)
{
    if (value.isEmpty())
        qunsetenv(variable);
    else
        qputenv(variable, value.toUtf8());
}

void Save(const QString &key, const QString &value)
{
    QSettings settings = Program();
    if (value.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, value);
}

// A missing key gives a null string, which compares equal to the empty text the tables use for
// "nothing saved".
QString Saved(const QString &key)
{
    return Program().value(key).toString();
}

// Turns "no office" into an empty text, so one string column covers both cases. Asking is not a
// plain read: officeAddress() may move an older server setting while it answers.
QString OfficeText()
{
    const std::optional<ArchiveAddress> office = ArchiveSettings::officeAddress();
    return office ? office->text() : QString();
}

} // namespace

class ArchiveSettingsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase() { UseTestPaths(m_folder); }
    // Qt Test calls this after each data row, not just after each function, so a row starts with
    // neither variables nor settings of the row before.
    void cleanup()
    {
        qunsetenv("OSTREVIK_ARCHIVE");
        qunsetenv("OSTREVIK_OFFICE");
        Program().clear();
    }

    // The first four columns are the starting state, the last four the answers and what must be
    // saved afterwards.
    void addressesInForce_data()
    {
        QTest::addColumn<QString>("archiveVariable");
        QTest::addColumn<QString>("officeVariable");
        QTest::addColumn<QString>("savedAddress");
        QTest::addColumn<QString>("savedOffice");
        QTest::addColumn<QString>("local");  // empty: the user's own file
        QTest::addColumn<QString>("office"); // empty: none
        QTest::addColumn<QString>("addressAfter");
        QTest::addColumn<QString>("officeAfter");
        const QString none;
        QTest::newRow("nothing set")
            << none << none << none << none << none << none << none << none;
        QTest::newRow("a saved file")
            << none << none << kFile << none << kFile << none << kFile << none;
        QTest::newRow("a saved server becomes the office")
            << none << none << kServer << none << none << kServer << none << kServer;
        // The move never replaces an office chosen since: the old server is dropped from
        // archive/address and kOtherServer stays.
        QTest::newRow("a saved server beside an office chosen since")
            << none << none << kServer << kOtherServer << none << kOtherServer << none
            << kOtherServer;
        QTest::newRow("a saved file and office")
            << none << none << kFile << kServer << kFile << kServer << kFile << kServer;
        QTest::newRow("a file in the environment over a saved server")
            << kOtherFile << none << kServer << none << kOtherFile << kServer << none << kServer;
        // A server from the environment is in force for the run but is not written down, so
        // officeAfter stays empty.
        QTest::newRow("a server in the environment beside a saved file")
            << kServer << none << kFile << none << kFile << kServer << kFile << none;
        QTest::newRow("a server in the environment over a saved office")
            << kServer << none << none << kOtherServer << none << kServer << none << kOtherServer;
        QTest::newRow("OSTREVIK_OFFICE over a server in OSTREVIK_ARCHIVE")
            << kServer << kOtherServer << none << none << none << kOtherServer << none << none;
        QTest::newRow("OSTREVIK_OFFICE over a saved office, local from OSTREVIK_ARCHIVE")
            << kOtherFile << kOtherServer << kFile << kServer << kOtherFile << kOtherServer << kFile
            << kServer;
    }
    void addressesInForce()
    {
        QFETCH(QString, archiveVariable);
        QFETCH(QString, officeVariable);
        QFETCH(QString, savedAddress);
        QFETCH(QString, savedOffice);
        QFETCH(QString, local);
        QFETCH(QString, office);
        QFETCH(QString, addressAfter);
        QFETCH(QString, officeAfter);
        Put("OSTREVIK_ARCHIVE", archiveVariable);
        Put("OSTREVIK_OFFICE", officeVariable);
        Save(u"archive/address"_s, savedAddress);
        Save(u"archive/office"_s, savedOffice);
        const QString expectedLocal =
            local.isEmpty() ? ArchiveAddress::local().text() : ArchiveAddress::parse(local).text();
        // Asked twice, in either order: the move of an older setting happens once and gives
        // the same answers afterwards.
        for (int round = 0; round < 2; ++round) {
            if (round == 0) {
                QCOMPARE(OfficeText(), office);
                QCOMPARE(ArchiveSettings::localAddress().text(), expectedLocal);
            } else {
                QCOMPARE(ArchiveSettings::localAddress().text(), expectedLocal);
                QCOMPARE(OfficeText(), office);
            }
            // Holds in the rows with a server in OSTREVIK_ARCHIVE too: the local archive is a file
            // whatever the variable names.
            QCOMPARE(ArchiveSettings::localAddress().engine(), ArchiveAddress::Engine::SQLite);
            QCOMPARE(Saved(u"archive/address"_s), addressAfter);
            QCOMPARE(Saved(u"archive/office"_s), officeAfter);
        }
    }

    // Writes the old setting directly, as saveAddress() would sort the server into the office by
    // itself. The first localAddress() call performs the move, so the file saved next takes an
    // empty place and leaves kServer alone.
    void movedServerStaysTheOfficeWhenAFileIsChosenLater()
    {
        Save(u"archive/address"_s, kServer);
        QCOMPARE(ArchiveSettings::localAddress().text(), ArchiveAddress::local().text());
        ArchiveSettings::saveAddress(kFile);
        QCOMPARE(ArchiveSettings::localAddress().text(), kFile);
        QCOMPARE(OfficeText(), kServer);
    }

    void addressGivenInTheWindow_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("addressAfter");
        QTest::addColumn<QString>("officeAfter");
        QTest::newRow("a server: the office") << kOtherServer << kFile << kOtherServer;
        QTest::newRow("a file: the local archive") << kOtherFile << kOtherFile << kServer;
        QTest::newRow("nothing: no office, the user's own file")
            << u"  "_s << QString() << QString();
    }
    // Starts from a file and an office, kFile and kServer, and gives a third address. A server
    // replaces only the office, a file only the local address, and blanks clear both.
    void addressGivenInTheWindow()
    {
        QFETCH(QString, given);
        QFETCH(QString, addressAfter);
        QFETCH(QString, officeAfter);
        ArchiveSettings::saveAddress(kFile);
        ArchiveSettings::saveAddress(kServer);
        ArchiveSettings::saveAddress(given);
        QCOMPARE(ArchiveSettings::savedAddress(), addressAfter);
        QCOMPARE(ArchiveSettings::savedOfficeAddress(), officeAfter);
    }

    void refusedAddresses_data()
    {
        QTest::addColumn<QString>("archiveVariable");
        QTest::addColumn<QString>("officeVariable");
        QTest::newRow("a file named as the office") << QString() << kFile;
        QTest::newRow("a password in the office") << QString() << u"postgresql://u:pw@h/k"_s;
        QTest::newRow("a password in OSTREVIK_ARCHIVE") << u"postgresql://u:pw@h/k"_s << QString();
    }
    // The office is what is asked for even when the password stands in OSTREVIK_ARCHIVE: a server
    // there may be the office, so that variable is checked as well.
    void refusedAddresses()
    {
        QFETCH(QString, archiveVariable);
        QFETCH(QString, officeVariable);
        Put("OSTREVIK_ARCHIVE", archiveVariable);
        Put("OSTREVIK_OFFICE", officeVariable);
        QVERIFY_THROWS_EXCEPTION(ArchiveError, ArchiveSettings::officeAddress());
    }
};

QTEST_GUILESS_MAIN(ArchiveSettingsTest)
#include "ArchiveSettingsTest.moc"
