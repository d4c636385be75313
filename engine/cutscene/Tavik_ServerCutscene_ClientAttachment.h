// What a server cutscene actor's client twin carries on its skin's markers: a shape, an animated skin
// linked to the twin's animation, another twin, or an entity of the level. The twin keeps them in a
// list (newest first), places each on its marker when it draws and deletes them when they are removed.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/render/Tavik_Shape_Instance.h"

class Tavik_Animation;

class Tavik_ServerCutscene_ClientAttachment {
public:
    static constexpr uint32_t kNoGuid = 999;

    Tavik_ServerCutscene_ClientAttachment(uint32_t id, uint32_t markerHash) : m_uId(id), m_uMarkerHash(markerHash) {}
    virtual ~Tavik_ServerCutscene_ClientAttachment() = default;
    Tavik_ServerCutscene_ClientAttachment(const Tavik_ServerCutscene_ClientAttachment&) = delete;
    Tavik_ServerCutscene_ClientAttachment& operator=(const Tavik_ServerCutscene_ClientAttachment&) = delete;

    // Draws (or moves) what it carries at the world pose set this frame.
    virtual void Render() {}

    uint32_t m_uId;
    uint32_t m_uMarkerHash;
    bool m_bPlacedThisFrame = false;
    Tavik_Vector_3 m_xWorldPosition;
    Tavik_Matrix_3x3 m_xWorldOrientation;
    Tavik_ServerCutscene_ClientAttachment* m_pxNext = nullptr;
};

class Tavik_ServerCutscene_ClientAttachment_Shape : public Tavik_ServerCutscene_ClientAttachment {
public:
    Tavik_ServerCutscene_ClientAttachment_Shape(uint32_t id, uint32_t markerHash, uint32_t shapeHash,
                                                bool ignoreModuleLinking);
    void Render() override;

    Tavik_Shape_Instance m_xInstance;
};

// Its animation is linked to the parent's and drawn with it.
class Tavik_ServerCutscene_ClientAttachment_Hierarchy : public Tavik_ServerCutscene_ClientAttachment {
public:
    Tavik_ServerCutscene_ClientAttachment_Hierarchy(uint32_t id, uint32_t markerHash, Tavik_Animation* parent)
        : Tavik_ServerCutscene_ClientAttachment(id, markerHash), m_pxParent(parent) {}
    // Unlinks its animation from the parent and deletes it.
    ~Tavik_ServerCutscene_ClientAttachment_Hierarchy() override;

    Tavik_Animation* m_pxAnimation = nullptr;
    Tavik_Animation* m_pxParent;
};

// Another twin carried on the marker: the carried twin ignores its own poses while it is carried.
class Tavik_ServerCutscene_ClientAttachment_Actor : public Tavik_ServerCutscene_ClientAttachment {
public:
    // Refused (GUID 999) when the twin is already carried; otherwise marks it carried.
    Tavik_ServerCutscene_ClientAttachment_Actor(uint32_t id, uint32_t markerHash, uint32_t carriedGuid);
    // Lets the carried twin go, when it is still there.
    ~Tavik_ServerCutscene_ClientAttachment_Actor() override;
    void Render() override;

    uint32_t m_uCarriedGuid;
};

// An entity of the level moved along with the marker (by its classification; 0 when it is missing).
class Tavik_ServerCutscene_ClientAttachment_Entity : public Tavik_ServerCutscene_ClientAttachment {
public:
    Tavik_ServerCutscene_ClientAttachment_Entity(uint32_t id, uint32_t markerHash, uint32_t guid,
                                                 bool ignoreModuleLinking);
    void Render() override;

    uint32_t m_uGuid;
    uint16_t m_usClassification = 0;
    bool m_bPlaced = false;
};
