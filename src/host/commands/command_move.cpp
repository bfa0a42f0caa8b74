// MOVE: select objects (Previous, Last, ALL, Window, Crossing, picks), a base point, a second
// point.
#include "host/commands/commands.h"
#include "host/model/transform.h"
#include "host/selection/selection.h"

namespace host {
namespace {

using namespace detail;

// Collects a selection, then a base point and a second point or a direct displacement, and moves
// the entities that still exist by the resulting vector. Accept routes each input to the handler
// for the current state. Select and Corner alternate until an empty answer or a selection answer
// ends selection. Base then chooses between the two-point path and a typed displacement, and each
// path that gets a displacement ends in Finish. The selection is remembered as the editor's
// previous selection before any point is asked, and Finish leaves out ids whose entity is gone or
// erased by then.
class Move : public Command {
  public:
    explicit Move(Editor& editor) : editor_(editor) {}

    InputRequest Request() const override {
        switch (state_) {
            case State::Select:
                return {RequestKind::Selection, "オブジェクトを選択: ", std::nullopt};
            case State::FirstCorner:
                return {RequestKind::Point, "一方のコーナーを指定: ", std::nullopt};
            case State::OppositeCorner:
                return {RequestKind::Point, "もう一方のコーナーを指定: ", corner_};
            case State::Base:
                return {RequestKind::Point,
                        "基点を指定 または [移動距離(D)] <移動距離>: ", std::nullopt};
            case State::Displacement:
                return {RequestKind::Point,
                        "移動距離を指定 <0.0000,0.0000,0.0000>: ", std::nullopt};
            case State::Second:
                return {RequestKind::Point,
                        "目的点を指定 または <1 点目を移動距離として使用>: ", base_};
        }
        // Reached only for a value outside State; an empty request is the fallback.
        return {};
    }

    bool Accept(const CommandInput& input) override {
        switch (state_) {
            case State::Select:
                return Select(input);
            case State::FirstCorner:
            case State::OppositeCorner:
                return Corner(input);
            case State::Base:
                return Base(input);
            case State::Displacement:
                return Displacement(input);
            case State::Second:
                return Second(input);
        }
        return true;
    }

  private:
    enum class State { Select, FirstCorner, OppositeCorner, Base, Displacement, Second };

    void Add(const std::vector<ObjectId>& ids) { AppendUnique(selection_, ids); }

    // Ends the selection; with nothing selected the command ends, as the CAD program's does.
    bool EndSelection() {
        // Returning true with nothing selected ends the command without asking for points.
        if (selection_.empty()) {
            editor_.Message("何も選択されていません。");
            return true;
        }
        editor_.RememberSelection(selection_);
        state_ = State::Base;
        return false;
    }

    bool Select(const CommandInput& input) {
        const EntityFilter all;
        // A selection answer is taken whole and ends selection at once, unlike picks and keywords,
        // which keep the prompt open.
        if (const auto* answer = std::get_if<SelectionAnswer>(&input)) {
            Add(editor_.Selected(*answer, all));
            return EndSelection();
        }
        if (const std::string* word = AsWord(input)) {
            if (word->empty()) {
                return EndSelection();
            }
            std::vector<ObjectId> ids;
            // SelectByKeyword is tried before Window and Crossing, so a word it accepts never
            // reaches those checks.
            if (editor_.SelectByKeyword(*word, all, ids)) {
                Add(ids);
                return false;
            }
            if (IsKeyword(*word, "Window") || IsKeyword(*word, "Crossing")) {
                crossing_ = IsKeyword(*word, "Crossing");
                state_ = State::FirstCorner;
                return false;
            }
        }
        // Any other input must be a point, which is treated as a pick; a word that is neither a
        // keyword nor a point throws.
        const auto point = AsPoint(editor_, input);
        if (!point) {
            throw Unexpected("MOVE", input,
                             "objects (a pick, Previous, Last, ALL, Window or "
                             "Crossing)");
        }
        // A pick is an AtPoint step whose two corners are the same point.
        Add(editor_.Selected({{{SelectionStep::AtPoint, *point, *point}}}, all));
        return false;
    }

    bool Corner(const CommandInput& input) {
        const auto point = AsPoint(editor_, input);
        if (!point) {
            throw Unexpected("MOVE", input, "a corner point");
        }
        // The first corner is stored. The second corner completes a Window or Crossing step,
        // chosen by crossing_, and selection resumes.
        if (state_ == State::FirstCorner) {
            corner_ = *point;
            state_ = State::OppositeCorner;
            return false;
        }
        const auto kind = crossing_ ? SelectionStep::Crossing : SelectionStep::Window;
        Add(editor_.Selected({{{kind, corner_, *point}}}, EntityFilter{}));
        state_ = State::Select;
        return false;
    }

    bool Base(const CommandInput& input) {
        if (const std::string* word = AsWord(input)) {
            // Enter at the base prompt leads to the displacement prompt, just as the Displacement
            // keyword does.
            if (word->empty() || IsKeyword(*word, "Displacement")) {
                state_ = State::Displacement;
                return false;
            }
        }
        const auto point = AsPoint(editor_, input);
        if (!point) {
            throw Unexpected("MOVE", input, "a base point");
        }
        base_ = *point;
        editor_.SetLastPoint(*point);
        state_ = State::Second;
        return false;
    }

    bool Displacement(const CommandInput& input) {
        const std::string* word = AsWord(input);
        // Enter takes the zero vector shown as the default, so the command ends without moving
        // anything.
        const auto point = word != nullptr && word->empty() ? Point3{} : AsPoint(editor_, input);
        if (!point) {
            throw Unexpected("MOVE", input, "a displacement");
        }
        return Finish(*point);
    }

    bool Second(const CommandInput& input) {
        const std::string* word = AsWord(input);
        if (word != nullptr && word->empty()) {
            // For example, base 5,3,0 followed by Enter moves the objects by 5,3,0.
            return Finish(base_);  // the base point read as a displacement
        }
        const auto point = AsPoint(editor_, input);
        if (!point) {
            throw Unexpected("MOVE", input, "a second point");
        }
        editor_.SetLastPoint(*point);
        // For example, base 1,2,0 and second point 4,6,0 give a displacement of 3,4,0.
        return Finish({point->x - base_.x, point->y - base_.y, point->z - base_.z});
    }

    // Always returns true, which ends the command.
    bool Finish(const Point3& delta) {
        std::vector<ObjectId> live;
        for (ObjectId id : selection_) {
            const Entity* entity = editor_.drawing().Find(id);
            if (entity != nullptr && !entity->erased) {
                live.push_back(id);
            }
        }
        MoveEntities(editor_.drawing(), live, delta);
        return true;
    }

    Editor& editor_;
    State state_ = State::Select;
    std::vector<ObjectId> selection_;
    bool crossing_ = false;
    Point3 corner_;
    Point3 base_;
};

}  // namespace

std::unique_ptr<Command> MakeMove(Editor& editor) {
    return std::make_unique<Move>(editor);
}

}  // namespace host
