#include "tools/lib/DemoProps.h"

#include <array>
#include <utility>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/DoorRecordWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/PickupRecordWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ShapeMeshWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/TplWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"

namespace tools {

namespace {

constexpr uint16_t kSalvagePileType = 0x8021;
constexpr uint16_t kUsableStaticObjectType = 0x8008;

constexpr uint16_t kStaticObjectType = 7;
constexpr uint16_t kAdvancedLightType = 17;
constexpr uint16_t kDoorType = 19;

// The models' own material numbers (after their own texture and material chunks).
constexpr int32_t kBarrelMaterial = 0;
constexpr int32_t kHazardMaterial = 1;
constexpr int32_t kDoorMaterial = 2;
constexpr int32_t kLampMaterial = 3;

using Colour = std::array<uint8_t, 4>;

// A 16 by 16 texture of two colours: bands across (stripes), diagonal bands (hazard), or a frame with
// a cross bar (door), or plain.
enum class Pattern { Bands, Hazard, Panel, Plain };

TplImage PropTexture(Pattern pattern, Colour first, Colour second) {
    constexpr uint16_t kSize = 16;
    TplImage image = TplImage::Filled(kSize, kSize, console::gfx::TexelFormat::RGBA8, first);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            bool useSecond = false;
            switch (pattern) {
                case Pattern::Bands:
                    useSecond = y % 8 < 2;
                    break;
                case Pattern::Hazard:
                    useSecond = (x + y) % 8 < 4;
                    break;
                case Pattern::Panel:
                    useSecond = x < 2 || x >= kSize - 2 || y < 2 || y >= kSize - 2 || (y >= 7 && y < 9);
                    break;
                case Pattern::Plain:
                    break;
            }
            if (useSecond) {
                image.Set(x, y, second);
            }
        }
    }
    image.wrapS = image.wrapT = 1;
    return image;
}

// A level body standing at a position, facing along the identity orientation, with a model. A prop's
// body is a static physics object, which clients place once; a door's moves and is sent as it moves.
PhysicalObjectPart Body(const char* model, std::array<float, 3> position, bool prop = true) {
    PhysicalObjectPart body = prop ? StaticObjectRecord::DefaultPropBody() : PhysicalObjectPart{.health = 100.0f};
    body.position = position;
    body.shapeHash = Tavik_GetHashID(model);
    return body;
}

}  // namespace

void DemoProps::AddModels(ChunkWriter& chunks) {
    ResourceChunkWriter::TextureNames(chunks,
                                      {"demo_barrel.tga", "demo_hazard.tga", "demo_door.tga", "demo_lamp.tga"});
    std::vector<MaterialRecord> materials(4);
    for (size_t index = 0; index < materials.size(); ++index) {
        materials[index].layers[0].textureA = static_cast<uint32_t>(index);
    }
    ResourceChunkWriter::Materials(chunks, materials);
    const std::pair<const char*, TplImage> textures[] = {
        {"textures\\demo_barrel.tga", PropTexture(Pattern::Bands, {60, 110, 70, 255}, {30, 40, 35, 255})},
        {"textures\\demo_hazard.tga", PropTexture(Pattern::Hazard, {230, 190, 30, 255}, {40, 40, 40, 255})},
        {"textures\\demo_door.tga", PropTexture(Pattern::Panel, {120, 130, 145, 255}, {60, 65, 75, 255})},
        {"textures\\demo_lamp.tga", PropTexture(Pattern::Plain, {255, 235, 170, 255}, {255, 235, 170, 255})},
    };
    for (const auto& [name, image] : textures) {
        ResourceChunkWriter::ResourceFile(chunks,
                                          {.kind = ResourceFileRecord::TEXTURE, .name = name, .data = WriteTpl({image})});
    }
    // y points down: each model stands on y = 0 (the door and the lamp hang from their own origin).
    ShapeMeshWriter::BoxModel(chunks, DemoPropNames::kBarrel,
                              {-0.4f, -1.2f, -0.4f}, {0.4f, 0.0f, 0.4f}, kBarrelMaterial);
    ShapeMeshWriter::BoxModel(chunks, DemoPropNames::kExplosiveCrate,
                              {-0.5f, -0.9f, -0.5f}, {0.5f, 0.0f, 0.5f}, kHazardMaterial);
    ShapeMeshWriter::BoxModel(chunks, DemoPropNames::kDoor,
                              {-1.25f, -2.8f, -0.1f}, {1.25f, 0.0f, 0.1f}, kDoorMaterial);
    ShapeMeshWriter::BoxModel(chunks, DemoPropNames::kLamp,
                              {-0.2f, -0.2f, -0.1f}, {0.2f, 0.2f, 0.1f}, kLampMaterial);
}

void DemoProps::AddEntities(ChunkWriter& chunks) {
    // A plain prop to the left of the showcase, and a crate that explodes when destroyed to its right.
    StaticObjectRecord barrel;
    barrel.physical = Body(DemoPropNames::kBarrel, {-3.0f, 0.0f, 7.0f});
    EntityFileWriter::Entity(chunks, {.guid = DemoPropGuids::kProp,
                                      .type = kStaticObjectType,
                                      .data = StaticObjectRecordWriter::Record(barrel)});
    StaticObjectRecord crate;
    // Its blast reaches the player where the demo fires from (about 6 m away), so the run shows a hit
    // and the health it wins back.
    crate.statics.destructibility = DestructibilityPart{.radius = 7.0f, .damage = 40.0f};
    crate.physical = Body(DemoPropNames::kExplosiveCrate, {3.2f, 0.0f, 7.5f});
    // Five rifle rounds break it: the player's aim drifts while the camera follows the reticle, so the
    // demo's burst lands only part of its rounds on the crate.
    crate.physical.health = 40.0f;
    EntityFileWriter::Entity(chunks, {.guid = DemoPropGuids::kDestructibleProp,
                                      .type = kStaticObjectType,
                                      .data = StaticObjectRecordWriter::Record(crate)});

    // The door stands shut against the back wall; the trigger circuit opens it.
    std::vector<uint8_t> door;
    DoorPart doorPart;
    doorPart.closed = {DemoDoorPlacement::kClosedX, 0.0f, DemoDoorPlacement::kZ};
    doorPart.open = {DemoDoorPlacement::kOpenX, 0.0f, DemoDoorPlacement::kZ};
    doorPart.travelTime = DemoDoorPlacement::kTravelTime;
    DoorRecordWriter::GameDoorRecord(door, {.version = 3}, doorPart, {},
                                     Body(DemoPropNames::kDoor, {DemoDoorPlacement::kClosedX, 0.0f, DemoDoorPlacement::kZ},
                                          false));
    EntityFileWriter::Entity(chunks, {.guid = DemoPropGuids::kDoor, .type = kDoorType, .data = door});

    // A warm wall lamp to the right of the door that flickers: off for a moment now and then.
    AdvancedLightPart flicker;
    flicker.offTimeMin = 0.05f;
    flicker.offTimeMax = 0.25f;
    flicker.onTimeMin = 0.2f;
    flicker.onTimeMax = 0.9f;
    flicker.firstColour = {255.0f, 210.0f, 140.0f};
    flicker.secondColour = {255.0f, 210.0f, 140.0f};
    flicker.firstRange = 7.0f;
    flicker.secondRange = 7.0f;
    DestructibleLightPart light;
    light.colour = {255.0f, 210.0f, 140.0f};
    light.range = 7.0f;
    StaticObjectRecord lamp;
    lamp.physical = Body(DemoPropNames::kLamp, {DemoLampPlacement::kX, DemoLampPlacement::kY, DemoLampPlacement::kZ});
    EntityFileWriter::Entity(chunks, {.guid = DemoPropGuids::kLamp,
                                      .type = kAdvancedLightType,
                                      .data = StaticObjectRecordWriter::AdvancedLightRecord(flicker, light, lamp)});

    // A salvage pile 20 units ahead and to the right of the start, past the hall's wall: it shows on the
    // radar once the sweep reaches it.
    constexpr std::array<float, 3> kPilePlace = {12.0f, 0.0f, 16.0f};
    UsableStaticObjectRecord pile;
    pile.engine.position = kPilePlace;
    pile.engine.health = 100.0f;
    pile.usable.box = {kPilePlace[0] - 1.0f, kPilePlace[0] + 1.0f, kPilePlace[1] - 2.0f,
                       kPilePlace[1],        kPilePlace[2] - 1.0f, kPilePlace[2] + 1.0f};
    pile.usable.usePosition = kPilePlace;
    StaticObjectRecord pileBody;
    pileBody.physical.position = kPilePlace;
    pile.staticRecord = StaticObjectRecordWriter::Record(pileBody);
    EntityFileWriter::Entity(chunks, {.guid = DemoPropGuids::kSalvagePile,
                                      .type = kSalvagePileType,
                                      .data = PickupRecordWriter::ScavPile({.salvage = 50},
                                                                           UsableStaticObjectRecordWriter::Record(pile))});

    // A switch beyond the low cover wall, on a barrel: the player stands at its use place facing west and
    // uses it with the use animation 93.
    constexpr std::array<float, 3> kSwitchPlace = {-6.0f, 0.0f, 1.2f};
    UsableStaticObjectRecord usableSwitch;
    usableSwitch.engine = Body(DemoPropNames::kBarrel, kSwitchPlace, false);
    usableSwitch.usable.box = {-6.5f, -3.8f, -2.0f, 0.0f, 0.0f, 2.4f};
    usableSwitch.usable.usePosition = {-5.2f, 0.0f, 1.2f};
    usableSwitch.usable.volumeCentre = {-5.2f, -1.0f, 1.2f};
    usableSwitch.usable.useYaw = -1.5707963f;
    usableSwitch.usable.useAnim = 93;
    StaticObjectRecord switchBody;
    switchBody.physical = Body(DemoPropNames::kBarrel, kSwitchPlace, false);
    usableSwitch.staticRecord = StaticObjectRecordWriter::Record(switchBody);
    EntityFileWriter::Entity(chunks, {.guid = DemoPropGuids::kSwitch,
                                      .type = kUsableStaticObjectType,
                                      .data = UsableStaticObjectRecordWriter::Record(usableSwitch)});
}

}  // namespace tools
