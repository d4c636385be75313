// The shape of a ragdoll for one kind of skeleton: which bones carry nodes, which node pairs keep their
// distance, which joints have swing limits, the two bone pairs that give the body its axes, and which
// bones copy another bone's orientation. Descriptions are static data; a ragdoll only points at one.
#pragma once

#include "engine/core/Tavik_Base.h"

// Bones are "animation nodes": bone j of the skin is animation node j.
struct Tavik_Physics_Ragdoll_Description_RagdollNode {
    // The node's carried motion is halved while the ragdoll has any contact.
    static constexpr uint8_t FLAG_HALVE_MOTION_IN_CONTACT = 0x01;

    uint8_t m_uAnimNode;
    uint8_t m_uChildAnimNode;  // 0: none
    uint8_t m_uFlags;
};

struct Tavik_Physics_Ragdoll_Description_LinearConstraint {
    uint8_t m_uAnimNodeA;
    uint8_t m_uAnimNodeB;
};

// Swing limits: sines of half the largest swing allowed about the parent frame's y and z axes.
struct Tavik_Physics_Ragdoll_Description_AngularConstraint {
    uint8_t m_uParentAnimNode;
    uint8_t m_uChildAnimNode;
    float m_fMinY;
    float m_fMaxY;
    float m_fMinZ;
    float m_fMaxZ;
};

struct Tavik_Physics_Ragdoll_Description_RagdollAxis {
    uint8_t m_uFromAnimNode;
    uint8_t m_uToAnimNode;
};

// The slave bone takes the master bone's orientation.
struct Tavik_Physics_Ragdoll_Description_SlaveOriNode {
    uint8_t m_uSlaveAnimNode;
    uint8_t m_uMasterAnimNode;
};

// One entry per animation node of the description.
struct Tavik_Physics_Ragdoll_Description_AnimNode {
    static constexpr uint8_t FLAG_RAGDOLL_NODE = 0x80;  // m_uIndex is the bone's ragdoll node
    static constexpr uint8_t FLAG_SLAVE = 0x20;         // m_uIndex is the bone's master animation node

    uint8_t m_uFlags;
    uint8_t m_uIndex;
};

class Tavik_Physics_Ragdoll_Description {
public:
    // Keeps the pointers (the arrays are static data and are not copied) and builds the animation-node
    // table: ragdoll nodes first, then the slaves.
    Tavik_Physics_Ragdoll_Description(unsigned int animNodeCount, unsigned int nodeCount,
                                      const Tavik_Physics_Ragdoll_Description_RagdollNode* nodes,
                                      unsigned int linearConstraintCount,
                                      const Tavik_Physics_Ragdoll_Description_LinearConstraint* linearConstraints,
                                      unsigned int angularConstraintCount,
                                      const Tavik_Physics_Ragdoll_Description_AngularConstraint* angularConstraints,
                                      const Tavik_Physics_Ragdoll_Description_RagdollAxis& axisA,
                                      const Tavik_Physics_Ragdoll_Description_RagdollAxis& axisB,
                                      unsigned int slaveCount,
                                      const Tavik_Physics_Ragdoll_Description_SlaveOriNode* slaves);
    ~Tavik_Physics_Ragdoll_Description();
    Tavik_Physics_Ragdoll_Description(const Tavik_Physics_Ragdoll_Description&) = delete;
    Tavik_Physics_Ragdoll_Description& operator=(const Tavik_Physics_Ragdoll_Description&) = delete;

    // The ragdoll node on the bone; -1 outside the description or when the bone carries none.
    int GetRagdollNodeFromAnimationNode(unsigned int animNode) const;
    // The bone whose orientation this bone copies; -1 outside the description or when it copies none.
    int GetMasterOrientationAnimNode(unsigned int animNode) const;

    // One more than the highest bone the description names anywhere: a skin needs at least this many
    // bones to carry the ragdoll.
    unsigned int GetRequiredBoneCount() const { return m_uRequiredBoneCount; }
    // Every node, constraint end, axis end and node child names a bone inside the description that carries
    // a ragdoll node, every slave's master is inside it, and the table could be made. A ragdoll is built
    // only from a usable description, so its steps never meet a -1 node.
    bool IsUsable() const { return m_bUsable; }

    // Fields in record order.
    unsigned int m_uNumAnimNodes;
    unsigned int m_uNumNodes;
    const Tavik_Physics_Ragdoll_Description_RagdollNode* m_pxNodes;
    unsigned int m_uNumLinearConstraints;
    const Tavik_Physics_Ragdoll_Description_LinearConstraint* m_pxLinearConstraints;
    unsigned int m_uNumAngularConstraints;
    const Tavik_Physics_Ragdoll_Description_AngularConstraint* m_pxAngularConstraints;
    Tavik_Physics_Ragdoll_Description_RagdollAxis m_xAxisA;
    Tavik_Physics_Ragdoll_Description_RagdollAxis m_xAxisB;
    unsigned int m_uNumSlaves;
    const Tavik_Physics_Ragdoll_Description_SlaveOriNode* m_pxSlaves;
    // Owned; m_uNumAnimNodes entries (null when memory ran out, and then every look-up answers -1).
    Tavik_Physics_Ragdoll_Description_AnimNode* m_pxAnimNodes;

private:
    bool CheckUsable() const;

    unsigned int m_uRequiredBoneCount = 0;
    bool m_bUsable = false;
};
