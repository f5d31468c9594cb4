#pragma once

#include "ArchivedReadout.h"

#include <QAbstractTableModel>

#include <array>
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
    using Cranes = std::shared_ptr<const std::vector<Listed>>;
    // Made on the archive's thread, so that a hundred thousand cranes are folded and handed
    // over without work per crane on the window's.
    static Cranes List(std::vector<ArchivedCrane> cranes);

    explicit ArchiveCranesModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setCranes(Cranes cranes);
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

    Cranes m_cranes = std::make_shared<const std::vector<Listed>>();
    std::vector<std::size_t> m_order;
    int m_sortColumn = Limiter;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
