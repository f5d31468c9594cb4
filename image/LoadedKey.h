#pragma once

#include "DutyClassification.h"
#include "KeyImage.h"
#include "LongTermSummary.h"
#include "SummaryTable.h"
#include "WinchScale.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace ostrevik
{

// The program's own words for a key that cannot be loaded.
inline constexpr std::string_view kCannotOpenMessage = "Файл не удается открыть !";
inline constexpr std::string_view kNotAKeyMessage = "Файл не верный !";

// Where the bytes of a key came from.
struct KeySource {
    enum class Kind { File, Device, Archive };
    Kind kind = Kind::File;
    // File: the path as given (UTF-8). Device: the port with the device behind it.
    // Archive: where the readout first came from, as the archive keeps it.
    std::string place;
    // Archive only: the SHA-256 of the bytes (lower-case hex) and the archive date (UTC,
    // ISO 8601).
    std::string hash;
    std::string archivedAt;

    static KeySource file(std::string path) { return {Kind::File, std::move(path), {}, {}}; }
    static KeySource device(std::string port) { return {Kind::Device, std::move(port), {}, {}}; }
    static KeySource archive(std::string origin, std::string hash, std::string archivedAt)
    {
        return {Kind::Archive, std::move(origin), std::move(hash), std::move(archivedAt)};
    }
};

// A key after the load flow: the bytes as read, whether they are a key image, and, when they
// are, everything the windows, the reports and the tools show of it.
struct LoadedKey {
    KeyImage image; // exactly as read: what a save writes
    KeySource source;
    bool valid = false; // signature and format version; nothing below is filled without it
    WinchScales scales{};
    LongTermSummary summary;
    std::array<DutyClassification, 2> duty;
    SummaryTable summaryTable;
    // A full ring unrolled into recording order; the blocks are decoded from here.
    KeyImage records;
    std::int32_t lastBlockIndex = -1;
};

// Why a file gave no key.
enum class LoadFailure { CannotOpen, NotAKey };
std::string_view LoadFailureText(LoadFailure failure);

// The load flow over bytes already in memory: check, winch scales, summary and
// classification, ring order. Never fails; `valid` tells whether the bytes are a key image.
LoadedKey LoadKey(const KeyImage &image, KeySource source, std::string_view decimalSeparator);

// The same for a .512 file: a key, or why there is none (a file that cannot be read, or
// bytes that are not a key image).
std::variant<LoadedKey, LoadFailure> LoadKeyFile(const std::filesystem::path &path,
                                                 std::string_view decimalSeparator);

} // namespace ostrevik
