// Whatever a reading device answers, however its replies are cut into notifications and
// wherever the time-outs and a vanishing device fall among them, the key read must end,
// with its failure text or with an image whose first page carries the signature, and must
// leave every page it did not read as the image held it before.
//
// Input: the script of a ScriptedReaderPort.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "ScriptedReaderPort.h"

#include "ReaderLink.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

constexpr std::size_t kPageSize = 128;

bool KnownFailure(const QString &text)
{
    static const QString texts[] = {u"Не могу открыть выбранный порт !"_s, u"Нет связи с УСИ !"_s,
                                    u"Ключ не вставлен в УСИ !"_s, u"Ошибка связи с УСИ !"_s,
                                    u"Ключ не идентифицирован !"_s};
    return std::find(std::begin(texts), std::end(texts), text) != std::end(texts);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The read waits in nested event loops; the application lives as long as the fuzzer.
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ostrevik::FuzzInput script(std::span(data, size));
    ScriptedReaderPort port(script);
    // The script delivers every tick; the timer itself never comes round.
    ReaderLink link(port, nullptr, std::chrono::hours(24));
    port.attach(link);

    int furthest = 0;
    int lastPosition = 0;
    QObject::connect(&link, &ReaderLink::progressRangeSet, &link, [&](int minimum, int maximum) {
        FUZZ_CHECK(minimum == 1 && maximum >= 1 && maximum <= 511);
        furthest = maximum;
    });
    QObject::connect(&link, &ReaderLink::progressPositionSet, &link, [&](int position) {
        FUZZ_CHECK(position == lastPosition + 1 && position <= furthest + 1);
        lastPosition = position;
    });

    const ReaderLink::Outcome outcome = link.read();

    if (!outcome.image) {
        FUZZ_CHECK(KnownFailure(outcome.failure));
        return 0;
    }
    const ostrevik::KeyImage &image = *outcome.image;
    FUZZ_CHECK(outcome.failure.isEmpty());
    FUZZ_CHECK(ostrevik::HasSignature(image));
    const int further = ReaderLink::FurtherPages(image.BlockCount());
    FUZZ_CHECK(further == furthest && lastPosition == further + 1);
    const auto unread = static_cast<std::ptrdiff_t>((further + 1) * kPageSize);
    FUZZ_CHECK(std::all_of(image.bytes().begin() + unread, image.bytes().end(),
                           [](std::uint8_t b) { return b == ostrevik::kMissingByte; }));
    // The pages hold what the port gave after the probe's byte, in order, and nothing else.
    const std::vector<std::uint8_t> &taken = port.taken();
    FUZZ_CHECK(taken.size() == 1 + static_cast<std::size_t>(unread));
    FUZZ_CHECK(std::equal(taken.begin() + 1, taken.end(), image.bytes().begin()));
    return 0;
}
