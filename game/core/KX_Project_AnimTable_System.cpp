// The game's side of the animation tables: which animation state each state name of the table files
// stands for. Several names lead to one state.
#include "engine/animation/Tavik_AnimTable_System.h"

namespace {

struct AnimStateRow {
    uint32_t uHash;
    int32_t iState;
};

constexpr AnimStateRow g_axAnimStateTable[] = {
    {0x2B18FA86u, 0}, {0x165E8D84u, 1}, {0x73FEC41Eu, 2}, {0x1618E31Cu, 3}, {0x6E658A01u, 1},
    {0x3E3C127Fu, 2}, {0x325CCE08u, 3}, {0x280C7206u, 4}, {0x4E3D1EBDu, 0}, {0x0001BD4Du, 5},
};

}  // namespace

int32_t Tavik_AnimTable_System::Project_ConvertHashToAnimState(uint32_t uStateHash) {
    for (const AnimStateRow& xRow : g_axAnimStateTable) {
        if (xRow.uHash == uStateHash) {
            return xRow.iState;
        }
    }
    return -1;
}
