/*
 * Fits one particle source to one bone of a body at a time. Creation makes the source before any
 * skeleton is known; UpdatePosition then counts the bones, runs the hop timer, lets Hop choose a
 * bone and writes that bone's pose and box into the source. It reads the pose from the statics of
 * Tavik_Hierarchy_System, so these must already hold this body's bones when it is called;
 * PoseBonesInWorld can fill them beforehand.
 */
#include "game/fx/KX_PFX_BodyEffect_BeamRifle.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Source.h"
#include "engine/fx/Tavik_PFX_Volume.h"

namespace {

// Where a bone without a box of its own glows: a thin box along the bone.
constexpr Tavik_Bounding_Box kDefaultBoneBox{-0.1f, 0.1f, -0.1f, 0.1f, -0.5f, 0.5f};
constexpr float kStartBox = 0.2f;

}  // namespace

uint32_t KX_PFX_BodyEffect_BeamRifle::Create(const Tavik_Vector_3& position) {
    return CreateEffect<KX_PFX_BodyEffect_BeamRifle>(position);
}

KX_PFX_BodyEffect_BeamRifle::KX_PFX_BodyEffect_BeamRifle() : Tavik_PFX_Effect(kEffectFlags) {
    // MakeSource copies the effect's box into the source's first volume, so the box has to be set
    // before CreateEffect calls CreatePFXSource.
    SetBoundingBox(Tavik_Bounding_Box(kStartBox, kStartBox, kStartBox, kStartBox, kStartBox, kStartBox));
}

// The effect owns its source; the pointer may be null here, which delete accepts.
KX_PFX_BodyEffect_BeamRifle::~KX_PFX_BodyEffect_BeamRifle() { delete m_pxSource; }

bool KX_PFX_BodyEffect_BeamRifle::PoseBonesInWorld(const Tavik_Animation* animation) {
    Tavik_Hierarchy_Skin* const skin = animation != nullptr ? animation->GetSkin() : nullptr;
    if (skin == nullptr) {
        return false;
    }
    // The shared pose arrays are indexed up to kMaxBones, so a larger skin has its remaining bones
    // left out.
    const int32_t boneCount = skin->GetNumBones() < Tavik_Hierarchy_System::kMaxBones
                                  ? skin->GetNumBones()
                                  : Tavik_Hierarchy_System::kMaxBones;
    Tavik_Hierarchy_System::s_pxSkin = skin;
    for (int32_t bone = 0; bone < boneCount; ++bone) {
        if (!animation->GetBoneLocation(bone, &Tavik_Hierarchy_System::s_axBonePos[bone],
                                        &Tavik_Hierarchy_System::s_axBoneOri[bone], true)) {
            // The arrays are shared, so the slot may hold a bone of another body; a failed lookup
            // overwrites that position.
            Tavik_Hierarchy_System::s_axBonePos[bone] = Tavik_Vector_3();
        }
    }
    Tavik_Hierarchy_System::s_bBonesInWorldspace = true;
    return true;
}

// CreateEffect calls this after construction, so the virtual call reaches a derived class's
// version with its own template; a call from this class's constructor would not.
void KX_PFX_BodyEffect_BeamRifle::CreatePFXSource(const Tavik_Vector_3& position) {
    MakeSource(position, kSourceTemplateHash);
}

void KX_PFX_BodyEffect_BeamRifle::MakeSource(const Tavik_Vector_3& position, uint32_t sourceTemplateHash) {
    Tavik_PFX_Volume volume;
    volume.SetBox(GetBoundingBox());
    volume.m_uFlags = 0;
    // A repeated call replaces the source. If the allocation fails the pointer becomes null, which
    // Update, Render and UpdatePosition each check for.
    delete m_pxSource;
    m_pxSource = new (std::nothrow) Tavik_PFX_Source(this, position, Tavik_Matrix_3x3(), sourceTemplateHash, volume);
}

void KX_PFX_BodyEffect_BeamRifle::Update() {
    // The count is 0 until UpdatePosition has seen a skin with bones, so the source does not run
    // while it is still on its starting box.
    if (m_uBoneCount != 0 && m_pxSource != nullptr) {
        m_pxSource->Update(GetCameraFlags(false) != 0);
    }
}

void KX_PFX_BodyEffect_BeamRifle::Render() {
    if (m_pxSource != nullptr) {
        m_pxSource->Render(false);
    }
}

bool KX_PFX_BodyEffect_BeamRifle::IsBoneBigEnough(const Tavik_Hierarchy_Skin& skin, int32_t bone) {
    const Tavik_Bounding_Box* const box = skin.GetSectionBB(bone);
    if (box == nullptr) {
        return false;
    }
    const Tavik_Vector_3 diagonal(box->maxX - box->minX, box->maxY - box->minY, box->maxZ - box->minZ);
    // A cube of side 0.1 has a diagonal of about 0.173, so its half, 0.087, is refused; side 0.12
    // gives 0.104 and passes.
    return 0.5f * diagonal.Length() >= kMinHalfDiagonal;
}

void KX_PFX_BodyEffect_BeamRifle::Hop(const Tavik_Hierarchy_Skin& skin) {
    const int32_t boneCount = static_cast<int32_t>(m_uBoneCount);
    if (boneCount < 2) {
        // Only the root: nothing else to hop to (the pick would divide by zero).
        m_iCurrentBone = 0;
        return;
    }
    if (m_iHopsLeft != 0) {
        const int32_t parent = skin.GetParentBoneIndex(m_iCurrentBone);
        // A parent index from the file is used only when it names a bone of this skin.
        if (parent > 0 && parent < boneCount && IsBoneBigEnough(skin, parent)) {
            m_iCurrentBone = parent;
            --m_iHopsLeft;
            return;
        }
    }
    // Reached when the climbs are used up, and also when the parent is the root, out of range or
    // too small. The refilled count lets the next hops climb from the new bone.
    m_iHopsLeft = kClimbs;
    for (int32_t attempt = 0; attempt < kPickTries; ++attempt) {
        const uint32_t draw = Tavik_Random::s_xSharedGenerator.Step() >> 1;
        // The root is kept out of the draw: with 20 bones the remainder is 0 to 18, which gives
        // bones 1 to 19.
        m_iCurrentBone = 1 + static_cast<int32_t>(draw % static_cast<uint32_t>(boneCount - 1));
        if (IsBoneBigEnough(skin, m_iCurrentBone)) {
            break;
        }
    }
}

void KX_PFX_BodyEffect_BeamRifle::UpdatePosition(const Tavik_Animation* animation) {
    const Tavik_Hierarchy_Skin* const skin = animation != nullptr ? animation->GetSkin() : nullptr;
    if (skin == nullptr) {
        return;
    }
    int32_t boneCount = skin->GetNumBones();
    // The hierarchy system holds the pose of at most kMaxBones bones.
    if (boneCount > Tavik_Hierarchy_System::kMaxBones) {
        boneCount = Tavik_Hierarchy_System::kMaxBones;
    }
    if (boneCount < 0) {
        boneCount = 0;
    }
    // Stored before the return below, so that a skin without bones also stops Update.
    m_uBoneCount = static_cast<uint32_t>(boneCount);
    if (boneCount == 0) {
        return;
    }
    // Bone 1 at creation, or a bone kept from a larger skin, may not exist in this one.
    if (m_iCurrentBone >= boneCount || m_iCurrentBone < 0) {
        m_iCurrentBone = boneCount < 2 ? 0 : boneCount - 1;
    }

    // Each call takes off a whole frame's game time, so a second call in the same frame would
    // bring the next hop sooner.
    m_fHopTimer -= Tavik_Timers::s_fGameTime;
    if (m_fHopTimer <= 0.0f) {
        if (m_pxSource != nullptr) {
            // The source starts afresh on its new bone.
            m_pxSource->m_fAge = 0.0f;
            m_pxSource->m_fAccumulator = 0.0f;
        }
        Hop(*skin);
        m_fHopTimer = kHopTime;
    }
    // The hop frame takes the new bone's box at once: an empty box would turn the effect's box inside out.
    const Tavik_Bounding_Box* const boneBox = skin->GetSectionBB(m_iCurrentBone);
    const Tavik_Bounding_Box box = boneBox != nullptr ? *boneBox : kDefaultBoneBox;

    const Tavik_Matrix_3x3 orientation = Tavik_Hierarchy_System::GetWorldspaceBoneOri(m_iCurrentBone);
    const Tavik_Vector_3 position = Tavik_Hierarchy_System::GetWorldspaceBonePos(m_iCurrentBone);
    if (m_pxSource != nullptr) {
        m_pxSource->m_xOrientation = orientation;
        m_pxSource->m_xVolume.SetBox(box);
        m_pxSource->m_xVolume.m_uFlags = Tavik_PFX_Volume::FLAG_SURFACE | Tavik_PFX_Volume::FLAG_ROTATE;
        // The offset is taken from the source's old position, so this must come before the
        // assignment below; afterwards it would be zero and the particles would stay behind.
        m_pxSource->MoveParticles(position - m_pxSource->m_xPosition);
        m_pxSource->m_xPosition = position;
    }

    Tavik_Bounding_Box bounds;
    // The bone's box is turned with the bone, so the effect's bounds are built around the turned
    // box. An unturned default box of 0.2 by 0.2 by 1.0 ends up as 0.4 by 0.4 by 1.2 with the
    // margin on both sides.
    bounds.FromOBB(box, orientation, false);
    bounds.Translate(position);
    bounds.minX -= kBoxMargin;
    bounds.minY -= kBoxMargin;
    bounds.minZ -= kBoxMargin;
    bounds.maxX += kBoxMargin;
    bounds.maxY += kBoxMargin;
    bounds.maxZ += kBoxMargin;
    SetBoundingBox(bounds);
}
