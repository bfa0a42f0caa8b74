// The fuzz targets' bodies as plain functions, so that libFuzzer and the regression replay share
// them. Each takes any bytes; a finding is a crash, a sanitizer report or a failed invariant
// (reported on stderr, then abort()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// dxf::Document::Parse; a parsed document serializes to the bytes it came from, and its host
// drawing (when the file maps to one) saves to a file that reads back.
int DxfReader(const std::uint8_t* data, std::size_t size);
// A settings file read by the palette: every field within range, and saving then reading again
// gives the same palette.
int SettingsFile(const std::uint8_t* data, std::size_t size);
// The embedded host's command line on a small drawing, answers taken from the input's tail; the
// host ends quiescent with finite geometry.
int CommandLine(const std::uint8_t* data, std::size_t size);
// korvo-batch's script parser, then the script played on a small parcel: a clear error naming a
// script line, or a drawing written that reads back with finite geometry.
int BatchScript(const std::uint8_t* data, std::size_t size);
// The SIMA reader: a refusal names its line; a survey taken makes a drawing with finite geometry
// and every point and parcel, which saves to a file that reads back.
int SimaReader(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string_view name;  // also the folder of its corpus and regressions
    Entry entry;
};

// Every target, in the order scripts/fuzz runs them.
std::span<const Target> Targets();

// Reports a broken invariant and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Violated(std::string_view what);

}  // namespace fuzz
