// LEADER: points, then the annotation prompts; the embedded host draws leaders without annotation
// (answer None), with the arrow of DIMLDRBLK at DIMASZ × DIMSCALE.
#include "host/commands/commands.h"

namespace host {
namespace {

using namespace detail;

class Leader : public Command {
  public:
    explicit Leader(Editor& editor) : editor_(editor) {}

    InputRequest Request() const override {
        const std::optional<Point3> last =
            points_.empty() ? std::nullopt : std::optional<Point3>(points_.back());
        switch (state_) {
            case State::Start:
                return {RequestKind::Point, "Specify leader start point: ", std::nullopt};
            case State::FirstNext:
                return {RequestKind::Point, "Specify next point: ", last};
            case State::Next:
                return {RequestKind::Point,
                        "Specify next point or [Annotation/Format/Undo] <Annotation>: ", last};
            case State::Annotation:
                return {RequestKind::Text,
                        "Enter first line of annotation text or <options>: ", std::nullopt};
            case State::Options:
                return {RequestKind::Text,
                        "Enter an annotation option [Tolerance/Copy/Block/None/Mtext] <Mtext>: ",
                        std::nullopt};
        }
        return {};
    }

    bool TakesBlanks() const override { return state_ == State::Annotation; }

    bool Accept(const CommandInput& input) override {
        const std::string* word = AsWord(input);
        switch (state_) {
            case State::Start:
            case State::FirstNext:
                if (state_ == State::FirstNext && word != nullptr && word->empty()) {
                    return true;  // a single point makes no leader
                }
                AddPoint(input);
                return false;
            case State::Next:
                if (word != nullptr && (word->empty() || IsKeyword(*word, "Annotation"))) {
                    state_ = State::Annotation;
                    return false;
                }
                if (word != nullptr && IsKeyword(*word, "Undo")) {
                    points_.pop_back();
                    state_ = points_.size() < 2 ? State::FirstNext : State::Next;
                    return false;
                }
                if (word != nullptr && IsKeyword(*word, "Format")) {
                    throw cad::AutomationError(
                        "LEADER: the Format option is not available in the embedded host");
                }
                AddPoint(input);
                return false;
            case State::Annotation:
                if (word != nullptr && word->empty()) {
                    state_ = State::Options;
                    return false;
                }
                throw cad::AutomationError(
                    "LEADER: annotation text is not available in the embedded host; answer "
                    "Enter and None");
            case State::Options:
                if (word != nullptr && !word->empty() && IsKeyword(*word, "None")) {
                    Create();
                    return true;
                }
                throw cad::AutomationError(
                    "LEADER: only the None annotation option is available "
                    "in the embedded host");
        }
        return true;
    }

  private:
    enum class State { Start, FirstNext, Next, Annotation, Options };

    void AddPoint(const CommandInput& input) {
        const auto point = AsPoint(editor_, input);
        if (!point) {
            throw Unexpected("LEADER", input, "a point");
        }
        points_.push_back(*point);
        editor_.SetLastPoint(*point);
        state_ = points_.size() == 1 ? State::FirstNext : State::Next;
    }

    void Create() {
        Drawing& drawing = editor_.drawing();
        LeaderData leader;
        leader.vertices = points_;
        leader.arrowSize = ToReal(drawing.GetVariable("DIMASZ"));
        leader.dimScale = ToReal(drawing.GetVariable("DIMSCALE"));
        leader.arrowBlock = ToText(drawing.GetVariable("DIMLDRBLK"));
        leader.dimStyle = ToText(drawing.GetVariable("DIMSTYLE"));
        Entity entity;
        entity.layer = ToText(drawing.GetVariable("CLAYER"));
        entity.geometry = std::move(leader);
        drawing.AddEntity(drawing.ModelSpace(), std::move(entity));
    }

    Editor& editor_;
    State state_ = State::Start;
    std::vector<Point3> points_;
};

}  // namespace

std::unique_ptr<Command> MakeLeader(Editor& editor) {
    return std::make_unique<Leader>(editor);
}

}  // namespace host
