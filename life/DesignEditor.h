#pragma once

#include "DesignClassification.h"

#include <QWidget>

class QComboBox;
class QSpinBox;

// One design as the passport gives it: a group, a pair of classes, or the value itself.
class DesignEditor : public QWidget
{
    Q_OBJECT
public:
    DesignEditor(ostrevik::DesignSubject subject, QWidget *parent = nullptr);

    ostrevik::DesignChoice choice() const;
    // Shows the choice without announcing it as the user's.
    void setChoice(const ostrevik::DesignChoice &choice);

    QComboBox *ComboBox_Group;    // none, the eight groups, by classes, a value
    QComboBox *ComboBox_Use;      // C0..C9 or T0..T9
    QComboBox *ComboBox_Spectrum; // Q1..Q4 or L1..L4
    QSpinBox *SpinEdit_Value;     // cycles or hours

signals:
    void choiceChanged();

private:
    void enableParts();
    void resetParts();

    ostrevik::DesignSubject m_subject;
};
