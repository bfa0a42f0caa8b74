// -BOUNDARY: internal points handed to the installed boundary finder; the advanced options take
// Object type Polyline, Island detection and Boundary set Everything.
#include "host/commands/commands.h"

namespace host {
namespace {

using namespace detail;

class Boundary : public Command {
  public:
    // The finder is held by shared ownership, so it stays alive for the whole command even if the
    // editor later gets another one; MakeBoundary has already refused a null finder, so Pick never
    // checks it.
    Boundary(Editor& editor, std::shared_ptr<BoundaryFinder> finder)
        : editor_(editor), finder_(std::move(finder)) {}

    // The Main state asks for a point and the four others ask for text; only the Advanced prompt
    // leads on to the ObjectType, Islands and BoundarySet prompts, and each of those comes back to
    // Advanced.
    InputRequest Request() const override {
        switch (state_) {
            case State::Main:
                return {RequestKind::Point, "内側の点を指定: ", std::nullopt, /*snaps=*/false};
            case State::Advanced:
                return Text(
                    "オプションを入力 [境界セット(B)/アイランド検出(I)/オブジェクトの種類(O)]: ");
            case State::ObjectType:
                return Text(
                    "境界オブジェクトの種類を入力 [リージョン(R)/ポリライン(P)] <ポリライン>: ");
            case State::Islands:
                return Text("アイランド検出をしますか? [はい(Y)/いいえ(N)] <はい>: ");
            case State::BoundarySet:
                return Text("境界セットの候補を指定 [新規(N)/すべて(E)] <すべて>: ");
        }
        // Reached only by a State value outside the enum; the request is then default-constructed.
        return {};
    }

    // Enter arrives as an empty word, and the is lambda refuses empty words, so Enter never
    // matches a keyword. A throw in any state leaves state_ as it was, so the same prompt can be
    // answered again.
    bool Accept(const CommandInput& input) override {
        const std::string* word = AsWord(input);
        const bool enter = word != nullptr && word->empty();
        const auto is = [&](std::string_view keyword) {
            return word != nullptr && !word->empty() && IsKeyword(*word, keyword);
        };
        switch (state_) {
            case State::Main:
                // This is the only place Accept returns true, and it reports how many entities
                // were added over all picks, for example 3 after two picks that found 1 and 2
                // polylines.
                if (enter) {
                    editor_.Message("境界 " + std::to_string(created_) + " 個を作成しました。");
                    return true;
                }
                // The Advanced keyword is tested before Pick, so a word that matches it opens the
                // options instead of being read as a point.
                if (is("Advanced")) {
                    state_ = State::Advanced;
                    return false;
                }
                Pick(input);
                return false;
            case State::Advanced:
                // Enter at the option prompt goes back to asking for points, and options_ keeps
                // what was set.
                if (enter) {
                    state_ = State::Main;
                } else if (is("Boundary")) {
                    state_ = State::BoundarySet;
                } else if (is("Island")) {
                    state_ = State::Islands;
                } else if (is("Object")) {
                    state_ = State::ObjectType;
                } else {
                    throw Unexpected("BOUNDARY", input, "B, I, O or Enter");
                }
                return false;
            case State::ObjectType:
                // Polyline, or Enter for the default, is the only answer accepted; Region and any
                // other word throw.
                if (!enter && !is("Polyline")) {
                    throw cad::AutomationError(
                        "BOUNDARY: only polyline boundaries are available in the embedded host");
                }
                state_ = State::Advanced;
                return false;
            case State::Islands:
                // Enter takes the default, Yes. options_ is passed to the finder with every later
                // pick.
                if (enter || is("Yes")) {
                    options_.islandDetection = true;
                } else if (is("No")) {
                    options_.islandDetection = false;
                } else {
                    throw Unexpected("BOUNDARY", input, "Yes or No");
                }
                state_ = State::Advanced;
                return false;
            case State::BoundarySet:
                if (!enter && !is("Everything")) {
                    throw cad::AutomationError(
                        "BOUNDARY: only the boundary set Everything is "
                        "available in the embedded host");
                }
                state_ = State::Advanced;
                return false;
        }
        return true;
    }

  private:
    enum class State { Main, Advanced, ObjectType, Islands, BoundarySet };

    static InputRequest Text(const char* prompt) {
        return {RequestKind::Text, prompt, std::nullopt};
    }

    // The last point is set before the search, so it moves even when no boundary is found. Every
    // polyline returned becomes its own entity, in the order the finder gives them.
    void Pick(const CommandInput& input) {
        const auto point = AsPoint(editor_, input);
        if (!point) {
            throw Unexpected("BOUNDARY", input, "an internal point");
        }
        editor_.SetLastPoint(*point);
        Drawing& drawing = editor_.drawing();
        const std::vector<LwPolylineData> found =
            finder_->FindBoundaries(drawing, *point, options_);
        // No boundary is not an error: the command gives a message and stays at the point prompt.
        if (found.empty()) {
            editor_.Message("閉じた境界が見つかりません。");
            return;
        }
        for (const LwPolylineData& polyline : found) {
            Entity entity;
            entity.layer = ToText(drawing.GetVariable("CLAYER"));
            entity.geometry = polyline;
            drawing.AddEntity(drawing.ModelSpace(), std::move(entity));
            ++created_;
        }
    }

    Editor& editor_;
    std::shared_ptr<BoundaryFinder> finder_;
    State state_ = State::Main;
    BoundaryOptions options_;
    // Counts entities added over the whole command, not per pick.
    int created_ = 0;
};

}  // namespace

// The check happens when the command is made, so without a finder the command never starts.
std::unique_ptr<Command> MakeBoundary(Editor& editor) {
    std::shared_ptr<BoundaryFinder> finder = editor.boundaryFinder();
    if (!finder) {
        throw cad::AutomationError(
            "BOUNDARY needs a boundary finder, and none is installed in this host");
    }
    return std::make_unique<Boundary>(editor, std::move(finder));
}

}  // namespace host
