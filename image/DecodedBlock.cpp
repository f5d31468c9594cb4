#include "DecodedBlock.h"

#include "FloatingPointError.h"
#include "NumberText.h"
#include "WinchCalibration.h"

#include <stdexcept>

namespace ostrevik
{

namespace
{

// The bytes from `first` on, each as PadNumber(byte, 2), with the separators between.
std::string JoinPaddedBytes(const KeyImage &image, std::size_t first, std::string_view separators)
{
    std::string text;
    AppendPadNumber(text, image.byteAt(first), 2);
    for (std::size_t i = 0; i < separators.size(); ++i) {
        text += separators[i];
        AppendPadNumber(text, image.byteAt(first + 1 + i), 2);
    }
    return text;
}

// A load below zero keeps the width of the positive text, "-05" beside "005", so that the
// columns of the block-range report stay where they are.
void AppendLoadText(std::string &text, std::int32_t percent)
{
    if (percent >= 0) {
        AppendPadNumber(text, percent, 3);
        return;
    }
    const std::uint32_t magnitude = 0u - static_cast<std::uint32_t>(percent);
    text += magnitude < 10 ? "-0" : "-";
    text += std::to_string(magnitude);
}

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
    block.WinchNumber = winch;
    block.LoadPercent = ComputeLoadPercent(image, scales[winch - 1], winch, image.u16At(p + 8));

    // Each text is built in place: the decoder runs for every block of a report.
    auto &texts = block.texts;
    AppendPadNumber(texts[DecodedBlock::Block], index, 4);
    texts[DecodedBlock::Date] = BlockDateText(image, index);
    texts[DecodedBlock::Winch] += winch == 2 ? '2' : '1';
    AppendLoadText(texts[DecodedBlock::Load], block.LoadPercent);
    texts[DecodedBlock::Period] = JoinPaddedBytes(image, p + 5, "::");
    texts[DecodedBlock::Sensor] = (flags & kSensorFault) ? "Ошибка" : "Норма ";
    texts[DecodedBlock::Control] = (flags & kControlOccurred) ? "Было" : "Нет ";
    texts[DecodedBlock::Lock] = (flags & kLockOccurred) ? "Было" : "Нет ";
    std::string &inputs = texts[DecodedBlock::Inputs];
    inputs.assign(8, '0');
    for (int bit = 7; bit >= 0; --bit) {
        if (at(10) & (1u << bit))
            inputs[7 - bit] = '1';
    }
    block.RelayProtect = flags & (winch == 2 ? kRelay2Protect : kRelay1Protect);
    texts[DecodedBlock::Relay] = block.RelayProtect ? "Защита" : "Работа";
    return block;
}

std::string BlockDateText(const KeyImage &image, int index)
{
    return JoinPaddedBytes(image, kHeaderSize + kRecordSize * static_cast<std::size_t>(index),
                           "- ::");
}

std::string JoinBlockLine(const std::array<std::string, kBlockRows> &texts)
{
    std::string line = texts[0];
    for (int i = 1; i < kBlockRows; ++i)
        line += "  " + texts[i];
    return line;
}

} // namespace ostrevik
