#pragma once

#include <stdexcept>

namespace ostrevik {

// The arithmetic error of a load computation with a zero divisor. Its text is the one
// the service engineers know from the recorder software.
class FloatingPointError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    static FloatingPointError divisionByZero();
    static FloatingPointError invalidOperation();
};

// dividend ÷ divisor in extended precision; throws on a zero divisor.
long double CheckedDivide(long double dividend, long double divisor);

} // namespace ostrevik
