/*
 * Builds the demo player's starting items and synthesises the rifle's sounds. DemoPlayerSetup
 * fills a record with short item lists, and PlayerSetupWriter::Write spreads these into two full
 * tables indexed by item number, each written after its length. The sounds need no sample files:
 * Shot and Click compute 16-bit samples that AddRifleSounds encodes as sound-bank entries which
 * don't loop.
 */
#include "tools/lib/DemoPlayerSetupWriter.h"

#include <cmath>

#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/ResourceChunkWriter.h"

namespace tools {
namespace {

constexpr uint32_t kNumItems = 40;
constexpr uint32_t kSetupVersion = 7;
constexpr uint32_t kRate = 32000;

// A gunshot: a crack of noise under a fast decay, with a low thump whose pitch sets the variant apart.
std::vector<int16_t> Shot(double thumpHz, uint32_t seed) {
    std::vector<int16_t> pcm(kRate / 4);
    const double turn = 2.0 * std::acos(-1.0);
    uint32_t noise = seed;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double time = static_cast<double>(i) / kRate;
        // Unsigned overflow wraps, so a seed gives the same noise on each run. The top 24 bits are
        // scaled to run from -1 to just under 1: 0 gives -1 and 8388608 gives 0.
        noise = noise * 1664525u + 1013904223u;
        const double crack = (static_cast<double>(noise >> 8) / 8388608.0 - 1.0) * std::exp(-time * 40.0);
        const double thump = std::sin(turn * thumpHz * time) * std::exp(-time * 18.0);
        // The peaks add up to at most 26000, which fits 16 bits; louder parts must stay within
        // 32767.
        pcm[i] = static_cast<int16_t>(std::lround(14000.0 * crack + 12000.0 * thump));
    }
    return pcm;
}

// The empty click: two short ticks.
std::vector<int16_t> Click() {
    std::vector<int16_t> pcm(kRate / 20);
    const double turn = 2.0 * std::acos(-1.0);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double time = static_cast<double>(i) / kRate;
        // The second tick peaks at 0.02 s, when the first has decayed to about 0.0003.
        const double tick = std::exp(-time * 400.0) + 0.6 * std::exp(-std::fabs(time - 0.02) * 500.0);
        pcm[i] = static_cast<int16_t>(std::lround(16000.0 * tick * std::sin(turn * 3000.0 * time)));
    }
    return pcm;
}

}  // namespace

void PlayerSetupWriter::Write(ChunkWriter& chunks, const PlayerSetupRecord& record) {
    uint32_t flags[kNumItems] = {};
    uint32_t counts[kNumItems] = {};
    for (const uint32_t item : record.availableItems) {
        // A number of 40 or more is dropped, since it would write past the table.
        if (item < kNumItems) {
            flags[item] = 1;
        }
    }
    for (const auto& [item, batches] : record.batches) {
        if (item < kNumItems) {
            // An item listed twice keeps its last count; the counts are not added.
            counts[item] = batches;
        }
    }
    chunks.Begin("plrd", kSetupVersion, 0, {record.playerGuid}).Float(record.maxHealth);
    chunks.U32(kNumItems);
    for (const uint32_t flag : flags) {
        chunks.U32(flag);
    }
    chunks.U32(kNumItems);
    for (const uint32_t count : counts) {
        chunks.U32(count);
    }
    chunks.End();
}

PlayerSetupRecord DemoPlayerSetup() {
    PlayerSetupRecord record;
    // Availability and batches are independent: item 10 is flagged with 0 batches, while item 37
    // has a batch but no flag.
    record.availableItems = {0, 1, 5, 6, 10, 23};
    // The grenade launcher as an item for the weapon selector, and a clip of shells for it; the rifle's
    // bio-chip, so the player can plant the rifle as a turret.
    record.batches = {{0, 4}, {5, 1}, {6, 2}, {23, 1}, {37, 1}};
    return record;
}

void AddDemoPlayerSetup(ChunkWriter& chunks) { PlayerSetupWriter::Write(chunks, DemoPlayerSetup()); }

void AddRifleSounds(ChunkWriter& chunks) {
    const double thumps[kRifleShotVariants] = {95.0, 110.0, 125.0};
    // Variant 2 becomes sound 1311, named rifle_shot_3. A fourth variant would take 1312, the
    // empty click's number, and would have no thump unless a pitch were added.
    for (uint32_t variant = 0; variant < kRifleShotVariants; ++variant) {
        ResourceChunkWriter::ResourceFile(
            chunks, {.kind = ResourceFileRecord::SOUND_BANK,
                     .parameter = kRifleShotSound + variant,
                     .name = "sounds\\weapons\\rifle_shot_" + std::to_string(variant + 1) + ".dsp",
                     .data = AdpcmEncoder::SoundBankEntry(Shot(thumps[variant], 0x1234u + variant), kRate, false)});
    }
    ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::SOUND_BANK,
                                               .parameter = kRifleEmptySound,
                                               .name = "sounds\\weapons\\rifle_empty.dsp",
                                               .data = AdpcmEncoder::SoundBankEntry(Click(), kRate, false)});
}

}  // namespace tools
