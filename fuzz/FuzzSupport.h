// What the fuzz targets share: a quiet console, the seed mode, and loading an input as a resource file.
// Run with "--write-seeds DIR" a target writes the inputs its writers make into DIR (the corpus it
// starts from) and exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Seeds = std::vector<std::vector<uint8_t>>;

// Defined by each target: its seed inputs, made by the tools/ writers.
Seeds MakeSeeds();

// Silences the console's reports; call once from the target's initialiser.
void Quiet();

// Seeds for a target that reads whole resource files: each chunk stream stored plain.
Seeds PlainResourceFiles(const std::vector<std::vector<uint8_t>>& streams);

// Loads one input through the chunk loader as the resource file `name`, on a scratch folder standing in
// for the disc. The first call makes the folder, points the disc at it and runs `setUp` (the stores the
// loader fills). Inputs over 256 KiB are passed over; returns whether this one was loaded.
bool LoadResourceFile(const char* name, const uint8_t* data, size_t size, void (*setUp)());

}  // namespace fuzz
