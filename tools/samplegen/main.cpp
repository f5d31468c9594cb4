// ostrevik-samplegen: writes a synthetic key image of a crane's history from a seed.

#include "CraneHistory.h"
#include "SampleImage.h"

#include <charconv>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

using namespace ostrevik;
using namespace ostrevik::samplegen;

namespace
{

constexpr const char *kUsage =
    "usage: ostrevik-samplegen --kind new|partial|full-ring --seed N --output FILE.512\n";

// The 2 becomes the exit code and tells a wrong command line from a failed run, which ends with 1.
int UsageFailure(const std::string &message)
{
    std::cerr << message << '\n' << kUsage;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string kindText, seedText, output;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // The option's name picks the string that its value goes to; when an option is repeated,
        // the last value counts.
        std::string *target = option == "--kind"     ? &kindText
                              : option == "--seed"   ? &seedText
                              : option == "--output" ? &output
                                                     : nullptr;
        if (target == nullptr)
            return UsageFailure("unknown argument " + std::string(option));
        if (i + 1 == argc)
            return UsageFailure("option " + std::string(option) + " needs a value");
        *target = argv[++i];
    }
    // An option given an empty value is refused here just like one left out.
    if (kindText.empty() || seedText.empty() || output.empty())
        return UsageFailure("--kind, --seed and --output are all needed");

    SampleKind kind;
    if (kindText == "new")
        kind = SampleKind::New;
    else if (kindText == "partial")
        kind = SampleKind::Partial;
    else if (kindText == "full-ring")
        kind = SampleKind::FullRing;
    else
        return UsageFailure("unknown kind " + kindText);
    std::uint32_t seed = 0;
    const char *end = seedText.data() + seedText.size();
    // For an unsigned type from_chars takes no sign or leading space, and it reports 4294967296 as
    // out of range; comparing ptr with end refuses trailing text such as "12x".
    if (const auto [ptr, ec] = std::from_chars(seedText.data(), end, seed);
        ec != std::errc{} || ptr != end)
        return UsageFailure("--seed needs a whole number from 0 to 4294967295");

    try {
        const KeyImage image = BuildSampleImage(CraneHistory(kind, seed));
        // Binary mode keeps Windows from writing a 0x0A byte as two, which would shift all that
        // follows.
        std::ofstream file(output, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(image.bytes().data()),
                   static_cast<std::streamsize>(image.bytes().size()));
        // A failed open or write leaves the stream in a failed state, so this one check covers
        // opening, writing and flushing.
        if (!file.flush()) {
            std::cerr << "cannot write " << output << '\n';
            return 1;
        }
    } catch (const std::exception &error) {
        // The seed is named so that the same history can be asked for again.
        std::cerr << "seed " << seed << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
}
