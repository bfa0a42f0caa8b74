// ERASE, ZOOM and UNDO: the commands that take changes and views back.
#include <algorithm>
#include <cmath>

#include "host/commands/commands.h"
#include "host/commands/parse.h"

namespace host {
namespace {

using namespace detail;

constexpr char kSelectPrompt[] = "オブジェクトを選択: ";

// Selection steps add up until Enter; what is chosen so far is highlighted meanwhile.
class EraseCommand : public Command {
  public:
    explicit EraseCommand(Editor& editor) : editor_(editor) {}
    // The highlight is cleared on any destruction, including a cancelled command, not only after
    // Finish.
    ~EraseCommand() override { editor_.SetHighlighted({}); }

    InputRequest Request() const override {
        return {RequestKind::Selection, kSelectPrompt, std::nullopt};
    }

    // Each step is a keyword answer, a selection answer or a single point; a point picks at that
    // point through a zero-size AtPoint step. The default EntityFilter is passed as the filter.
    // Input that is none of these leaves found empty and still reports 0. The message counts this
    // step only, while chosen_ grows across steps.
    bool Accept(const CommandInput& input) override {
        std::vector<ObjectId> found;
        const EntityFilter all;
        if (const std::string* word = AsWord(input)) {
            if (word->empty()) {
                Finish();
                return true;
            }
            if (!editor_.SelectByKeyword(*word, all, found)) {
                throw Unexpected("ERASE", input, "objects, ALL, P, L or Enter");
            }
        } else if (const auto* selection = std::get_if<SelectionAnswer>(&input)) {
            found = editor_.Selected(*selection, all);
        } else if (const auto point = AsPoint(editor_, input)) {
            found = editor_.Selected({{{SelectionStep::AtPoint, *point, *point}}}, all);
        }
        editor_.Message(std::to_string(found.size()) + " 個を検出");
        AppendUnique(chosen_, found);
        editor_.SetHighlighted(chosen_);
        return false;
    }

  private:
    // Entities may have gone or been erased since they were chosen, so only those that Find still
    // returns unerased are passed, together, in one Erase call.
    void Finish() {
        editor_.SetHighlighted({});
        Drawing& drawing = editor_.drawing();
        std::vector<ObjectId> live;
        live.reserve(chosen_.size());
        for (ObjectId id : chosen_) {
            const Entity* entity = drawing.Find(id);
            if (entity != nullptr && !entity->erased) {
                live.push_back(id);
            }
        }
        drawing.Erase(live);
    }

    Editor& editor_;
    std::vector<ObjectId> chosen_;
};

// first_ set means the second corner is asked for. window_ alone means W was given. Neither means
// the first prompt, where Enter or E zooms to extents.
class ZoomCommand : public Command {
  public:
    explicit ZoomCommand(Editor& editor) : editor_(editor) {}

    InputRequest Request() const override {
        if (first_) {
            return {RequestKind::Point, "もう一方のコーナーを指定: ", first_};
        }
        if (window_) {
            return {RequestKind::Point, "一方のコーナーを指定: ", std::nullopt};
        }
        return {RequestKind::Point,
                "窓の左下コーナーを指定 または [オブジェクト範囲(E)/窓(W)] <オブジェクト範囲>: ",
                std::nullopt};
    }

    bool Accept(const CommandInput& input) override {
        const std::string* word = AsWord(input);
        // Enter and E act only at the first prompt; after W or a first corner, only a point is
        // accepted.
        if (!first_ && !window_ && word != nullptr &&
            (word->empty() || IsKeyword(*word, "EXTENTS"))) {
            editor_.drawing().ZoomExtents();
            return true;
        }
        if (!first_ && !window_ && word != nullptr && IsKeyword(*word, "WINDOW")) {
            window_ = true;
            return false;
        }
        const auto point = AsPoint(editor_, input);
        if (!point) {
            throw Unexpected("ZOOM", input, first_ || window_ ? "a point" : "a point, E or W");
        }
        // The first corner is kept and serves as the base of the second request.
        if (!first_) {
            first_ = point;
            return false;
        }
        ZoomWindow(*first_, *point);
        return true;
    }

  private:
    // The window fills the screen's height or width, whichever it reaches first.
    void ZoomWindow(const Point3& a, const Point3& b) {
        Drawing& drawing = editor_.drawing();
        const cad::Point3 screen = ToPoint(drawing.Variables().Get("SCREENSIZE").value);
        // A screen height of 0 falls back to an aspect of 1.
        const double aspect = screen.y > 0.0 ? screen.x / screen.y : 1.0;
        const double width = std::fabs(b.x - a.x);
        const double height = std::fabs(b.y - a.y);
        // The size is a view height. For a screen of 800 by 400 (aspect 2) and a window 10 wide
        // and 3 high, width over aspect is 5, which beats 3, so the size is 5. The view centres on
        // the window's midpoint.
        const double size = std::max(height, aspect > 0.0 ? width / aspect : width);
        if (!(size > 0.0) || !std::isfinite(size)) {
            throw cad::AutomationError("ZOOM: the window has no size");
        }
        drawing.SetView({(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0}, size);
    }

    Editor& editor_;
    bool window_ = false;
    std::optional<Point3> first_;
};

class UndoCommand : public Command {
  public:
    explicit UndoCommand(Editor& editor) : editor_(editor) {}

    InputRequest Request() const override {
        return {RequestKind::Text, "元に戻す操作の数を入力 <1>: ", std::nullopt};
    }

    bool Accept(const CommandInput& input) override {
        const std::string* word = AsWord(input);
        std::optional<int> count = 1;
        // Enter keeps the count at 1. A word that is not an integer, or input that is not a word,
        // throws. The assignment inside the test stores the parsed count.
        if (word == nullptr || (!word->empty() && !(count = ParseInteger(*word)))) {
            throw Unexpected("UNDO", input, "a number of operations");
        }
        // Zero and negative counts are refused before Undo is called.
        if (*count < 1) {
            throw Unexpected("UNDO", input, "a positive number");
        }
        editor_.Undo(*count);
        return true;
    }

  private:
    Editor& editor_;
};

}  // namespace

std::unique_ptr<Command> MakeErase(Editor& editor) {
    return std::make_unique<EraseCommand>(editor);
}

std::unique_ptr<Command> MakeZoom(Editor& editor) {
    return std::make_unique<ZoomCommand>(editor);
}

std::unique_ptr<Command> MakeUndo(Editor& editor) {
    return std::make_unique<UndoCommand>(editor);
}

}  // namespace host
