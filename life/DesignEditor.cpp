/*
 * Edits one design choice through a group box whose index decides which of the other boxes count.
 * choice() turns the widgets into a DesignChoice and setChoice() does the reverse, both relying on
 * the order in which the constructor fills the lists. A change by the user runs one lambda that
 * first enables the matching parts and then emits choiceChanged. setChoice() blocks the signals
 * that lead there, so it has to call enableParts() itself.
 */
#include "DesignEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSpinBox>

namespace
{

// Entries of the group box after the eight groups.
constexpr int kNone = 0;
// Positions in m_group, so they must follow the order of the addItem calls in the constructor: 0
// for none, 1 to 8 for the groups, then these two.
constexpr int kByClasses = 9;
constexpr int kByValue = 10;

} // namespace

DesignEditor::DesignEditor(ostrevik::DesignSubject subject, QWidget *parent)
    : QWidget(parent), m_subject(subject)
{
    const bool crane = subject == ostrevik::DesignSubject::Crane;
    m_group = new QComboBox(this);
    m_group->addItem(QStringLiteral("не задана"));
    for (int g = 1; g <= 8; ++g)
        m_group->addItem((crane ? u'A' : u'M') + QString::number(g));
    m_group->addItem(crane ? QStringLiteral("по классам C и Q")
                           : QStringLiteral("по классам T и L"));
    // The value typed is equivalent full-load duty, not the passport's cycles or hours.
    m_group->addItem(crane ? QStringLiteral("E_d, эквивалентных циклов при полной нагрузке")
                           : QStringLiteral("D, часов при полной нагрузке"));

    m_useClass = new QComboBox(this);
    for (int c = 0; c <= 9; ++c)
        m_useClass->addItem((crane ? u'C' : u'T') + QString::number(c));
    m_spectrumClass = new QComboBox(this);
    for (int q = 1; q <= 4; ++q)
        m_spectrumClass->addItem((crane ? u'Q' : u'L') + QString::number(q));
    m_value = new QSpinBox(this);
    m_value->setRange(
        1, static_cast<int>(crane ? ostrevik::kMaxDesignCycles : ostrevik::kMaxDesignHours));
    m_value->setAccelerated(true);
    m_group->setObjectName(QStringLiteral("group"));
    m_useClass->setObjectName(QStringLiteral("useClass"));
    m_spectrumClass->setObjectName(QStringLiteral("spectrumClass"));
    m_value->setObjectName(QStringLiteral("value"));
    // Runs before the connections below are made, so the starting values announce nothing.
    resetParts();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
    layout->addWidget(m_useClass);
    layout->addWidget(m_spectrumClass);
    layout->addWidget(m_value);
    enableParts();

    const auto changed = [this] {
        enableParts();
        emit choiceChanged();
    };
    connect(m_group, &QComboBox::currentIndexChanged, this, changed);
    connect(m_useClass, &QComboBox::currentIndexChanged, this, changed);
    connect(m_spectrumClass, &QComboBox::currentIndexChanged, this, changed);
    connect(m_value, &QSpinBox::valueChanged, this, changed);
}

ostrevik::DesignChoice DesignEditor::choice() const
{
    const int index = m_group->currentIndex();
    if (index == kNone)
        return {};
    // The use classes count from 0 and the spectrum classes from 1, so the first index is the
    // class number itself and the second is one short of it: indexes 5 and 2 mean C5 and Q3 for a
    // crane.
    if (index == kByClasses)
        return ostrevik::DesignChoice::ofClasses(m_useClass->currentIndex(),
                                                 m_spectrumClass->currentIndex() + 1);
    if (index == kByValue)
        return ostrevik::DesignChoice::ofValue(static_cast<std::uint32_t>(m_value->value()));
    // What is left is an index from 1 to 8, which is the group number.
    return ostrevik::DesignChoice::ofGroup(index);
}

void DesignEditor::setChoice(const ostrevik::DesignChoice &choice)
{
    // The blockers hold until the function returns, so neither the reset nor the new values below
    // reach the lambda that emits choiceChanged.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_group), QSignalBlocker(m_useClass),
                                       QSignalBlocker(m_spectrumClass), QSignalBlocker(m_value)};
    // Parts the choice does not use show their first entries, not what a choice before it
    // (another crane's) left in them.
    resetParts();
    switch (choice.kind) {
    case ostrevik::DesignKind::None:
        m_group->setCurrentIndex(kNone);
        break;
    case ostrevik::DesignKind::Group:
        m_group->setCurrentIndex(choice.group);
        break;
    case ostrevik::DesignKind::Classes:
        m_group->setCurrentIndex(kByClasses);
        m_useClass->setCurrentIndex(choice.useClass);
        m_spectrumClass->setCurrentIndex(choice.spectrumClass - 1);
        break;
    case ostrevik::DesignKind::Direct:
        m_group->setCurrentIndex(kByValue);
        m_value->setValue(static_cast<int>(choice.value));
        break;
    }
    enableParts();
}

void DesignEditor::resetParts()
{
    m_useClass->setCurrentIndex(0);
    m_spectrumClass->setCurrentIndex(0);
    m_value->setValue(m_subject == ostrevik::DesignSubject::Crane ? 125000 : 1600);
}

void DesignEditor::enableParts()
{
    // A disabled part keeps its value, so switching the group box away and back brings the entry
    // back.
    const int index = m_group->currentIndex();
    m_useClass->setEnabled(index == kByClasses);
    m_spectrumClass->setEnabled(index == kByClasses);
    m_value->setEnabled(index == kByValue);
}
