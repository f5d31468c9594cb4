// The window "Ресурс парка" as the archive window opens it, offscreen, every box and dialog
// answered by the doubles, against the window "Ресурс" and the dump tool.
#include "ArchiveJob.h"
#include "ArchivedDay.h"
#include "GeneratedFleet.h"
#include "ImageBuilder.h"
#include "NamedChild.h"
#include "ProgramFixture.h"
#include "TestPaths.h"

#include "ArchiveWindow.h"
#include "CraneAssessment.h"
#include "FleetArchive.h"
#include "FleetFilterModel.h"
#include "FleetModel.h"
#include "FleetTable.h"
#include "FleetWindow.h"
#include "KeyArchive.h"
#include "ServiceLifeTable.h"
#include "ServiceLifeWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

using ostrevik::KeyImage;

namespace
{

// Reads a key from the samples folder as an image. A sample that can't be opened ends the whole
// run through qFatal, so callers have no failure to handle. The image is built from a view into
// bytes, a named local so that the view stays valid for the whole call.
KeyImage SampleKey(const QString &name)
{
    QFile file(QStringLiteral(OSTREVIK_SAMPLES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no sample key %s", qPrintable(name));
    const QByteArray bytes = file.readAll();
    return ostrevik::ImageFromBytes({reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())});
}

// The model's row of a crane, by its limiter.
int RowOf(const FleetModel &model, std::uint16_t limiterId)
{
    // The install date isn't compared, so the first row of that limiter wins. The result is a row
    // of the source model, and a table index needs mapFromSource, because the view sorts and
    // filters.
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.fleetRow(r).limiterId == limiterId)
            return r;
    }
    // Callers check for -1 before they use the row, as fleetRow and index expect a row that
    // exists.
    return -1;
}

// Works on the source model and on the filtered one alike, so the row must be counted in the model
// passed: row 0 of the two differs once the table is sorted.
QString Shown(const QAbstractItemModel &model, int row, int column)
{
    return model.index(row, column).data().toString();
}

QByteArray ToolOutput(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(OSTREVIK_DUMP), arguments);
    // The exit code is asked for only once the tool has ended within 60 seconds. A failure is just
    // a warning with the tool's error text. Whatever it wrote is still returned, and the caller's
    // comparison decides the test.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        qWarning("ostrevik-dump failed: %s", tool.readAllStandardError().constData());
    return tool.readAllStandardOutput();
}

} // namespace

// Each test drives a whole program built anew by init: it fills the archive through the recorder,
// opens the fleet by the archive window's action, then compares what the models show with another
// source of the same figures. The archive is read on a thread of its own, so a check after a
// trigger has to wait with the QTRY macros.
class FleetWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<ProgramFixture> program;
    // Points into the program above and owns nothing. It is set again by each init and must not be
    // used once cleanup has destroyed the program.
    FleetWindow *fleet = nullptr;

    QString archiveAddress() const { return QString::fromUtf8(qgetenv("OSTREVIK_ARCHIVE")); }
    // The whole assessment the window's row of a crane is made of; the window keeps only
    // what it shows of it.
    ostrevik::FleetRow assessedRow(std::uint16_t limiterId)
    {
        // InArchive hands back what the job returns, so the row comes out as a value. An exception
        // marks a missing crane, since an empty row could be compared as if it were an assessment.
        return InArchive(program->program.recorder, [limiterId](KeyArchive &archive) {
            std::optional<ostrevik::FleetRow> found;
            ForEachFleetRow(archive, std::nullopt, [&](const ostrevik::FleetRow &row) {
                if (row.crane.limiterId == limiterId)
                    found = row;
            });
            if (!found)
                throw std::runtime_error("the crane has no row in the fleet");
            return *found;
        });
    }
    // A fleet of generated cranes in the program's archive, shown.
    void showGenerated(int cranes)
    {
        InArchive(program->program.recorder,
                  [cranes](KeyArchive &archive) { FillFleet(archive, cranes); });
        // The C locale writes a decimal point, which the comparisons with the dump tool's text and
        // with the tables made with "." rely on. It is set before the action makes the rows.
        fleet->setNumberLocale(QLocale::c());
        program->program.archiveWindow.findChild<QAction *>(QStringLiteral("fleetAction"))
            ->trigger();
        // Shown once the archive's thread has the rows.
        QTRY_VERIFY(fleet->isVisible());
        QVERIFY(!fleet->isModal());
        QCOMPARE(fleet->model().rowCount(), cranes);
    }

    // Whether the rows shown are in the column's order, equal figures in the cranes' order.
    bool inOrder(int column, Qt::SortOrder order) const
    {
        // Comparing neighbours is enough, as an order that holds for each pair holds for the whole
        // list. The rows come from the filtered model, so the check covers what the table displays
        // and not the source order.
        const FleetFilterModel &shown = fleet->shown();
        for (int r = 1; r < shown.rowCount(); ++r) {
            const QVariant a = shown.index(r - 1, column).data(FleetModel::kSortRole);
            const QVariant b = shown.index(r, column).data(FleetModel::kSortRole);
            // Gives -1, 0 or 1. Texts are compared in lower case by the user's language, so "КРАН
            // 5" and "Кран 5" are equal and leave the decision to the limiter below. Other figures
            // are compared by value, 95 before 100, and a pair that has no order counts as equal.
            const int compared =
                a.typeId() == QMetaType::QString
                    ? QString::localeAwareCompare(a.toString().toLower(), b.toString().toLower())
                    : (QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
                       : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                              : 0);
            // Only a pair the wrong way round fails here. Equal figures pass in both directions
            // and go on to the limiter check, which doesn't turn round with the order.
            if (order == Qt::AscendingOrder ? compared > 0 : compared < 0)
                return false;
            // Equal figures, many of them in the state's column, either way in the order
            // of the cranes.
            if (compared == 0 && shown.index(r - 1, ostrevik::kFleetLimiter)
                                         .data(FleetModel::kSortRole)
                                         .toLongLong() > shown.index(r, ostrevik::kFleetLimiter)
                                                             .data(FleetModel::kSortRole)
                                                             .toLongLong())
                return false;
        }
        return true;
    }
    // Every column in either order.
    void sortsEveryColumn(const QString &filter)
    {
        // Sorts through the table, as a click on a header would, so the view and the filter model
        // are tested together. The filter's text serves only to name the failing case.
        auto *table = Child<QTableView>(*fleet, "fleetTable");
        for (int c = 0; c < fleet->shown().columnCount(); ++c) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                table->sortByColumn(c, order);
                QVERIFY2(
                    inOrder(c, order),
                    qPrintable(
                        QStringLiteral("column %1, %2, «%3»").arg(c).arg(int(order)).arg(filter)));
            }
        }
    }

private slots:
    // Qt Test runs this once before the first init, so the paths are in place before a program is
    // built. The folder lives as long as the test object and is shared by its tests.
    void initTestCase() { UseTestPaths(m_folder); }
    void init()
    {
        // Runs before each test function and each of its data rows, so no archive job, queued
        // dialog answer or message is carried over in the fixture.
        program = std::make_unique<ProgramFixture>();
        fleet = &program->program.fleetWindow;
    }
    void cleanup() { program.reset(); }

    // The first two rows use the same key with different designs, so what differs between them
    // comes from the design alone. The designs vary in how a class is written, as one group or as
    // a pair with a slash, and one also gives a capacity.
    void figuresAreTheLifeWindowsForEverySampleKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("design");
        QTest::newRow("full ring, groups") << "crane-full-ring.512"
                                           << "crane=A5;winch1=M5;winch2=M4";
        QTest::newRow("full ring, small values") << "crane-full-ring.512"
                                                 << "crane=20;winch1=2;winch2=T0/L1";
        QTest::newRow("partial, classes and capacity")
            << "crane-partial.512"
            << "crane=C2/Q3;winch1=T2/L2;winch2=M1;capacity=500";
        QTest::newRow("new") << "crane-new.512"
                             << "crane=A5;winch1=M5;winch2=M5";
    }
    void figuresAreTheLifeWindowsForEverySampleKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, design);
        // Read apart from the program, because the limiter and install date are needed to store
        // the design before the key is opened. It also shows later that the program opened this
        // very key.
        const KeyImage image = SampleKey(key);
        // The design kept with the crane before its key is opened, as at its next readout.
        InArchive(program->program.recorder, [&](KeyArchive &archive) {
            archive.setCraneDesign(image.LimiterId(), image.InstallDate(), design);
        });
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        ServiceLifeWindow &life = program->program.lifeWindow;
        life.setNumberLocale(russian);
        fleet->setNumberLocale(russian);
        // The answer has to be queued before the click, since the file dialog's double takes it
        // while the click is being handled.
        program->dialogs.openAnswers.push_back(QStringLiteral(OSTREVIK_SAMPLES "/") + key);
        program->program.Form_Main.Button_LFile->click();
        QCOMPARE(program->program.currentKey.image(), image);
        program->program.lifeAction->trigger();
        program->program.archiveWindow.findChild<QAction *>(QStringLiteral("fleetAction"))
            ->trigger();
        // The rows can be read only when the recorder has no job left: opening the key and both
        // windows may have queued some.
        QTRY_COMPARE(program->program.recorder.pending(), 0);
        QVERIFY(fleet->isVisible());

        const FleetModel &model = fleet->model();
        const int r = RowOf(model, image.LimiterId());
        QVERIFY(r >= 0);
        const ostrevik::FleetRow row = assessedRow(image.LimiterId());
        QCOMPARE(model.fleetRow(r).state, row.state);
        // The same day: the window "Ресурс" takes the day the key came in, as the fleet does.
        QCOMPARE(Shown(model, r, ostrevik::kFleetReadout),
                 Child<QDateEdit>(life, "readoutDate")->date().toString(Qt::ISODate));
        // The comma matches the Russian locale given to both windows. With a point, equal figures
        // would differ as texts.
        const std::vector<ostrevik::SummaryRow> rows =
            ostrevik::ServiceLifeRows(row.assessment, ",");
        QCOMPARE(static_cast<int>(rows.size()), life.figureRows());
        // Cells 1 and 2 hold the two winches. The row counts were compared first, so f is a valid
        // index on both sides.
        for (int f = 0; f < life.figureRows(); ++f) {
            QCOMPARE(QString::fromStdString(rows[f].winch1), life.figureCell(f, 1));
            QCOMPARE(QString::fromStdString(rows[f].winch2), life.figureCell(f, 2));
        }
        // Turns a bar's text into what the fleet's cell shows: "95,0 %" gives "95,0". A text
        // without the percent sign means there is no share, and the cell must then be empty.
        const auto bar = [](const QProgressBar &b) {
            return b.text().endsWith(QStringLiteral(" %")) ? b.text().chopped(2) : QString();
        };
        QCOMPARE(Shown(model, r, ostrevik::kFleetCraneShare),
                 bar(*Child<QProgressBar>(life, "craneBar")));
        const std::array<QString, 2> mech = {bar(*Child<QProgressBar>(life, "winch1Bar")),
                                             bar(*Child<QProgressBar>(life, "winch2Bar"))};
        // A missing share counts as -1, below a share of 0. Shares of 95 and none compare as 95
        // and -1 and pick winch 1. Equal or both missing also pick winch 1, as the second must be
        // strictly greater.
        const int worse = row.assessment.mechanism[1].shareTenths.value_or(-1) >
                                  row.assessment.mechanism[0].shareTenths.value_or(-1)
                              ? 1
                              : 0;
        QCOMPARE(Shown(model, r, ostrevik::kFleetMechanismShare), mech[worse]);
        // Coloured as the bars are.
        const QModelIndex share = model.index(r, ostrevik::kFleetCraneShare);
        // Without a share there is no colour to compare. Otherwise the cell's background, written
        // as #rrggbb, must occur in the bar's style sheet.
        if (row.craneShareTenths)
            QVERIFY(Child<QProgressBar>(life, "craneBar")
                        ->styleSheet()
                        .contains(share.data(Qt::BackgroundRole).value<QColor>().name()));
        // The text is taken only when there is a message, because front() must not be called on an
        // empty list.
        QVERIFY2(program->messages.messages.empty(),
                 qPrintable(program->messages.messages.empty()
                                ? QString()
                                : program->messages.messages.front().text));
    }

    void windowAndToolAgreeOnAGeneratedFleet()
    {
        // With one row a crane and batches of 16 this makes 13 batches: 12 full ones and a last
        // one of 8.
        const int cranes = 200;
        showGenerated(cranes);
        // The table made by batches on other threads (of 16 cranes here, the last one short,
        // more batches than are kept in hand) is the one made row by row, in the cranes' order.
        const int differing = InArchive(program->program.recorder, [](KeyArchive &archive) {
            // The job returns the first row that differs, or -1 when the tables are equal, so a
            // failure tells where to look.
            const std::shared_ptr<FleetTable> made =
                ReadFleetTable(archive, QStringLiteral("."), 16);
            FleetTable oneByOne(QStringLiteral("."));
            ForEachFleetRow(archive, std::nullopt,
                            [&oneByOne](const ostrevik::FleetRow &row) { oneByOne.append(row); });
            // When one table is short, its size is the first row that only the other has: sizes of
            // 192 and 200 give 192. The result is never -1, so a difference in size can't pass as
            // equality.
            if (made->size() != oneByOne.size())
                return std::min(made->size(), oneByOne.size());
            for (int r = 0; r < made->size(); ++r) {
                // The hash is compared as well as the texts, since rows that read the same could
                // still carry different hashes.
                if (made->row(r).texts != oneByOne.row(r).texts ||
                    made->row(r).hash != oneByOne.row(r).hash)
                    return r;
            }
            return -1;
        });
        QCOMPARE(differing, -1);
        const FleetModel &model = fleet->model();
        std::set<int> states;
        for (int r = 0; r < model.rowCount(); ++r)
            states.insert(static_cast<int>(model.fleetRow(r).state));
        // Not a fleet of one kind of row.
        QVERIFY(states.size() >= 3);

        const QString path = m_folder.filePath(QStringLiteral("fleet.csv"));
        program->dialogs.saveAnswers.push_back(path);
        Child<QPushButton>(*fleet, "exportButton")->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray csv = file.readAll();
        // One line for each crane and one more, 201 here. A line break inside a cell would upset
        // the count.
        QCOMPARE(csv.count('\n'), cranes + 1);
        QCOMPARE(ToolOutput({QStringLiteral("archive"), QStringLiteral("fleet"),
                             QStringLiteral("--format"), QStringLiteral("csv"),
                             QStringLiteral("--archive"), archiveAddress()}),
                 csv);

        // Rebuilds the tool's plain output from the filtered model before any sort is asked for:
        // tabs between cells, a line feed after each row and no heading line. The order of rows is
        // therefore compared too.
        QByteArray shown;
        for (int r = 0; r < fleet->shown().rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < ostrevik::kFleetColumnCount; ++c)
                cells << Shown(fleet->shown(), r, c);
            shown += cells.join(u'\t').toUtf8() + '\n';
        }
        QCOMPARE(ToolOutput({QStringLiteral("archive"), QStringLiteral("fleet"),
                             QStringLiteral("--archive"), archiveAddress()}),
                 shown);
    }

    void sortsAndFiltersByStateAndText()
    {
        showGenerated(200);
        const FleetModel &model = fleet->model();
        const FleetFilterModel &shown = fleet->shown();
        Child<QTableView>(*fleet, "fleetTable")
            ->sortByColumn(ostrevik::kFleetCraneShare, Qt::DescendingOrder);
        const auto shareAt = [&](int r) {
            return shown.index(r, ostrevik::kFleetCraneShare)
                .data(FleetModel::kSortRole)
                .toLongLong();
        };
        for (int r = 1; r < shown.rowCount(); ++r)
            QVERIFY(shareAt(r - 1) >= shareAt(r));
        // As numbers: 9.5 after 10.0, which their texts would not give.
        QVERIFY(
            shown.index(0, ostrevik::kFleetCraneShare).data(FleetModel::kSortRole).toLongLong() >
            100);

        // Entry 0 is the one that shows every state, so the loop starts at 1 and the box is put
        // back to 0 afterwards.
        for (int s = 1; s < Child<QComboBox>(*fleet, "stateBox")->count(); ++s) {
            Child<QComboBox>(*fleet, "stateBox")->setCurrentIndex(s);
            int expected = 0;
            // The expected number is counted in the unfiltered model, so the filter isn't checked
            // against itself.
            for (int r = 0; r < model.rowCount(); ++r)
                expected += ostrevik::FleetStateText(model.fleetRow(r).state) ==
                            Child<QComboBox>(*fleet, "stateBox")->currentText().toStdString();
            QCOMPARE(shown.rowCount(), expected);
            // The count alone would pass with the right number of wrong rows, so the state of each
            // row shown is compared too.
            for (int r = 0; r < shown.rowCount(); ++r)
                QCOMPARE(Shown(shown, r, ostrevik::kFleetState),
                         Child<QComboBox>(*fleet, "stateBox")->currentText());
        }
        Child<QComboBox>(*fleet, "stateBox")->setCurrentIndex(0);
        QCOMPARE(shown.rowCount(), 200);
        // The generated fleet holds the states that are no share's: each says why in its notes.
        for (const ostrevik::FleetState state :
             {ostrevik::FleetState::SpecialAssessment, ostrevik::FleetState::NoAssessment}) {
            int held = 0;
            for (int r = 0; r < model.rowCount(); ++r) {
                if (model.fleetRow(r).state != state)
                    continue;
                ++held;
                QVERIFY(!Shown(model, r, ostrevik::kFleetNotes).isEmpty());
            }
            // Without a crane in this state the loop above would check nothing and still pass.
            QVERIFY(held > 0);
        }
        // "Объект 3" of every tenth crane, in any case.
        Child<QLineEdit>(*fleet, "filterEdit")->setText(QStringLiteral("объект 3"));
        QCOMPARE(shown.rowCount(), 20);
        Child<QLineEdit>(*fleet, "filterEdit")->setText(QStringLiteral("Кран 17"));
        QCOMPARE(shown.rowCount(), 11); // 17 and 170 to 179
        Child<QLineEdit>(*fleet, "filterEdit")->setText(QStringLiteral("КРАН 17"));
        QCOMPARE(shown.rowCount(), 11);
        Child<QLineEdit>(*fleet, "filterEdit")->clear();
        QCOMPARE(shown.rowCount(), 200);
    }

    // Every column both ways, also under a filter: numbers by value, dates and names as
    // their texts compare for the user's language, equal figures in the crane's order.
    void everyColumnSortsByItsFigures()
    {
        showGenerated(120);
        for (const QString &filter : {QString(), QStringLiteral("объект 3")}) {
            Child<QLineEdit>(*fleet, "filterEdit")->setText(filter);
            sortsEveryColumn(filter);
            // A failed QVERIFY2 returns from the helper only, so the loop has to ask whether the
            // test has failed. Otherwise it would go on with the next filter.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Cranes renamed elsewhere while the fleet is sorted by name: each row moves to its
    // place, no list read anew, and every later sort places the changed rows too, whose
    // places the archive's thread made before the change.
    void changedCranesTakeTheirPlacesInEverySort()
    {
        showGenerated(120);
        Child<QTableView>(*fleet, "fleetTable")
            ->sortByColumn(ostrevik::kFleetName, Qt::AscendingOrder);
        // Made after the fleet has been shown, so that filling the model isn't counted and only a
        // reset caused by a rename shows up.
        QSignalSpy reset(&fleet->model(), &QAbstractItemModel::modelReset);
        const FleetModel &model = fleet->model();
        // The first to the end and the last to the front, two to the middle, one in capitals.
        const std::vector<std::pair<int, QString>> renamed{{0, QStringLiteral("Яя")},
                                                           {119, QStringLiteral("аа")},
                                                           {60, QStringLiteral("Кран 0")},
                                                           {61, QStringLiteral("КРАН 5")}};
        // The row numbers hold only before the first rename. The cranes are therefore noted by
        // limiter and install date now and looked up by those later.
        std::vector<std::pair<std::uint16_t, std::uint16_t>> cranes;
        for (const auto &[row, name] : renamed)
            cranes.emplace_back(model.fleetRow(row).limiterId, model.fleetRow(row).installDate);
        const auto rowOf = [&model](std::pair<std::uint16_t, std::uint16_t> crane) {
            for (int r = 0; r < model.rowCount(); ++r) {
                if (model.fleetRow(r).limiterId == crane.first &&
                    model.fleetRow(r).installDate == crane.second)
                    return r;
            }
            return -1;
        };
        // One rename at a time, each checked before the next, so a row out of place is traced to
        // the name that moved it.
        for (std::size_t i = 0; i < renamed.size(); ++i) {
            const auto [limiterId, installDate] = cranes[i];
            InArchive(program->program.recorder, [&, limiterId, installDate](KeyArchive &archive) {
                // The details are written back whole, so they are read first and only the name is
                // changed. Starting from empty details would lose the crane's other fields.
                CraneDetails details = *archive.craneDetails(limiterId, installDate);
                details.name = renamed[i].second;
                archive.setCraneDetails(limiterId, installDate, details);
            });
            // Told only after the archive holds the new name, because the window reads the crane's
            // row from there.
            fleet->craneChanged(limiterId, installDate);
            // Both the lookup and the text are evaluated again at each try. While the crane isn't
            // found, -1 becomes row 0, which keeps the index valid and lets the wait go on. The
            // limit is 60 seconds instead of the macro's default of 5.
            QTRY_COMPARE_WITH_TIMEOUT(
                Shown(model, std::max(rowOf(cranes[i]), 0), ostrevik::kFleetName),
                renamed[i].second, 60000);
            QVERIFY2(inOrder(ostrevik::kFleetName, Qt::AscendingOrder),
                     qPrintable(renamed[i].second));
        }
        // The same number of rows and no reset together show that the changed rows were updated on
        // their own, with none added or lost.
        QCOMPARE(model.rowCount(), 120);
        QCOMPARE(reset.count(), 0);
        sortsEveryColumn(QString());
    }

    // A crane with an earlier readout of fewer motor minutes: "Ресурс" forecasts by the rate
    // since it, which is higher here, and the fleet's row must say what "Ресурс" says of the
    // latest readout, field for field, the maximum capacity set anew in between included.
    void rowIsTheLifeWindowsAssessmentOfACraneWithAnEarlierReadout()
    {
        // The limiter 77 and install date 312 are the same in both keys, which makes them readouts
        // of one crane. The word at 23 is half the cycles, so 1000 and 2000 cycles give 500 and
        // 1000, the two figures in the note expected below. The counter at 51 grows from 50000 to
        // 60000, still within 16 bits.
        const auto key = [](std::uint16_t motorHours, std::uint16_t cycles) {
            ostrevik::testing::ImageBuilder b;
            b.u16(7, 77).u16(9, 312).u16(21, 1000).u16(23, cycles / 2).u16(51, motorHours);
            b.cycles(1, {0, 0, 0, cycles, 0}).loadTime(1, 4, cycles / 100, 0);
            return b.image();
        };
        ArchiveRecorder &recorder = program->program.recorder;
        InArchive(recorder, [](KeyArchive &archive) { FillFleet(archive, 5); });
        const KeyImage earlier = key(50000, 1000);
        const KeyImage latest = key(60000, 2000);
        recorder.keep(earlier, ReadoutOrigin::File, QStringLiteral("/k/earlier.512"));
        recorder.keep(latest, ReadoutOrigin::File, QStringLiteral("/k/latest.512"));
        // Both readouts must be in the archive before their days are set, as SetArchivedDay works
        // on the archive's file by its path and not through the recorder's queue.
        QTRY_COMPARE(recorder.pending(), 0);
        SetArchivedDay(program->archive.path, earlier, QDate(2013, 12, 1));
        SetArchivedDay(program->archive.path, latest, QDate(2014, 12, 1));
        InArchive(recorder, [](KeyArchive &archive) {
            archive.setCraneDesign(77, 312, QStringLiteral("crane=A1;winch1=M1;winch2="));
        });

        fleet->setNumberLocale(QLocale::c());
        program->program.archiveWindow.findChild<QAction *>(QStringLiteral("fleetAction"))
            ->trigger();
        // The five generated cranes and this one: its two readouts make a single row.
        QTRY_COMPARE(fleet->model().rowCount(), 6);
        const int r = RowOf(fleet->model(), 77);
        QVERIFY(r >= 0);
        // The row was found in the source model, while the table takes indexes of the filtered
        // one.
        Child<QTableView>(*fleet, "fleetTable")
            ->setCurrentIndex(fleet->shown().mapFromSource(fleet->model().index(r, 0)));
        Child<QPushButton>(*fleet, "openButton")->click();
        QTRY_COMPARE(program->program.currentKey.image(), latest);
        ServiceLifeWindow &life = program->program.lifeWindow;
        program->program.lifeAction->trigger();
        QTRY_COMPARE(recorder.pending(), 0);
        // The earlier readout reaches the window after the key itself. Comparing sooner could take
        // an assessment made without it.
        QTRY_VERIFY(life.assessment().inputs.earlier.has_value());

        const ostrevik::CraneAssessment &shown = life.assessment();
        const ostrevik::FleetRow row = assessedRow(77);
        QCOMPARE(fleet->model().fleetRow(r).state, row.state);
        // Makes sure that the earlier readout took part. If both sides had ignored it, the
        // comparisons that follow would still agree.
        QVERIFY(shown.assessment.crane.figure.forecastSinceEarlier);
        QVERIFY(row.assessment == shown.assessment);
        QCOMPARE(row.craneShareTenths, shown.craneShareTenths);
        QCOMPARE(row.mechanismShareTenths, shown.mechanismShareTenths);
        QCOMPARE(row.mechanismMark, shown.mechanismMark);
        QCOMPARE(row.forecast, shown.forecast);
        QCOMPARE(row.calendarDue, shown.calendarDue);
        QCOMPARE(row.shareExhausted, shown.shareExhausted);
        QCOMPARE(row.state, shown.state);
        const std::vector<std::string> changed = {
            "юстировка изменена с прошлого считывания: TM_G_MAX 500 → 1000 (лебёдка 1)"};
        // The whole list is compared, so a second note would fail as well as a wrong one.
        QVERIFY(shown.readoutNotes == changed);
        QVERIFY(row.readoutNotes == changed);
        // Only the beginning is checked, since the cell may go on with further notes.
        QVERIFY(Shown(fleet->shown(),
                      fleet->shown().mapFromSource(fleet->model().index(r, 0)).row(),
                      ostrevik::kFleetNotes)
                    .startsWith(QString::fromStdString(changed[0])));
        QVERIFY(Child<QLabel>(life, "exhaustedLabel")
                    ->text()
                    .startsWith(QString::fromStdString("Внимание: " + changed[0] + ".")));
        // Taken from the same readouts: the inputs but the summary's texts, which the archive
        // does not keep.
        QCOMPARE(row.inputs.limiterId, shown.inputs.limiterId);
        QCOMPARE(row.inputs.installDate, shown.inputs.installDate);
        QVERIFY(row.inputs.design == shown.inputs.design);
        QVERIFY(row.inputs.readout == shown.inputs.readout);
        QCOMPARE(row.inputs.readoutOrigin, shown.inputs.readoutOrigin);
        QVERIFY(row.inputs.earlier->readout == shown.inputs.earlier->readout);
        QVERIFY(program->messages.messages.empty());
    }

    // The limiter is an unsigned 16-bit number: those above 32767 sort after the smaller ones.
    void limiterSortsAsAnUnsignedNumber()
    {
        ArchiveRecorder &recorder = program->program.recorder;
        // The wrong ways to sort give another order than the expected one. Read as signed numbers,
        // 35718 is -29818 and 64713 is -823, so both would come before 838, and as texts 838 would
        // be last too. The order of keeping differs from the result as well.
        for (const std::uint16_t limiter : {64713, 838, 35718}) {
            ostrevik::testing::ImageBuilder b;
            b.u16(7, limiter).u16(9, 2104).hoursMinutes(51, 100, 0).blockCount(1);
            recorder.keep(b.image(), ReadoutOrigin::File, QStringLiteral("/k/%1.512").arg(limiter));
        }
        program->program.archiveWindow.findChild<QAction *>(QStringLiteral("fleetAction"))
            ->trigger();
        QTRY_COMPARE(fleet->shown().rowCount(), 3);
        Child<QTableView>(*fleet, "fleetTable")
            ->sortByColumn(ostrevik::kFleetLimiter, Qt::AscendingOrder);
        QStringList order;
        for (int r = 0; r < 3; ++r)
            order << Shown(fleet->shown(), r, ostrevik::kFleetLimiter);
        QCOMPARE(order, (QStringList{QStringLiteral("838"), QStringLiteral("35718"),
                                     QStringLiteral("64713")}));
    }

    void opensTheCranesLatestReadoutInTheMainWindow()
    {
        const auto key = [](std::uint16_t limiter, std::uint16_t motorHours) {
            ostrevik::testing::ImageBuilder b;
            b.u16(7, limiter).u16(9, 2104).hoursMinutes(51, motorHours, 0).blockCount(1);
            b.cycles(1, {motorHours, 1, 2, 3, 4});
            return b.image();
        };
        ArchiveRecorder &recorder = program->program.recorder;
        const KeyImage latest = key(31, 900);
        // The readout with the larger counter, 900 against 200, is kept first. Opening whichever
        // was kept last would show the wrong key.
        recorder.keep(latest, ReadoutOrigin::File, QStringLiteral("/k/late.512"));
        recorder.keep(key(31, 200), ReadoutOrigin::File, QStringLiteral("/k/early.512"));
        recorder.keep(key(30, 500), ReadoutOrigin::File, QStringLiteral("/k/other.512"));
        program->program.archiveWindow.findChild<QAction *>(QStringLiteral("fleetAction"))
            ->trigger();
        QTRY_COMPARE(fleet->shown().rowCount(), 2);
        // Descending order puts crane 31 in row 0, above crane 30, so the row selected next is the
        // crane with two readouts.
        Child<QTableView>(*fleet, "fleetTable")
            ->sortByColumn(ostrevik::kFleetLimiter, Qt::DescendingOrder);
        Child<QTableView>(*fleet, "fleetTable")->setCurrentIndex(fleet->shown().index(0, 0));
        Child<QPushButton>(*fleet, "openButton")->click();
        QTRY_COMPARE(program->program.currentKey.image(), latest);
        QVERIFY(program->messages.messages.empty());
        // Gone meanwhile: told, nothing opened.
        QVERIFY(InArchive(recorder, [&](KeyArchive &archive) {
            // Removed behind the window's back: the table isn't told, so its row stays selected
            // and the next click asks for a readout that is gone.
            return archive.remove(KeyArchive::hashOf(latest));
        }));
        Child<QPushButton>(*fleet, "openButton")->click();
        QTRY_COMPARE(program->messages.messages.size(), 1u);
        // The crane's early readout is still in the archive, so this also shows that it isn't
        // opened in place of the missing one.
        QCOMPARE(program->program.currentKey.image(), latest);
    }
};

// Makes the application object that the widgets need and runs the private slots. The class is
// declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(FleetWindowTest)
#include "FleetWindowTest.moc"
