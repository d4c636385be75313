// Debris that is an animated skin: it plays its clip once where the object broke, fades out over the
// second after the clip ends and is then destroyed. Client-only, like every piece of debris.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/render/Tavik_Shape_Instance.h"

class Tavik_Entity_AnimatedFragment : public Tavik_Entity_Renderable {
public:
    // Its own type, next to the other debris (49 and 50), so that the update and render walks, which
    // skip entities of classification 0, reach it and it fades and goes.
    static constexpr uint16_t kClassification = 51;

    // Shows the skin playing the clip at the pose; joins the client update list.
    Tavik_Entity_AnimatedFragment(uint32_t uSkinHash, uint32_t uAnimHash, const Tavik_Vector_3& xPosition,
                                  const Tavik_Matrix_3x3& xOrientation);
    // Leaves the client update list.
    ~Tavik_Entity_AnimatedFragment() override;

    void Render() override;
    // Fades once the clip has played to its end (at once without a clip) and destroys the entity when
    // the fade reaches 0.
    void Update() override;

    float GetFade() const { return m_fFade; }
    Tavik_Shape_Instance& GetShapeInstance() { return m_xShapeInstance; }
    const Tavik_Shape_Instance& GetShapeInstance() const { return m_xShapeInstance; }

    // The game's animated fragment; null when memory runs out.
    static Tavik_Entity_AnimatedFragment* Project_Create(uint32_t uSkinHash, uint32_t uAnimHash,
                                                         const Tavik_Vector_3& xPosition,
                                                         const Tavik_Matrix_3x3& xOrientation);

private:
    Tavik_Shape_Instance m_xShapeInstance;
    float m_fFade = 1.0f;
};
