// What the fuzz targets share: a quiet console, the seed mode, and loading an input as a resource file.
// Run with "--write-seeds DIR" a target writes the inputs its writers make into DIR (the corpus it
// starts from) and exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"

class Tavik_Chunk_Stream;
struct Tavik_Message;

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

// Makes the chunk loader read resource files (RSCF) without their embedded textures; call after the
// texture store's start-up, which registers the whole reader. A texture whose first word is not the
// texture-file version stops the console on purpose (its panic), so a fuzzed file's texture would end the
// run; texture files have a target of their own.
void ReadResourceFilesWithoutTextures();

// Hands `read` the input inside a chunk of its own, as the entity loader hands a record's data to a
// constructor: a stream that ends where the record ends.
void ReadAsLoaderHandsIt(const uint8_t* data, size_t size, void (*read)(Tavik_Chunk_Stream& stream));

// A seed for a target whose first input byte picks the reader: that byte, then the record.
std::vector<uint8_t> Selected(uint8_t reader, const std::vector<uint8_t>& record);

// A reader of one input's record: the input after its selector byte.
using Reader = void (*)(const uint8_t* data, size_t size);

// One input of a target whose first byte picks the reader (modulo the count) over the entity world:
// empty inputs and inputs over 64 KiB are passed over, `setUpOnce` runs before the reader, and every
// entity the reader made is destroyed after it. Returns 0, as libFuzzer expects.
int RunSelectedReader(const Reader* readers, size_t count, void (*setUpOnce)(), const uint8_t* data, size_t size);

// The record's bytes as its message carries them.
template <class Record>
std::vector<uint8_t> EncodeRecord(const Record& record) {
    std::vector<uint8_t> bytes(Record::kDataSize);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    record.Write(writer);
    return bytes;
}

// The world message targets deliver into: a quiet console, the classified lists, the entity system with
// the engine's and the cutscenes' factories, a network whose sends are dropped, and the animation system.
void StartMessageWorld();

// Splits an input into messages and hands each to `deliver` (a Tavik_Message& it may keep for the call
// only), at most 64 of them. Each is a selector byte and a length byte, then (when the selector picks past
// `ids`) two bytes of an id of its own, then the payload, cut at the input's end. Messages go to
// `destination` from `source`, a tenth of a second apart from time 1.0; every fourth arrives half a
// second before the one before it.
void DeliverMessages(const uint8_t* data, size_t size, const uint16_t* ids, size_t numIds, uint32_t destination,
                     uint32_t source, void (*deliver)(Tavik_Message& message, void* context), void* context);

// What is left of a read: the object writes its level data again.
template <class Object>
void RefillLevelData(Object& object) {
    std::vector<uint8_t> buffer(object.GetChunkBufferSize());
    Tavik_DataWriter writer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    object.FillInChunkBuffer(writer);
}

}  // namespace fuzz
