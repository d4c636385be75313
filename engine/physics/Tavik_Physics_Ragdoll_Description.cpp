/*
 * Turns the static arrays that describe a ragdoll into a per-bone lookup table and decides once,
 * at construction, whether the description can be used. The constructor fills the table from the
 * nodes and then the slaves, finds the highest bone named, and runs CheckUsable last because that
 * check reads both results. The two lookups afterwards answer from the table alone, and
 * CheckUsable goes through the same node lookup to prove that each reference lands on a ragdoll
 * node.
 */
#include "engine/physics/Tavik_Physics_Ragdoll_Description.h"

#include <new>

namespace {

// A ragdoll node's index is stored in one byte of the table.
constexpr unsigned int kMaxNodes = 256;

}  // namespace

// The table, the required bone count and the usable flag are worked out only here, so a later
// change to the public fields or the arrays behind them would not show in any of the three.
Tavik_Physics_Ragdoll_Description::Tavik_Physics_Ragdoll_Description(
    unsigned int animNodeCount, unsigned int nodeCount, const Tavik_Physics_Ragdoll_Description_RagdollNode* nodes,
    unsigned int linearConstraintCount, const Tavik_Physics_Ragdoll_Description_LinearConstraint* linearConstraints,
    unsigned int angularConstraintCount, const Tavik_Physics_Ragdoll_Description_AngularConstraint* angularConstraints,
    const Tavik_Physics_Ragdoll_Description_RagdollAxis& axisA, const Tavik_Physics_Ragdoll_Description_RagdollAxis& axisB,
    unsigned int slaveCount, const Tavik_Physics_Ragdoll_Description_SlaveOriNode* slaves)
    : m_uNumAnimNodes(animNodeCount),
      m_uNumNodes(nodeCount),
      m_pxNodes(nodes),
      m_uNumLinearConstraints(linearConstraintCount),
      m_pxLinearConstraints(linearConstraints),
      m_uNumAngularConstraints(angularConstraintCount),
      m_pxAngularConstraints(angularConstraints),
      m_xAxisA(axisA),
      m_xAxisB(axisB),
      m_uNumSlaves(slaveCount),
      m_pxSlaves(slaves),
      m_pxAnimNodes(nullptr) {
    if (m_uNumAnimNodes > 0) {
        m_pxAnimNodes = new (std::nothrow) Tavik_Physics_Ragdoll_Description_AnimNode[m_uNumAnimNodes];
    }
    if (m_pxAnimNodes != nullptr) {
        // The array new leaves these entries uninitialised; they must be cleared before the passes
        // below OR flags into them.
        for (unsigned int entry = 0; entry < m_uNumAnimNodes; ++entry) {
            m_pxAnimNodes[entry] = {0, 0};
        }
        // Entries outside the table are left for CheckUsable to refuse rather than written.
        for (unsigned int node = 0; node < m_uNumNodes && m_pxNodes != nullptr; ++node) {
            const unsigned int animNode = m_pxNodes[node].m_uAnimNode;
            if (animNode < m_uNumAnimNodes) {
                m_pxAnimNodes[animNode].m_uFlags |= Tavik_Physics_Ragdoll_Description_AnimNode::FLAG_RAGDOLL_NODE;
                // The cast wraps past 255, so node 256 would be stored as 0; CheckUsable refuses
                // counts above kMaxNodes.
                m_pxAnimNodes[animNode].m_uIndex = uint8_t(node);
            }
        }
        for (unsigned int slave = 0; slave < m_uNumSlaves && m_pxSlaves != nullptr; ++slave) {
            const unsigned int animNode = m_pxSlaves[slave].m_uSlaveAnimNode;
            if (animNode < m_uNumAnimNodes) {
                m_pxAnimNodes[animNode].m_uFlags |= Tavik_Physics_Ragdoll_Description_AnimNode::FLAG_SLAVE;
                // Both roles share m_uIndex, so on a bone that is node and slave the master's
                // number replaces the node index written above.
                m_pxAnimNodes[animNode].m_uIndex = m_pxSlaves[slave].m_uMasterAnimNode;
            }
        }
    }

    // The highest bone named anywhere decides how many bones a skin needs.
    unsigned int highest = 0;
    const auto note = [&highest](unsigned int animNode) {
        if (animNode > highest) {
            highest = animNode;
        }
    };
    for (unsigned int node = 0; node < m_uNumNodes && m_pxNodes != nullptr; ++node) {
        note(m_pxNodes[node].m_uAnimNode);
        // A child of 0, meaning none, cannot raise the maximum, which starts at 0.
        note(m_pxNodes[node].m_uChildAnimNode);
    }
    for (unsigned int link = 0; link < m_uNumLinearConstraints && m_pxLinearConstraints != nullptr; ++link) {
        note(m_pxLinearConstraints[link].m_uAnimNodeA);
        note(m_pxLinearConstraints[link].m_uAnimNodeB);
    }
    for (unsigned int joint = 0; joint < m_uNumAngularConstraints && m_pxAngularConstraints != nullptr; ++joint) {
        note(m_pxAngularConstraints[joint].m_uParentAnimNode);
        note(m_pxAngularConstraints[joint].m_uChildAnimNode);
    }
    note(m_xAxisA.m_uFromAnimNode);
    note(m_xAxisA.m_uToAnimNode);
    note(m_xAxisB.m_uFromAnimNode);
    note(m_xAxisB.m_uToAnimNode);
    for (unsigned int slave = 0; slave < m_uNumSlaves && m_pxSlaves != nullptr; ++slave) {
        note(m_pxSlaves[slave].m_uSlaveAnimNode);
        note(m_pxSlaves[slave].m_uMasterAnimNode);
    }
    // Bones count from 0: if the highest one named is 18, the skin needs 19.
    m_uRequiredBoneCount = highest + 1;
    m_bUsable = CheckUsable();
}

Tavik_Physics_Ragdoll_Description::~Tavik_Physics_Ragdoll_Description() {
    delete[] m_pxAnimNodes;
    m_pxAnimNodes = nullptr;
}

int Tavik_Physics_Ragdoll_Description::GetRagdollNodeFromAnimationNode(unsigned int animNode) const {
    if (animNode >= m_uNumAnimNodes || m_pxAnimNodes == nullptr ||
        (m_pxAnimNodes[animNode].m_uFlags & Tavik_Physics_Ragdoll_Description_AnimNode::FLAG_RAGDOLL_NODE) == 0) {
        return -1;
    }
    // The byte widens to 0..255, so a real index never collides with the -1 above.
    return m_pxAnimNodes[animNode].m_uIndex;
}

int Tavik_Physics_Ragdoll_Description::GetMasterOrientationAnimNode(unsigned int animNode) const {
    if (animNode >= m_uNumAnimNodes || m_pxAnimNodes == nullptr ||
        (m_pxAnimNodes[animNode].m_uFlags & Tavik_Physics_Ragdoll_Description_AnimNode::FLAG_SLAVE) == 0) {
        return -1;
    }
    return m_pxAnimNodes[animNode].m_uIndex;
}

bool Tavik_Physics_Ragdoll_Description::CheckUsable() const {
    // The bone count test covers slaves and masters too, which get no check of their own below:
    // with 20 table entries, a master numbered 20 makes the required count 21 and is refused.
    if (m_pxAnimNodes == nullptr || m_uNumNodes == 0 || m_uNumNodes > kMaxNodes || m_pxNodes == nullptr ||
        m_uRequiredBoneCount > m_uNumAnimNodes) {
        return false;
    }
    // The constructor's loops skip a null array whatever its count; a count without its array is
    // refused here.
    if ((m_uNumLinearConstraints > 0 && m_pxLinearConstraints == nullptr) ||
        (m_uNumAngularConstraints > 0 && m_pxAngularConstraints == nullptr) ||
        (m_uNumSlaves > 0 && m_pxSlaves == nullptr)) {
        return false;
    }
    const auto isNode = [this](unsigned int animNode) { return GetRagdollNodeFromAnimationNode(animNode) >= 0; };
    for (unsigned int node = 0; node < m_uNumNodes; ++node) {
        // Two nodes on one bone would leave the first unreachable from its bone.
        if (GetRagdollNodeFromAnimationNode(m_pxNodes[node].m_uAnimNode) != int(node)) {
            return false;
        }
        const unsigned int child = m_pxNodes[node].m_uChildAnimNode;
        // Since 0 stands for no child, bone 0 can carry a node but cannot be named as a child.
        if (child != 0 && !isNode(child)) {
            return false;
        }
    }
    for (unsigned int link = 0; link < m_uNumLinearConstraints; ++link) {
        if (!isNode(m_pxLinearConstraints[link].m_uAnimNodeA) || !isNode(m_pxLinearConstraints[link].m_uAnimNodeB)) {
            return false;
        }
    }
    for (unsigned int joint = 0; joint < m_uNumAngularConstraints; ++joint) {
        if (!isNode(m_pxAngularConstraints[joint].m_uParentAnimNode) ||
            !isNode(m_pxAngularConstraints[joint].m_uChildAnimNode)) {
            return false;
        }
    }
    return isNode(m_xAxisA.m_uFromAnimNode) && isNode(m_xAxisA.m_uToAnimNode) && isNode(m_xAxisB.m_uFromAnimNode) &&
           isNode(m_xAxisB.m_uToAnimNode);
}
