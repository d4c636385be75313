// An animation instance whose spine and head the game turns on top of the clips: a hip orientation spread
// over up to three spine bones and a head orientation on the head bone, applied after the clips are blended.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/animation/Tavik_Animation.h"

// conj(q).
Tavik_Quat Tavik_Quat_Invert(const Tavik_Quat& q);
// a x conj(b).
Tavik_Quat Tavik_Quat_MultiplyByInverse(const Tavik_Quat& a, const Tavik_Quat& b);

class Tavik_Animation_Posable : public Tavik_Animation {
public:
    // Table entries: B0, B1 the two bones above the spine, B2..B4 the spine (B4 may be -1), B5 the head.
    static constexpr int POSABLE_TABLE_ENTRIES = 6;

    explicit Tavik_Animation_Posable(unsigned int skinHash);
    ~Tavik_Animation_Posable() override = default;

    void Copy(const Tavik_Animation* other, bool copySkin, bool copyAllStatuses, bool copyAttachments) override;
    // The bone table (null: no posable bones).
    virtual const int* GetPosableBoneIndexArray() const = 0;
    // Turns the spine by the hip angles (shares 0.1, 0.3, 0.6 from the pelvis up) and the head by the head
    // angles, in the output frames. A table naming a bone the instance does not hold changes nothing.
    virtual void UpdatePosableBones();

    void ResetAllOrientations();
    const Tavik_Vector_3& GetHipOrient() const { return m_xHipOrientation; }
    const Tavik_Vector_3& GetHeadOrient() const { return m_xHeadOrientation; }
    Tavik_Vector_3& GetHipOrient() { return m_xHipOrientation; }
    Tavik_Vector_3& GetHeadOrient() { return m_xHeadOrientation; }

    // x: radians about the model X axis, y: about the model Y axis; z is kept but not used.
    Tavik_Vector_3 m_xHipOrientation;
    Tavik_Vector_3 m_xHeadOrientation;
};
