#pragma once

#include "ArchivedReadout.h"

#include <QAbstractTableModel>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The archive's cranes, one a row, in the order of the last sort. It sorts itself on typed
// figures, so that a fleet of a hundred thousand cranes sorts in milliseconds, and a filter
// over it keeps that order.
class ArchiveCranesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Limiter, Installed, Name, Site, Readouts, MotorHours, LastArchived, ColumnCount };

    // A crane with its name and site case-folded and its limiter number, each ended by a line
    // end (no name holds one): what the filter looks in.
    struct Listed {
        ArchivedCrane crane;
        QString folded;
        qsizetype siteStart = 0;
        qsizetype numberStart = 0;
        // What each column sorts by: its figure, or the text's place among all.
        std::array<qint64, ColumnCount> keys{};
    };
    // In the order of the cranes' limiter numbers and installation dates, as the archive
    // lists them.
    using Cranes = std::shared_ptr<std::vector<Listed>>;
    // Made on the archive's thread, so that a hundred thousand cranes are folded and handed
    // over without work per crane on the window's.
    static Cranes List(std::vector<ArchivedCrane> cranes);

    explicit ArchiveCranesModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setCranes(Cranes cranes);
    // The one crane's row as it stands now, as List makes it (none: it has gone), the rest as
    // they are: in its place, else moved to where the sorting puts it, a new crane added there.
    void replaceCrane(std::uint16_t limiterId, std::uint16_t installDate, const Cranes &now);
    const ArchivedCrane &crane(int row) const
    {
        return (*m_cranes)[m_order[std::size_t(row)]].crane;
    }
    // The texts the filter looks in, for a case-folded text: the limiter number, the name and
    // the site.
    bool matches(int row, const QString &folded) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void sortOrder();
    // Whether the crane at `a` of m_cranes comes before the one at `b` in the present order,
    // by the texts themselves where a place among all may be out of date.
    bool before(std::size_t a, std::size_t b) const;
    // before() as a comparison to hand over.
    auto lessThan() const
    {
        return [this](std::size_t a, std::size_t b) { return before(a, b); };
    }
    // Where the crane at `i` goes among the rows in [from, to).
    int placeAmong(std::size_t i, int from, int to) const;

    Cranes m_cranes = std::make_shared<std::vector<Listed>>();
    std::vector<std::size_t> m_order;
    // The cranes replaced or added since the list came: their names' and sites' places among
    // all are of no meaning.
    std::vector<std::size_t> m_stale;
    int m_sortColumn = Limiter;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
