#pragma once

#include <QSpinBox>

// A spin edit for whole numbers with no bounds of its own. A text that is not a whole
// number reads as 0, and the edit shows "0" once the text is taken.
class WholeNumberSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit WholeNumberSpinBox(QWidget *parent = nullptr);

    // The value of the text as it stands, taken first if it was being typed.
    int currentValue();

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
};
