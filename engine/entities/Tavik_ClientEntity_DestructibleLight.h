// The client half of a lamp with a body: it makes and drives the dynamic photon (the point light) and
// the optional corona from the server's updates, and puts both out for good once the health is gone.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ClientEntity_PhysicsObject.h"
#include "engine/entity/Tavik_Hashed_List.h"

struct Tavik_Message;
struct Tavik_Message_DestructibleLight_ClientUpdate;
struct Tavik_Photon;

class Tavik_ClientEntity_DestructibleLight : public virtual Tavik_ClientEntity_PhysicsObject {
public:
    static constexpr uint16_t kClassification = 9;
    static constexpr uint16_t kMessageClientUpdate = 84;

    // Classification 9, dark (no photon, no corona), listed and in the client update list.
    Tavik_ClientEntity_DestructibleLight();
    // Puts the photon and the corona out and leaves both lists.
    ~Tavik_ClientEntity_DestructibleLight() override;

    // Message 84 applies the body's update and, while the light lives, lights the photon and places the
    // corona (a short record is ignored but still counts as handled). False for null and other ids.
    bool HandleMessage(const Tavik_Message* message) override;
    // Health at or below zero puts the photon and the corona out for good.
    void Update() override;

    // Creates, places or removes the corona as the update's has-corona bit says; its colour is the
    // update's colour times brightness / 255, each component at most 1.0.
    void UpdateCorona(const Tavik_Message_DestructibleLight_ClientUpdate* update);
    // The photon takes the colour as given; the corona twice it, each component at most 1.0.
    void SetPhotonAndCoronaColour(float red, float green, float blue);
    // Moves the corona (if any) to the position and marks it updated; one linked to level modules
    // recomputes its module list when it moved.
    void MoveCorona(const Tavik_Vector_3& position);

    Tavik_Photon* GetPhoton() const { return m_pxPhoton; }
    int32_t GetCoronaHandle() const { return m_iCoronaHandle; }

    static Tavik_Hashed_List<Tavik_ClientEntity_DestructibleLight> s_xDestructibleLightList;

protected:
    // Destroys the photon and the corona if they exist and forgets them.
    void PutOut();

    Tavik_Photon* m_pxPhoton = nullptr;
    int32_t m_iCoronaHandle = -1;
};
