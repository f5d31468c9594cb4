/*
 * Lets the user state a design in one of three ways and turns the four input fields into a
 * DesignChoice and back. The group box decides which of the other fields count, and enableParts
 * greys out the rest. A user's change goes through one handler that updates the enabled state and
 * emits choiceChanged, while setChoice fills the same fields silently.
 */
#include "DesignEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSpinBox>

namespace
{

// Entries of the group box after the eight groups.
constexpr int kNone = 0;
// These positions depend on the order in which the constructor adds the entries: the unset entry
// at 0, groups 1 to 8 at their own numbers, then these two.
constexpr int kByClasses = 9;
constexpr int kByValue = 10;

} // namespace

DesignEditor::DesignEditor(ostrevik::DesignSubject subject, QWidget *parent)
    : QWidget(parent), m_subject(subject)
{
    const bool crane = subject == ostrevik::DesignSubject::Crane;
    ComboBox_Group = new QComboBox(this);
    ComboBox_Group->addItem(QStringLiteral("не задана"));
    for (int g = 1; g <= 8; ++g)
        ComboBox_Group->addItem((crane ? u'A' : u'M') + QString::number(g));
    ComboBox_Group->addItem(crane ? QStringLiteral("по классам C и Q")
                                  : QStringLiteral("по классам T и L"));
    // The value typed is equivalent full-load duty, not the passport's cycles or hours.
    ComboBox_Group->addItem(crane ? QStringLiteral("E_d, эквивалентных циклов при полной нагрузке")
                                  : QStringLiteral("D, часов при полной нагрузке"));

    ComboBox_Use = new QComboBox(this);
    // Use classes start at 0, so the box index is the class itself; spectrum classes start at 1
    // and need one added to the index.
    for (int c = 0; c <= 9; ++c)
        ComboBox_Use->addItem((crane ? u'C' : u'T') + QString::number(c));
    ComboBox_Spectrum = new QComboBox(this);
    for (int q = 1; q <= 4; ++q)
        ComboBox_Spectrum->addItem((crane ? u'Q' : u'L') + QString::number(q));
    SpinEdit_Value = new QSpinBox(this);
    SpinEdit_Value->setRange(
        1, static_cast<int>(crane ? ostrevik::kMaxDesignCycles : ostrevik::kMaxDesignHours));
    SpinEdit_Value->setAccelerated(true);
    resetParts();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ComboBox_Group);
    layout->addWidget(ComboBox_Use);
    layout->addWidget(ComboBox_Spectrum);
    layout->addWidget(SpinEdit_Value);
    enableParts();

    // The enabled state is brought up to date first, so a listener sees the editor already
    // consistent.
    const auto changed = [this] {
        enableParts();
        emit choiceChanged();
    };
    connect(ComboBox_Group, &QComboBox::currentIndexChanged, this, changed);
    connect(ComboBox_Use, &QComboBox::currentIndexChanged, this, changed);
    connect(ComboBox_Spectrum, &QComboBox::currentIndexChanged, this, changed);
    connect(SpinEdit_Value, &QSpinBox::valueChanged, this, changed);
}

ostrevik::DesignChoice DesignEditor::choice() const
{
    const int index = ComboBox_Group->currentIndex();
    if (index == kNone)
        return {};
    if (index == kByClasses)
        return ostrevik::DesignChoice::ofClasses(ComboBox_Use->currentIndex(),
                                                 ComboBox_Spectrum->currentIndex() + 1);
    if (index == kByValue)
        return ostrevik::DesignChoice::ofValue(static_cast<std::uint32_t>(SpinEdit_Value->value()));
    // Indices 1 to 8 remain here and are the group numbers.
    return ostrevik::DesignChoice::ofGroup(index);
}

void DesignEditor::setChoice(const ostrevik::DesignChoice &choice)
{
    // The blockers live until the function returns. They also silence the handler that calls
    // enableParts, which is why it is called by hand at the end.
    const QSignalBlocker blockers[] = {QSignalBlocker(ComboBox_Group), QSignalBlocker(ComboBox_Use),
                                       QSignalBlocker(ComboBox_Spectrum),
                                       QSignalBlocker(SpinEdit_Value)};
    // Parts the choice does not use show their first entries, not what a choice before it
    // (another crane's) left in them.
    resetParts();
    switch (choice.kind) {
    case ostrevik::DesignKind::None:
        ComboBox_Group->setCurrentIndex(kNone);
        break;
    case ostrevik::DesignKind::Group:
        ComboBox_Group->setCurrentIndex(choice.group);
        break;
    case ostrevik::DesignKind::Classes:
        ComboBox_Group->setCurrentIndex(kByClasses);
        ComboBox_Use->setCurrentIndex(choice.useClass);
        ComboBox_Spectrum->setCurrentIndex(choice.spectrumClass - 1);
        break;
    case ostrevik::DesignKind::Direct:
        ComboBox_Group->setCurrentIndex(kByValue);
        SpinEdit_Value->setValue(static_cast<int>(choice.value));
        break;
    }
    enableParts();
}

// Leaves the group box alone; setChoice sets it right afterwards.
void DesignEditor::resetParts()
{
    ComboBox_Use->setCurrentIndex(0);
    ComboBox_Spectrum->setCurrentIndex(0);
    SpinEdit_Value->setValue(m_subject == ostrevik::DesignSubject::Crane ? 125000 : 1600);
}

void DesignEditor::enableParts()
{
    // At most one way of input is open: index 9 enables both class boxes, 10 the value, and 0 to 8
    // neither.
    const int index = ComboBox_Group->currentIndex();
    ComboBox_Use->setEnabled(index == kByClasses);
    ComboBox_Spectrum->setEnabled(index == kByClasses);
    SpinEdit_Value->setEnabled(index == kByValue);
}
