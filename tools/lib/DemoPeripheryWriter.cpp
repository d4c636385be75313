#include "tools/lib/DemoPeripheryWriter.h"

#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/PeripheryPropWriter.h"

namespace tools {

namespace {

constexpr uint32_t kNoClientHalf = 0x2;

}  // namespace

void DemoPeripheryWriter::AddEntities(ChunkWriter& chunks) {
    // Round the start at head height (y points down): a dense amber haze close in, so the hall around the
    // player is plainly tinted while the camera is within the inner radius.
    EntityFileWriter::Entity(chunks, {.guid = DemoPeripheryGuids::kFogVolume,
                                      .type = PeripheryPropWriter::kFogVolumeType,
                                      .data = PeripheryPropWriter::FogVolume({.centre = {0.0f, -1.5f, 0.0f},
                                                                              .innerRadius = kFogInnerRadius,
                                                                              .outerRadius = kFogOuterRadius,
                                                                              .colour = {0.85f, 0.5f, 0.15f},
                                                                              .nearPlane = 1.0f,
                                                                              .farPlane = 18.0f,
                                                                              .valueAtFar = 0.85f,
                                                                              .skyboxFactor = 0.8f})});
    // The first objective, by the hall's far end; inactive until the circuit switches it on. Its client
    // half comes from its updates.
    EntityFileWriter::Entity(chunks, {.guid = DemoPeripheryGuids::kMarker,
                                      .type = PeripheryPropWriter::kMarkerPointType,
                                      .flags = kNoClientHalf,
                                      .data = PeripheryPropWriter::MarkerPoint({.position = kMarkerPosition,
                                                                                .colour = {0.2f, 0.9f, 0.3f, 1.0f},
                                                                                .objectiveNumber = 1,
                                                                                .objectiveText = 0,
                                                                                .state = 0})});
}

}  // namespace tools
