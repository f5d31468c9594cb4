/*
 * Makes the two arithmetic errors and the checked division that throws them.
 */
#include "FloatingPointError.h"

namespace ostrevik
{

FloatingPointError FloatingPointError::divisionByZero()
{
    return FloatingPointError("Floating point division by zero");
}

FloatingPointError FloatingPointError::invalidOperation()
{
    return FloatingPointError("Invalid floating point operation");
}

long double CheckedDivide(long double dividend, long double divisor)
{
    // 0/0 is the invalid operation, 5/0 the division by zero; -0.0 compares equal to zero and
    // throws too.
    if (divisor == 0.0L)
        throw dividend == 0.0L ? FloatingPointError::invalidOperation()
                               : FloatingPointError::divisionByZero();
    return dividend / divisor;
}

} // namespace ostrevik
