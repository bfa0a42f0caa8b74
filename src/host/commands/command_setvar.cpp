// Setting a system variable by typing its name (CLAYER and the like).
#include <cstdio>

#include "host/commands/commands.h"
#include "host/commands/parse.h"

namespace host {
namespace {

using namespace detail;

// Formats a system variable's current value as the prompt default and lets the SetVariable command
// replace it with one answer. Shown puts quotes around text, prints reals with four decimals,
// formats points through FormatPoint and sends any other value through ToInteger. Request asks for
// a point or for text according to the variable's type. Accept parses the answer by that same
// type, keeps the old value on Enter, and writes the new value with SetVariable. Every answer
// either ends the command or throws.
std::string Shown(const cad::Variant& value) {
    char text[64];
    if (const auto* s = std::get_if<std::string>(&value)) {
        return "\"" + *s + "\"";
    }
    if (const auto* d = std::get_if<double>(&value)) {
        // For example, 2.5 is shown as 2.5000.
        std::snprintf(text, sizeof text, "%.4f", *d);
        return text;
    }
    if (const auto* p = std::get_if<Point3>(&value)) {
        return FormatPoint(*p);
    }
    return std::to_string(ToInteger(value));
}

class SetVariable : public Command {
  public:
    SetVariable(Editor& editor, std::string name) : editor_(editor), name_(std::move(name)) {}

    InputRequest Request() const override {
        const SysVar& var = editor_.drawing().Variables().Get(name_);
        return {var.type == VarType::Point ? RequestKind::Point : RequestKind::Text,
                name_ + " の新しい値を入力 <" + Shown(editor_.drawing().GetVariable(name_)) + ">: ",
                std::nullopt};
    }

    bool Accept(const CommandInput& input) override {
        Drawing& drawing = editor_.drawing();
        const VarType type = drawing.Variables().Get(name_).type;
        const std::string* word = AsWord(input);
        if (word != nullptr && word->empty()) {
            return true;  // Enter keeps the value
        }
        cad::Variant value;
        if (type == VarType::Point) {
            // Point variables take whatever AsPoint accepts, typed or picked.
            const auto point = AsPoint(editor_, input);
            if (!point) {
                throw Unexpected(name_, input, "a point");
            }
            value = *point;
        } else if (word == nullptr) {
            throw Unexpected(name_, input, "a value");
        } else if (type == VarType::Text) {
            value = *word;
        } else if (type == VarType::Real) {
            const auto real = ParseReal(*word);
            if (!real) {
                throw Unexpected(name_, input, "a number");
            }
            value = *real;
        } else {
            const auto integer = ParseInteger(*word);
            if (!integer) {
                throw Unexpected(name_, input, "an integer");
            }
            value = static_cast<std::int32_t>(*integer);
        }
        // The value is written only after parsing succeeds, so a refused answer leaves the
        // variable unchanged.
        drawing.SetVariable(name_, value);
        return true;
    }

  private:
    Editor& editor_;
    std::string name_;
};

}  // namespace

std::unique_ptr<Command> MakeSetVariable(Editor& editor, const std::string& name) {
    return std::make_unique<SetVariable>(editor, name);
}

}  // namespace host
