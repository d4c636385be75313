// A left or right arrow built from one picture of the upper half of a left-pointing arrow: the lower
// half is the same picture mirrored, and a right arrow mirrors both.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuElement_Graphic.h"

class KX_MenuElement_Arrow : public Tavik_MenuElement_Graphic {
public:
    static constexpr const char* kTileName = "digimap_arrow_left_half.tga";
    // A highlighted arrow is drawn this much larger.
    static constexpr float kHighlightScale = 1.1f;

    KX_MenuElement_Arrow(Tavik_MenuLayer* layer, const Tavik_Vector_2& position, bool pointsLeft);
    ~KX_MenuElement_Arrow() override;

    bool Render() override;
    bool OnActivate() override;
    bool OnSelect(int32_t device) override;
    bool OnDeselect(int32_t device) override;

    // The whole arrow's size (twice the picture's height); (0, 0) while hidden.
    void CalculateExtent();
    void SetHidden(bool hidden) { m_bHidden = hidden; }
    bool IsHidden() const { return m_bHidden; }
    bool IsHighlighted() const { return m_bHighlighted; }

    bool m_bPointsLeft;
    bool m_bHighlighted = false;
    bool m_bHidden = false;
};
