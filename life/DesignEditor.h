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

    // Where the keyboard comes into the editor: the group box, for the label's mnemonic.
    QComboBox *groupBox() const { return m_group; }

signals:
    void choiceChanged();

private:
    void enableParts();
    void resetParts();

    ostrevik::DesignSubject m_subject;
    // Named "group", "useClass", "spectrumClass" and "value".
    QComboBox *m_group;         // none, the eight groups, by classes, a value
    QComboBox *m_useClass;      // C0..C9 or T0..T9
    QComboBox *m_spectrumClass; // Q1..Q4 or L1..L4
    QSpinBox *m_value;          // cycles or hours
};
