// One-bone clips for the demo's machines and vehicles: the bone's turn and place sampled at evenly spaced
// keys over the clip, so each writer says only how its part moves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "tools/lib/SkeletalChunkWriter.h"

namespace tools {

class DemoOneBoneClip {
public:
    // How the bone stands at a fraction of the clip (0 at its start, 1 at its end).
    using Pose = std::function<void(float time, Tavik_Quat& turn, Tavik_Vector_3& place)>;

    // The clip of the name and length with keys keys (two or more) at evenly spaced fractions, each posed by
    // pose; events are flagged over the given spans (fractions of the clip).
    static ClipRecord Sampled(const std::string& name, float duration, int keys, const Pose& pose,
                              std::vector<EventFlagRecord> events = {});

    // The bone moves from one height to another (y points down) while it turns by angle about axis, both at
    // an even pace; an angle of zero leaves it unturned.
    static ClipRecord Rise(const std::string& name, float duration, int keys, float fromY, float toY,
                           const Tavik_Vector_3& axis, float angle, std::vector<EventFlagRecord> events = {});
};

}  // namespace tools
