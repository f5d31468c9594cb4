/*
 * Lets any text stand in the edit while it is typed and settles it when it is taken. validate
 * answers Intermediate rather than Invalid, fixup then puts "0" for what ParseWholeNumber refuses,
 * and valueFromText reads such a text as 0 too.
 */
#include "WholeNumberSpinBox.h"

#include "WholeNumber.h"

#include <climits>
#include <optional>

namespace
{

std::optional<int> wholeNumber(const QString &text)
{
    return ostrevik::ParseWholeNumber(text.toStdString());
}

} // namespace

WholeNumberSpinBox::WholeNumberSpinBox(QWidget *parent) : QSpinBox(parent)
{
    // QSpinBox starts with the range 0 to 99, which would clamp larger block numbers and negative
    // ones.
    setRange(INT_MIN, INT_MAX);
    setSingleStep(1);
    setValue(0);
}

int WholeNumberSpinBox::currentValue()
{
    // Without this, value() could still give the number from before the typing.
    interpretText();
    return value();
}

QValidator::State WholeNumberSpinBox::validate(QString &text, int &) const
{
    // Anything may be typed; what is not a number is only settled when the text is taken.
    return wholeNumber(text) ? QValidator::Acceptable : QValidator::Intermediate;
}

void WholeNumberSpinBox::fixup(QString &text) const
{
    if (!wholeNumber(text))
        text = QStringLiteral("0");
}

int WholeNumberSpinBox::valueFromText(const QString &text) const
{
    return wholeNumber(text).value_or(0);
}

QString WholeNumberSpinBox::textFromValue(int value) const
{
    return QString::number(value);
}
