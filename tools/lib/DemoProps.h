// The demo level's props, standing at the far end of the hall where the start position's camera sees
// them: a plain prop, a destructible prop, a sliding door that the trigger circuit opens a second or so
// into play, and a flickering wall lamp (an advanced light). Their models (boxes with textures and
// materials of their own) go into the level file; their entity records go into the level file and the
// entity file alike.
#pragma once

#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoPropGuids {
    static constexpr uint32_t kProp = 5200;
    static constexpr uint32_t kDestructibleProp = 5201;
    static constexpr uint32_t kDoor = 5202;
    static constexpr uint32_t kLamp = 5203;
    static constexpr uint32_t kSalvagePile = 5204;
    static constexpr uint32_t kSwitch = 5205;
};

struct DemoPropNames {
    static constexpr const char* kBarrel = "demo_barrel";
    static constexpr const char* kExplosiveCrate = "demo_explosive_crate";
    static constexpr const char* kDoor = "demo_door";
    static constexpr const char* kLamp = "demo_wall_lamp";
};

// The door's two end positions: it slides to the left (towards -x) along the back wall.
struct DemoDoorPlacement {
    static constexpr float kClosedX = -1.2f;
    static constexpr float kOpenX = -3.8f;
    static constexpr float kZ = 9.7f;
    static constexpr float kTravelTime = 2.0f;
};

// The wall lamp hangs on the back wall to the right of the door (its glow is placed just in front of it).
struct DemoLampPlacement {
    static constexpr float kX = 1.6f;
    static constexpr float kY = -2.6f;
    static constexpr float kZ = 9.8f;
};

class DemoProps {
public:
    // The props' textures, materials and shapes.
    static void AddModels(ChunkWriter& chunks);
    // The props' level entity records.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
