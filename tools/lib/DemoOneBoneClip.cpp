/*
 * Builds single-track clips by calling a pose function once per key; a rise is just one such pose
 * handed to the general sampler.
 */
#include "tools/lib/DemoOneBoneClip.h"

#include <utility>

namespace tools {

ClipRecord DemoOneBoneClip::Sampled(const std::string& name, float duration, int keys, const Pose& pose,
                                    std::vector<EventFlagRecord> events) {
    ClipRecord clip;
    clip.name = name;
    clip.bones = 1;
    clip.duration = duration;
    ClipTrackRecord track;
    for (int key = 0; key < keys; ++key) {
        // Dividing by keys - 1 lands the last key exactly on 1: five keys give 0, 0.25, 0.5, 0.75
        // and 1.
        const float time = static_cast<float>(key) / (keys - 1);
        // Both are made anew for each key, so nothing carries over from the previous pose.
        Tavik_Quat turn;
        Tavik_Vector_3 place(0.0f, 0.0f, 0.0f);
        pose(time, turn, place);
        track.keys.push_back({turn, time});
        track.positions.push_back(place);
    }
    clip.tracks.push_back(track);
    clip.eventFlags = std::move(events);
    return clip;
}

ClipRecord DemoOneBoneClip::Rise(const std::string& name, float duration, int keys, float fromY, float toY,
                                 const Tavik_Vector_3& axis, float angle, std::vector<EventFlagRecord> events) {
    // Capturing by reference holds because Sampled makes its last call to the pose before it
    // returns.
    const Pose rise = [&](float time, Tavik_Quat& turn, Tavik_Vector_3& place) {
        if (angle != 0.0f) {
            turn.FromAxisAngle(axis, angle * time);
        }
        place = Tavik_Vector_3(0.0f, fromY + (toY - fromY) * time, 0.0f);
    };
    return Sampled(name, duration, keys, rise, std::move(events));
}

}  // namespace tools
