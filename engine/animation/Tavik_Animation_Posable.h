// Not built yet: an animation instance whose spine and head the game turns on top of the clips. The bone
// evaluation calls UpdatePosableBones after blending; for now it leaves the pose as the clips made it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/animation/Tavik_Animation.h"

class Tavik_Animation_Posable : public Tavik_Animation {
public:
    explicit Tavik_Animation_Posable(unsigned int skinHash);
    ~Tavik_Animation_Posable() override = default;

    void Copy(const Tavik_Animation* other, bool copySkin, bool copyAllStatuses, bool copyAttachments) override;
    // The bone table: two bones above the spine, three spine bones (the third may be -1), the head.
    virtual const int* GetPosableBoneIndexArray() const = 0;
    virtual void UpdatePosableBones() {}

    void ResetAllOrientations();
    const Tavik_Vector_3& GetHipOrient() const { return m_xHipOrientation; }
    const Tavik_Vector_3& GetHeadOrient() const { return m_xHeadOrientation; }

    Tavik_Vector_3 m_xHipOrientation;
    Tavik_Vector_3 m_xHeadOrientation;
};
