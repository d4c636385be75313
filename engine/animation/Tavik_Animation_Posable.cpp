#include "engine/animation/Tavik_Animation_Posable.h"

#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"

namespace {

// Spine shares of the hip turn, from the pelvis up: together the whole turn, or 0.4 of it on a two-bone spine.
constexpr float kSpineShares[3] = {0.1f, 0.3f, 0.6f};

Tavik_Quat FromRotation(float angle, const Tavik_Vector_3& axis) {
    Tavik_Quat result;
    result.FromAxisAngle(axis, angle);
    return result;
}

// Turns the bone by yaw about the model Y axis and then pitch about the model X axis; toBone takes model
// directions into the bone's own frame.
void TurnInModelSpace(Tavik_Quat& bone, const Tavik_Quat& toBone, float yaw, float pitch) {
    bone = bone * FromRotation(yaw, toBone.Rotate(Tavik_Vector_3(0.0f, 1.0f, 0.0f)));
    bone = bone * FromRotation(pitch, toBone.Rotate(Tavik_Vector_3(1.0f, 0.0f, 0.0f)));
}

}  // namespace

Tavik_Quat Tavik_Quat_Invert(const Tavik_Quat& q) { return q.Conjugate(); }

Tavik_Quat Tavik_Quat_MultiplyByInverse(const Tavik_Quat& a, const Tavik_Quat& b) { return a * b.Conjugate(); }

Tavik_Animation_Posable::Tavik_Animation_Posable(unsigned int skinHash) : Tavik_Animation(skinHash) {
    m_bPosable = true;
}

void Tavik_Animation_Posable::Copy(const Tavik_Animation* other, bool copySkin, bool copyAllStatuses,
                                   bool copyAttachments) {
    Tavik_Animation::Copy(other, copySkin, copyAllStatuses, copyAttachments);
    if (other != nullptr && other != this && other->IsPosable()) {
        const Tavik_Animation_Posable* const posable = static_cast<const Tavik_Animation_Posable*>(other);
        m_xHipOrientation = posable->m_xHipOrientation;
        m_xHeadOrientation = posable->m_xHeadOrientation;
    }
}

void Tavik_Animation_Posable::ResetAllOrientations() {
    m_xHipOrientation.Set(0.0f, 0.0f, 0.0f);
    m_xHeadOrientation.Set(0.0f, 0.0f, 0.0f);
}

void Tavik_Animation_Posable::UpdatePosableBones() {
    const int* const table = GetPosableBoneIndexArray();
    Tavik_Hierarchy_Tween& tween = GetTweenStore();
    if (table == nullptr || m_pxSkin == nullptr || tween.m_pxOutputFrames == nullptr) {
        return;
    }
    // The table is the game's, the skin may come from a file with fewer bones: every bone it names must lie
    // inside both the skin and the tween store, or the pose is left as the clips made it.
    const int tweenBones = static_cast<int>(tween.GetNumberOfBones());
    const int usableBones = m_pxSkin->m_iNumBones < tweenBones ? m_pxSkin->m_iNumBones : tweenBones;
    const bool twoBoneSpine = table[4] == -1;
    for (int entry = 0; entry < POSABLE_TABLE_ENTRIES; ++entry) {
        if (entry == 4 && twoBoneSpine) {
            continue;
        }
        if (table[entry] < 0 || table[entry] >= usableBones) {
            return;
        }
    }
    Tavik_Hierarchy_Bone_RestFrame* const frames = tween.m_pxOutputFrames;
    const auto rotation = [&](int entry) -> Tavik_Quat& { return frames[table[entry]].m_xOri; };

    const float hipPitch = m_xHipOrientation.x;
    const float hipYaw = m_xHipOrientation.y;
    for (int entry = 2; entry <= (twoBoneSpine ? 3 : 4); ++entry) {
        // Model directions into this bone's frame, through the bones above it as they stand now.
        Tavik_Quat toBone = rotation(entry).Conjugate();
        for (int above = entry - 1; above >= 0; --above) {
            toBone = toBone * rotation(above).Conjugate();
        }
        const float share = kSpineShares[entry - 2];
        TurnInModelSpace(rotation(entry), toBone, share * hipYaw, share * hipPitch);
    }

    Tavik_Quat toHead = rotation(5).Conjugate();
    for (int above = 4; above >= 0; --above) {
        if (above == 4 && twoBoneSpine) {
            continue;
        }
        toHead = toHead * rotation(above).Conjugate();
    }
    TurnInModelSpace(rotation(5), toHead, m_xHeadOrientation.y, m_xHeadOrientation.x);
}
