#pragma once

#include <limits>
#include <stdexcept>

namespace ostrevik
{

// The arithmetic error of a load computation with a zero divisor. Its text is the one
// the service engineers know from the recorder software.
class FloatingPointError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;

    static FloatingPointError divisionByZero();
    static FloatingPointError invalidOperation();
};

// The recorder software computed in the x87 extended format; its figures are reproduced
// only where long double keeps that 64-bit mantissa (g++ and MinGW-w64, not MSVC).
static_assert(std::numeric_limits<long double>::digits >= 64,
              "long double must have a 64-bit mantissa");

// dividend ÷ divisor in extended precision; throws on a zero divisor.
long double CheckedDivide(long double dividend, long double divisor);

} // namespace ostrevik
