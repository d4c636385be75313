// A prop that breaks piece by piece, client half: it follows the 84 + n byte update, takes its first
// update's piece states quietly, then shows each new break with the break effect and the fragment set
// at the broken bone's box centre; shots pass through broken pieces; its skinned model is drawn with
// the object's alpha.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"

struct Tavik_Message;

class KX_ClientEntity_DestructibleJigsawObject : public KX_ClientEntity_StaticObject {
public:
    static constexpr uint16_t kClassification = 0x8053;
    static constexpr uint32_t kUpdateFixedBytes = 84;
    static constexpr uint16_t kBreakEffectFlags = 15;

    // Takes the GUID the entity system holds for the message, without interpolation; no pieces until
    // the first update.
    KX_ClientEntity_DestructibleJigsawObject();
    ~KX_ClientEntity_DestructibleJigsawObject() override;
    // The client twin of the message's source entity, handed the message; null without a message or memory.
    static KX_ClientEntity_DestructibleJigsawObject* CreateFromMsg(const Tavik_Message* message);

    // An update 84 is taken only whole (84 + n bytes, n of the first update); then the static object's
    // handling, the pieces, and a prop left without model and dead goes.
    bool HandleMessage(const Tavik_Message* message) override;
    // Broken pieces' bones are passed through for the test; without a skinned model nothing is hit.
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    void Render() override;

    // Plays each piece that is intact here and reported broken (status 0), once.
    void ProcessPieceStatusUpdate(const uint8_t* status);

    uint32_t GetNumPieces() const { return m_uNumPieces; }
    bool IsPieceBroken(uint32_t piece) const { return piece < m_uNumPieces && m_pucStatus[piece] == 0; }
    uint32_t GetFragmentSet() const { return m_uFragmentSet; }
    uint32_t GetBreakEffect() const { return m_uBreakEffect; }

    static Tavik_Hashed_List<KX_ClientEntity_DestructibleJigsawObject> s_xList;

protected:
    // The burst of one piece: the effect and the fragments where its bone's box is (nothing when the
    // model has no such bone).
    virtual void PlayBreak(uint32_t piece);

private:
    uint32_t m_uNumPieces = 0;
    uint8_t* m_pucStatus = nullptr;
    uint32_t m_uFragmentSet = 0;
    uint32_t m_uBreakEffect = 0;
    bool m_bHasPieces = false;
};
