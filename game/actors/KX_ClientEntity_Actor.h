// The client half of every actor (soldiers, creatures, turrets and vehicles): it shows on this machine
// the actor that the server runs. The client factory makes one from the actor create message, either
// through the class's Create or by constructing it and calling Initialise with the message's fields.
// Not built yet: a shell that keeps what it is made from (those fields, its skin texture and the
// message's data) and its paused flag; it neither animates nor draws.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

class KX_ClientEntity_Actor : public Tavik_Entity_Renderable {
public:
    // The actors the client factory makes stand for NPC actors unless their class names another type.
    static constexpr uint16_t kClassification = 0x8001;

    KX_ClientEntity_Actor();

    void Render() override;
    // Sets the actor up from the fields of its create message: position, yaw, health and skin.
    virtual void Initialise(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin);

    // Gives the actor's animation its skin texture (kept until the actor has an animation).
    void SetSkinTexture(int32_t textureIndex) { m_iSkinTexture = textureIndex; }
    void SetPaused(bool paused) { m_bPaused = paused; }

    const Tavik_Vector_3& GetInitialPosition() const { return m_xInitialPosition; }
    float GetInitialYaw() const { return m_fInitialYaw; }
    float GetInitialHealth() const { return m_fInitialHealth; }
    uint32_t GetSkin() const { return m_uSkin; }
    int32_t GetSkinTexture() const { return m_iSkinTexture; }
    bool IsPaused() const { return m_bPaused; }
    bool IsInitialised() const { return m_bInitialised; }
    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

protected:
    explicit KX_ClientEntity_Actor(uint16_t classification);

    // The Create of the classes made from the create message's fields: construct, Initialise, and give
    // the skin texture. Null when memory runs out.
    template <class T>
    static T* CreateFromFields(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                               int32_t textureIndex) {
        T* const actor = new (std::nothrow) T();
        if (actor != nullptr) {
            actor->Initialise(position, yaw, health, skin);
            actor->SetSkinTexture(textureIndex);
        }
        return actor;
    }

    // The Create of the classes made from the create message's data: construct and keep the data.
    // Null when memory runs out.
    template <class T>
    static T* CreateFromData(const uint8_t* data, uint32_t size) {
        T* const actor = new (std::nothrow) T();
        if (actor != nullptr) {
            actor->KeepCreationData(data, size);
        }
        return actor;
    }

    void KeepCreationData(const uint8_t* data, uint32_t size) { m_xCreationData.Keep(data, size); }

private:
    Tavik_Vector_3 m_xInitialPosition{0.0f, 0.0f, 0.0f};
    float m_fInitialYaw = 0.0f;
    float m_fInitialHealth = 0.0f;
    uint32_t m_uSkin = 0;
    int32_t m_iSkinTexture = -1;
    bool m_bPaused = false;
    bool m_bInitialised = false;
    Tavik_EntityCreationData m_xCreationData;
};
