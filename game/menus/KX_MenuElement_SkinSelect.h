// A live model of a multiplayer character on a menu page: the character's skin standing idle and lit by
// its own light, drawn through its own camera into the element's rectangle. Character 1 wears his
// helmet.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "game/core/KX_NameIDs.h"

class Tavik_Animation;
struct Tavik_Photon;

class KX_MenuElement_SkinSelect : public Tavik_MenuElement {
public:
    static constexpr float kModelY = 200.0f;
    static constexpr float kCameraY = 198.3f;
    static constexpr float kCameraZ = 1.25f;
    static constexpr float kFieldOfView = 0.654f;
    static constexpr float kLightY = 195.0f;
    static constexpr float kLightZ = 5.0f;
    static constexpr float kLightRange = 10.0f;
    static constexpr float kIdleTween = 0.2f;
    static constexpr int kIdleMode = 1;
    static constexpr int32_t kHelmetCharacter = 1;
    static constexpr const char* kIdleAnimation = "TolvoIdle";
    // The helmet's model, its marker on the character and its attachment share one id.
    static constexpr uint32_t kHelmet = KX_NameID::kZoru;
    static constexpr const char* kHelmetAnimation = "standard_rest_anim";

    explicit KX_MenuElement_SkinSelect(Tavik_MenuLayer* layer);
    ~KX_MenuElement_SkinSelect() override;

    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    Tavik_Vector_2 GetExtent() override { return m_xExtent; }

    // Stores the extent and centres the element in the rectangle.
    void SetPositionAndExtent(const Tavik_Vector_2& topLeft, const Tavik_Vector_2& extent);
    // Shows the character (unless it is shown already and not forced): its skin, the idle from the
    // model's time, and the helmet for character 1 only.
    void SetCharacterType(int32_t character, bool force);
    int32_t GetCharacterType() const { return m_eCharacter; }
    Tavik_Animation* GetModel() const { return m_pxModel; }
    Tavik_Photon* GetLight() const { return m_pxLight; }

    // Console hook after each camera change; nothing on this console.
    void Platform_CameraSettingsChanged() {}

    Tavik_Animation* m_pxModel = nullptr;
    int32_t m_eCharacter = 0;
    Tavik_Vector_2 m_xExtent;
    Tavik_Photon* m_pxLight = nullptr;

private:
    void DeleteModel();
};
