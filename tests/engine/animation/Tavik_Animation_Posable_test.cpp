// Posable instances: the hip turn spread over the spine (0.1, 0.3, 0.6 from the pelvis up, or 0.4 in all on a
// two-bone spine), the head turn, tables naming bones the skin does not have, and copying the angles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_Posable.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "tests/engine/animation/IKLegsTestSupport.h"

namespace {
namespace Tavik_Animation_Posable_test_scope {

using ik_test::AxisAngle;
using ik_test::ExpectSameRotation;

// Hip and head angles turn about these fixed model axes: x for pitch, y for yaw.
const Tavik_Vector_3 kModelX(1.0f, 0.0f, 0.0f);
const Tavik_Vector_3 kModelY(0.0f, 1.0f, 0.0f);

// Feeds UpdatePosableBones a bone table chosen by the test. Entries 2 to 4 name the spine from the
// bottom up, with -1 in entry 4 for a two-bone spine, and entry 5 names the head.
class TablePosable : public Tavik_Animation_Posable {
public:
    TablePosable(const char* skinName, std::vector<int> table)
        : Tavik_Animation_Posable(Tavik_GetHashID(skinName)), m_aiTable(std::move(table)) {}
    // An empty table is reported as null, which lets a test cover an instance that has no table at
    // all.
    const int* GetPosableBoneIndexArray() const override { return m_aiTable.empty() ? nullptr : m_aiTable.data(); }
    std::vector<int> m_aiTable;
};

class PosableTest : public ik_test::IKLegsTest {
protected:
    // The fixture's list owns the instance. The returned reference stays valid when the list
    // grows, because only the pointers move and not the objects.
    TablePosable& MakePosable(std::vector<int> table) {
        auto posable = std::make_unique<TablePosable>(ik_test::kSpineName, std::move(table));
        TablePosable& result = *posable;
        m_xInstances.push_back(std::move(posable));
        PoseRest(result);
        return result;
    }
    // Model orientation of every bone of the seven-bone chain, from the output frames.
    static std::vector<Tavik_Quat> ModelOrientations(const Tavik_Animation& instance) {
        // Output frames hold each bone's orientation relative to its parent, so multiplying them
        // along the chain gives model orientations. This works because each bone's parent is the
        // one just before it.
        std::vector<Tavik_Quat> model;
        Tavik_Quat running;
        for (int bone = 0; bone < 7; ++bone) {
            running = running * instance.GetTweenStore().m_pxOutputFrames[bone].m_xOri;
            model.push_back(running);
        }
        return model;
    }
};

struct TurnCase {
    const char* name;
    std::vector<int> table;
    Tavik_Vector_3 hip;
    Tavik_Vector_3 head;
};

// Each spine bone's model orientation M becomes R_Y(k hy) R_X(k hx) M, the bones above it already turned; the
// head's becomes R_Y(ay) R_X(ax) M at full weight. The expectation is built in model space, bone by bone.
TEST_F(PosableTest, TurnsSpineAndHeadInModelSpace) {
    // The 9.0 in the z components must have no effect, since the expectation below uses x and y
    // alone.
    const TurnCase cases[] = {
        {"no angles", {0, 1, 2, 3, 4, 5}, {}, {}},
        {"hip yaw, three-bone spine", {0, 1, 2, 3, 4, 5}, {0.0f, 1.0f, 0.0f}, {}},
        {"hip yaw, two-bone spine", {0, 1, 2, 3, -1, 4}, {0.0f, 1.0f, 0.0f}, {}},
        {"hip pitch and yaw with a head turn", {0, 1, 2, 3, 4, 5}, {0.4f, -0.7f, 9.0f}, {0.3f, 0.5f, 9.0f}},
        {"head only, two-bone spine", {0, 1, 2, 3, -1, 4}, {}, {-0.2f, 0.6f, 0.0f}},
    };
    // The shares add up to 1.0 over three bones. A two-bone spine uses the first two unscaled and
    // so reaches 0.1 + 0.3 = 0.4.
    const float shares[] = {0.1f, 0.3f, 0.6f};
    for (const TurnCase& row : cases) {
        TablePosable& posable = MakePosable(row.table);
        const std::vector<Tavik_Quat> before = ModelOrientations(posable);
        posable.m_xHipOrientation = row.hip;
        posable.m_xHeadOrientation = row.head;
        posable.UpdatePosableBones();
        const std::vector<Tavik_Quat> after = ModelOrientations(posable);

        // The bones above the spine are untouched.
        ExpectSameRotation(after[0], before[0], row.name);
        ExpectSameRotation(after[1], before[1], row.name);
        const int spineBones = row.table[4] == -1 ? 2 : 3;
        Tavik_Quat expected = before[1];
        // Visits the spine entries and then one more step for the head, which is read from entry
        // 5. With table {0, 1, 2, 3, -1, 4} the entries 2, 3 and 4 give bones 2, 3 and 4, so the
        // -1 is never used as an index.
        for (int entry = 2; entry < 2 + spineBones + 1; ++entry) {
            const int bone = row.table[entry == 2 + spineBones ? 5 : entry];
            // The bone's rotation relative to its parent before the turn. Applying it to the
            // expected parent carries all lower turns upwards: a hip yaw of 1.0 gives 0.1 at bone
            // 2, 0.4 at bone 3 and 1.0 at bone 4.
            const Tavik_Quat local = before[bone - 1].Conjugate() * before[bone];
            expected = expected * local;
            if (entry < 2 + spineBones) {
                const float share = shares[entry - 2];
                // Multiplying from the left turns about the model's axes and not the bone's own;
                // pitch is applied first, then yaw.
                expected = AxisAngle(kModelY, share * row.hip.y) * AxisAngle(kModelX, share * row.hip.x) * expected;
            } else {
                expected = AxisAngle(kModelY, row.head.y) * AxisAngle(kModelX, row.head.x) * expected;
            }
            ExpectSameRotation(after[bone], expected, std::string(row.name) + ", bone " + std::to_string(bone));
        }
        for (int bone = 0; bone < 7; ++bone) {
            EXPECT_EQ(posable.GetTweenStore().m_pxOutputFrames[bone].m_xPos,
                      posable.GetSkin()->m_pxRestFrames[bone].m_xPos)
                << "positions stay, " << row.name;
        }
    }
}

// Checks the accumulated yaw directly, without the bone-by-bone model of the test above. With no
// head angle set, every bone from the top of the spine onwards is carried along by the same turn.
TEST_F(PosableTest, WholeHipYawReachesTheTopOfTheSpine) {
    struct SpineCase {
        const char* name;
        std::vector<int> table;
        int topBone;
        float turn;
    };
    const SpineCase cases[] = {{"three spine bones", {0, 1, 2, 3, 4, 5}, 4, 1.0f},
                               {"two spine bones", {0, 1, 2, 3, -1, 4}, 3, 0.4f}};
    for (const SpineCase& row : cases) {
        TablePosable& posable = MakePosable(row.table);
        const std::vector<Tavik_Quat> before = ModelOrientations(posable);
        posable.m_xHipOrientation.Set(0.0f, 1.0f, 0.0f);
        posable.UpdatePosableBones();
        const std::vector<Tavik_Quat> after = ModelOrientations(posable);
        for (int bone = row.topBone; bone < 7; ++bone) {
            ExpectSameRotation(after[bone], AxisAngle(kModelY, row.turn) * before[bone],
                               std::string(row.name) + ", bone " + std::to_string(bone));
        }
    }
}

TEST_F(PosableTest, TableNamingBonesOutsideTheSkinChangesNothing) {
    // The chain has bones 0 to 6, so 9 and 80 lie outside it. A -1 is accepted as a missing third
    // spine bone in entry 4 but not in entry 0, and the empty table gives a null array. One bad
    // entry stops the whole turn, even when the spine entries are good.
    const std::vector<std::vector<int>> tables = {{0, 1, 2, 3, 4, 9}, {0, 1, 2, 3, 80, 5}, {-1, 1, 2, 3, 4, 5}, {}};
    for (const std::vector<int>& table : tables) {
        TablePosable& posable = MakePosable(table);
        posable.m_xHipOrientation.Set(0.5f, 1.0f, 0.0f);
        posable.m_xHeadOrientation.Set(0.5f, 1.0f, 0.0f);
        posable.UpdatePosableBones();
        for (int bone = 0; bone < 7; ++bone) {
            // An exact comparison with the rest frames, where a rotation within tolerance would
            // not do: the frames must not have been touched.
            EXPECT_EQ(posable.GetTweenStore().m_pxOutputFrames[bone].m_xOri, posable.GetSkin()->m_pxRestFrames[bone].m_xOri)
                << "table of " << table.size() << " starting " << (table.empty() ? 0 : table[0]) << ", bone " << bone;
        }
    }
}

TEST_F(PosableTest, CopyTakesTheAnglesOnlyFromAPosable) {
    TablePosable& source = MakePosable({0, 1, 2, 3, 4, 5});
    source.m_xHipOrientation.Set(0.1f, 0.2f, 0.3f);
    source.m_xHeadOrientation.Set(0.4f, 0.5f, 0.6f);
    TablePosable& target = MakePosable({0, 1, 2, 3, 4, 5});
    target.Copy(&source, false, false, false);
    EXPECT_EQ(target.GetHipOrient(), Tavik_Vector_3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(target.GetHeadOrient(), Tavik_Vector_3(0.4f, 0.5f, 0.6f));

    Tavik_Animation plain(ik_test::kSpineName);
    // The angles from the first copy must survive, because a plain animation has none to give.
    target.Copy(&plain, false, false, false);
    EXPECT_EQ(target.GetHipOrient(), Tavik_Vector_3(0.1f, 0.2f, 0.3f)) << "a plain source leaves the angles";

    target.ResetAllOrientations();
    EXPECT_EQ(target.GetHipOrient(), Tavik_Vector_3());
    EXPECT_EQ(target.GetHeadOrient(), Tavik_Vector_3());
}

TEST(PosableQuat, InvertAndMultiplyByInverse) {
    const Tavik_Quat a = AxisAngle(Tavik_Vector_3(1.0f, 2.0f, -1.0f).Normalised(), 0.8f);
    const Tavik_Quat b = AxisAngle(Tavik_Vector_3(0.0f, 1.0f, 3.0f).Normalised(), -1.3f);
    // Negating x, y and z gives the inverse for unit quaternions, which is why both axes are
    // normalised first.
    EXPECT_EQ(Tavik_Quat_Invert(a), Tavik_Quat(-a.x, -a.y, -a.z, a.w));
    ExpectSameRotation(Tavik_Quat_MultiplyByInverse(a, b) * b, a);
}

// The bone evaluation turns the spine whenever it reaches the last bone: a whole-skeleton pass from bone 0,
// or the pass after the root was evaluated on its own; a root-only pass leaves the turn for the later one.
TEST_F(PosableTest, BoneEvaluationTurnsTheSpineOnceTheLastBoneIsBlended) {
    // Bone range handed to UpdateBoneData, first and last both included, and whether the spine
    // must be turned afterwards.
    struct Pass {
        const char* name;
        int32_t first;
        int32_t last;
        bool turned;
    };
    const Pass passes[] = {
        {"whole skeleton from the root", 0, 6, true},
        {"after the root", 1, 6, true},
        {"root only", 0, 0, false},
    };
    for (const Pass& pass : passes) {
        TablePosable& posable = MakePosable({0, 1, 2, 3, 4, 5});
        posable.m_xHipOrientation = Tavik_Vector_3(0.0f, 1.0f, 0.0f);
        // Bone 4 is the top of the spine, where the full hip yaw of 1.0 arrives.
        const Tavik_Quat before = ModelOrientations(posable)[4];
        Tavik_Hierarchy_System::UpdateBoneData(&posable, pass.first, pass.last);
        const Tavik_Quat after = ModelOrientations(posable)[4];
        const float dot = before.x * after.x + before.y * after.y + before.z * after.z + before.w * after.w;
        // The dot product is the cosine of half the angle between the two rotations: no turn gives
        // about 1, a turn of 1.0 gives cos(0.5), about 0.88. The absolute value is needed because
        // q and -q are the same rotation.
        EXPECT_EQ(std::fabs(dot) < 0.9999f, pass.turned) << pass.name;
    }
}

}  // namespace Tavik_Animation_Posable_test_scope
}  // namespace
