// The windows of a program on a shared PostgreSQL archive follow what another connection
// changes, without a user's action: the archive window's crane row and readouts, the row of
// "Ресурс парка" and the design "Ресурс" shows, each crane's row alone, no list read anew.
#include "ArchiveEngine.h"
#include "FakeFileDialogService.h"
#include "FakeMessageService.h"
#include "FakePrintDialogService.h"
#include "SmallCraneKey.h"
#include "TestPaths.h"

#include "FleetModel.h"
#include "KeyArchive.h"
#include "OstrevikProgram.h"

#include "DesignClassification.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using ostrevik::KeyImage;

namespace
{

constexpr int kLimitMs = 60000;
constexpr auto Key = ostrevik::testing::SmallCraneKey;

// The program as start-up builds it on the archive OSTREVIK_ARCHIVE names at its start.
struct Program {
    FakeMessageService messages;
    FakeFileDialogService dialogs;
    FakePrintDialogService printDialogs;
    OstrevikProgram program{{messages, dialogs, printDialogs}};
};

// The row of the grid whose first column shows the limiter; -1 without one.
int RowOf(const QAbstractItemModel &model, int limiterId)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.index(r, 0).data().toInt() == limiterId)
            return r;
    return -1;
}

QString Cell(const QAbstractItemModel &model, int limiterId, int column)
{
    const int row = RowOf(model, limiterId);
    return row < 0 ? QString() : model.index(row, column).data().toString();
}

} // namespace

class LiveViewsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    ArchiveEngine m_engine;
    ArchiveAddress m_address;
    std::unique_ptr<Program> m_program;

    OstrevikProgram &program() { return m_program->program; }
    QTableView &cranesGrid()
    {
        return *program().archiveWindow.findChild<QTableView *>(u"cranesGrid"_s);
    }
    QTableWidget &readoutsGrid()
    {
        return *program().archiveWindow.findChild<QTableWidget *>(u"readoutsGrid"_s);
    }

private slots:
    void initTestCase()
    {
        if (!ArchiveEngine::isPostgres())
            QSKIP("a SQLite archive announces no changes");
        UseTestPaths(m_folder);
    }
    void init()
    {
        m_address = m_engine.freshAddress();
        KeyArchive(m_address).add(Key(8, 1), ReadoutOrigin::Device, u"COM1"_s);
        qputenv("OSTREVIK_ARCHIVE", m_address.text().toUtf8());
        m_program = std::make_unique<Program>();
        QTRY_VERIFY_WITH_TIMEOUT(program().archiveWatch.isListening(), kLimitMs);
        program().archiveAction->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(RowOf(*cranesGrid().model(), 8), 0, kLimitMs);
        program().archiveWindow.findChild<QAction *>(u"fleetAction"_s)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(program().fleetWindow.isVisible() &&
                                     program().fleetWindow.model().rowCount() == 1,
                                 kLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(program().recorder.pending(), 0, kLimitMs);
    }
    void cleanup() { m_program.reset(); }

    void anotherConnectionsChangesShowInTheWindowsAtOnce()
    {
        // Whatever comes, the lists are not read anew: only the changed crane's row.
        QSignalSpy cranesReset(cranesGrid().model(), &QAbstractItemModel::modelReset);
        QSignalSpy fleetReset(&program().fleetWindow.model(), &QAbstractItemModel::modelReset);
        const QAbstractItemModel &cranes = *cranesGrid().model();
        const FleetModel &fleet = program().fleetWindow.model();
        QCOMPARE(readoutsGrid().rowCount(), 1);
        KeyArchive other(m_address);

        other.add(Key(8, 2), ReadoutOrigin::File, u"/k/b.512"_s);
        QTRY_COMPARE_WITH_TIMEOUT(Cell(cranes, 8, 4), u"2"_s, kLimitMs);
        // The crane is on show: its readouts follow.
        QTRY_COMPARE_WITH_TIMEOUT(readoutsGrid().rowCount(), 2, kLimitMs);
        // The fleet's row is of the crane's latest readout now.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(fleet.fleetRow(0).hash),
                                  KeyArchive::hashOf(Key(8, 2)), kLimitMs);

        // A readout the user chose stays chosen while the crane is renamed elsewhere.
        readoutsGrid().selectRow(0);
        other.setCraneDetails(8, 2104, {u"КБ-403"_s, u"Порт"_s, {}});
        QTRY_COMPARE_WITH_TIMEOUT(Cell(cranes, 8, 2), u"КБ-403"_s, kLimitMs);
        QCOMPARE(program().archiveWindow.findChild<QLineEdit *>(u"craneNameEdit"_s)->text(),
                 u"КБ-403"_s);
        QCOMPARE(readoutsGrid().rowCount(), 2);
        QCOMPARE(readoutsGrid().currentRow(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(Cell(fleet, 8, ostrevik::kFleetName), u"КБ-403"_s, kLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(Cell(fleet, 8, ostrevik::kFleetSite), u"Порт"_s, kLimitMs);

        other.add(Key(9, 1), ReadoutOrigin::File, u"/k/c.512"_s);
        QTRY_COMPARE_WITH_TIMEOUT(RowOf(cranes, 9), 1, kLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(fleet.rowCount(), 2, kLimitMs);

        other.remove(KeyArchive::hashOf(Key(9, 1)));
        other.removeCrane(9, 2104);
        QTRY_COMPARE_WITH_TIMEOUT(RowOf(cranes, 9), -1, kLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(fleet.rowCount(), 1, kLimitMs);
        // The crane on show stayed on show throughout.
        QCOMPARE(readoutsGrid().rowCount(), 2);
        QCOMPARE(cranesReset.count(), 0);
        QCOMPARE(fleetReset.count(), 0);
    }

    void anotherConnectionsDesignShowsInTheServiceLife()
    {
        // A key this computer keeps: "Ресурс" takes its designs from this computer's archive,
        // which the delivery brings the office's designs of its cranes down to.
        program().recorder.keep(Key(8, 1), ReadoutOrigin::Device, u"COM1"_s);
        program().Form_Main.openImage(Key(8, 1), {});
        program().lifeWindow.showCurrentKey();
        QTRY_COMPARE_WITH_TIMEOUT(program().recorder.pending(), 0, kLimitMs);
        ostrevik::DesignClassification design;
        design.craneCapacity = 1234;
        KeyArchive(m_address).setCraneDesign(
            8, 2104, QString::fromStdString(ostrevik::FormatDesignClassification(design)));
        QTRY_COMPARE_WITH_TIMEOUT(program().lifeWindow.design().craneCapacity, 1234u, kLimitMs);

        // The user's own edit comes back announced too: it leaves the window as the user has it.
        int heard = 0;
        connect(&program().archiveWatch, &ArchiveWatch::changed, this, [&] { ++heard; });
        auto *readoutDate = program().lifeWindow.findChild<QDateEdit *>(u"readoutDate"_s);
        readoutDate->setDate(QDate(2026, 3, 15));
        program().lifeWindow.findChild<QSpinBox *>(u"craneCapacity"_s)->setValue(2345);
        QTRY_COMPARE_WITH_TIMEOUT(heard, 1, kLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(program().recorder.pending(), 0, kLimitMs);
        QCOMPARE(program().lifeWindow.design().craneCapacity, 2345u);
        QCOMPARE(readoutDate->date(), QDate(2026, 3, 15));
    }
};

QTEST_MAIN(LiveViewsTest)
#include "LiveViewsTest.moc"
