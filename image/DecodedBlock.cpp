#include "DecodedBlock.h"

#include "FloatingPointError.h"
#include "NumberText.h"
#include "WinchCalibration.h"

#include <stdexcept>

namespace ostrevik {

namespace {

constexpr std::uint8_t kWinch2 = 0x40;
constexpr std::uint8_t kSensorFault = 0x20;
constexpr std::uint8_t kControlOccurred = 0x10;
constexpr std::uint8_t kLockOccurred = 0x08;
constexpr std::uint8_t kRelay2Protect = 0x04;
constexpr std::uint8_t kRelay1Protect = 0x01;

std::int32_t ComputeLoadPercent(const KeyImage &image, const WinchScale &scale, int winch,
                                std::uint16_t rawLoad)
{
    const float sensorScale = SensorScale(image, scale, winch);
    const long double r =
        static_cast<long double>(std::int64_t{rawLoad} - std::int64_t{scale.ZeroPoint});
    const long double q =
        CheckedDivide(CheckedDivide(r, sensorScale), static_cast<long double>(scale.PercentUnit));
    // Truncated toward zero through 64 bits, of which the low 32 remain. With 16-bit
    // inputs the quotient stays far inside the 64-bit range.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(q)));
}

} // namespace

const std::array<const char *, kBlockRows> &DecodedBlock::labels()
{
    static const std::array<const char *, kBlockRows> l = {
        "Блок:",        "Дата:",       "Номер лебедки:", "Загрузка, % :",      "Период загрузки:",
        "Тензодатчик:", "Управление:", "Блокировка:",    "Контрольные входы:", "Реле:"};
    return l;
}

DecodedBlock DecodeBlock(const KeyImage &image, const WinchScales &scales, int index)
{
    if (index < 0 || index >= kMaxRecords)
        throw std::out_of_range("block index outside the record area");
    const std::size_t p = kHeaderSize + kRecordSize * static_cast<std::size_t>(index);
    const auto at = [&](std::size_t i) { return image.byteAt(p + i); };
    const std::uint8_t flags = at(11);
    const int winch = (flags & kWinch2) ? 2 : 1;

    DecodedBlock block;
    block.LoadPercent = ComputeLoadPercent(image, scales[winch - 1], winch, image.u16At(p + 8));

    std::string inputs(8, '0');
    for (int bit = 7; bit >= 0; --bit) {
        if (at(10) & (1u << bit))
            inputs[7 - bit] = '1';
    }
    const bool protect = flags & (winch == 2 ? kRelay2Protect : kRelay1Protect);
    block.texts = {
        PadNumber(index, 4),
        PadNumber(at(0), 2) + "-" + PadNumber(at(1), 2) + " " + PadNumber(at(2), 2) + ":" +
            PadNumber(at(3), 2) + ":" + PadNumber(at(4), 2),
        std::to_string(winch),
        PadNumber(block.LoadPercent, 3),
        PadNumber(at(5), 2) + ":" + PadNumber(at(6), 2) + ":" + PadNumber(at(7), 2),
        (flags & kSensorFault) ? "Ошибка" : "Норма ",
        (flags & kControlOccurred) ? "Было" : "Нет ",
        (flags & kLockOccurred) ? "Было" : "Нет ",
        inputs,
        protect ? "Защита" : "Работа",
    };
    return block;
}

std::string JoinBlockLine(const std::array<std::string, kBlockRows> &texts)
{
    std::string line = texts[0];
    for (int i = 1; i < kBlockRows; ++i)
        line += "  " + texts[i];
    return line;
}

} // namespace ostrevik
