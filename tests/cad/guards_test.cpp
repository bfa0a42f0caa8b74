// Selection set and system variable guards: destruction, move, failures on the way out.
#include "cad/guards.h"

#include <optional>

#include <gtest/gtest.h>

#include "support/recording_host.h"

namespace cad {
namespace {

// A selection set that counts its deletions and may refuse them.
class CountingSet : public SelectionSet {
  public:
    // Counts every attempt, including ones that throw.
    int deletions = 0;
    bool deleteFails = false;
    std::string Name() const override { return "SSTEMP_1"; }
    int Count() const override { return 0; }
    std::shared_ptr<Entity> Item(int) const override { return nullptr; }
    void Clear() override {}
    void Select(SelectMode, const std::optional<Point3>&, const std::optional<Point3>&,
                const GroupData&) override {}
    void SelectAtPoint(const Point3&, const GroupData&) override {}
    void SelectByPolygon(SelectMode, const std::vector<Point3>&, const GroupData&) override {}
    void SelectOnScreen(const GroupData&) override {}
    void Delete() override {
        ++deletions;
        if (deleteFails) {
            throw AutomationError("cannot delete");
        }
    }
};

TEST(SelectionSetGuard, DeletesOnceWhenItGoesAlsoAfterAnError) {
    auto set = std::make_shared<CountingSet>();
    try {
        // The guard is destroyed during unwinding, before the handler runs, so the count is
        // already 1 after the catch.
        SelectionSetGuard guard(set);
        throw AutomationError("pick cancelled");
    } catch (const AutomationError&) {
    }
    EXPECT_EQ(set->deletions, 1);
}

TEST(SelectionSetGuard, MoveConstructionHandsTheSetOver) {
    auto set = std::make_shared<CountingSet>();
    {
        SelectionSetGuard outer;
        {
            SelectionSetGuard inner(set);
            // The temporary is moved from, so its destruction at the end of this statement must
            // not delete the set.
            outer = SelectionSetGuard(std::move(inner));
            EXPECT_FALSE(inner);  // NOLINT(bugprone-use-after-move): moved-from is empty
        }
        // Inner has left scope without deleting, because the set now belongs to outer.
        EXPECT_EQ(set->deletions, 0);
        EXPECT_EQ(outer.Get(), set);
    }
    EXPECT_EQ(set->deletions, 1);
}

TEST(SelectionSetGuard, MoveAssignmentDeletesTheSetItHeld) {
    auto first = std::make_shared<CountingSet>();
    auto second = std::make_shared<CountingSet>();
    {
        SelectionSetGuard guard(first);
        // Assignment deletes the old set at once; second is deleted only when guard leaves scope.
        guard = SelectionSetGuard(second);
        EXPECT_EQ(first->deletions, 1);
        EXPECT_EQ(second->deletions, 0);
    }
    EXPECT_EQ(first->deletions, 1);
    EXPECT_EQ(second->deletions, 1);
}

TEST(SelectionSetGuard, ExplicitDeleteReportsFailureAndIsNotRepeated) {
    auto set = std::make_shared<CountingSet>();
    set->deleteFails = true;
    {
        SelectionSetGuard guard(set);
        // The failed attempt still counts as one deletion and empties the guard, so the destructor
        // does not try again.
        EXPECT_THROW(guard.Delete(), AutomationError);
        EXPECT_FALSE(guard);
    }
    EXPECT_EQ(set->deletions, 1);
}

TEST(SelectionSetGuard, DestructorSwallowsAFailingDeletion) {
    auto set = std::make_shared<CountingSet>();
    set->deleteFails = true;
    // The guard dies inside the checked block, so the throw from Delete must stop in the
    // destructor.
    EXPECT_NO_THROW({ SelectionSetGuard guard(set); });
    EXPECT_EQ(set->deletions, 1);
}

// SNAPMODE on the host, set behind the recording document's back.
struct VariableGuardTest : ::testing::Test {
    // Each test starts with SNAPMODE at 1, so switching it off is visible.
    VariableGuardTest() { SetSnap(1); }
    int Snap() { return VariantToInt(host.hostApp->ActiveDocument()->GetVariable("SNAPMODE")); }
    void SetSnap(int value) {
        host.hostApp->ActiveDocument()->SetVariable("SNAPMODE", std::int32_t{value});
    }
    korvo::testing::HostFixture host;
    // Declared after host, so host is built before this reference binds to its document.
    korvo::testing::RecordingDocument& document = *host.document;
};

TEST_F(VariableGuardTest, SetsTheValueForTheTaskAndBackOnRestore) {
    // Reading 0 straight away shows that the guard writes when it is created.
    SystemVariableGuard guard = SnapModeOff(document);
    EXPECT_EQ(Snap(), 0);
    guard.Restore();
    EXPECT_EQ(Snap(), 1);
    SetSnap(0);
    // The second Restore must not write, so the 0 set by hand survives.
    guard.Restore();  // once only
    EXPECT_EQ(Snap(), 0);
}

TEST_F(VariableGuardTest, SetsBackWhenAnErrorLeavesTheScope) {
    try {
        SystemVariableGuard guard = SnapModeOff(document);
        throw Cancelled("Esc");
    } catch (const Cancelled&) {
    }
    EXPECT_EQ(Snap(), 1);
}

TEST_F(VariableGuardTest, MovedGuardSetsBackOnce) {
    {
        SystemVariableGuard first = SnapModeOff(document);
        SystemVariableGuard second(std::move(first));
        // After clearing, only writes made at scope end are left, so two restoring guards would
        // show as two entries.
        document.writes.clear();
    }
    ASSERT_EQ(document.writes.size(), 1u);
    EXPECT_EQ(Snap(), 1);
}

TEST_F(VariableGuardTest, RestoreFailurePropagatesButTheDestructorSwallowsIt) {
    {
        SystemVariableGuard guard = SnapModeOff(document);
        // The restore write now fails, although the guard has already set 0.
        document.failingWrites = {"SNAPMODE"};
        EXPECT_THROW(guard.Restore(), AutomationError);
    }
    document.failingWrites.clear();
    // The optional lets the guard be destroyed by reset() inside the check, while its restore
    // write is refused.
    std::optional<SystemVariableGuard> guard;
    guard.emplace(SnapModeOff(document));
    document.failingWrites = {"SNAPMODE"};
    EXPECT_NO_THROW(guard.reset());
}

TEST_F(VariableGuardTest, NothingToSetBackWhenTheReadFails) {
    document.failingReads = {"SNAPMODE"};
    // The old value cannot be read, so no write happens and there is nothing to undo.
    EXPECT_THROW(SnapModeOff(document), AutomationError);
    EXPECT_TRUE(document.writes.empty());
}

}  // namespace
}  // namespace cad
