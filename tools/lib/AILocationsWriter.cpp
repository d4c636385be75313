/*
 * Flattens the coverpoints into two consecutive arrays behind a four-word header of capacities and
 * counts. The emerge points carry no owner, so only their order and each coverpoint's own count
 * tell which run belongs to which coverpoint. The totals are therefore worked out before anything
 * is written.
 */
#include "tools/lib/AILocationsWriter.h"

#include <cmath>

#include "tools/lib/ChunkWriter.h"

namespace tools {

void AILocationsWriter::Write(ChunkWriter& chunks, const AILocations& locations) {
    uint32_t emergeTotal = 0;
    for (const AICoverpointRecord& coverpoint : locations.coverpoints) {
        emergeTotal += static_cast<uint32_t>(coverpoint.emergePoints.size());
    }
    // Any negative override means the real number, while 0 is written as 0. An override changes
    // the header only: a count of 5 with two coverpoints still writes two records.
    const uint32_t coverCount = locations.coverpointCount >= 0 ? static_cast<uint32_t>(locations.coverpointCount)
                                                                : static_cast<uint32_t>(locations.coverpoints.size());
    const uint32_t emergeCount =
        locations.emergePointCount >= 0 ? static_cast<uint32_t>(locations.emergePointCount) : emergeTotal;
    chunks.BeginUnchecked(ChunkWriter::TagID("ailc"), locations.version, 0, {});
    // The capacity falls back on the count as written, so overriding the count alone moves both.
    chunks.U32(locations.coverpointCapacity >= 0 ? static_cast<uint32_t>(locations.coverpointCapacity) : coverCount);
    chunks.U32(coverCount);
    chunks.U32(locations.emergePointCapacity >= 0 ? static_cast<uint32_t>(locations.emergePointCapacity) : emergeCount);
    chunks.U32(emergeCount);
    for (const AICoverpointRecord& coverpoint : locations.coverpoints) {
        for (const std::array<float, 3>& point : coverpoint.emergePoints) {
            chunks.Float(point[0]).Float(point[1]).Float(point[2]);
            chunks.U8(0).U8(0).U8(0).U8(0);  // flag and padding
        }
    }
    for (const AICoverpointRecord& coverpoint : locations.coverpoints) {
        chunks.U32(static_cast<uint32_t>(coverpoint.allegianceGroup));
        chunks.Float(coverpoint.position[0]).Float(coverpoint.position[1]).Float(coverpoint.position[2]);
        chunks.Float(coverpoint.facing[0]).Float(coverpoint.facing[1]).Float(coverpoint.facing[2]);
        chunks.Float(coverpoint.arc);
        // The default arc of 1.5707964 gives cos(0.785), about 0.7071. Any negative value is
        // replaced, so a negative cosine can only come from an arc wider than pi.
        chunks.Float(coverpoint.arcCosine >= 0.0f ? coverpoint.arcCosine : std::cos(0.5f * coverpoint.arc));
        chunks.Float(coverpoint.range);
        // Only -1 selects the real number; -2 goes out as 0xFFFFFFFE.
        chunks.U32(static_cast<uint32_t>(coverpoint.emergeCount != -1
                                             ? coverpoint.emergeCount
                                             : static_cast<int32_t>(coverpoint.emergePoints.size())));
        chunks.U32(0);  // the emerge pointer's word means nothing in the file
        chunks.U8(coverpoint.lowCover ? 1 : 0).U8(1).U8(0).U8(0);
    }
    chunks.End();
}

}  // namespace tools
