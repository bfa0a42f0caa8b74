// -INSERT: a block reference at a point, with the Scale and Rotate options before the point.
#include <cmath>

#include "host/commands/commands.h"
#include "host/commands/parse.h"

namespace host {
namespace {

using namespace detail;

// The name comes first, then the point prompt. At the point prompt, Scale, Rotate, X, Y and Z each
// open a preset prompt that returns to the point prompt. After the point, scales not preset are
// asked as X and then Y, the rotation is asked unless preset, and Finish adds the entity.
class Insert : public Command {
  public:
    explicit Insert(Editor& editor) : editor_(editor) {}

    InputRequest Request() const override {
        switch (state_) {
            case State::Name:
                return Text("ブロック名を入力 または [?]: ");
            case State::Point: {
                // Scales and a rotation still to be asked show as 1 and 0 meanwhile.
                InputRequest request{RequestKind::Point, "挿入位置を指定: ", std::nullopt};
                // The preview carries the block and the current scales and rotation, so presets
                // already given show before the point is picked.
                request.insertion = InsertPreview{block_, xScale_, yScale_, zScale_, rotation_};
                return request;
            }
            case State::PresetXyz:
                return Text("XYZ 軸の尺度を指定 <1>: ");
            case State::PresetX:
                return Text("X 方向の尺度を指定 <1>: ");
            case State::PresetY:
                return Text("Y 方向の尺度を指定 <1>: ");
            case State::PresetZ:
                return Text("Z 方向の尺度を指定 <1>: ");
            case State::PresetRotation:
            case State::Rotation:
                return Text("回転角度を指定 <0>: ");
            case State::XScale:
                return Text(
                    "X 方向の尺度を入力、もう一方のコーナーを指定、または [コーナー(C)/XYZ] <1>: ");
            case State::YScale:
                return Text("Y 方向の尺度を入力 <X 方向の尺度を使用>: ");
        }
        return {};
    }

    bool Accept(const CommandInput& input) override {
        const std::string* word = AsWord(input);
        switch (state_) {
            case State::Name:
                TakeName(input);
                state_ = State::Point;
                return false;
            case State::Point:
                return TakePoint(input);
            case State::PresetXyz:
                // Every preset sets scalePreset_, so after the point no scale is asked. With X
                // then 2 then a point, the scales stay 2, 1 and 1.
                xScale_ = yScale_ = zScale_ = Scale(input);
                scalePreset_ = true;
                state_ = State::Point;
                return false;
            case State::PresetX:
                xScale_ = Scale(input);
                scalePreset_ = true;
                state_ = State::Point;
                return false;
            case State::PresetY:
                yScale_ = Scale(input);
                scalePreset_ = true;
                state_ = State::Point;
                return false;
            case State::PresetZ:
                zScale_ = Scale(input);
                scalePreset_ = true;
                state_ = State::Point;
                return false;
            case State::PresetRotation:
                rotation_ = Angle(input);
                rotationPreset_ = true;
                state_ = State::Point;
                return false;
            case State::XScale:
                // The X answer sets all three scales and Y may then replace its own. Z always
                // follows X: 3 then Enter gives 3, 3, 3, and 3 then 2 gives 3, 2, 3.
                xScale_ = yScale_ = zScale_ = Scale(input);
                state_ = State::YScale;
                return false;
            case State::YScale:
                // Enter keeps the X value. Input that is not a word goes on to Scale, which
                // throws.
                if (word == nullptr || !word->empty()) {
                    yScale_ = Scale(input);
                }
                return Next();
            case State::Rotation:
                rotation_ = Angle(input);
                return Finish();
        }
        return true;
    }

  private:
    enum class State {
        Name,
        Point,
        PresetXyz,
        PresetX,
        PresetY,
        PresetZ,
        PresetRotation,
        XScale,
        YScale,
        Rotation
    };

    static InputRequest Text(const char* prompt) {
        return {RequestKind::Text, prompt, std::nullopt};
    }

    // Enter and non-word input are refused. ? and names containing = throw before any lookup.
    // block_ keeps block->name, not the typed word.
    void TakeName(const CommandInput& input) {
        const std::string* word = AsWord(input);
        if (word == nullptr || word->empty()) {
            throw Unexpected("INSERT", input, "a block name");
        }
        if (*word == "?" || word->find('=') != std::string::npos) {
            throw cad::AutomationError(
                "INSERT: listing blocks and inserting drawing files are "
                "not available in the embedded host");
        }
        const BlockDef* block = editor_.drawing().FindBlock(*word);
        // A name beginning with * is refused with the same not-found message as a missing block.
        if (block == nullptr || block->name.front() == '*') {
            throw cad::AutomationError("INSERT: block \"" + *word + "\" not found");
        }
        block_ = block->name;
    }

    // Option words are checked before AsPoint, so a matching word never reaches the point parser.
    // Basepoint throws. Any other word is tried as a point.
    bool TakePoint(const CommandInput& input) {
        if (const std::string* word = AsWord(input)) {
            if (IsKeyword(*word, "Scale")) {
                state_ = State::PresetXyz;
                return false;
            }
            if (IsKeyword(*word, "Rotate")) {
                state_ = State::PresetRotation;
                return false;
            }
            if (IsKeyword(*word, "X")) {
                state_ = State::PresetX;
                return false;
            }
            if (IsKeyword(*word, "Y")) {
                state_ = State::PresetY;
                return false;
            }
            if (IsKeyword(*word, "Z")) {
                state_ = State::PresetZ;
                return false;
            }
            if (IsKeyword(*word, "Basepoint")) {
                throw cad::AutomationError(
                    "INSERT: the Basepoint option is not available in the "
                    "embedded host");
            }
        }
        const auto point = AsPoint(editor_, input);
        if (!point) {
            throw Unexpected("INSERT", input, "an insertion point");
        }
        insertion_ = *point;
        editor_.SetLastPoint(*point);
        // Without a scale preset the X scale comes next. Otherwise Next skips straight on to the
        // rotation, or to Finish.
        if (!scalePreset_) {
            state_ = State::XScale;
            return false;
        }
        return Next();
    }

    bool Next() {
        if (!rotationPreset_) {
            state_ = State::Rotation;
            return false;
        }
        return Finish();
    }

    // Enter gives 1. Non-word or unparsable input throws. Exactly 0 is refused, while negative
    // values pass through.
    double Scale(const CommandInput& input) const {
        const std::string* word = AsWord(input);
        if (word != nullptr && word->empty()) {
            return 1.0;
        }
        const auto value = word != nullptr ? ParseReal(*word) : std::nullopt;
        if (!value) {
            throw Unexpected("INSERT", input, "a scale factor");
        }
        if (*value == 0.0) {
            throw cad::AutomationError("INSERT: a scale factor must not be 0");
        }
        return *value;
    }

    // Enter is parsed as "0". ParseAngle is handed the drawing as well as the word. Non-word input
    // throws.
    double Angle(const CommandInput& input) const {
        const std::string* word = AsWord(input);
        const auto value = word == nullptr
                               ? std::nullopt
                               : ParseAngle(word->empty() ? "0" : *word, editor_.drawing());
        if (!value) {
            throw Unexpected("INSERT", input, "a rotation angle");
        }
        return *value;
    }

    // The rotation is normalised only here, so presets and answers keep the raw value until then.
    // The block is added on the CLAYER layer in model space, and true ends the command.
    bool Finish() {
        Drawing& drawing = editor_.drawing();
        Entity entity;
        entity.layer = ToText(drawing.GetVariable("CLAYER"));
        entity.geometry = InsertData{
            SharedName(block_), insertion_, xScale_, yScale_, zScale_, NormalizeAngle(rotation_)};
        drawing.AddEntity(drawing.ModelSpace(), std::move(entity));
        return true;
    }

    Editor& editor_;
    State state_ = State::Name;
    std::string block_;
    Point3 insertion_;
    double xScale_ = 1.0, yScale_ = 1.0, zScale_ = 1.0;
    double rotation_ = 0.0;
    // These flags record presets, so the matching questions are skipped after the insertion point.
    bool scalePreset_ = false;
    bool rotationPreset_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeInsert(Editor& editor) {
    return std::make_unique<Insert>(editor);
}

}  // namespace host
