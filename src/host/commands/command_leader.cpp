// LEADER: points, then the annotation prompts; the embedded host draws leaders without annotation
// (answer None), with the arrow of DIMLDRBLK at DIMASZ × DIMSCALE.
#include "host/commands/commands.h"

namespace host {
namespace {

using namespace detail;

// Collects leader vertices through a small state machine, then adds a leader entity once the
// annotation prompts are answered with Enter and then None. Request builds the prompt for the
// current state and offers the newest vertex as the base point once there is one. Accept moves the
// state on and returns true when the command is over. AddPoint is the only place that appends
// vertices, and it chooses FirstNext or Next from the vertex count, so the Next state always holds
// at least two points. Create reads the dimension variables and the current layer at the moment
// the leader is made.
class Leader : public Command {
  public:
    explicit Leader(Editor& editor) : editor_(editor) {}

    InputRequest Request() const override {
        // last is empty only before the first vertex, so the Start prompt has no base point.
        const std::optional<Point3> last =
            points_.empty() ? std::nullopt : std::optional<Point3>(points_.back());
        switch (state_) {
            case State::Start:
                return {RequestKind::Point, "引出線の始点を指定: ", std::nullopt};
            case State::FirstNext:
                return {RequestKind::Point, "次の点を指定: ", last};
            case State::Next:
                return {RequestKind::Point,
                        "次の点を指定 または [注釈(A)/書式(F)/元に戻す(U)] <注釈>: ", last};
            case State::Annotation:
                return {RequestKind::Text,
                        "注釈文字の 1 行目を入力 または <オプション>: ", std::nullopt};
            case State::Options:
                return {
                    RequestKind::Text,
                    "注釈オプションを入力 [公差(T)/複写(C)/ブロック(B)/なし(N)/マルチテキスト(M)] "
                    "<マルチテキスト>: ",
                    std::nullopt};
        }
        // Reached only for a value outside State; the default request keeps every path returning.
        return {};
    }

    // Only the annotation text prompt keeps blanks inside the word, so a line of text reaches
    // Accept as one word; in every other state a blank ends the word.
    bool TakesBlanks() const override { return state_ == State::Annotation; }

    bool Accept(const CommandInput& input) override {
        const std::string* word = AsWord(input);
        switch (state_) {
            case State::Start:
            case State::FirstNext:
                // Enter at the second-point prompt ends the command and creates nothing. In Start,
                // an empty word goes to AddPoint like any other input.
                if (state_ == State::FirstNext && word != nullptr && word->empty()) {
                    return true;  // a single point makes no leader
                }
                AddPoint(input);
                return false;
            case State::Next:
                // Enter after two or more points takes the default, Annotation.
                if (word != nullptr && (word->empty() || IsKeyword(*word, "Annotation"))) {
                    state_ = State::Annotation;
                    return false;
                }
                if (word != nullptr && IsKeyword(*word, "Undo")) {
                    // Next always holds at least two points, so pop_back never meets an empty
                    // vector. With three points, Undo leaves two and stays in Next; with two, it
                    // leaves one and goes back to FirstNext.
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
                // Enter at the first text line moves on to the options prompt; any actual text is
                // refused.
                if (word != nullptr && word->empty()) {
                    state_ = State::Options;
                    return false;
                }
                throw cad::AutomationError(
                    "LEADER: annotation text is not available in the embedded host; answer "
                    "Enter and None");
            case State::Options:
                // Only None finishes. An empty answer, whose default is multiline text, is refused
                // like the other options.
                if (word != nullptr && !word->empty() && IsKeyword(*word, "None")) {
                    Create();
                    return true;
                }
                throw cad::AutomationError(
                    "LEADER: only the None annotation option is available "
                    "in the embedded host");
        }
        // Reached only for a value outside State; ending the command is the fallback.
        return true;
    }

  private:
    enum class State { Start, FirstNext, Next, Annotation, Options };

    // Reads the input through AsPoint, passes the point to SetLastPoint and appends it. One vertex
    // selects FirstNext and two or more select Next; for example, the third point keeps the state
    // at Next.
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
        // The vertices are copied in input order.
        leader.vertices = points_;
        // Size and scale are stored separately, not multiplied. For example, DIMASZ 2.5 and
        // DIMSCALE 10 stay as 2.5 and 10 in the data.
        leader.arrowSize = ToReal(drawing.GetVariable("DIMASZ"));
        leader.dimScale = ToReal(drawing.GetVariable("DIMSCALE"));
        leader.arrowBlock = ToText(drawing.GetVariable("DIMLDRBLK"));
        leader.dimStyle = ToText(drawing.GetVariable("DIMSTYLE"));
        Entity entity;
        // The layer is whatever CLAYER holds when None is answered.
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
