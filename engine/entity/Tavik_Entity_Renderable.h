// The base of every client entity that has a place in the world and is drawn. It keeps the entity's
// current pose, fed by the server's pose samples through its own interpolator and taken from it at
// most once per frame, and keeps the entity in the render list while it is visible.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Classified_List.h"
#include "engine/entity/Tavik_Combined_List.h"
#include "engine/entity/Tavik_Entity_Client.h"

class Tavik_PosAndOriInterpolator;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

class Tavik_Entity_Renderable : public Tavik_Entity_Client {
public:
    // How the interpolator lags the server in internet games; projectiles use 2.
    enum TimeLagType : int32_t {
        TIME_LAG_NORMAL = 1,
        TIME_LAG_PROJECTILE = 2,
    };

    // State flags.
    static constexpr uint8_t kStateAlwaysMoving = 0x20;
    static constexpr uint8_t kStateCurrentlyMoving = 0x40;
    static constexpr uint8_t kStateRenderListFollowsVisibility = 0x10;
    static constexpr uint8_t kStateClearedAtConstruction = 0x80;
    // Invisible flags: the reasons to hide.
    static constexpr uint8_t kInvisibleOwnChoice = 0x80;
    static constexpr uint8_t kInvisiblePhysical = 0x40;
    static constexpr uint8_t kInvisibleCutscene = 0x20;

    // Takes its GUID as every client entity does, creates the interpolator (none when memory runs out:
    // the cached pose is then used alone) and joins both registries.
    Tavik_Entity_Renderable();
    ~Tavik_Entity_Renderable() override;

    // The interpolated pose, asked of the interpolator at most once per frame.
    virtual Tavik_Vector_3 GetCurrentPosition() const;
    virtual Tavik_Matrix_3x3 GetCurrentOrientation() const;
    virtual void GetCurrentVelocity(Tavik_Vector_3& xVelocity) const;
    // Jumps to a pose at once, without smoothing.
    virtual void TeleportTo(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xMatrix);
    virtual void RenderShadow();
    virtual void Render() = 0;
    // False: no hit. Classes with a body test the ray and record a closer hit in the output.
    virtual bool LOSTest(const Tavik_LOS_InputData* pxInput, Tavik_LOS_OutputData* pxOutput);
    // Told when the entity starts or stops moving; classes that care keep the moving flag themselves.
    virtual void SetEntityCurrentlyMoving(bool bMoving);

    // One server pose sample.
    void ProcessNewPositionAndOrientationData(const Tavik_Vector_3& xPosition, const Tavik_Quat& xOrientation,
                                              float fTime);
    void InitialiseMovingObject(const Tavik_Vector_3& xPosition, const Tavik_Quat& xOrientation,
                                const Tavik_Vector_3& xVelocity, float fTime);
    Tavik_Vector_3 GetLastReportedPosition() const;
    void GetLastReportedOrientationMatrix(Tavik_Matrix_3x3& xMatrix) const;
    void SetTimeLagType(TimeLagType eType);

    void SetInvisibleFlag(bool bInvisible);
    void SetInvisibleByPhysicalFlag(bool bInvisible);
    void SetInvisibleByCutscene(bool bInvisible);

    uint8_t GetStateFlags() const { return m_ucStateFlags; }
    uint8_t GetInvisibleFlags() const { return m_ucInvisibleFlags; }
    bool IsCurrentlyMoving() const { return (m_ucStateFlags & kStateCurrentlyMoving) != 0; }
    Tavik_PosAndOriInterpolator* GetInterpolator() const { return m_pxInterpolator; }
    // Destroys the interpolator: from then on the entity keeps its own pose.
    void DeleteInterpolator();
    // Gives an entity that kept its own pose an interpolator again, starting from that pose, so that
    // later samples move it smoothly. False when memory runs out (the entity keeps its own pose).
    bool CreateInterpolator();

    static Tavik_Combined_List<Tavik_Entity_Renderable> s_xList;
    static Tavik_Classified_List<Tavik_Entity_Renderable> s_xRenderableList;

protected:
    void SetStateFlag(uint8_t ucFlag, bool bSet);

private:
    void SetInvisible(uint8_t ucFlag, bool bInvisible);
    // Takes position and velocity from the interpolator once per frame.
    void RefreshPosition() const;

    Tavik_PosAndOriInterpolator* m_pxInterpolator = nullptr;
    mutable int32_t m_iPositionFrame = -1;
    mutable int32_t m_iOrientationFrame = -1;
    mutable Tavik_Vector_3 m_xPosition{0.0f, 0.0f, 0.0f};
    mutable Tavik_Matrix_3x3 m_xOrientation;
    mutable Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
    uint8_t m_ucStateFlags = 0;
    uint8_t m_ucInvisibleFlags = 0;
};
