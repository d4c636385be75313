// Questions game code asks a posed instance: where its markers and bones are, whether a ray hits its bones or
// what it carries, how high the ground is under it, whether a camera can see the modules it stands in and
// where its lighting is sampled. Every answer is read from the pose the bone evaluation last left in the
// tween store; nothing here evaluates clips.
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Bone_Frame.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Lighting_Solution.h"

// Scratch space shared by the bone queries. UpdateBoneWorkspace overwrites the entries from 0 up
// to the bone count on each call, so a result must be used before another instance fills the
// arrays. LOSTest therefore finishes its own bone loop before it goes on to the attachments.
Tavik_Vector_3 g_xBonePositionWorkspace[80];
Tavik_Matrix_3x3 g_xBoneOrientationWorkspace[80];

namespace {

using Frame = Tavik_Hierarchy_Bone_RestFrame;

// Section box flag: the box takes no part in line-of-sight tests.
constexpr uint32_t kSectionBoxNoLineOfSight = 0x40000000u;
// Ground probes start this far above the instance and reach this far when no distance is given.
constexpr float kGroundProbeRaise = 0.1f;
constexpr float kGroundProbeDistance = 10000.0f;
// Module caches are kept at least this many frames once built.
constexpr uint32_t kModuleCacheFrames = 8;
// Links never form a loop; the bound only keeps a damaged chain from hanging the frame.
constexpr int kMaxParentDepth = 64;

// The pose the queries may read: the skin's bones, all held by the tween store, within the workspaces.
// 0 when there is no skin, no pose, or the store is smaller than the skin (its allocation failed).
int32_t PosedBoneCount(const Tavik_Hierarchy_Skin* skin, const Tavik_Hierarchy_Tween& tween) {
    if (skin == nullptr || !tween.HoldsPose() || tween.m_pxOutputFrames == nullptr) {
        return 0;
    }
    const int32_t bones = skin->m_iNumBones;
    // The test for a positive count comes first, so a negative one is never turned into a huge
    // unsigned number. The MAX_BONES limit also protects the fixed array in
    // UpdateAttachmentLocations.
    if (bones <= 0 || bones > int32_t(Tavik_Animation::MAX_BONES) || uint32_t(bones) > tween.GetNumberOfBones()) {
        return 0;
    }
    return bones;
}

// The parent of a bone when it is a proper one (lower index, checked at load); -1 otherwise.
int32_t ParentOf(const Tavik_Hierarchy_Skin& skin, int32_t bone) {
    if (bone <= 0 || skin.m_piParentIndices == nullptr) {
        return -1;
    }
    const int32_t parent = skin.m_piParentIndices[bone];
    // Since a parent must have a lower index than its child, any walk up the chain falls at each
    // step and ends. A bone 5 that names bone 7 as its parent is treated as a root.
    return (parent >= 0 && parent < bone) ? parent : -1;
}

// The bone's output frame composed up its parent chain: the bone in the instance's object space.
Frame ObjectSpaceBoneFrame(const Tavik_Hierarchy_Skin& skin, const Frame* frames, int32_t bone) {
    Frame result = frames[bone];
    for (int32_t current = ParentOf(skin, bone); current >= 0; current = ParentOf(skin, current)) {
        // The ancestor goes on the left, nearest first. For a chain 4, 2, 0 the result is frame 0
        // x (frame 2 x frame 4).
        result = Tavik_Bone_Frame::Compose(frames[current], result);
    }
    return result;
}

// Either output may be null when the caller wants only the other one.
void WriteFrame(const Frame& frame, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation) {
    if (position != nullptr) {
        *position = frame.m_xPos;
    }
    if (orientation != nullptr) {
        *orientation = frame.m_xOri.ToMatrix();
    }
}

// A hit that belongs to no surface: a sphere standing in for the body.
void RecordSphereHit(Tavik_LOS_OutputData& output, const Tavik_LOS_InputData& input, float distance,
                     const Tavik_Vector_3& centre) {
    output.m_fDistance = distance;
    // With -1 for part, sub-part and material, the caller can tell that no bone, attachment or
    // surface was identified.
    output.m_iPart = -1;
    output.m_iSubPart = -1;
    output.m_sMaterial = -1;
    output.m_uPolyFlags = 0;
    // The normal points from the centre to the hit point. An origin of (0, 0, -5), a direction of
    // (0, 0, 1) and a distance of 4 give the point (0, 0, -1), which is also the normal for a
    // sphere about the origin.
    Tavik_Vector_3 normal = input.m_xOrigin + input.m_xDirection * distance - centre;
    // A zero-length normal is left as it is.
    normal.Normalise();
    output.m_xNormal = normal;
}

// Accepts only a hit strictly nearer than the distance already in the output. The caller must
// therefore fill in that distance beforehand, either with the range of the ray or with the nearest
// hit so far.
bool RayHitsSphere(const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output, const Tavik_Vector_3& centre,
                   float radius, float& distance) {
    return Tavik_Maths::RayIntersectsSphere(input.m_xOrigin, input.m_xDirection, centre, radius, &distance) &&
           distance < output.m_fDistance;
}

// Climbs the parent links to the topmost instance; an instance without a parent is its own root.
// When the depth bound is reached, the ancestor reached by then is returned.
const Tavik_Animation* RootOf(const Tavik_Animation* instance) {
    for (int depth = 0; depth < kMaxParentDepth && instance->m_pxParent != nullptr; ++depth) {
        instance = instance->m_pxParent;
    }
    return instance;
}

// The collection the module callback fills (one rebuild runs at a time, on the main thread).
struct ModuleCollection {
    // The instance whose cache is being written. Null means that no rebuild is running, and the
    // callback then does nothing.
    const Tavik_Animation* instance = nullptr;
    uint32_t count = 0;
    // Set when more modules were found than the cache can hold, which makes the stored list
    // incomplete.
    bool overflowed = false;
    bool sawVisible = false;
};
ModuleCollection s_xCollection;

}  // namespace

// ---- Markers ---------------------------------------------------------------------------------------------------

bool Tavik_Animation::GetMarkerLocation(int marker, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation,
                                        bool world) const {
    const Tavik_Hierarchy_Skin* const skin = m_pxSkin;
    if (skin == nullptr || marker < 0 || marker >= skin->m_iNumMarkers || skin->m_pxMarkers == nullptr) {
        return false;
    }
    // Zero covers a missing pose as well, so even a marker that hangs on no bone has no location
    // until the instance has been posed.
    const int32_t posedBones = PosedBoneCount(skin, m_xTweenStore);
    if (posedBones == 0) {
        return false;
    }
    const Tavik_Hierarchy_Marker_Point& point = skin->m_pxMarkers[marker];
    const int32_t bone = point.m_iBoneIndex;
    // A bone index of -1 is allowed and means that the marker is placed relative to the instance
    // itself. Anything lower, or beyond the posed bones, is refused before the frames are indexed.
    if (bone >= posedBones || bone < -1) {
        return false;
    }
    const bool bonesInWorld = m_xTweenStore.BonesInWorldSpace();
    const Frame* const frames = m_xTweenStore.m_pxOutputFrames;
    // The skin keeps the marker's orientation as a matrix, so it is turned into a quaternion to be
    // composed with the bone frames.
    Frame result = Tavik_Bone_Frame::Make(point.m_xPos, Tavik_Bone_Frame::QuatFromMatrix(point.m_xOri));
    if (bone >= 0) {
        if (bonesInWorld) {
            result = Tavik_Bone_Frame::Compose(frames[bone], result);
        } else {
            // Starts at the marker's own bone and applies one ancestor after another up to the
            // root, since each frame is relative to its parent here.
            for (int32_t current = bone; current >= 0; current = ParentOf(*skin, current)) {
                result = Tavik_Bone_Frame::Compose(frames[current], result);
            }
        }
    }
    // A marker on a world-space bone is already in world space.
    if (world && !(bonesInWorld && bone >= 0)) {
        // A marker without a bone still needs this step when the bones are in world space, because
        // its offset is relative to the instance.
        result = Tavik_Bone_Frame::Compose(Tavik_Bone_Frame::Make(m_xPosition, m_xOrientation), result);
    }
    WriteFrame(result, position, orientation);
    return true;
}

bool Tavik_Animation::GetMarkerLocation(const char* name, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation,
                                        bool world) const {
    if (name == nullptr) {
        return false;
    }
    return GetMarkerLocationFromHash(Tavik_GetHashID(name), position, orientation, world);
}

// Looks in the instance's own skin first and then, recursively, in what it carries. A marker found
// in its own skin settles the answer: if it can't be placed, the call fails without trying the
// attachments. Among the attachments, the first one that yields both a marker and a placement
// wins.
bool Tavik_Animation::GetMarkerLocationFromHash(unsigned int hash, Tavik_Vector_3* position,
                                                Tavik_Matrix_3x3* orientation, bool world) const {
    if (m_pxSkin == nullptr) {
        return false;
    }
    int32_t marker = -1;
    if (m_pxSkin->GetMarkerPointIndex(hash, marker)) {
        return GetMarkerLocation(marker, position, orientation, world);
    }
    // A marker of something carried, such as a weapon in the hand, placed through its attachment.
    for (const Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;
         attachment = attachment->m_pxNext) {
        const Tavik_Animation* const carried = attachment->GetAttachedAnimation();
        // An attachment that leads back to this same instance would make the search call itself
        // without end.
        if (carried == nullptr || carried == this) {
            continue;
        }
        Tavik_Vector_3 carriedPosition;
        Tavik_Matrix_3x3 carriedOrientation;
        // World is passed as false because the placement is added below from the attachment, not
        // from the carried instance's own position.
        if (!carried->GetMarkerLocationFromHash(hash, &carriedPosition, &carriedOrientation, false)) {
            continue;
        }
        Tavik_Vector_3 attachmentPosition;
        Tavik_Matrix_3x3 attachmentOrientation;
        if (!attachment->GetParentRelativePosition(&attachmentPosition, &attachmentOrientation)) {
            continue;
        }
        // The marker is turned and moved by the attachment, which gives a location relative to
        // this instance. With an unrotated attachment at (1, 0, 0), a carried marker at (0, 0, 2)
        // ends up at (1, 0, 2).
        Tavik_Vector_3 resultPosition = attachmentOrientation * carriedPosition + attachmentPosition;
        Tavik_Matrix_3x3 resultOrientation = attachmentOrientation * carriedOrientation;
        if (world) {
            const Tavik_Matrix_3x3 instanceOrientation = m_xOrientation.ToMatrix();
            resultPosition = instanceOrientation * resultPosition + m_xPosition;
            resultOrientation = instanceOrientation * resultOrientation;
        }
        // The outputs are written only once the whole chain has succeeded, so a failed candidate
        // leaves the caller's values alone.
        if (position != nullptr) {
            *position = resultPosition;
        }
        if (orientation != nullptr) {
            *orientation = resultOrientation;
        }
        return true;
    }
    return false;
}

// Asks the skins only and needs no pose, so a true answer doesn't promise that GetMarkerLocation
// can place the marker yet.
bool Tavik_Animation::HasMarker(unsigned int hash) const {
    int32_t marker = -1;
    if (m_pxSkin != nullptr && m_pxSkin->GetMarkerPointIndex(hash, marker)) {
        return true;
    }
    for (const Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;
         attachment = attachment->m_pxNext) {
        const Tavik_Animation* const carried = attachment->GetAttachedAnimation();
        if (carried != nullptr && carried != this && carried->HasMarker(hash)) {
            return true;
        }
    }
    return false;
}

// ---- Bones -----------------------------------------------------------------------------------------------------

bool Tavik_Animation::GetBoneLocation(int bone, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation,
                                      bool world) const {
    const int32_t posedBones = PosedBoneCount(m_pxSkin, m_xTweenStore);
    // The posed count is 0 without a skin or pose, so this one range test refuses those cases too.
    if (bone < 0 || bone >= posedBones) {
        return false;
    }
    const bool bonesInWorld = m_xTweenStore.BonesInWorldSpace();
    const Frame* const frames = m_xTweenStore.m_pxOutputFrames;
    // The store holds either world-space frames or frames relative to the parent. The first are
    // used as they are, the second are composed up to object space, and the branches below convert
    // only when the caller asked for the other space.
    Frame result = bonesInWorld ? frames[bone] : ObjectSpaceBoneFrame(*m_pxSkin, frames, bone);
    if (world && !bonesInWorld) {
        result = Tavik_Bone_Frame::Compose(Tavik_Bone_Frame::Make(m_xPosition, m_xOrientation), result);
    } else if (!world && bonesInWorld) {
        // World-space bones taken back into the instance's object space.
        const Tavik_Quat inverse = m_xOrientation.Conjugate();
        // The conjugate undoes the rotation only for a unit quaternion. The position is subtracted
        // before rotating back: for an unrotated instance at (10, 0, 0), a bone at (12, 0, 0)
        // becomes (2, 0, 0).
        result.m_xPos = Tavik_Bone_Frame::Rotate(inverse, result.m_xPos - m_xPosition);
        result.m_xOri = inverse * result.m_xOri;
    }
    WriteFrame(result, position, orientation);
    return true;
}

// Prefers the box of the bone's collision mesh and falls back on the section box if that is valid;
// null means the bone has neither. No pose is needed. The box is in the bone's own frame and the
// pointer leads into the skin's data, so it must not be kept longer than the skin.
const Tavik_Bounding_Box* Tavik_Animation::GetBoneBB(int bone) const {
    const Tavik_Hierarchy_Skin* const skin = m_pxSkin;
    if (skin == nullptr || bone < 0 || bone >= skin->m_iNumBones) {
        return nullptr;
    }
    if (skin->m_pxSections != nullptr && skin->m_pxSections[bone].m_pxMesh != nullptr) {
        return &skin->m_pxSections[bone].m_pxMesh->GetBoundingBox();
    }
    if (skin->m_pxSectionBBs != nullptr && skin->m_pxSectionBBs[bone].IsValid()) {
        return &skin->m_pxSectionBBs[bone].m_xBB;
    }
    return nullptr;
}

// Expresses a position and rotation in the frame of a bone. They must be given in the space the
// bones resolve to: world space when the store holds world-space bones, the instance's object
// space otherwise. For an unrotated bone at (0, 2, 0), the point (0, 5, 0) becomes (0, 3, 0).
bool Tavik_Animation::GetBoneRelativePositionAndOrientation(const Tavik_Vector_3& position,
                                                            const Tavik_Quat& rotation, int bone,
                                                            Tavik_Vector_3& outPosition,
                                                            Tavik_Quat& outRotation) const {
    const int32_t posedBones = PosedBoneCount(m_pxSkin, m_xTweenStore);
    if (bone < 0 || bone >= posedBones) {
        return false;
    }
    const Frame* const frames = m_xTweenStore.m_pxOutputFrames;
    const Frame boneFrame =
        m_xTweenStore.BonesInWorldSpace() ? frames[bone] : ObjectSpaceBoneFrame(*m_pxSkin, frames, bone);
    const Tavik_Quat inverse = boneFrame.m_xOri.Conjugate();
    outPosition = Tavik_Bone_Frame::Rotate(inverse, position - boneFrame.m_xPos);
    outRotation = inverse * rotation;
    return true;
}

bool Tavik_Animation::GetOffsetFromCompassPoint(Tavik_Vector_3& out) const {
    if (!m_xTweenStore.HoldsPose() || m_xTweenStore.m_pxOutputFrames == nullptr ||
        m_xTweenStore.GetNumberOfBones() == 0) {
        return false;
    }
    // This is the root bone's output position exactly as stored, in whichever space the store is
    // in; the instance's own position is not added.
    out = m_xTweenStore.m_pxOutputFrames[0].m_xPos;
    return true;
}

// Fills the workspaces with a position and a matrix for each posed bone. Parent-relative frames
// are placed under the position and orientation passed in, while world-space frames are copied and
// those two arguments ignored. Without a usable pose nothing is written and the old contents
// remain.
void Tavik_Animation::UpdateBoneWorkspace(const Tavik_Hierarchy_Tween& tween, const Tavik_Vector_3& position,
                                          const Tavik_Matrix_3x3& orientation) const {
    const int32_t bones = PosedBoneCount(m_pxSkin, tween);
    const Frame* const frames = tween.m_pxOutputFrames;
    const bool bonesInWorld = tween.BonesInWorldSpace();
    for (int32_t bone = 0; bone < bones; ++bone) {
        const Tavik_Matrix_3x3 local = frames[bone].m_xOri.ToMatrix();
        if (bonesInWorld) {
            g_xBonePositionWorkspace[bone] = frames[bone].m_xPos;
            g_xBoneOrientationWorkspace[bone] = local;
            continue;
        }
        const int32_t parent = ParentOf(*m_pxSkin, bone);
        // A parent has a lower index, so its entry was already written in this pass. This is what
        // lets one loop from 0 upwards place the whole skeleton, with a root bone starting from
        // the caller's placement.
        const Tavik_Vector_3& parentPosition = parent >= 0 ? g_xBonePositionWorkspace[parent] : position;
        const Tavik_Matrix_3x3& parentOrientation = parent >= 0 ? g_xBoneOrientationWorkspace[parent] : orientation;
        g_xBonePositionWorkspace[bone] = parentOrientation * frames[bone].m_xPos + parentPosition;
        g_xBoneOrientationWorkspace[bone] = parentOrientation * local;
    }
}

// ---- Line of sight ---------------------------------------------------------------------------------------------

bool Tavik_Animation::LOSTest(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                              const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) const {
    const Tavik_Hierarchy_Skin* const skin = m_pxSkin;
    // The section boxes are required even when each bone has a mesh, because their flags decide
    // which bones take part.
    if (skin == nullptr || skin->m_pxSectionBBs == nullptr || input == nullptr || output == nullptr) {
        return false;
    }
    float distance = 0.0f;
    const int32_t posedBones = PosedBoneCount(skin, m_xTweenStore);
    if (posedBones == 0) {
        // Never posed: a sphere of the skin's radius standing on the position (y grows downwards, so the
        // centre is raised by the root box's height, or by the radius when the root has no box).
        Tavik_Vector_3 centre = position;
        const Tavik_Hierarchy_SectionBoundingBox& rootBox = skin->m_pxSectionBBs[0];
        // A root box from -1 to 1 is 2 high, so an instance standing at y = 10 gets its sphere
        // centred at y = 8.
        centre.y -= (skin->m_iNumBones > 0 && rootBox.IsValid()) ? rootBox.m_xBB.maxY - rootBox.m_xBB.minY
                                                                 : skin->m_fRadius;
        if (!RayHitsSphere(*input, *output, centre, skin->m_fRadius, distance)) {
            return false;
        }
        RecordSphereHit(*output, *input, distance, centre);
        // An instance without a pose is finished here; its attachments are not tested.
        return true;
    }

    bool hit = false;
    // The bounding sphere rejects before any bone is transformed.
    if (Tavik_Maths::RayIntersectsSphere(input->m_xOrigin, input->m_xDirection, m_xBoundingSphereCentre,
                                         m_fBoundingSphereRadius, &distance)) {
        // With this option the bounding sphere stands for the whole body and no bones are worked
        // out.
        if ((input->m_uOptions & Tavik_LOS_InputData::OPTION_SPHERE) != 0) {
            if (distance < output->m_fDistance) {
                RecordSphereHit(*output, *input, distance, m_xBoundingSphereCentre);
                hit = true;
            }
        } else {
            UpdateBoneWorkspace(m_xTweenStore, position, orientation);
            const bool scaled = (input->m_uOptions & Tavik_LOS_InputData::OPTION_SCALE_BOXES) != 0;
            for (int32_t bone = 0; bone < posedBones; ++bone) {
                const Tavik_Hierarchy_SectionBoundingBox& section = skin->m_pxSectionBBs[bone];
                // The flag takes out the bone's mesh as well as its box, since it is read before
                // either is tried.
                if ((section.m_uFlags & kSectionBoxNoLineOfSight) != 0) {
                    continue;
                }
                const Tavik_Vector_3& bonePosition = g_xBonePositionWorkspace[bone];
                const Tavik_Matrix_3x3& boneOrientation = g_xBoneOrientationWorkspace[bone];
                const Tavik_CollisionMesh* const mesh =
                    skin->m_pxSections != nullptr ? skin->m_pxSections[bone].m_pxMesh : nullptr;
                if (mesh != nullptr) {
                    if (mesh->LOSTest(bonePosition, boneOrientation, *input, *output)) {
                        output->m_iPart = bone;
                        output->m_iSubPart = -1;
                        hit = true;
                    }
                    // A bone with a mesh is judged by the mesh alone. Its box is not tried, even
                    // if the ray missed the mesh.
                    continue;
                }
                if (!section.IsValid()) {
                    continue;
                }
                // The ray is moved into the bone's frame, where the box is aligned with the axes.
                // The transpose is the inverse of a rotation and keeps lengths, so distances found
                // there compare directly with the one in the output.
                Tavik_Vector_3 localOrigin = boneOrientation.TransposeTransform(input->m_xOrigin - bonePosition);
                Tavik_Vector_3 localDirection = boneOrientation.TransposeTransform(input->m_xDirection);
                if (scaled) {
                    // The ray is scaled instead of the box. As origin and direction change
                    // together, the distance along the ray keeps its meaning. A scale of 0.5 makes
                    // the box act twice as large: for a half-size of 1, a ray starting 4 from the
                    // centre starts at 2 with steps of 0.5 and enters after 2, which is 2 from the
                    // centre in the world.
                    localOrigin = localOrigin.Scale(input->m_xScale);
                    localDirection = localDirection.Scale(input->m_xScale);
                }
                float boxDistance = 0.0f;
                bool startedInside = false;
                Tavik_Vector_3 localNormal;
                if (!Tavik_Maths::RayIntersectsBoundingBox(localOrigin, localDirection, section.m_xBB, &boxDistance,
                                                           nullptr, &startedInside, &localNormal) ||
                    !(boxDistance < output->m_fDistance)) {
                    // The negated comparison also drops a distance that is not a number. An equal
                    // distance doesn't replace the earlier hit.
                    continue;
                }
                output->m_fDistance = boxDistance;
                output->m_iPart = bone;
                output->m_iSubPart = -1;
                // The normal was found in the bone's frame and has to be turned back to the frame
                // of the incoming ray.
                output->m_xNormal = boneOrientation * localNormal;
                output->m_sMaterial = -1;
                output->m_uPolyFlags = 0;
                output->m_bStartedInside = startedInside;
                hit = true;
            }
        }
    }

    // What it carries may reach outside the bounding sphere, so attachments are tested after a miss too.
    for (const Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;
         attachment = attachment->m_pxNext) {
        if ((attachment->m_uFlags & Tavik_AnimationAttachment::FLAG_LINE_OF_SIGHT) == 0) {
            continue;
        }
        Tavik_Vector_3 relativePosition;
        Tavik_Matrix_3x3 relativeOrientation;
        if (!attachment->GetParentRelativePosition(&relativePosition, &relativeOrientation)) {
            continue;
        }
        // Built on the placement passed to this call, not on m_xPosition, so the attachments are
        // tested where the caller put the body.
        const Tavik_Vector_3 worldPosition = orientation * relativePosition + position;
        const Tavik_Matrix_3x3 worldOrientation = orientation * relativeOrientation;
        if (attachment->LOSTest(worldPosition, worldOrientation, input, output)) {
            // The part becomes the bone that carries the attachment, replacing whatever the nested
            // test wrote. The sub-part is filled with the attachment's ID only when the nested
            // test left it at -1, so a more exact answer survives.
            output->m_iPart = attachment->GetBoneID();
            if (output->m_iSubPart == -1) {
                output->m_iSubPart = attachment->GetID();
            }
            hit = true;
        }
    }
    return hit;
}

// ---- Ground and visibility -------------------------------------------------------------------------------------

namespace {

// Casts a ray straight down (y grows downwards) and stores the ground's offset and material on the
// root. A distance of 0 selects the default reach. With the root at y = 5 the ray starts at 4.9,
// and a hit after 2.1 gives 7.0 - 5 = 2.0 as the offset.
void RefreshGroundCache(const Tavik_Animation& root, float maxDistance) {
    Tavik_Vector_3 start = root.m_xPosition;
    start.y -= kGroundProbeRaise;
    const Tavik_LOS_InputData probe(start, Tavik_Vector_3(0.0f, 1.0f, 0.0f), Tavik_LOS_InputData::NO_GUID,
                                    maxDistance != 0.0f ? maxDistance : kGroundProbeDistance, false);
    const Tavik_LOS_OutputData* const result = Tavik_LOS::TestAgainstEnvironment(probe);
    root.m_fGroundOffset = (start.y + result->m_fDistance) - root.m_xPosition.y;
    root.m_sGroundMaterial = result->m_sMaterial;
    root.m_usInstanceFlags |= Tavik_Animation::INSTANCE_GROUND_CACHE_VALID;
}

}  // namespace

// A carried instance answers with the ground under its root. maxDistance matters only when the
// cache has to be refreshed; while the cache is valid, the stored offset is used whatever distance
// is passed.
float Tavik_Animation::GetGroundYPosition(float* offset, float maxDistance) const {
    const Tavik_Animation* const root = RootOf(this);
    if ((root->m_usInstanceFlags & INSTANCE_GROUND_CACHE_VALID) == 0) {
        RefreshGroundCache(*root, maxDistance);
    }
    if (offset != nullptr) {
        *offset = root->m_fGroundOffset;
    }
    return root->m_xPosition.y + root->m_fGroundOffset;
}

// Uses the same cache as GetGroundYPosition, so whichever of the two is called first casts the ray
// for both.
int Tavik_Animation::GetGroundMaterialID() const {
    const Tavik_Animation* const root = RootOf(this);
    if ((root->m_usInstanceFlags & INSTANCE_GROUND_CACHE_VALID) == 0) {
        RefreshGroundCache(*root, kGroundProbeDistance);
    }
    return root->m_sGroundMaterial;
}

bool Tavik_Animation::IsInModuleVisibleToCurCam(const Tavik_Vector_3& position,
                                                const Tavik_Matrix_3x3& orientation) const {
    if (m_pxSkin == nullptr) {
        return false;
    }
    Tavik_Module_Handler& modules = Tavik_Module_System::s_xHandler;
    // A filled cache is rebuilt only when the instance has moved at least 0.1 (0.01 squared) and
    // the expiry frame has been reached. One that stands still keeps its list, and one that moves
    // constantly pays for a rebuild only once in 8 frames: a list built in frame 100 lasts until
    // frame 108.
    const bool rebuild = m_ausModuleCache[0] == MODULE_CACHE_END ||
                         (position.SqdDistanceTo(m_xModuleCachePosition) >= 0.01f &&
                          Tavik_Timers::s_uFrameNumber >= m_uModuleCacheExpiry);
    if (!rebuild) {
        for (uint32_t entry = 0; entry < MODULE_CACHE_SIZE && m_ausModuleCache[entry] != MODULE_CACHE_END; ++entry) {
            // Only the list of modules is cached. Their visibility is read afresh for the current
            // camera, so the answer can change from camera to camera without a rebuild.
            if ((modules.GetVisibleByte(m_ausModuleCache[entry]) & Tavik_Camera::s_ucCameraIndexBitFlag) != 0) {
                return true;
            }
        }
        return false;
    }

    const Tavik_AnimationStatus* const primary = m_pxPrimaryStatus;
    const Tavik_Hierarchy_Anim* const clip = primary != nullptr ? primary->GetAnim() : nullptr;
    Tavik_Bounding_Box box;
    // The playing clip's own box is preferred, as it belongs to the motion being shown; the skin's
    // box serves when there is no clip or the clip has none. The box is turned first and then
    // moved to the position.
    box.FromOBB((clip != nullptr && clip->m_pxBB != nullptr) ? *clip->m_pxBB : m_pxSkin->m_xBB, orientation, false);
    box.Translate(position);
    // Without modules there is nothing to be hidden by, so the instance counts as visible and
    // nothing is cached.
    if (modules.GetNumModules() == 0) {
        return true;
    }
    // The callback receives only a module number, so the instance and the running totals reach it
    // through this static.
    s_xCollection = ModuleCollection{this, 0, false, false};
    modules.TestModuleTree(box, &IntersectingModuleCallback);
    const ModuleCollection collected = s_xCollection;
    // Clearing the static takes away the instance pointer, so the callback ignores calls outside a
    // rebuild.
    s_xCollection = ModuleCollection{};
    if (collected.count == 0 || collected.overflowed) {
        // Left empty, so the next call collects again.
        m_ausModuleCache[0] = MODULE_CACHE_END;
    } else {
        // A list that exactly fills the cache has no end mark, which is why the reading loop above
        // also stops at MODULE_CACHE_SIZE.
        if (collected.count < MODULE_CACHE_SIZE) {
            m_ausModuleCache[collected.count] = MODULE_CACHE_END;
        }
        m_uModuleCacheExpiry = Tavik_Timers::s_uFrameNumber + kModuleCacheFrames;
        m_xModuleCachePosition = position;
    }
    // Taken from the collection itself, so it also holds when the list was too long to be cached.
    return collected.sawVisible;
}

void Tavik_Animation::IntersectingModuleCallback(unsigned int module) {
    const Tavik_Module_Handler& modules = Tavik_Module_System::s_xHandler;
    if (s_xCollection.instance == nullptr || modules.IsScenery(int32_t(module))) {
        return;
    }
    // Visibility is noted before the size check, so a module that no longer fits in the cache can
    // still make the instance visible.
    if ((modules.GetVisibleByte(int32_t(module)) & Tavik_Camera::s_ucCameraIndexBitFlag) != 0) {
        s_xCollection.sawVisible = true;
    }
    if (s_xCollection.count < MODULE_CACHE_SIZE) {
        s_xCollection.instance->m_ausModuleCache[s_xCollection.count++] = uint16_t(module);
    } else {
        s_xCollection.overflowed = true;
    }
}

// ---- Lighting --------------------------------------------------------------------------------------------------

void Tavik_Animation::UpdateLighting(unsigned int renderFlags) const {
    if (m_pxParent != nullptr) {
        // A carried instance is lit as the thing carrying it.
        RootOf(this)->UpdateLighting(renderFlags);
        return;
    }
    if ((renderFlags & RENDER_FLAT_LIGHTING) != 0) {
        Tavik_SphericalHarmonics_Order2_RGB& lighting = Tavik_GI_Solution::s_xSHForCurrentRender;
        // Everything is zeroed first, then only the first coefficient of each channel is set. That
        // is the constant term, so the light is the same from all directions.
        lighting = Tavik_SphericalHarmonics_Order2_RGB{};
        for (int channel = 0; channel < 3; ++channel) {
            lighting.m_afCoefficients[channel * Tavik_SphericalHarmonics_Order2_RGB::COEFFICIENTS_PER_CHANNEL] =
                m_afRGB[channel];
        }
        return;
    }
    if (PosedBoneCount(m_pxSkin, m_xTweenStore) == 0 || m_pxSkin->m_pxRestPos == nullptr) {
        return;
    }
    const Tavik_Vector_3& rootOutput = m_xTweenStore.m_pxOutputFrames[0].m_xPos;
    const Tavik_Vector_3 rootNow = m_xTweenStore.BonesInWorldSpace()
                                       ? rootOutput
                                       : Tavik_Bone_Frame::Rotate(m_xOrientation, rootOutput) + m_xPosition;
    // The skin's box centre is shifted by how far the root bone has moved from its rest position,
    // so the sample follows the body. With the centre and the resting root both at (0, -1, 0) and
    // the root now at (10, -1, 3), the point is (10, -1, 3).
    const Tavik_Vector_3 lightingPoint = m_pxSkin->m_xBB.GetCentre() + (rootNow - m_pxSkin->m_pxRestPos[0]);
    const bool staticLighting = (m_usInstanceFlags & INSTANCE_STATIC_LIGHTING) != 0;
    if (m_pxLightingSolution == nullptr) {
        // Created on first use. If the allocation fails the pointer stays null, this call leaves
        // the lighting as it was and the next one tries again.
        m_pxLightingSolution = new (std::nothrow) Tavik_Lighting_Solution(true, !staticLighting);
        if (m_pxLightingSolution == nullptr) {
            return;
        }
        // An instance with static lighting gets its position only here; later calls move the
        // solution only for the others.
        m_pxLightingSolution->SetPosition(lightingPoint);
    } else if (!staticLighting) {
        m_pxLightingSolution->SetPosition(lightingPoint);
    }
    m_pxLightingSolution->RecalculateLighting(true, !staticLighting);
}

// ---- Linked instances ------------------------------------------------------------------------------------------

unsigned int Tavik_Animation::GetRootParentEntityGUID() const { return RootOf(this)->m_uOwnerGUID; }

void Tavik_Animation::UpdateAttachmentLocations() const {
    const int32_t bones = PosedBoneCount(m_pxSkin, m_xTweenStore);
    if (m_pxAttachments == nullptr || bones == 0) {
        return;
    }
    const bool bonesInWorld = m_xTweenStore.BonesInWorldSpace();
    const Frame* frames = m_xTweenStore.m_pxOutputFrames;
    Frame objectSpace[MAX_BONES];
    if (!bonesInWorld) {
        for (int32_t bone = 0; bone < bones; ++bone) {
            const int32_t parent = ParentOf(*m_pxSkin, bone);
            // Composes each bone once from its parent's finished entry, relying on parents coming
            // first, instead of climbing the chain anew for each bone.
            objectSpace[bone] = parent >= 0 ? Tavik_Bone_Frame::Compose(objectSpace[parent], frames[bone]) : frames[bone];
        }
        frames = objectSpace;
    }
    for (const Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;
         attachment = attachment->m_pxNext) {
        // The flag tells the attachment which space the frames are in: world space straight from
        // the store, or the object space composed above.
        attachment->UpdateCachedPosition(frames, m_pxSkin, bonesInWorld);
    }
}
