/*
 * Turns descriptions of media and marker entities into record bytes, written strictly in field
 * order. Trigger, sound and music records open with the parts from TriggerRecordWriter, while
 * effects and tannoys open with their own version word. Nodes and splines nest: a derived record
 * writes its version, then its base's whole record, then its own fields, which is why AppendNode
 * and AppendSpline work on an existing vector. An unhandled version stops a record early, but at a
 * different point in each function, so the place of each version check matters.
 */
#include "tools/lib/MediaEntityWriter.h"

namespace tools {

using W = TriggerRecordWriter;

std::vector<uint8_t> MediaEntityWriter::LookAtTrigger(const ActivatablePart& activatable, const TriggerPart& trigger,
                                                      const LookAtTriggerPart& part) {
    std::vector<uint8_t> data = W::TriggerRecord(activatable, trigger);
    W::U32(data, part.version);
    // The activatable and trigger parts are already in the record here, so another version still
    // yields both of them plus this version word.
    if (part.version != 0) {
        return data;
    }
    W::Floats<6>(data, {part.maxDistance, part.minDistance, part.lowestCosine, part.highestCosine, part.screenMargin,
                        part.screenInnerSize});
    W::Float(data, part.duration);
    W::Float(data, part.facingLimit);
    W::U32(data, part.mode);
    W::U32(data, part.playerSelector);
    W::S32(data, part.requiredCount);
    W::Floats<3>(data, part.point);
    W::Floats<3>(data, part.normal);
    W::U32(data, part.flags);
    return data;
}

std::vector<uint8_t> MediaEntityWriter::SoundController(const ActivatablePart& activatable, uint32_t phononHash,
                                                        uint32_t version) {
    std::vector<uint8_t> data;
    W::Activatable(data, activatable);
    // The version is only recorded; the hash follows whatever its value.
    W::U32(data, version);
    W::U32(data, phononHash);
    return data;
}

void MediaEntityWriter::AppendNode(std::vector<uint8_t>& data, const NodePart& node) {
    W::S32(data, node.version);
    // The event table depends on its own check, ahead of the one that stops: version 0 has no
    // table but goes on to the node word, while version 2 writes the table and then ends.
    if (node.version > 0) {
        W::EventTable(data, node.events);
    }
    if (node.version > 1) {
        return;
    }
    const uint32_t count = W::CountField(node.linkCountField, node.links.size());
    // The count replaces bits 20 to 27 of the flags: 0x80040000 with three links becomes
    // 0x80340000. Only its low eight bits fit, so 256 links would be recorded as 0 although every
    // link word still follows.
    W::U32(data, (node.flags & ~0x0FF00000u) | ((count & 0xFFu) << 20));
    W::Floats<3>(data, node.position);
    for (const uint32_t link : node.links) {
        W::U32(data, link);
    }
}

std::vector<uint8_t> MediaEntityWriter::Node(const NodePart& node) {
    std::vector<uint8_t> data;
    AppendNode(data, node);
    return data;
}

std::vector<uint8_t> MediaEntityWriter::OrientedNode(const NodePart& node, std::array<float, 3> orientation,
                                                     int32_t version) {
    std::vector<uint8_t> data;
    W::S32(data, version);
    // The base node is written for every version; only the orientation after it depends on version
    // 0.
    AppendNode(data, node);
    if (version == 0) {
        W::Floats<3>(data, orientation);
    }
    return data;
}

std::vector<uint8_t> MediaEntityWriter::LiftNode(const NodePart& node, std::array<float, 3> orientation, uint32_t flags,
                                                 int32_t version) {
    std::vector<uint8_t> data;
    W::S32(data, version);
    // Stops before the base record, unlike OrientedNode and LiftSpline, so a version above 0 gives
    // just four bytes.
    if (version > 0) {
        return data;
    }
    // The default version 0 is used for the middle layer, so the orientation is always included.
    // Three version words result, in the order lift, oriented, node.
    const std::vector<uint8_t> oriented = OrientedNode(node, orientation);
    data.insert(data.end(), oriented.begin(), oriented.end());
    W::U32(data, flags);
    return data;
}

void MediaEntityWriter::AppendSpline(std::vector<uint8_t>& data, const SplinePart& spline) {
    W::S32(data, spline.version);
    if (spline.version != 0) {
        return;
    }
    AppendNode(data, spline.node);
    W::U32(data, spline.flags);
    for (const uint32_t guid : spline.guids) {
        W::U32(data, guid);
    }
    W::Float(data, spline.value);
    // A signed count, where -1 selects the real size and other negative values such as -2 are
    // written as they stand.
    W::S32(data, spline.pointCountField != -1 ? static_cast<int32_t>(spline.pointCountField)
                                             : static_cast<int32_t>(spline.points.size()));
    // The one count above comes from the points alone. Orientations and distances are written at
    // whatever length they have, so the caller must keep them in step with the points.
    for (const auto& orientation : spline.orientations) {
        W::Floats<4>(data, orientation);
    }
    for (const auto& point : spline.points) {
        W::Floats<3>(data, point);
    }
    for (const float distance : spline.distances) {
        W::Float(data, distance);
    }
}

std::vector<uint8_t> MediaEntityWriter::Spline(const SplinePart& spline) {
    std::vector<uint8_t> data;
    AppendSpline(data, spline);
    return data;
}

std::vector<uint8_t> MediaEntityWriter::LiftSpline(const SplinePart& spline, const LiftSplinePart& lift) {
    std::vector<uint8_t> data;
    W::S32(data, lift.version);
    // The spline record carries its own version and is written before the lift's version is
    // checked.
    AppendSpline(data, spline);
    if (lift.version != 0) {
        return data;
    }
    W::U32(data, lift.word);
    // No count precedes the curve's words, so the caller must supply exactly as many as the curve
    // needs.
    for (const uint32_t word : lift.speedCurve) {
        W::U32(data, word);
    }
    W::Float(data, lift.value);
    W::U32(data, W::CountField(lift.pairCountField, lift.pairs.size()));
    for (const auto& pair : lift.pairs) {
        W::Floats<2>(data, pair);
    }
    return data;
}

std::vector<uint8_t> MediaEntityWriter::MusicTrigger(const ActivatablePart& activatable, uint32_t version,
                                                     uint32_t track, float fadeTime, uint32_t flags, float volume) {
    std::vector<uint8_t> data;
    W::Activatable(data, activatable);
    W::U32(data, version);
    W::U32(data, track);
    W::Float(data, fadeTime);
    // After the activatable part, version 0 takes 12 bytes, version 1 takes 16, and version 2 or
    // later takes 20.
    if (version >= 1) {
        W::U32(data, flags);
    }
    if (version >= 2) {
        W::Float(data, volume);
    }
    return data;
}

std::vector<uint8_t> MediaEntityWriter::MetaMusicTrigger(const ActivatablePart& activatable, uint32_t track,
                                                         uint32_t flags) {
    std::vector<uint8_t> data;
    W::Activatable(data, activatable);
    W::U32(data, 0);
    W::U32(data, track);
    W::U32(data, flags);
    return data;
}

std::vector<uint8_t> MediaEntityWriter::PFXEffect(const PFXEffectPart& part) {
    std::vector<uint8_t> data;
    W::U32(data, part.version);
    // This check has no upper limit and comes before the range check, so version 10 writes its
    // version and event table and then stops, while version 6 writes the version alone.
    if (part.version >= 9) {
        W::EventTable(data, part.events);
    }
    if (part.version < 7 || part.version > 9) {
        return data;
    }
    W::Floats<3>(data, part.position);
    W::U32(data, part.packedOrientation);
    W::U32(data, part.templateHash);
    W::Floats<3>(data, part.planePoint);
    W::Floats<3>(data, part.planeNormal);
    W::Float(data, part.elapsed);
    if (part.version >= 8) {
        W::Float(data, part.delayMin);
        W::Float(data, part.delayMax);
    }
    W::U32(data, part.flags);
    W::U32(data, part.volumeKind);
    W::U32(data, part.volumeFlags);
    // No length is written: the reader has only the volume kind to go by. A point needs no floats
    // here, a sphere one and a box six, since the word counts listed for the kinds include the
    // kind and flags words.
    for (const float value : part.volumeShape) {
        W::Float(data, value);
    }
    return data;
}

std::vector<uint8_t> MediaEntityWriter::Tannoy(const TannoyPart& part) {
    std::vector<uint8_t> data;
    W::U32(data, part.version);
    if (part.version >= 4) {
        W::EventTable(data, part.events);
    }
    // As with the effects, a version above 4 has already written its event table when it stops
    // here.
    if (part.version < 2 || part.version > 4) {
        return data;
    }
    W::Floats<3>(data, part.position);
    W::Floats<5>(data, {part.firstDistance, part.secondDistance, part.pauseMin, part.pauseMax, part.volume});
    W::U32(data, part.flags);
    W::S32(data, part.countField != -1 ? static_cast<int32_t>(part.countField) : static_cast<int32_t>(part.announcements.size()));
    if (part.version >= 3) {
        W::U16(data, part.finishedSet);
        // Fills the 16-bit set up to a whole word, so the announcements start four bytes later
        // than in version 2.
        W::U16(data, 0);
    }
    for (const TannoyAnnouncement& announcement : part.announcements) {
        W::U32(data, announcement.sound);
        W::Float(data, announcement.gap);
        W::U32(data, announcement.flags);
    }
    return data;
}

}  // namespace tools
